// MEROK.KEY as the program reads it at start-up and writes it after "Save
// F-Keys?": the notice for a file it refuses, the rows it draws, the bytes it
// writes, and what a file that ends early gives.
#include <gtest/gtest.h>

#include "tests/hotcmd/hotcmd_testing.h"

namespace {

using namespace hotcmd_testing;

TEST(KeyFile, FirstStartWithoutAFileShowsTheNoticeOnceAndSavesThe31ByteDefault) {
  TempDir dir;
  dir.WithStageFiles();
  TempDir out;
  const RunResult run = RunHotcmd(dir, Shot(out / "notice.png") + kNeutralClick + SaveSteps() + ExitSteps());

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), kNoKeyFileText, "OK"));
  // Notice, "Save F-Keys?" and the exit box: one closing tone each.
  EXPECT_EQ(BoxesClosed(run), 3u);
  const std::vector<uint8_t> expected = {6, 'M', 'K', '-', 'K', 'E', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0};
  EXPECT_EQ(dir.Read("MEROK.KEY"), expected);
}

struct RefusedFile {
  const char* name;
  std::vector<uint8_t> bytes;  // empty with `absent`: no file at all
  bool absent = false;
  bool read_only = false;
};

// Each of these gives the notice and the empty table; a later save writes
// the defaults (a read-only file cannot be replaced and stays).
TEST(KeyFile, RefusedFilesGiveTheNoticeAndTheEmptyTable) {
  KeyFixture keys;
  keys.lines[0] = "dir";
  keys.flags[0] = 1;
  std::vector<uint8_t> lower = KeyFileBytes(keys);
  std::copy_n("mk-key", 6, lower.begin() + 1);
  std::vector<uint8_t> length_seven = KeyFileBytes(keys);
  length_seven[0] = 7;
  const RefusedFile cases[] = {
      {"missing", {}, true},
      {"empty", {}},
      {"six bytes", {6, 'M', 'K', '-', 'K', 'E'}},
      {"lower-case signature", lower},
      {"signature length 7", length_seven},
      {"read-only", KeyFileBytes(keys), false, true},
  };
  for (const RefusedFile& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.WithStageFiles();
    if (!c.absent) dir.Write("MEROK.KEY", c.bytes);
    if (c.read_only) dir.SetReadOnly("MEROK.KEY");
    TempDir out;
    const RunResult run = RunHotcmd(dir, Shot(out / "notice.png") + kNeutralClick + kParkPointer + Shot(out / "screen.png") +
                                             SaveSteps() + kNeutralClick + ExitSteps());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), kNoKeyFileText, "OK"));
    const pc::Picture screen = run.Shot(out / "screen.png");
    EXPECT_EQ(RowText(screen, 0), "");
    EXPECT_EQ(FlagShown(screen, 0), Flag::kOff);
    EXPECT_EQ(dir.Read("MEROK.KEY"), c.read_only ? c.bytes : EmptyKeyFileBytes());
  }
}

TEST(KeyFile, AValidFileIsLoadedWithoutANoticeAndItsRowsDrawn) {
  KeyFixture keys;
  keys.lines[0] = "C:\\DOS\\EDIT.EXE";
  keys.lines[1] = Letters(22);
  keys.lines[2] = Letters(23);
  keys.lines[3] = Letters(24);
  keys.lines[4] = Letters(100, 'A');
  keys.lines[11] = "last";
  keys.flags = {1, 0, 2, 1, 0, 0, 0, 0, 0, 0, 255, 1};
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("MEROK.KEY", KeyFileBytes(keys));
  TempDir out;
  const RunResult run = RunHotcmd(dir, kParkPointer + Shot(out / "screen.png") + ExitSteps());

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(BoxesClosed(run), 1u) << "a notice was shown";
  const pc::Picture screen = run.Shot(out / "screen.png");
  EXPECT_EQ(RowText(screen, 0), "C:\\DOS\\EDIT.EXE");
  // Up to 22 characters as they are; from 23 on the first 23 and the arrow.
  EXPECT_EQ(RowText(screen, 1), Letters(22));
  EXPECT_EQ(RowText(screen, 2), Letters(23) + "\x1a");
  EXPECT_EQ(RowText(screen, 3), Letters(23) + "\x1a");
  EXPECT_EQ(RowText(screen, 4), Letters(23, 'A') + "\x1a");
  EXPECT_EQ(RowText(screen, 5), "");
  EXPECT_EQ(RowText(screen, 11), "last");
  // Only a flag of exactly 1 shows the on picture.
  const Flag expected[12] = {Flag::kOn,  Flag::kOff, Flag::kOff, Flag::kOn,  Flag::kOff, Flag::kOff,
                             Flag::kOff, Flag::kOff, Flag::kOff, Flag::kOff, Flag::kOff, Flag::kOn};
  for (int row = 0; row < 12; ++row) EXPECT_EQ(FlagShown(screen, row), expected[row]) << "row " << row;
  // Leaving never saves.
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(keys));
}

