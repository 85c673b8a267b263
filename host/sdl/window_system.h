// What the window system says about a window that SDL does not pass on: its
// size as the display server has it, and whether a window manager is there
// to make it fill the screen. SDL takes a size it asked for as the window's
// own until the server says otherwise, so a request that nobody answers (a
// display without a window manager, or one that refuses) leaves SDL's idea
// of the window and the window itself apart.
#pragma once

#include <SDL2/SDL.h>

#include <optional>

#include "host/view.h"

namespace pc {

// The window's size as the display server has it now, in pixels; none where
// the window is not drawn through X.
std::optional<Point> ServerWindowSize(SDL_Window* window);

// Whether a window manager is there that makes windows fill the screen when
// asked. On X, one that names itself on the root window and lists the
// fullscreen state among those it supports; true where the window is not
// drawn through X (the system's own answer is taken there).
bool WindowManagerDoesFullscreen(SDL_Window* window);

}  // namespace pc
