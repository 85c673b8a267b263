// The host's keys as the PC sees them, without any one host's library: keys
// by name to the codes the keyboard BIOS delivers. The window (SDL) and the
// browser page both come here, so a key means the same on either.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace pc {

// Scan codes of the extended keys beyond the basic ones in pc/keyboard.h, as
// the PC BIOS gives them with a zero character code.
namespace scan {
constexpr uint8_t kAltEsc = 1, kAltBackspace = 14, kShiftTab = 15;
constexpr uint8_t kCtrl2 = 3;  // Ctrl+2 (and Ctrl+@): the NUL character
constexpr uint8_t kAltQ = 16;  // Alt+Q..P along the top row: 16..25
constexpr uint8_t kAltLeftBracket = 26, kAltRightBracket = 27;
constexpr uint8_t kAltA = 30;  // Alt+A..L along the middle row: 30..38
constexpr uint8_t kAltSemicolon = 39, kAltQuote = 40, kAltBackquote = 41, kAltBackslash = 43;
constexpr uint8_t kAltZ = 44;  // Alt+Z..M along the bottom row: 44..50
constexpr uint8_t kAltComma = 51, kAltPeriod = 52, kAltSlash = 53;
constexpr uint8_t kCenter = 76;  // keypad 5 without Num Lock (enhanced BIOS)
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119;
constexpr uint8_t kAlt1 = 120;  // Alt+1..9, Alt+0: 120..129
constexpr uint8_t kAltMinus = 130, kAltEquals = 131;
constexpr uint8_t kCtrlPgUp = 132;
constexpr uint8_t kCtrlUp = 141, kCtrlCenter = 143, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
constexpr uint8_t kCtrlTab = 148;
constexpr uint8_t kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155, kAltRight = 157;
constexpr uint8_t kAltEnd = 159, kAltDown = 160, kAltPgDn = 161, kAltIns = 162, kAltDel = 163;
constexpr uint8_t kAltTab = 165;
}  // namespace scan

// Modifier keys held with a key, whatever the host calls them.
namespace hostmod {
constexpr uint16_t kShift = 1, kCtrl = 2, kAlt = 4, kNumLock = 8;
constexpr uint16_t kAltGr = 16;  // a key that types the third character of a key top
// Alt is held by the right Alt key alone. X11 reports AltGr so, on the
// layouts that have one; on the others it is a plain Alt.
constexpr uint16_t kRightAlt = 32;
}  // namespace hostmod

// Which host names a key by.
enum class KeyNames { kSdl, kBrowser };

// The key a press of the key named `name` puts into the BIOS buffer, when the
// press itself does so, with `mods` (hostmod bits) held. Names are SDL's key
// names (SDL_GetKeyName: "Return", "Up", "Keypad 7", "F1", "A", "1", ";") or
// the browser's (KeyboardEvent.key: "Enter", "ArrowUp", "F1", "a", ";"; for
// the keypad, KeyboardEvent.code: "Numpad7", "NumpadEnter", "NumpadDecimal").
// Keys that type a character (letters, digits, punctuation, space, keypad
// digits with Num Lock) give nothing here: their character comes with the
// text the press types. With Ctrl or Alt held they give their control code or
// Alt scan code instead. Modifier keys alone, keys the PC lacks and Alt+Enter
// (the window's own) give nothing.
std::optional<Key> KeyFromName(KeyNames names, std::string_view name, uint16_t mods);

// Whether the text that a press with these modifiers types is typed text:
// Ctrl or Alt alone turn a key into a control code or Alt code (or nothing),
// never a character; AltGr (or Ctrl+Alt, as some systems give it) types text.
bool TypesTextWith(uint16_t mods);

// One key press as a host reports it.
struct HostPress {
  std::string_view name;  // the key's name, as for KeyFromName
  uint16_t mods = 0;      // hostmod bits
  std::string_view text;  // what the press typed, in UTF-8; empty for nothing
  // The character the key types without modifiers, where the host says
  // (SDL does); 0 where it does not, or the key types none on its own.
  char32_t plain = 0;
};

// What the program reads of one press: the text it typed, in code page 437,
// or else the key of its own (control codes, Alt keys, extended keys). Text
// typed with Ctrl or Alt counts only where it is the key's third character:
// with AltGr, Ctrl+Alt, or a right Alt that typed something other than the
// key's own character. Otherwise the press is Ctrl or Alt with the key, and
// never also the text.
std::vector<Key> KeysOfPress(KeyNames names, const HostPress& press);

}  // namespace pc
