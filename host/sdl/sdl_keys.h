// SDL's key presses as the PC sees them, through the key names of
// host/key_table.h, and the window's own keys. Pure functions, so they are
// tested without a window.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string>

#include "host/key_table.h"

namespace pc {

// A key press as the window saw it. Its text, if it types any, comes in the
// text input event right after it; KeysOfPress (host/key_table.h) decides.
struct SdlPress {
  std::string name;  // SDL's key name (its own buffer is overwritten by the next call)
  uint16_t mods;     // hostmod bits
  char32_t plain;    // the key's own character, 0 for a key without one

  HostPress With(std::string_view text) const { return HostPress{name, mods, text, plain}; }
};
SdlPress PressFromSdl(SDL_Keycode key, uint16_t mod);

// Alt+Enter: the window switches between a window and the full screen.
bool IsFullscreenToggle(SDL_Keycode key, uint16_t mod);

// Ctrl+F5: the window saves a picture of the screen; the program never sees it.
bool IsScreenshotKey(SDL_Keycode key, uint16_t mod);

}  // namespace pc
