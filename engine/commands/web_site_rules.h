#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web_administration.h"

// The rules of the web-server commands that need no statement: the names of the administration
// objects, the next free site number, the anonymous account of the web server, property values
// as text, MIME lists and the ASP.NET framework folder.

inline constexpr const char* kWebServiceClass = "IIsWebService";
inline constexpr const char* kSiteClass = "IIsWebServer";
inline constexpr const char* kVirtualFolderClass = "IIsWebVirtualDir";

// How many site numbers the free-number search tries (1 to this) before it gives up.
inline constexpr std::int32_t kSiteNumberTries = 10000;

// The name of a site's virtual folder: "Root" for the empty name, otherwise "Root/" + name.
std::string VirtualFolderPath(std::string_view name);

// The first site number n = 1, 2, ... that the service has no site of (GetObject fails), or
// nothing when the first kSiteNumberTries numbers are all taken.
std::optional<std::int32_t> NextFreeSiteNumber(WebObject& service);

// The web server's default anonymous account: a temporary site under the next free number is
// created, committed, its "AnonymousUserName" read, and the site deleted again (whenever it was
// created, also when the commit or the read failed). Empty on any failure.
std::string AnonymousUserName(WebAdministration& web);

// A property's value as text: the text itself, an integer in decimal, "True" or "False"; a list
// has no text of its own (nothing).
std::optional<std::string> WebValueText(const WebValue& value);

// The entries of a comma-separated MIME list, each an extension, "=" and a MIME type (an entry
// without "=" is all extension, with an empty type). Entries with an empty extension name no
// mapping and are left out.
std::vector<MimeMapping> ParseMimeList(std::string_view text);

// The list with the mapping in it: the entry with the same extension (ASCII letters compared
// without case) is replaced, otherwise the mapping is appended.
void MergeMimeMapping(std::vector<MimeMapping>& list, const MimeMapping& mapping);

// The AppCreate2 argument of an application mode: 0 for 1, 2 for 2, 1 for 3, any other number
// as it is.
std::int32_t AppCreateMode(std::int32_t mode);

// The folder below "Microsoft.NET\Framework\" of an ASP.NET choice: "v1.1.4322" for "1",
// "v2.0.50727" for "2", otherwise the choice itself when it is a plain folder name (not empty,
// no "\", "/" or ":", not "." and no ".." element); nothing for any other text.
std::optional<std::string> FrameworkFolder(std::string_view choice);
