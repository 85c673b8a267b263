#include "host/key_table.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "pc/cp437.h"


namespace pc {

namespace {

// Scan codes of the letter keys, a to z, on the PC keyboard.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Keys of the cursor block: the key alone (or with Shift), with Ctrl, with Alt.
struct Cursor {
  uint8_t plain, ctrl, alt;
};

constexpr Cursor kHomeKey{scan::kHome, scan::kCtrlHome, scan::kAltHome};
constexpr Cursor kUpKey{scan::kUp, scan::kCtrlUp, scan::kAltUp};
constexpr Cursor kPgUpKey{scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp};
constexpr Cursor kLeftKey{scan::kLeft, scan::kCtrlLeft, scan::kAltLeft};
constexpr Cursor kRightKey{scan::kRight, scan::kCtrlRight, scan::kAltRight};
constexpr Cursor kEndKey{scan::kEnd, scan::kCtrlEnd, scan::kAltEnd};
constexpr Cursor kDownKey{scan::kDown, scan::kCtrlDown, scan::kAltDown};
constexpr Cursor kPgDnKey{scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn};
constexpr Cursor kInsKey{scan::kIns, scan::kCtrlIns, scan::kAltIns};
constexpr Cursor kDelKey{scan::kDel, scan::kCtrlDel, scan::kAltDel};
constexpr Cursor kCenterKey{scan::kCenter, scan::kCtrlCenter, 0};

// What a named key is on the PC.
enum class Kind { kEnter, kEsc, kBackspace, kTab, kSpace, kCursor, kKeypad };

// Every key with a name of more than one character, under the name each host
// gives it. Single characters (letters, digits, punctuation) and F1..F12 are
// named alike everywhere and need no row.
struct NamedKey {
  const char* sdl;
  const char* browser;
  Kind kind;
  const Cursor* cursor;  // the cursor block and the keypad
};

constexpr NamedKey kNamedKeys[] = {
    {"Return", "Enter", Kind::kEnter, nullptr},
    {"Keypad Enter", "NumpadEnter", Kind::kEnter, nullptr},
    {"Escape", "Escape", Kind::kEsc, nullptr},
    {"Backspace", "Backspace", Kind::kBackspace, nullptr},
    {"Tab", "Tab", Kind::kTab, nullptr},
    {"Space", " ", Kind::kSpace, nullptr},
    {"Home", "Home", Kind::kCursor, &kHomeKey},
    {"Up", "ArrowUp", Kind::kCursor, &kUpKey},
    {"PageUp", "PageUp", Kind::kCursor, &kPgUpKey},
    {"Left", "ArrowLeft", Kind::kCursor, &kLeftKey},
    {"Right", "ArrowRight", Kind::kCursor, &kRightKey},
    {"End", "End", Kind::kCursor, &kEndKey},
    {"Down", "ArrowDown", Kind::kCursor, &kDownKey},
    {"PageDown", "PageDown", Kind::kCursor, &kPgDnKey},
    {"Insert", "Insert", Kind::kCursor, &kInsKey},
    {"Delete", "Delete", Kind::kCursor, &kDelKey},
    // The keypad when it moves the cursor (Num Lock off, or on with Shift).
    {"Keypad 7", "Numpad7", Kind::kKeypad, &kHomeKey},
    {"Keypad 8", "Numpad8", Kind::kKeypad, &kUpKey},
    {"Keypad 9", "Numpad9", Kind::kKeypad, &kPgUpKey},
    {"Keypad 4", "Numpad4", Kind::kKeypad, &kLeftKey},
    {"Keypad 5", "Numpad5", Kind::kKeypad, &kCenterKey},
    {"Keypad 6", "Numpad6", Kind::kKeypad, &kRightKey},
    {"Keypad 1", "Numpad1", Kind::kKeypad, &kEndKey},
    {"Keypad 2", "Numpad2", Kind::kKeypad, &kDownKey},
    {"Keypad 3", "Numpad3", Kind::kKeypad, &kPgDnKey},
    {"Keypad 0", "Numpad0", Kind::kKeypad, &kInsKey},
    {"Keypad .", "NumpadDecimal", Kind::kKeypad, &kDelKey},
};

const NamedKey* FindNamed(KeyNames names, std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (name == (names == KeyNames::kSdl ? k.sdl : k.browser)) return &k;
  }
  return nullptr;
}

// F1..F12 (both hosts spell them so): the number, or 0.
int FunctionKeyNumber(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return (name[1] != '0' && n >= 1 && n <= 12) ? n : 0;
}

constexpr Key Extended(uint8_t s) { return Key{0, s}; }

// Alt with a key of the typing area: 0 and the key's scan code (Alt+digits
// and Alt+- and Alt+= have codes of their own).
std::optional<uint8_t> AltScan(char c) {
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(scan::kAlt1 + (c - '1'));
  switch (c) {
    case '0': return scan::kAlt1 + 9;
    case '-': return scan::kAltMinus;
    case '=': return scan::kAltEquals;
    case '[': return scan::kAltLeftBracket;
    case ']': return scan::kAltRightBracket;
    case ';': return scan::kAltSemicolon;
    case '\'': return scan::kAltQuote;
    case '`': return scan::kAltBackquote;
    case '\\': return scan::kAltBackslash;
    case ',': return scan::kAltComma;
    case '.': return scan::kAltPeriod;
    case '/': return scan::kAltSlash;
    default: return std::nullopt;
  }
}

// Ctrl with a key of the typing area: the control character it types.
std::optional<Key> CtrlKey(char c) {
  if (c >= 'a' && c <= 'z') return Key{static_cast<uint8_t>(c - 'a' + 1), kLetterScan[c - 'a']};
  switch (c) {
    case '2': return Extended(scan::kCtrl2);
    case '6': return Key{30, 7};
    case '-': return Key{31, 12};
    case '[': return Key{27, 26};
    case '\\': return Key{28, 43};
    case ']': return Key{29, 27};
    default: return std::nullopt;
  }
}

// Small letters for capitals, in ASCII and Latin-1: Shift does not make a
// key's character another one.
char32_t Small(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

// Whether the text a press typed with Ctrl or Alt held is text.
bool TypedText(const HostPress& press) {
  if (press.text.empty()) return false;
  if (TypesTextWith(press.mods)) return true;
  // The right Alt alone, where the host names the key's own character:
  // AltGr typed the key's third character, a plain Alt typed its own.
  if ((press.mods & hostmod::kRightAlt) && !(press.mods & hostmod::kCtrl)) {
    const std::u32string typed = DecodeUtf8(press.text);
    return !typed.empty() && Small(typed[0]) != Small(press.plain);
  }
  return false;
}

}  // namespace

std::vector<Key> KeysOfPress(KeyNames names, const HostPress& press) {
  std::vector<Key> keys;
  if (TypedText(press)) {
    for (char c : Cp437FromTyped(press.text)) keys.push_back(Key{static_cast<uint8_t>(c), 0});
  } else if (std::optional<Key> key = KeyFromName(names, press.name, press.mods)) {
    keys.push_back(*key);
  }
  return keys;
}

bool TypesTextWith(uint16_t mods) {
  if (mods & hostmod::kAltGr) return true;
  const bool ctrl = (mods & hostmod::kCtrl) != 0;
  const bool alt = (mods & hostmod::kAlt) != 0;
  if (ctrl && alt) return true;  // AltGr
  return !ctrl && !alt;
}

std::optional<Key> KeyFromName(KeyNames names, std::string_view name, uint16_t mods) {
  const bool shift = (mods & hostmod::kShift) != 0;
  const bool ctrl = (mods & hostmod::kCtrl) != 0;
  const bool alt = (mods & hostmod::kAlt) != 0;

  // Function keys: Alt wins over Ctrl, Ctrl over Shift, as with the BIOS.
  if (const int f = FunctionKeyNumber(name)) {
    if (f <= 10) {
      const uint8_t base = alt ? scan::kAltF1 : ctrl ? scan::kCtrlF1 : shift ? scan::kShiftF1 : scan::kF1;
      return Extended(static_cast<uint8_t>(base + f - 1));
    }
    const uint8_t base = alt ? scan::kAltF11 : ctrl ? scan::kCtrlF11 : shift ? scan::kShiftF11 : scan::kF11;
    return Extended(static_cast<uint8_t>(base + f - 11));
  }

  if (const NamedKey* k = FindNamed(names, name)) {
    switch (k->kind) {
      case Kind::kCursor:  // Shift does not change what these keys give
        return Extended(alt ? k->cursor->alt : ctrl ? k->cursor->ctrl : k->cursor->plain);
      case Kind::kKeypad: {
        const bool num_lock = (mods & hostmod::kNumLock) != 0;
        if (num_lock != shift) return std::nullopt;  // a digit: it comes as text
        if (alt) return std::nullopt;  // Alt with the keypad is for typing codes
        const uint8_t s = ctrl ? k->cursor->ctrl : k->cursor->plain;
        if (s == 0) return std::nullopt;
        return Extended(s);
      }
      case Kind::kEnter:
        if (alt) return std::nullopt;  // the window's full screen switch
        return Key{static_cast<uint8_t>(ctrl ? 10 : 13), 28};
      case Kind::kEsc:
        return alt ? Extended(scan::kAltEsc) : Key{27, 1};
      case Kind::kBackspace:
        if (alt) return Extended(scan::kAltBackspace);
        return Key{static_cast<uint8_t>(ctrl ? 127 : 8), 14};
      case Kind::kTab:
        if (alt) return Extended(scan::kAltTab);
        if (ctrl) return Extended(scan::kCtrlTab);
        if (shift) return Extended(scan::kShiftTab);
        return Key{9, 15};
      case Kind::kSpace:
        // Space types itself; with Ctrl or Alt no text follows, so it comes here.
        if (TypesTextWith(mods)) return std::nullopt;
        return Key{32, 57};
    }
  }

  // The typing area: one character, whatever its case. Characters come as
  // text, unless Ctrl or Alt alone is held.
  if (name.size() != 1 || TypesTextWith(mods)) return std::nullopt;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  if (alt) {
    if (std::optional<uint8_t> s = AltScan(c)) return Extended(*s);
    return std::nullopt;
  }
  return CtrlKey(c);
}

}  // namespace pc
