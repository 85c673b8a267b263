#include "host/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
namespace {

constexpr uint16_t kNone = KMOD_NONE;
constexpr uint16_t kShift = KMOD_LSHIFT;
constexpr uint16_t kCtrl = KMOD_LCTRL;
constexpr uint16_t kAlt = KMOD_LALT;
constexpr uint16_t kNum = KMOD_NUM;

struct KeyCase {
  const char* name;
  SDL_Keycode key;
  uint16_t mod;
  std::optional<Key> want;  // nullopt: the press gives no key of its own
};

constexpr std::optional<Key> Ext(uint8_t s) { return Key{0, s}; }
constexpr std::optional<Key> Chr(uint8_t c, uint8_t s) { return Key{c, s}; }
constexpr std::optional<Key> None() { return std::nullopt; }

std::string Describe(const std::optional<Key>& k) {
  if (!k) return "nothing";
  return std::string("{").append(std::to_string(k->code)).append(", ").append(std::to_string(k->scan)).append("}");
}

const KeyCase kKeyCases[] = {
    // Keys with a code of their own.
    {"Enter", SDLK_RETURN, kNone, Chr(13, 28)},
    {"keypad Enter", SDLK_KP_ENTER, kNone, Chr(13, 28)},
    {"Shift+Enter", SDLK_RETURN, kShift, Chr(13, 28)},
    {"Ctrl+Enter", SDLK_RETURN, kCtrl, Chr(10, 28)},
    {"Esc", SDLK_ESCAPE, kNone, Chr(27, 1)},
    {"Alt+Esc", SDLK_ESCAPE, kAlt, Ext(1)},
    {"Backspace", SDLK_BACKSPACE, kNone, Chr(8, 14)},
    {"Ctrl+Backspace", SDLK_BACKSPACE, kCtrl, Chr(127, 14)},
    {"Alt+Backspace", SDLK_BACKSPACE, kAlt, Ext(14)},
    {"Tab", SDLK_TAB, kNone, Chr(9, 15)},
    {"Shift+Tab", SDLK_TAB, kShift, Ext(15)},
    {"Ctrl+Tab", SDLK_TAB, kCtrl, Ext(148)},
    // Cursor keys; Shift gives the same as the key alone.
    {"Up", SDLK_UP, kNone, Ext(72)},
    {"Left", SDLK_LEFT, kNone, Ext(75)},
    {"Right", SDLK_RIGHT, kNone, Ext(77)},
    {"Down", SDLK_DOWN, kNone, Ext(80)},
    {"Home", SDLK_HOME, kNone, Ext(71)},
    {"End", SDLK_END, kNone, Ext(79)},
    {"PgUp", SDLK_PAGEUP, kNone, Ext(73)},
    {"PgDn", SDLK_PAGEDOWN, kNone, Ext(81)},
    {"Ins", SDLK_INSERT, kNone, Ext(82)},
    {"Del", SDLK_DELETE, kNone, Ext(83)},
    {"Shift+Down", SDLK_DOWN, kShift, Ext(80)},
    {"Shift+Del", SDLK_DELETE, KMOD_RSHIFT, Ext(83)},
    {"Ctrl+Left", SDLK_LEFT, kCtrl, Ext(115)},
    {"Ctrl+Right", SDLK_RIGHT, KMOD_RCTRL, Ext(116)},
    {"Ctrl+End", SDLK_END, kCtrl, Ext(117)},
    {"Ctrl+PgDn", SDLK_PAGEDOWN, kCtrl, Ext(118)},
    {"Ctrl+Home", SDLK_HOME, kCtrl, Ext(119)},
    {"Ctrl+PgUp", SDLK_PAGEUP, kCtrl, Ext(132)},
    {"Ctrl+Up", SDLK_UP, kCtrl, Ext(141)},
    {"Ctrl+Down", SDLK_DOWN, kCtrl, Ext(145)},
    {"Ctrl+Ins", SDLK_INSERT, kCtrl, Ext(146)},
    {"Ctrl+Del", SDLK_DELETE, kCtrl, Ext(147)},
    {"Alt+Up", SDLK_UP, kAlt, Ext(152)},
    {"Alt+Left", SDLK_LEFT, kAlt, Ext(155)},
    {"Alt+Right", SDLK_RIGHT, KMOD_RALT, Ext(157)},
    {"Alt+Down", SDLK_DOWN, kAlt, Ext(160)},
    {"Alt+Home", SDLK_HOME, kAlt, Ext(151)},
    {"Alt+End", SDLK_END, kAlt, Ext(159)},
    {"Alt+PgUp", SDLK_PAGEUP, kAlt, Ext(153)},
    {"Alt+PgDn", SDLK_PAGEDOWN, kAlt, Ext(161)},
    {"Alt+Ins", SDLK_INSERT, kAlt, Ext(162)},
    {"Alt+Del", SDLK_DELETE, kAlt, Ext(163)},
    {"Caps Lock changes nothing", SDLK_UP, KMOD_CAPS, Ext(72)},
    // Function keys: Alt over Ctrl over Shift.
    {"F1", SDLK_F1, kNone, Ext(59)},
    {"F10", SDLK_F10, kNone, Ext(68)},
    {"F11", SDLK_F11, kNone, Ext(133)},
    {"F12", SDLK_F12, kNone, Ext(134)},
    {"Shift+F1", SDLK_F1, kShift, Ext(84)},
    {"Shift+F10", SDLK_F10, kShift, Ext(93)},
    {"Ctrl+F1", SDLK_F1, kCtrl, Ext(94)},
    {"Ctrl+F10", SDLK_F10, kCtrl, Ext(103)},
    {"Alt+F1", SDLK_F1, kAlt, Ext(104)},
    {"Alt+F10", SDLK_F10, kAlt, Ext(113)},
    {"Shift+F11", SDLK_F11, kShift, Ext(135)},
    {"Shift+F12", SDLK_F12, kShift, Ext(136)},
    {"Ctrl+F11", SDLK_F11, kCtrl, Ext(137)},
    {"Ctrl+F12", SDLK_F12, kCtrl, Ext(138)},
    {"Alt+F11", SDLK_F11, kAlt, Ext(139)},
    {"Alt+F12", SDLK_F12, kAlt, Ext(140)},
    {"Ctrl+Alt+F5", SDLK_F5, kCtrl | kAlt, Ext(108)},
    {"Ctrl+Shift+F3", SDLK_F3, kCtrl | kShift, Ext(96)},
    // Ctrl with the typing area: control characters.
    {"Ctrl+A", SDLK_a, kCtrl, Chr(1, 30)},
    {"Ctrl+M", SDLK_m, kCtrl, Chr(13, 50)},
    {"Ctrl+Z", SDLK_z, KMOD_RCTRL, Chr(26, 44)},
    {"Ctrl+Shift+C", SDLK_c, kCtrl | kShift, Chr(3, 46)},
    {"Ctrl+[", SDLK_LEFTBRACKET, kCtrl, Chr(27, 26)},
    {"Ctrl+\\", SDLK_BACKSLASH, kCtrl, Chr(28, 43)},
    {"Ctrl+]", SDLK_RIGHTBRACKET, kCtrl, Chr(29, 27)},
    {"Ctrl+6", SDLK_6, kCtrl, Chr(30, 7)},
    {"Ctrl+-", SDLK_MINUS, kCtrl, Chr(31, 12)},
    {"Ctrl+2", SDLK_2, kCtrl, Ext(3)},
    {"Ctrl+Space", SDLK_SPACE, kCtrl, Chr(32, 57)},
    // Alt with the typing area: 0 and the key's code.
    {"Alt+A", SDLK_a, kAlt, Ext(30)},
    {"Alt+Q", SDLK_q, kAlt, Ext(16)},
    {"Alt+P", SDLK_p, kAlt, Ext(25)},
    {"Alt+L", SDLK_l, kAlt, Ext(38)},
    {"Alt+Z", SDLK_z, kAlt, Ext(44)},
    {"Alt+M", SDLK_m, kAlt, Ext(50)},
    {"Alt+Shift+X", SDLK_x, kAlt | kShift, Ext(45)},
    {"Alt+1", SDLK_1, kAlt, Ext(120)},
    {"Alt+9", SDLK_9, kAlt, Ext(128)},
    {"Alt+0", SDLK_0, kAlt, Ext(129)},
    {"Alt+-", SDLK_MINUS, kAlt, Ext(130)},
    {"Alt+=", SDLK_EQUALS, kAlt, Ext(131)},
    {"Alt+,", SDLK_COMMA, kAlt, Ext(51)},
    {"Alt+/", SDLK_SLASH, kAlt, Ext(53)},
    {"Alt+Space", SDLK_SPACE, kAlt, Chr(32, 57)},
    // The keypad: digits as text with Num Lock, the cursor keys without (or
    // with Shift).
    {"keypad 8 with Num Lock", SDLK_KP_8, kNum, None()},
    {"keypad 8", SDLK_KP_8, kNone, Ext(72)},
    {"Shift+keypad 8 with Num Lock", SDLK_KP_8, kNum | kShift, Ext(72)},
    {"Shift+keypad 8", SDLK_KP_8, kShift, None()},
    {"keypad 7", SDLK_KP_7, kNone, Ext(71)},
    {"keypad 3", SDLK_KP_3, kNone, Ext(81)},
    {"keypad 0", SDLK_KP_0, kNone, Ext(82)},
    {"keypad .", SDLK_KP_PERIOD, kNone, Ext(83)},
    {"keypad 5", SDLK_KP_5, kNone, Ext(76)},
    {"Ctrl+keypad 4", SDLK_KP_4, kCtrl, Ext(115)},
    {"Ctrl+keypad 5", SDLK_KP_5, kCtrl, Ext(143)},
    {"Alt+keypad 4", SDLK_KP_4, kAlt, None()},
    // Keys that type a character give nothing here: the text input brings it.
    {"a", SDLK_a, kNone, None()},
    {"Shift+a", SDLK_a, kShift, None()},
    {"Caps Lock+a", SDLK_a, KMOD_CAPS, None()},
    {"1", SDLK_1, kNone, None()},
    {"space", SDLK_SPACE, kNone, None()},
    {"keypad +", SDLK_KP_PLUS, kNone, None()},
    {"AltGr+q (Mode)", SDLK_q, KMOD_MODE, None()},
    {"AltGr+q (Ctrl+Alt)", SDLK_q, kCtrl | KMOD_RALT, None()},
    {"AltGr+e (Mode with Alt)", SDLK_e, KMOD_MODE | KMOD_RALT, None()},
    // Dropped: the window's own, modifiers alone, keys the PC lacks, and
    // combinations it gives nothing for.
    {"Alt+Enter", SDLK_RETURN, kAlt, None()},
    {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, None()},
    {"Shift alone", SDLK_LSHIFT, kShift, None()},
    {"Ctrl alone", SDLK_RCTRL, KMOD_RCTRL, None()},
    {"Alt alone", SDLK_LALT, kAlt, None()},
    {"Caps Lock", SDLK_CAPSLOCK, kNone, None()},
    {"Num Lock", SDLK_NUMLOCKCLEAR, kNone, None()},
    {"F13", SDLK_F13, kNone, None()},
    {"Print Screen", SDLK_PRINTSCREEN, kNone, None()},
    {"Windows key", SDLK_LGUI, KMOD_LGUI, None()},
    {"volume up", SDLK_VOLUMEUP, kNone, None()},
    {"Ctrl+1", SDLK_1, kCtrl, None()},
    {"Ctrl+;", SDLK_SEMICOLON, kCtrl, None()},
    {"Alt+keypad *", SDLK_KP_MULTIPLY, kAlt, None()},
};

// A press with no text after it, as the window takes it.
TEST(KeysOfPress, AnSdlPressWithoutTextGivesTheBiosCodeOfEveryKeyAndCombination) {
  for (const KeyCase& c : kKeyCases) {
    const std::vector<Key> keys = KeysOfPress(KeyNames::kSdl, PressFromSdl(c.key, c.mod).With(""));
    ASSERT_LE(keys.size(), 1u) << c.name;
    const std::optional<Key> got = keys.empty() ? std::nullopt : std::optional<Key>(keys[0]);
    const bool same = got.has_value() == c.want.has_value() &&
                      (!got || (got->code == c.want->code && got->scan == c.want->scan));
    EXPECT_TRUE(same) << c.name << ": got " << Describe(got) << ", want " << Describe(c.want);
  }
}

// What the program reads of a key press and the text input SDL queued right
// after it (none: nullptr), as SDL 2.26 reported them under Xvfb with
// `setxkbmap LAYOUT` and real key presses through XTest. AltGr comes as the
// right Alt (KMOD_RALT, never KMOD_MODE); a dead key comes as a press of a
// key without a character and no text, its accent with the next press.
struct RecordedPress {
  const char* layout;
  const char* keys;  // the key tops pressed
  SDL_Keycode sym;
  uint16_t mod;
  const char* text;
  std::string_view reads;  // the bytes the program reads, in order
};

using namespace std::string_view_literals;

constexpr uint16_t kRAlt = KMOD_RALT;
constexpr uint16_t kLAlt = KMOD_LALT;
constexpr uint16_t kLShift = KMOD_LSHIFT;
constexpr SDL_Keycode kDead = SDLK_SCANCODE_MASK;  // a dead key's own press

const RecordedPress kRecordedPresses[] = {
    // us: the right Alt is a plain Alt.
    {"us", "\\", SDLK_BACKSLASH, kNone, "\\", "\\"sv},
    {"us", "Shift+\\", SDLK_BACKSLASH, kLShift, "|", "|"sv},
    {"us", "Shift+2", SDLK_2, kLShift, "@", "@"sv},
    {"us", "Shift+[", SDLK_LEFTBRACKET, kLShift, "{", "{"sv},
    {"us", "Shift+`", SDLK_BACKQUOTE, kLShift, "~", "~"sv},
    {"us", "right Alt+Q", SDLK_q, kRAlt, "q", "\x00\x10"sv},
    {"us", "Shift+right Alt+Q", SDLK_q, kRAlt | kLShift, "Q", "\x00\x10"sv},
    {"us", "left Alt+Q", SDLK_q, kLAlt, "q", "\x00\x10"sv},
    {"us", "Ctrl+Q", SDLK_q, kCtrl, nullptr, "\x11"sv},
    // de: AltGr types the third character of a key top.
    {"de", "AltGr+ß", 0xDF, kRAlt, "\\", "\\"sv},
    {"de", "AltGr+<", SDLK_LESS, kRAlt, "|", "|"sv},
    {"de", "AltGr+Q", SDLK_q, kRAlt, "@", "@"sv},
    {"de", "AltGr+7", SDLK_7, kRAlt, "{", "{"sv},
    {"de", "AltGr+0", SDLK_0, kRAlt, "}", "}"sv},
    {"de", "AltGr+8", SDLK_8, kRAlt, "[", "["sv},
    {"de", "AltGr+9", SDLK_9, kRAlt, "]", "]"sv},
    {"de", "AltGr++", SDLK_PLUS, kRAlt, "~", "~"sv},
    {"de", "AltGr+R", SDLK_r, kRAlt, "\xC2\xB6", "\x14"sv},
    {"de", "AltGr+E (euro, not in the code page)", SDLK_e, kRAlt, "\xE2\x82\xAC", ""sv},
    {"de", "Shift+AltGr+Q", SDLK_q, kRAlt | kLShift, "\xCE\xA9", "\xEA"sv},
    {"de", "Shift+AltGr+ß", 0xDF, kRAlt | kLShift, "\xC2\xBF", "\xA8"sv},
    {"de", "Ü", 0xFC, kNone, "\xC3\xBC", "\x81"sv},
    {"de", "Shift+Ü", 0xFC, kLShift, "\xC3\x9C", "\x9A"sv},
    {"de", "Shift+3", SDLK_3, kLShift, "\xC2\xA7", "\x15"sv},
    {"de", "´ (dead)", kDead, kNone, nullptr, ""sv},
    {"de", "´ then E", SDLK_e, kNone, "\xC3\xA9", "\x82"sv},
    {"de", "left Alt+Q", SDLK_q, kLAlt, "q", "\x00\x10"sv},
    {"de", "Ctrl+Q", SDLK_q, kCtrl, nullptr, "\x11"sv},
    // fr
    {"fr", "AltGr+8", SDLK_8, kRAlt, "\\", "\\"sv},
    {"fr", "AltGr+6", SDLK_6, kRAlt, "|", "|"sv},
    {"fr", "AltGr+0", SDLK_0, kRAlt, "@", "@"sv},
    {"fr", "AltGr+=", SDLK_EQUALS, kRAlt, "}", "}"sv},
    {"fr", "AltGr+)", SDLK_RIGHTPAREN, kRAlt, "]", "]"sv},
    {"fr", "AltGr+2", SDLK_2, kRAlt, "~", "~"sv},
    {"fr", "Shift+AltGr+A", SDLK_a, kRAlt | kLShift, "\xC3\x86", "\x92"sv},
    {"fr", "^ then E", SDLK_e, kNone, "\xC3\xAA", "\x88"sv},
    {"fr", "left Alt+A", SDLK_a, kLAlt, "a", "\x00\x1E"sv},
    // gb: AltGr where a key has a third character, the right Alt otherwise.
    {"gb", "\\", SDLK_BACKSLASH, kNone, "\\", "\\"sv},
    {"gb", "Shift+'", SDLK_QUOTE, kLShift, "@", "@"sv},
    {"gb", "Shift+#", SDLK_HASH, kLShift, "~", "~"sv},
    {"gb", "Shift+3", SDLK_3, kLShift, "\xC2\xA3", "\x9C"sv},
    {"gb", "AltGr+A", SDLK_a, kRAlt, "\xC3\xA6", "\x91"sv},
    {"gb", "AltGr+Q", SDLK_q, kRAlt, "@", "@"sv},
    // es: AltGr on a dead key's top types the third character.
    {"es", "AltGr+º", 0xBA, kRAlt, "\\", "\\"sv},
    {"es", "AltGr+1", SDLK_1, kRAlt, "|", "|"sv},
    {"es", "AltGr+´ (dead)", kDead, kRAlt, "{", "{"sv},
    {"es", "AltGr+ç", 0xE7, kRAlt, "}", "}"sv},
    {"es", "AltGr+` (dead)", kDead, kRAlt, "[", "["sv},
    {"es", "AltGr+4", SDLK_4, kRAlt, "~", "~"sv},
    {"es", "Ñ", 0xF1, kNone, "\xC3\xB1", "\xA4"sv},
    // se
    {"se", "AltGr++", SDLK_PLUS, kRAlt, "\\", "\\"sv},
    {"se", "AltGr+2", SDLK_2, kRAlt, "@", "@"sv},
    {"se", "AltGr+¨ (dead)", kDead, kRAlt, nullptr, ""sv},
    {"se", "AltGr+¨ then Space", SDLK_SPACE, kNone, "~", "~"sv},
    {"se", "Ä", 0xE4, kNone, "\xC3\xA4", "\x84"sv},
    {"se", "Shift+3", SDLK_3, kLShift, "#", "#"sv},
    // Ctrl with AltGr types nothing, and is no Alt key either.
    {"se", "Ctrl+AltGr+Q", SDLK_q, kCtrl | kRAlt, nullptr, ""sv},
};

std::string Bytes(std::string_view s) {
  std::string out;
  for (unsigned char c : s) out += std::to_string(c) + " ";
  return out;
}

TEST(KeysOfPress, EachLayoutsRecordedPressesGiveWhatItsKeyTopsSay) {
  for (const RecordedPress& c : kRecordedPresses) {
    const SdlPress press = PressFromSdl(c.sym, c.mod);
    std::string reads;
    for (const Key& k : KeysOfPress(KeyNames::kSdl, press.With(c.text ? c.text : ""))) {
      reads.push_back(static_cast<char>(k.code));
      if (k.code == 0) reads.push_back(static_cast<char>(k.scan));
    }
    EXPECT_EQ(Bytes(reads), Bytes(c.reads)) << c.layout << ": " << c.keys;
  }
}

TEST(IsFullscreenToggle, AltEnterOnly) {
  EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, kAlt));
  EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_RALT | kShift));
  EXPECT_TRUE(IsFullscreenToggle(SDLK_KP_ENTER, kAlt));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, kNone));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, kCtrl));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, kCtrl | kAlt));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_F11, kAlt));
}

TEST(IsScreenshotKey, CtrlF5Only) {
  EXPECT_TRUE(IsScreenshotKey(SDLK_F5, kCtrl));
  EXPECT_TRUE(IsScreenshotKey(SDLK_F5, KMOD_RCTRL));
  EXPECT_FALSE(IsScreenshotKey(SDLK_F5, kNone));
  EXPECT_FALSE(IsScreenshotKey(SDLK_F5, kCtrl | kAlt));
  EXPECT_FALSE(IsScreenshotKey(SDLK_F5, kCtrl | kShift));
  EXPECT_FALSE(IsScreenshotKey(SDLK_F6, kCtrl));
}

}  // namespace
}  // namespace pc
