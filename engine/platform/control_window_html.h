#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "dialog_control.h"

// The window of an HTML viewer: the page of the model's document (its file, or its text) read
// by our own parser (html_document.h), laid out for the window's width, drawn with GDI and
// scrolled vertically. The link under the mouse shows the hand cursor; a click on a link raises
// the viewer's hot-spot event with the link, and a link no handler took that names a local page
// opens that page in the viewer (the model's document changes). A page with a meta refresh
// raises the meta-refresh event once it is shown (posted, so never inside a model change).

// The window class, registered at the first call.
const char* HtmlViewClass(HINSTANCE instance);

// Reads the model's document into the window (the control's window, of HtmlViewClass).
void ShowHtmlDocument(HWND window, const DialogControl& control);

// The point (client coordinates) in the middle of the first part of the link with this href
// that the window shows, or nothing when none is in view.
std::optional<POINT> HtmlLinkPoint(HWND window, std::string_view href);