// Loading and saving again gives the file back byte for byte.
TEST(KeyFile, RoundTripKeepsEveryByte) {
  KeyFixture keys;
  keys.lines[0] = "";
  keys.lines[1] = std::string(255, 'x');
  std::string controls;
  for (int c = 0; c < 32; ++c) controls += static_cast<char>(c);
  keys.lines[2] = controls + "\x7f\xff\x80 ^";
  keys.lines[3] = Letters(254);
  std::string all;
  for (int c = 255; c >= 1; --c) all += static_cast<char>(c);
  keys.lines[4] = all;
  keys.lines[11] = std::string(1, '\0');
  keys.flags = {0, 1, 2, 255, 1, 0, 1, 0, 128, 0, 0, 1};
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("MEROK.KEY", KeyFileBytes(keys));
  const RunResult run = RunHotcmd(dir, SaveSteps() + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(keys));
}

TEST(KeyFile, BytesAfterTheFlagsAreDroppedOnSaving) {
  KeyFixture keys;
  keys.lines[5] = "dir /w";
  keys.flags[5] = 1;
  std::vector<uint8_t> bytes = KeyFileBytes(keys);
  bytes.insert(bytes.end(), {'t', 'r', 'a', 'i', 'l'});
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("MEROK.KEY", bytes);
  const RunResult run = RunHotcmd(dir, SaveSteps() + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(keys));
}

// A file that ends early after a valid signature gives no notice: what it
// holds is kept, a line cut short keeps the characters that are there, and
// everything after is empty or 0. Saving shows what the table held.
TEST(KeyFile, AFileThatEndsEarlyLoadsWhatItHolds) {
  KeyFixture full;
  for (int k = 0; k < 12; ++k) full.lines[static_cast<size_t>(k)] = Letters(static_cast<size_t>(k + 1));
  full.flags = {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1};
  const std::vector<uint8_t> whole = KeyFileBytes(full);
  const size_t lines_end = whole.size() - 12;
  // Where line 4 (length 4) starts: 7 + (1+1) + (1+2) + (1+3).
  const size_t line4 = 7 + 2 + 3 + 4;

  struct Case {
    const char* name;
    size_t cut;  // bytes of `whole` that the file keeps
    KeyFixture loaded;
  };
  KeyFixture signature_only;
  KeyFixture three_lines;
  for (size_t k = 0; k < 3; ++k) three_lines.lines[k] = full.lines[k];
  KeyFixture line_cut = three_lines;
  line_cut.lines[3] = "ab";  // the length byte promises 4
  KeyFixture five_flags = full;
  five_flags.flags = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  KeyFixture no_flags = full;
  no_flags.flags = {};
  const Case cases[] = {
      {"signature only", 7, signature_only},
      {"three lines", line4, three_lines},
      {"line 4 cut after two characters", line4 + 3, line_cut},
      {"line 4 without its characters", line4 + 1, [&] {
         KeyFixture k = three_lines;
         k.lines[3] = "";
         return k;
       }()},
      {"no flags", lines_end, no_flags},
      {"five flags", lines_end + 5, five_flags},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.WithStageFiles();
    dir.Write("MEROK.KEY", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.cut)));
    const RunResult run = RunHotcmd(dir, SaveSteps() + ExitSteps());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_EQ(BoxesClosed(run), 2u) << "only the save and exit boxes";
    EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(c.loaded));
  }
}

// DOS names: the key file is found whatever the case of its name, and saving
// replaces that file instead of making a second one.
TEST(KeyFile, TheFileIsFoundAndReplacedWhateverTheCaseOfItsName) {
  KeyFixture keys;
  keys.lines[0] = "ver";
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("merok.key", KeyFileBytes(keys));
  const RunResult run = RunHotcmd(dir, EditSteps(1, "cls") + SaveSteps() + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(BoxesClosed(run), 2u) << "a notice was shown";
  keys.lines[1] = "cls";
  EXPECT_EQ(dir.Read("merok.key"), KeyFileBytes(keys));
  EXPECT_FALSE(dir.Exists("MEROK.KEY"));
}

TEST(KeyFile, CancelLeavesTheFileUntouched) {
  KeyFixture keys;
  keys.lines[0] = "old";
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("MEROK.KEY", KeyFileBytes(keys));
  const RunResult run = RunHotcmd(dir, EditSteps(0, "new") + Click(kSaveButton) + kLastButton + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(keys));
}

}  // namespace
