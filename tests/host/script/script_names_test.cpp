// The script's key and button names: what the recorder writes, the reader
// takes back as the same key, for every key a program can read.
#include "host/script/script_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/script.h"

namespace pc {
namespace {

// Splits at single blanks. Two blanks in a row give an empty word, "a " gives just {"a"}, and an
// empty string gives no words. The views point into s, so s must outlive them.
std::vector<std::string_view> Words(const std::string& s) {
  std::vector<std::string_view> words;
  std::string_view rest = s;
  while (!rest.empty()) {
    const size_t blank = rest.find(' ');
    words.push_back(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  }
  return words;
}

// Checks every character code with scan 0 and every extended scan with code 0. For characters only
// the code must come back; the scan is compared only for extended keys.
TEST(ScriptNames, EveryKeyAProgramCanReadGoesThroughTheRecorderAndTheReaderUnchanged) {
  std::vector<Key> keys;
  for (int c = 1; c <= 255; ++c) keys.push_back(Key{static_cast<uint8_t>(c), 0});
  for (int s = 1; s <= 255; ++s) keys.push_back(Key{0, static_cast<uint8_t>(s)});
  for (const Key& k : keys) {
    const std::string name = ScriptKeyName(k);
    const std::optional<Key> back = ScriptKey(Words(name));
    ASSERT_TRUE(back.has_value()) << "code " << int{k.code} << " scan " << int{k.scan} << " named \"" << name << "\"";
    EXPECT_EQ(back->code, k.code) << name;
    if (k.code == 0) {
      EXPECT_EQ(back->scan, k.scan) << name;
    }
    // And as a whole script line.
    const ScriptParse parse = ParseScript("key " + name + "\n");
    ASSERT_EQ(parse.error_line, 0) << name;
    ASSERT_EQ(parse.steps.size(), 1u) << name;
    EXPECT_EQ(parse.steps[0].key.code, k.code) << name;
  }
}

// These names are already the written form, so reading one and writing it again must give the same
// text.
TEST(ScriptNames, EveryNameTheReaderTakesIsTheOneTheRecorderWrites) {
  for (const char* name : {"Enter", "Esc", "Backspace", "Tab", "Up", "Down", "Left", "Right", "Home", "End", "PgUp",
                           "PgDn", "Ins", "Del", "F1", "F10", "F11", "F12", "Ctrl+A", "Ctrl+Z"}) {
    const std::optional<Key> key = ScriptKey(Words(name));
    ASSERT_TRUE(key.has_value()) << name;
    EXPECT_EQ(ScriptKeyName(*key), name);
  }
  // Other spellings are read, and written in the one form.
  EXPECT_EQ(ScriptKeyName(*ScriptKey({"enter"})), "Enter");
  EXPECT_EQ(ScriptKeyName(*ScriptKey({"ctrl+q"})), "Ctrl+Q");
}

TEST(ScriptNames, ButtonsByNameBothWays) {
  for (uint16_t bits = 1; bits <= 7; ++bits) {
    // Bits 1 to 7 cover every mix of the three buttons. The names each come after a blank, as in "
    // left middle" for 5, so the leading blank is dropped before splitting.
    const std::string names = ScriptButtonNames(bits).substr(1);
    uint16_t back = 0;
    for (std::string_view w : Words(names)) back |= ScriptButton(w).value_or(0);
    EXPECT_EQ(back, bits);
  }
  EXPECT_EQ(ScriptButtonNames(5), " left middle");
  // Button names are read only in lower case, unlike key names such as "enter".
  EXPECT_FALSE(ScriptButton("Left").has_value());
}

}  // namespace
}  // namespace pc
