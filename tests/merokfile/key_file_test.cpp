// MEROK.KEY: the binary table and its text forms (keys show / keys load,
// JSON).
#include <gtest/gtest.h>

#include "merokfile/key_table.h"
#include "merokfile/key_text.h"
#include "tests/merokfile/merokfile_testing.h"

namespace {

using merokfile::KeyTable;
using merokfile_testing::Bytes;
using merokfile_testing::KeyFileBytes;

// Twelve empty lines, the command part that KeyFileBytes needs for a table in which no key holds
// anything.
const std::vector<std::string> kTwelveEmpty(12);

// A table that uses every byte value 0..255 across its lines, with flags the
// editor never writes.
KeyTable EveryByteTable() {
  KeyTable table;
  // Byte b goes to key b % 12. Since 256 = 12 × 21 + 4, keys 0 to 3 get 22 bytes and keys 4 to 11
  // get 21, and every byte value, NUL and backslash included, appears exactly once.
  for (int b = 0; b < 256; ++b) table.commands[static_cast<size_t>(b % 12)].push_back(static_cast<char>(b));
  // Key 11 grows by 7 bytes to 28, still far below the longest line the format can hold.
  table.commands[11] = " \\x41 " + table.commands[11] + " ";  // edge spaces, a backslash before x41
  // Flags other than 0 and 1 must come back unchanged through the text form, even though IsOn
  // treats them as off.
  table.flags = {1, 0, 2, 255, 1, 1, 0, 7, 0, 1, 0, 128};
  return table;
}

// 31 = 7 signature bytes (a length byte of 6 and six letters) + 12 zero length bytes for the empty
// lines + 12 flag bytes.
TEST(KeyTable, EmptyTableIs31Bytes) {
  const std::vector<uint8_t> bytes = merokfile::SerializeKeyTable(KeyTable{});
  EXPECT_EQ(bytes, KeyFileBytes(kTwelveEmpty, std::vector<uint8_t>(12, 0)));
  EXPECT_EQ(bytes.size(), 31u);
}

TEST(KeyTable, ReadsLinesAndFlagsInOrderAndIgnoresWhatFollows) {
  std::vector<std::string> commands(12);
  commands[0] = "C:\\DOS\\EDIT.EXE";
  // The NUL must survive, because each line carries a length byte and no terminator.
  commands[2] = std::string("A\0B", 3);
  // 255 is the longest line a single length byte can describe.
  commands[11] = std::string(255, 'z');
  std::vector<uint8_t> bytes = KeyFileBytes(commands, {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  // Bytes after the twelve flags do not make the file invalid; ParseKeyTable keeps them in
  // trailing.
  bytes.insert(bytes.end(), {9, 9});
  const auto read = merokfile::ParseKeyTable(bytes);
  ASSERT_TRUE(read.table) << read.error;
  EXPECT_EQ(read.table->commands[0], commands[0]);
  EXPECT_EQ(read.table->commands[2], commands[2]);
  EXPECT_EQ(read.table->commands[11], commands[11]);
  EXPECT_EQ(read.table->flags[2], 2);
  EXPECT_FALSE(KeyTable::IsOn(read.table->flags[2]));
  EXPECT_EQ(read.table->trailing, (std::vector<uint8_t>{9, 9}));
  // Written back, the ignored bytes are gone.
  bytes.resize(bytes.size() - 2);
  EXPECT_EQ(merokfile::SerializeKeyTable(*read.table), bytes);
}

TEST(KeyTable, RefusesWhatIsNoKeyFile) {
  const std::vector<uint8_t> good = KeyFileBytes({"DIR", "", "", "", "", "", "", "", "", "", "", ""},
                                                 std::vector<uint8_t>(12, 1));
  // Each changed file differs from good in one byte only, so that byte alone must cause the
  // refusal.
  auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  // In good, bytes 0 to 6 are the signature, byte 7 is the length 3 of "DIR" and bytes 8 to 10 are
  // its text. So a cut at 9 bytes ends inside the line, and a length of 200 at byte 7 runs past
  // the end of the file.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"lower-case signature", changed(1, 'm')},
      {"wrong signature length", changed(0, 5)},
      {"signature only", Bytes("\x06MK-KEY")},
      {"cut inside a line", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
      {"cut inside the flags", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"a line longer than the file", changed(7, 200)},
  };
  for (const auto& c : cases) {
    const auto read = merokfile::ParseKeyTable(c.bytes);
    EXPECT_FALSE(read.table) << c.name;
    EXPECT_FALSE(read.error.empty()) << c.name;
  }
  // The unchanged file still parses, so each refusal above comes from its one change.
  EXPECT_TRUE(merokfile::ParseKeyTable(good).table);
}

TEST(KeyTable, KeyNames) {
  const struct {
    const char* name;
    std::optional<int> key;
  } cases[] = {{"F1", 0}, {"f1", 0}, {"F01", 0}, {"F9", 8}, {"F10", 9}, {"F12", 11}, {"F13", std::nullopt},
               {"F0", std::nullopt}, {"F00", std::nullopt}, {"F", std::nullopt}, {"G1", std::nullopt},
               {"F1x", std::nullopt}, {"F012", std::nullopt}, {"", std::nullopt}, {"F-1", std::nullopt}};
  // From these cases: KeyNumber accepts F or f followed by one or two digits naming 1 to 12, and
  // returns an index from 0. Anything else, such as a third digit, a sign or extra text, gives
  // nullopt.
  for (const auto& c : cases) EXPECT_EQ(merokfile::KeyNumber(c.name), c.key) << c.name;
  // KeyName always writes two digits, the form that the show lines use.
  EXPECT_EQ(merokfile::KeyName(0), "F01");
  EXPECT_EQ(merokfile::KeyName(11), "F12");
}

TEST(KeyText, EscapesControlCodesEdgeSpacesAndOnlyAmbiguousBackslashes) {
  const struct {
    std::string command;
    std::string text;
  } cases[] = {
      {"C:\\DOS\\EDIT.EXE", "C:\\DOS\\EDIT.EXE"},
      {"\\\\SERVER\\x", "\\\\SERVER\\x"},
      // A backslash is escaped only where it would start an escape that is read.
      {"C:\\x41", "C:\\x41"},
      {"c:\\tools\\xed.com", "c:\\tools\\xed.com"},
      {"\\x1B\\x20\\x5c\\xff\\x7F", "\\x5Cx1B\\x5Cx20\\x5Cx5c\\x5Cxff\\x5Cx7F"},
      {"\\x80\\x21\\x1G", "\\x80\\x21\\x1G"},
      {std::string("\x1B[1m\0\x7F", 6), "\\x1B[1m\\x00\\x7F"},
      {" DIR ", "\\x20DIR\\x20"},
      {"A B", "A B"},
      {"\x84\xB0\xE1\xFE", "\xC3\xA4\xE2\x96\x91\xC3\x9F\xE2\x96\xA0"},  // ä ░ ß ■
      {"\xFF", "\\xFF"},
      {"", ""},
  };
  // Each case checks both ways: EscapeCommand must produce the text, and UnescapeCommand must turn
  // that text back into the exact original bytes.
  for (const auto& c : cases) {
    EXPECT_EQ(merokfile::EscapeCommand(c.command), c.text);
    const auto back = merokfile::UnescapeCommand(c.text);
    ASSERT_TRUE(back.command) << back.error;
    EXPECT_EQ(*back.command, c.command) << c.text;
  }
}

// In these cases, only a lower-case \x followed by two hex digits naming 00 to 1F, 20, 5C, 7F or
// FF is read as an escape, and everything else is kept as typed. UTF-8 is mapped to code page 437
// bytes, and a character outside that code page, or broken UTF-8, fails with a message.
TEST(KeyText, ReadsUnescapedInputAsTyped) {
  const struct {
    std::string text;
    std::optional<std::string> command;
  } cases[] = {
      {"\\\\", "\\\\"},                       // no escape: two backslashes
      {"\\x4", "\\x4"},                       // too short for an escape
      {"\\X41", "\\X41"},                     // only a lower-case x escapes
      {"\\x1b\\x1B", "\x1B\x1B"},             // either case of hex digits
      // Only the codes keys show escapes are escapes; any other \x is text.
      {"c:\\tools\\xed.com", "c:\\tools\\xed.com"},
      {"\\x41\\x7E\\x80\\xFE", "\\x41\\x7E\\x80\\xFE"},
      {"\\x00\\x1F\\x20\\x5C\\x7f\\xFf", std::string("\0\x1F \\\x7F\xFF", 6)},
      {"A\\x20B", "A B"},                    // a blank's escape reads anywhere
      {"\xC2\xA0", "\xFF"},                   // no-break space
      {"\xE2\x98\x83", std::nullopt},         // a snowman is not in code page 437
      {"\xC3", std::nullopt},                 // cut-off UTF-8
      {"\xC0\x80", std::nullopt},             // overlong UTF-8
  };
  for (const auto& c : cases) {
    const auto read = merokfile::UnescapeCommand(c.text);
    EXPECT_EQ(read.command, c.command) << c.text;
    // Only inputs that fail must also give an error message.
    if (!c.command) {
      EXPECT_FALSE(read.error.empty());
    }
  }
}

// "on" is padded to the width of "off", so the command text starts in one column. Flag values
// other than 0 and 1 show as off(n), and an empty key ends right after its flag with no trailing
// space.
TEST(KeyText, ShowLinesHaveTheFlagInAFixedColumn) {
  KeyTable table;
  table.commands[0] = "C:\\DOS\\EDIT.EXE";
  table.flags[0] = 1;
  table.commands[1] = "DIR";
  table.commands[2] = "X";
  table.flags[2] = 2;
  const std::string text = merokfile::FormatKeyLines(table);
  EXPECT_EQ(text,
            "F01 on  C:\\DOS\\EDIT.EXE\n"
            "F02 off DIR\n"
            "F03 off(2) X\n"
            "F04 off\nF05 off\nF06 off\nF07 off\nF08 off\nF09 off\nF10 off\nF11 off\nF12 off\n");
}

// FormatKeyLines followed by ParseKeyLines must rebuild the whole table, flags above 1 and edge
// spaces included.
TEST(KeyText, ShowThenLoadGivesTheSameTable) {
  const KeyTable table = EveryByteTable();
  const std::string text = merokfile::FormatKeyLines(table);
  const auto read = merokfile::ParseKeyLines(text);
  ASSERT_TRUE(read.table) << read.error << "\n" << text;
  EXPECT_EQ(*read.table, table);
}

TEST(KeyText, LoadTakesLinesInAnyOrderWithCommentsAndCrLf) {
  std::string text = "# my keys\r\n\r\n";
  // Keys are written from F12 down to F1, in lower case, with wide spacing and CRLF line ends, and
  // they come after a comment line and a blank line.
  for (int k = 12; k >= 1; --k) text.append("f").append(std::to_string(k)).append("   off   cmd").append(std::to_string(k)).append("\r\n");
  const auto read = merokfile::ParseKeyLines("\xEF\xBB\xBF" + text);
  ASSERT_TRUE(read.table) << read.error;
  EXPECT_EQ(read.table->commands[0], "cmd1");
  EXPECT_EQ(read.table->commands[11], "cmd12");
}

// Each message is looked for as a substring, so a case checks the line number and the offending
// token without depending on the full wording.
TEST(KeyText, LoadRefusesBrokenLinesNamingTheLine) {
  const std::string rest = "F02 off\nF03 off\nF04 off\nF05 off\nF06 off\nF07 off\nF08 off\nF09 off\nF10 off\nF11 off\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"F01 on\n" + rest, "no line for F12"},
      {"F01 on\n" + rest + "F12 off\nF01 off\n", "line 13: F01 appears twice"},
      {"F13 on\n" + rest + "F12 off\n", "line 1: \"F13\" is no key"},
      {"F01 yes\n" + rest + "F12 off\n", "line 1: \"yes\" is no flag"},
      {"F01 off(1) X\n" + rest + "F12 off\n", "line 1: \"off(1)\" is no flag"},
      {"F01 off(256) X\n" + rest + "F12 off\n", "line 1: \"off(256)\" is no flag"},
      {"F01 on " + std::string(256, 'x') + "\n" + rest + "F12 off\n", "line 1: the command line of F01 is 256"},
      {"F01 on \xE2\x98\x83\n" + rest + "F12 off\n", "line 1: the character U+2603"},
  };
  for (const auto& c : cases) {
    const auto read = merokfile::ParseKeyLines(c.text);
    EXPECT_FALSE(read.table);
    EXPECT_NE(read.error.find(c.message), std::string::npos) << read.error;
  }
}

TEST(KeyText, JsonKeepsFlagsBytesAndTrailingBytes) {
  KeyTable table;
  table.commands[0] = "C:\\\"A\"";
  table.flags[0] = 1;
  table.commands[1] = "\x01\x84";
  table.flags[1] = 3;
  table.trailing = {0, 200};
  const std::string json = merokfile::FormatKeyJson(table);
  // The quote and the backslash get JSON escapes in "command", while "bytes" keeps their raw
  // values 34 and 92.
  EXPECT_NE(json.find(R"({"key": "F01", "flag": 1, "on": true, "command": "C:\\\"A\"", "bytes": [67, 58, 92, 34, 65, 34]},)"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"key\": \"F02\", \"flag\": 3, \"on\": false, \"command\": \"\\u0001\xC3\xA4\", \"bytes\": [1, 132]},"),
            std::string::npos)
      << json;
  // F12 is the last entry, so no comma follows its object.
  EXPECT_NE(json.find(R"({"key": "F12", "flag": 0, "on": false, "command": "", "bytes": []})"), std::string::npos);
  EXPECT_NE(json.find(R"("trailing": [0, 200])"), std::string::npos);
}

}  // namespace
