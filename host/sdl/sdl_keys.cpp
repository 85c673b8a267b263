#include "host/sdl/sdl_keys.h"

#include <SDL2/SDL_keyboard.h>

namespace pc {

namespace {

uint16_t HostMods(uint16_t mod) {
  uint16_t m = 0;
  if (mod & KMOD_SHIFT) m |= hostmod::kShift;
  if (mod & KMOD_CTRL) m |= hostmod::kCtrl;
  if (mod & KMOD_ALT) m |= hostmod::kAlt;
  if ((mod & KMOD_RALT) && !(mod & KMOD_LALT)) m |= hostmod::kRightAlt;
  if (mod & KMOD_NUM) m |= hostmod::kNumLock;
  if (mod & KMOD_MODE) m |= hostmod::kAltGr;
  return m;
}

}  // namespace

SdlPress PressFromSdl(SDL_Keycode key, uint16_t mod) {
  const char* name = SDL_GetKeyName(key);
  // Keys that type a character have that character's code point as their
  // key code; the others are marked with SDLK_SCANCODE_MASK.
  const bool character = key > 0 && (key & SDLK_SCANCODE_MASK) == 0;
  return SdlPress{name ? name : "", HostMods(mod), character ? static_cast<char32_t>(key) : 0};
}

bool IsFullscreenToggle(SDL_Keycode key, uint16_t mod) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) && !(mod & KMOD_CTRL);
}

bool IsScreenshotKey(SDL_Keycode key, uint16_t mod) {
  return key == SDLK_F5 && (mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_SHIFT));
}

}  // namespace pc
