#pragma once

#include <windows.h>

#include <string>

#include "movie_player.h"

// The player control of a Flash frame: its library, loaded from a path, and one player object
// made by the library's class factory. Any failure leaves no player (the frame shows its caption)
// and is logged; the library is unloaded with the object when the path changes or the frame goes.
class MoviePlayerHost {
  public:
    MoviePlayerHost() = default;
    ~MoviePlayerHost() { Unload(frame_); }
    MoviePlayerHost(const MoviePlayerHost&) = delete;
    MoviePlayerHost& operator=(const MoviePlayerHost&) = delete;

    // The path last asked for (loaded or not).
    const std::string& Path() const { return path_; }
    bool Loaded() const { return player_ != nullptr; }
    // Unloads the player and loads the one at `path` (empty: none). False when there is none.
    bool Load(const std::string& path);
    // Plays `movie` in the frame (nothing more when it plays there already); false when the
    // player failed, which unloads it.
    bool Play(HWND frame, const std::string& movie);
    // Stops the movie, if one plays.
    void Stop();
    // Releases the object, removes the windows the library left in `frame`, frees the library.
    void Unload(HWND frame = nullptr);

  private:
    bool Fail(const char* call, HRESULT result, HWND frame);

    std::string path_;
    HMODULE library_ = nullptr;
    IMoviePlayer* player_ = nullptr;
    std::string movie_;   // the movie playing (empty: stopped)
    HWND frame_ = nullptr;  // the frame the view was shown in
};
