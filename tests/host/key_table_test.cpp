// Keys by the browser's names. The window's SDL names are proved key by key
// in tests/host/sdl/sdl_keys_test.cpp; here the page's names must give the same
// BIOS codes, and neither host's names may stand for the other's.
#include "host/key_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace pc {
namespace {

using namespace hostmod;
constexpr uint16_t kNone = 0;

std::string Describe(const std::optional<Key>& k) {
  if (!k) return "nothing";
  return "{" + std::to_string(k->code) + ", " + std::to_string(k->scan) + "}";
}

constexpr std::optional<Key> Ext(uint8_t s) { return Key{0, s}; }
constexpr std::optional<Key> Chr(uint8_t c, uint8_t s) { return Key{c, s}; }
constexpr std::optional<Key> None() { return std::nullopt; }

void ExpectKey(KeyNames names, const char* name, uint16_t mods, const std::optional<Key>& want) {
  const std::optional<Key> got = KeyFromName(names, name, mods);
  const bool same = got.has_value() == want.has_value() && (!got || (got->code == want->code && got->scan == want->scan));
  EXPECT_TRUE(same) << "\"" << name << "\" mods " << mods << ": got " << Describe(got) << ", want " << Describe(want);
}

TEST(KeyFromName, BrowserNamesGiveTheBiosCodes) {
  const struct {
    const char* name;
    uint16_t mods;
    std::optional<Key> want;
  } cases[] = {
      {"Enter", kNone, Chr(13, 28)},       {"NumpadEnter", kNone, Chr(13, 28)},
      {"Enter", kCtrl, Chr(10, 28)},       {"Enter", kAlt, None()},
      {"Escape", kNone, Chr(27, 1)},       {"Escape", kAlt, Ext(1)},
      {"Backspace", kCtrl, Chr(127, 14)},  {"Tab", kShift, Ext(15)},
      {"ArrowUp", kNone, Ext(72)},         {"ArrowUp", kCtrl, Ext(141)},
      {"ArrowLeft", kAlt, Ext(155)},       {"ArrowRight", kShift, Ext(77)},
      {"ArrowDown", kNone, Ext(80)},       {"PageDown", kCtrl, Ext(118)},
      {"Home", kNone, Ext(71)},            {"Insert", kNone, Ext(82)},
      {"Delete", kAlt, Ext(163)},          {"End", kCtrl, Ext(117)},
      {"F1", kNone, Ext(59)},              {"F10", kShift, Ext(93)},
      {"F12", kAlt, Ext(140)},             {"F11", kCtrl | kShift, Ext(137)},
      // The space key: the browser names it by its character.
      {" ", kNone, None()},                {" ", kCtrl, Chr(32, 57)},
      // Letters come lower case, or upper case with Shift or Caps Lock.
      {"a", kCtrl, Chr(1, 30)},            {"A", kCtrl | kShift, Chr(1, 30)},
      {"z", kAlt, Ext(44)},                {"Z", kAlt | kShift, Ext(44)},
      {"1", kAlt, Ext(120)},               {"-", kCtrl, Chr(31, 12)},
      {"a", kNone, None()},                {"A", kShift, None()},
      // AltGr types text, however the browser reports it.
      {"q", kCtrl | kAlt, None()},         {"@", kAltGr, None()},
      // The keypad by its place: Num Lock decides between digit and cursor.
      {"Numpad7", kNone, Ext(71)},         {"Numpad7", kNumLock, None()},
      {"Numpad7", kNumLock | kShift, Ext(71)},
      {"Numpad5", kCtrl, Ext(143)},        {"NumpadDecimal", kNone, Ext(83)},
      {"Numpad4", kAlt, None()},           {"NumpadAdd", kNone, None()},
      // Keys the PC lacks, modifiers alone, and what browsers name oddly.
      {"F13", kNone, None()},              {"F0", kNone, None()},
      {"F01", kNone, None()},              {"Shift", kShift, None()},
      {"Control", kCtrl, None()},          {"AltGraph", kAltGr, None()},
      {"Dead", kNone, None()},             {"Unidentified", kCtrl, None()},
      {"", kCtrl, None()},                 {"é", kCtrl, None()},
  };
  for (const auto& c : cases) ExpectKey(KeyNames::kBrowser, c.name, c.mods, c.want);
}

TEST(KeyFromName, EachHostOnlyByItsOwnNames) {
  // SDL's names mean nothing in the browser and the browser's nothing to SDL
  // (the keypad's place names would otherwise turn into cursor keys).
  for (const char* sdl : {"Return", "Up", "Down", "Keypad 7", "Keypad Enter", "Space"}) {
    ExpectKey(KeyNames::kBrowser, sdl, kNone, None());
  }
  for (const char* browser : {"Enter", "ArrowUp", "Numpad7", "NumpadEnter", "NumpadDecimal"}) {
    ExpectKey(KeyNames::kSdl, browser, kNone, None());
  }
  ExpectKey(KeyNames::kSdl, "Space", kCtrl, Chr(32, 57));
  ExpectKey(KeyNames::kSdl, "Keypad 7", kNone, Ext(71));
}

TEST(TypesTextWith, OnlyWithoutCtrlOrAltAloneOrWithAltGr) {
  const struct {
    uint16_t mods;
    bool text;
  } cases[] = {
      {kNone, true}, {kShift, true}, {kNumLock, true}, {kCtrl, false}, {kAlt, false},
      {kCtrl | kShift, false}, {kCtrl | kAlt, true}, {kAltGr, true}, {kAltGr | kCtrl, true},
  };
  for (const auto& c : cases) EXPECT_EQ(TypesTextWith(c.mods), c.text) << "mods " << c.mods;
}

// What the program reads of one keydown of the page: the name it sends
// (KeyboardEvent.key, or .code for the keypad's digits), the text (.key when
// it is one character) and the modifiers. AltGr comes as the AltGraph
// modifier, or as Ctrl+Alt in Windows-style events.
TEST(KeysOfPress, TheBrowsersKeydownsGiveWhatTheKeyTopsSay) {
  using namespace std::string_view_literals;
  const struct {
    const char* what;
    const char* name;
    uint16_t mods;
    const char* text;
    std::string_view reads;
  } cases[] = {
      {"de AltGr+Q (AltGraph)", "@", kAltGr, "@", "@"sv},
      {"de AltGr+ß (Windows-style)", "\\", kCtrl | kAlt, "\\", "\\"sv},
      {"de AltGr+< (both)", "|", kCtrl | kAlt | kAltGr, "|", "|"sv},
      {"de Shift+AltGr+Q", "\u03A9", kShift | kAltGr, "\u03A9", "\xEA"sv},
      {"de AltGr+E: the euro is not in the code page", "\u20AC", kAltGr, "\u20AC", ""sv},
      {"de Shift+3", "\u00A7", kShift, "\u00A7", "\x15"sv},
      {"de AltGr+R", "\u00B6", kAltGr, "\u00B6", "\x14"sv},
      {"a dead key", "Dead", kNone, "", ""sv},
      {"its accent with E", "\u00E9", kNone, "\u00E9", "\x82"sv},
      {"left Alt+Q", "q", kAlt, "q", "\x00\x10"sv},
      {"Ctrl+Q", "q", kCtrl, "q", "\x11"sv},
      {"Space", " ", kNone, " ", " "sv},
      {"Ctrl+Space", " ", kCtrl, " ", " "sv},
      {"keypad 7 with Num Lock", "Numpad7", kNumLock, "7", "7"sv},
      {"keypad 7", "Numpad7", kNone, "", "\x00\x47"sv},
      {"Enter", "Enter", kNone, "", "\r"sv},
      {"Left", "ArrowLeft", kNone, "", "\x00\x4B"sv},
      {"F12", "F12", kNone, "", "\x00\x86"sv},
  };
  for (const auto& c : cases) {
    std::string reads;
    for (const Key& k : KeysOfPress(KeyNames::kBrowser, HostPress{c.name, c.mods, c.text})) {
      reads.push_back(static_cast<char>(k.code));
      if (k.code == 0) reads.push_back(static_cast<char>(k.scan));
    }
    EXPECT_EQ(reads, c.reads) << c.what;
  }
}

}  // namespace
}  // namespace pc
