// SDL's key presses as the PC sees them, through the key names of
// pc/host_keys.h, and the window's own keys. Pure functions, so they are
// tested without a window.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <optional>

#include "pc/host_keys.h"

namespace pc {

// The key a press of this SDL key with these modifiers puts into the BIOS
// buffer, when the press itself does so. Keys that type a character (letters,
// digits, punctuation, space, keypad digits with Num Lock) give nothing here:
// their character comes with the text input that follows. With Ctrl or Alt
// held they give their control code or Alt scan code instead. Modifier keys
// alone, keys the PC lacks and Alt+Enter (the window's own) give nothing.
std::optional<Key> KeyFromSdl(SDL_Keycode key, uint16_t mod);

// Whether the text input that follows a press with these modifiers is typed
// text. Ctrl or Alt alone turn a key into a control code or Alt code (or
// nothing), never a character; AltGr (Ctrl+Alt on some systems) types text.
bool TypesText(uint16_t mod);

// Alt+Enter: the window switches between a window and the full screen.
bool IsFullscreenToggle(SDL_Keycode key, uint16_t mod);

// Ctrl+F5: the window saves a picture of the screen; the program never sees it.
bool IsScreenshotKey(SDL_Keycode key, uint16_t mod);

}  // namespace pc
