#pragma once

// The interface between the Flash frame of a wizard dialog and the player control it hosts: the
// library "flash.ocx" in the dialogs folder. The frame loads the library, asks its exported
// DllGetClassObject for the class factory of kMoviePlayerClass, makes one object and queries it
// for IMoviePlayer. Every method returns S_OK when it did what it was asked; any other result
// makes the frame give the player up and show its caption.

#include <windows.h>

#include <unknwn.h>

// {433831E7-2525-4705-8C82-C603980793D1}
inline constexpr GUID kMoviePlayerClass = {
    0x433831e7, 0x2525, 0x4705, {0x8c, 0x82, 0xc6, 0x03, 0x98, 0x07, 0x93, 0xd1}};
// {B657C037-F62D-4022-9734-67F8A3CEA8CC}
inline constexpr GUID kMoviePlayerInterface = {
    0xb657c037, 0xf62d, 0x4022, {0x97, 0x34, 0x67, 0xf8, 0xa3, 0xce, 0xa8, 0xcc}};

struct IMoviePlayer : public IUnknown {
    // Shows the player's view as a child window of `frame`, filling its client area (again after
    // the frame changed its size).
    virtual HRESULT STDMETHODCALLTYPE ShowIn(HWND frame) = 0;
    // The movie file to play (a full path in the ANSI code page).
    virtual HRESULT STDMETHODCALLTYPE SetMovie(const char* path) = 0;
    virtual HRESULT STDMETHODCALLTYPE Play() = 0;
    // Stops the movie and hides the view.
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
};

// The library's export that hands out class factories, as COM in-process servers have it.
using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
