// The library file, the clipboard file and their failures: the record
// layout on disk, how many records load, the notices with their pauses, and
// that a failed save or copy leaves the earlier file byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "tests/pixsmith/pixsmith_testing.h"

namespace pixsmith_testing {
namespace {

using testing_support::RunOptions;
using testing_support::TempDir;

using testing_support::StagePlus;

TEST(PixsmithLibraryFile, SavedRecordHasTheHeaderWordsAndThePlanesInOrder) {
  TempDir dir;
  dir.WithStageFiles();
  const auto run = RunEditor(Script()
                                 .DismissNotFound()
                                 .AddIcon()
                                 .Pick(1)
                                 .Paint(1, 1)  // plane 0
                                 .Pick(8)
                                 .Paint(9, 1)  // plane 3
                                 .Pick(4)
                                 .Paint(35, 25)  // plane 2
                                 .Pick(0)
                                 .Paint(18, 13)  // no plane
                                 .SaveIcons()
                                 .Quit(),
                             dir);
  EXPECT_EQ(run.exit_code, 0);
  const auto file = dir.Read("ICONS.DAT");
  ASSERT_EQ(file.size(), 512u);
  // Width - 1 and height - 1, little-endian.
  EXPECT_EQ(file[0], 34);
  EXPECT_EQ(file[1], 0);
  EXPECT_EQ(file[2], 24);
  EXPECT_EQ(file[3], 0);
  // Row r's chunk of plane p (five bytes) starts at 4 + (4r + 3 - p) * 5.
  auto chunk = [&](int row, int plane, int byte) { return file[static_cast<size_t>(4 + (4 * row + 3 - plane) * 5 + byte)]; };
  EXPECT_EQ(chunk(0, 0, 0), 0x80);  // pixel 0 of row 0 in colour 1
  EXPECT_EQ(chunk(0, 1, 0), 0x7F);  // the rest of the byte in colour 2
  EXPECT_EQ(chunk(0, 3, 1), 0x80);  // pixel 8 in colour 8
  EXPECT_EQ(chunk(0, 1, 1), 0x7F);
  EXPECT_EQ(chunk(24, 2, 4), 0x20);  // pixel 34 of row 24 in colour 4
  EXPECT_EQ(chunk(24, 1, 4), 0xC0);  // pixels 32, 33 in colour 2; the padding stays 0
  EXPECT_EQ(chunk(12, 1, 2), 0xBF);  // pixel 17 of row 12 (bit 0x40) in colour 0
  for (int plane : {0, 2, 3}) EXPECT_EQ(chunk(12, plane, 2), 0) << plane;
  // The spare bytes of the record and the slot's bytes behind it.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 504, file.end()), std::vector<uint8_t>(8, 0));
}

struct LoadCase {
  const char* name;
  size_t bytes;      // the library file's length
  bool notice;       // only the first 125 are loaded
  const char* current;
  const char* count;
  int saved;         // records a Save writes back
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class PixsmithLoadCount : public testing::TestWithParam<LoadCase> {};

const char kTooMany[] = "ICONS.DAT holds more than^125 icons. Only the first^125 were loaded; SAVE^writes only these.";

TEST_P(PixsmithLoadCount, LoadsWholeRecordsUpToTheStoresRoom) {
  const LoadCase& c = GetParam();
  TempDir dir, out;
  dir.WithStageFiles();
  auto file = Library(140);
  file.resize(c.bytes, 0xEE);
  dir.Write("ICONS.DAT", file);
  Script script;
  if (c.notice) script.Shot(out / "notice.png").Answer("OK", 1);
  const auto run = RunEditor(script.ShotAside(out / "start.png").SaveIcons().Quit(), dir);
  EXPECT_EQ(run.exit_code, 0);
  if (c.notice) {
    EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), kTooMany, "OK"));
  }
  EXPECT_EQ(BoxesClosed(run), c.notice ? 3u : 2u);
  const pc::Picture start = run.Shot(out / "start.png");
  EXPECT_EQ(CurrentNumber(start), c.current);
  EXPECT_EQ(CountNumber(start), c.count);
  if (c.saved > 0) {
    ExpectShowsIcon(start, 1);
  }
  EXPECT_EQ(dir.Read("ICONS.DAT"), Library(c.saved));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixsmithLoadCount,
    testing::Values(LoadCase{"Empty", 0, false, "00", "00", 0},
                    LoadCase{"ShortOfOneRecord", 511, false, "00", "00", 0},
                    // The 488 bytes behind the first record are ignored.
                    LoadCase{"Bytes1000", 1000, false, "01", "01", 1},
                    // Counts over 99 show their last two digits.
                    LoadCase{"Records105", 105 * 512, false, "01", "05", 105},
                    LoadCase{"Records125", 125 * 512, false, "01", "25", 125},
                    LoadCase{"Records126", 126 * 512, true, "01", "25", 125},
                    LoadCase{"Records140AndABit", 140 * 512 - 12, true, "01", "25", 125}),
    CaseName<LoadCase>);

TEST(PixsmithLibraryFile, NoticesPauseForSixClockChanges) {
  for (int records : {0, 130}) {
    TempDir dir;
    dir.WithStageFiles();
    if (records > 0) dir.Write("ICONS.DAT", Library(records));
    const auto run = RunEditor(Script().Answer("OK", 1).Quit(), dir);
    EXPECT_EQ(run.exit_code, 0);
    // The pause (five to six ticks), then the Quit box's wait (six to seven).
    EXPECT_GE(TicksBetweenBoxes(run, 0), 11.0) << records;
    EXPECT_LT(TicksBetweenBoxes(run, 0), 13.5) << records;
  }
}

TEST(PixsmithLibraryFile, BytesBehindTheRecordAreKeptThroughCaptureAndSave) {
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", Library(2));
  const auto run = RunEditor(
      Script().Pick(3).Paint(30, 2).Panel(Button::kNext).Paint(31, 3).Panel(Button::kPrevious).SaveIcons().Quit(),
      dir);
  EXPECT_EQ(run.exit_code, 0);
  const auto file = dir.Read("ICONS.DAT");
  ASSERT_EQ(file.size(), 1024u);
  for (int k : {1, 2}) {
    const auto record = Record(file, k);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + kRecord, record.end()), std::vector<uint8_t>(6, 0x40 + k)) << k;
  }
  EXPECT_EQ(SlotPixel(Record(file, 1), 29, 1), 3);
  EXPECT_EQ(SlotPixel(Record(file, 2), 30, 2), 3);
}

TEST(PixsmithLibraryFile, NamesAreFoundWhateverTheirCase) {
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("icons.dat", Library(2));
  const auto run = RunEditor(Script().Panel(Button::kNext).Pick(7).Paint(1, 1).SaveIcons().Quit(), dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(BoxesClosed(run), 2u) << "loaded without a notice";
  // The save replaced the file that was loaded.
  EXPECT_EQ(dir.Files(), StagePlus({"icons.dat"}));
  EXPECT_EQ(SlotPixel(Record(dir.Read("icons.dat"), 2), 0, 0), 7);
}

TEST(PixsmithLibraryFile, AReadOnlyLibraryCountsAsMissingAndIsNotReplaced) {
  TempDir dir, out;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", Library(2));
  dir.SetReadOnly("ICONS.DAT");
  const auto run = RunEditor(Script()
                                 .Shot(out / "load.png")
                                 .DismissNotFound()
                                 .AddIcon()
                                 .SaveIcons()
                                 .Shot(out / "save.png")
                                 .Answer("OK", 1)
                                 .Quit(),
                             dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "load.png"), "    FATAL ERROR!^ICONS.DAT NOT FOUND!", "OK"));
  EXPECT_TRUE(ShowsBox(run.Shot(out / "save.png"), "    FATAL ERROR!^DISK FULL?", "OK"));
  EXPECT_EQ(dir.Read("ICONS.DAT"), Library(2));
  EXPECT_EQ(dir.Files(), StagePlus({"ICONS.DAT"}));
}

// ---- A save that fails ----

struct SaveFault {
  const char* name;
  const char* faults;
};

void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.name; }

class PixsmithSaveFault : public testing::TestWithParam<SaveFault> {};

TEST_P(PixsmithSaveFault, ShowsDiskFullAndLeavesTheOldLibraryWhole) {
  TempDir dir, out;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", Library(3));
  RunOptions options;
  options.faults = GetParam().faults;
  const auto run = RunEditor(Script()
                                 .Pick(12)
                                 .Paint(5, 6)
                                 .AddIcon()
                                 .SaveIcons()
                                 .Shot(out / "notice.png")
                                 .Answer("OK", 1)
                                 .Shot(out / "after.png")
                                 .Quit(),
                             dir, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), "    FATAL ERROR!^DISK FULL?", "OK"));
  EXPECT_EQ(dir.Read("ICONS.DAT"), Library(3));
  EXPECT_EQ(dir.Files(), StagePlus({"ICONS.DAT"})) << "no new file left behind";
}

TEST_P(PixsmithSaveFault, ASecondSaveWritesTheLibrary) {
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", Library(3));
  RunOptions options;
  options.faults = GetParam().faults;
  const auto run =
      RunEditor(Script().Pick(12).Paint(5, 6).AddIcon().SaveIcons().Answer("OK", 1).SaveIcons().Quit(), dir, options);
  EXPECT_EQ(run.exit_code, 0);
  const auto file = dir.Read("ICONS.DAT");
  ASSERT_EQ(file.size(), 4 * kSlot);
  EXPECT_EQ(SlotPixel(Record(file, 1), 4, 5), 12);
  EXPECT_EQ(Record(file, 4), MakeSlot(PlainPixels(2)));
  EXPECT_EQ(dir.Files(), StagePlus({"ICONS.DAT"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PixsmithSaveFault,
                         // Opens: EGAVGA.BGI, icon_def.ppp, MEROK.PAL, ICONS.DAT; the fifth
                         // would write the old library in place of a new file.
                         testing::Values(SaveFault{"WriteFails", "write:1"}, SaveFault{"CreateFails", "create:1,open:5"},
                                         // Closes: EGAVGA.BGI, icon_def.ppp, ICONS.DAT, then the save's.
                                         SaveFault{"CloseFails", "close:4"}, SaveFault{"RenameFails", "rename:1"}),
                         CaseName<SaveFault>);

TEST(PixsmithSaveFaultWithoutLibrary, LeavesNoFileAtAll) {
  TempDir dir;
  dir.WithStageFiles();
  RunOptions options;
  options.faults = "write:1";
  const auto run = RunEditor(Script().DismissNotFound().AddIcon().SaveIcons().Answer("OK", 1).Quit(), dir, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(BoxesClosed(run), 5u) << "not found, add, save, disk full, quit";
  EXPECT_EQ(dir.Files(), StagePlus({}));
}

// ---- A copy that fails ----

class PixsmithCopyFault : public testing::TestWithParam<SaveFault> {};

TEST_P(PixsmithCopyFault, KeepsTheOldClipboardAndSaysNothing) {
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", Library(2));
  dir.Write("ICON.TMP", Icon(9));
  RunOptions options;
  options.faults = GetParam().faults;
  const auto run = RunEditor(
      Script().Panel(Button::kCopy).Panel(Button::kNext).Panel(Button::kPaste).SaveIcons().Quit(), dir, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(BoxesClosed(run), 2u) << "the Save and Quit boxes only";
  EXPECT_EQ(dir.Read("ICON.TMP"), Icon(9));
  EXPECT_EQ(dir.Files(), StagePlus({"ICON.TMP", "ICONS.DAT"}));
  // The paste took the old clipboard.
  EXPECT_EQ(dir.Read("ICONS.DAT"), Concat({Icon(1), Icon(9)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PixsmithCopyFault,
                         testing::Values(SaveFault{"WriteFails", "write:1"}, SaveFault{"CreateFails", "create:1,open:5"},
                                         SaveFault{"CloseFails", "close:4"}, SaveFault{"RenameFails", "rename:1"}),
                         CaseName<SaveFault>);

// Without a new file beside the old one, the library and the clipboard are
// emptied and written in place, as the DOS program did.
TEST(PixsmithSaveInPlace, LibraryAndClipboardAreWrittenInPlace) {
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", Library(2));
  dir.Write("ICON.TMP", Icon(9));
  RunOptions options;
  options.faults = "create:1,create:2";
  const auto run = RunEditor(Script().Panel(Button::kCopy).AddIcon().SaveIcons().Quit(), dir, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(BoxesClosed(run), 3u) << "add, save and quit; no notice";
  EXPECT_EQ(dir.Read("ICON.TMP"), Icon(1));
  EXPECT_EQ(dir.Read("ICONS.DAT"), Concat({Icon(1), Icon(2), MakeSlot(PlainPixels(2))}));
  EXPECT_EQ(dir.Files(), StagePlus({"ICON.TMP", "ICONS.DAT"}));
}

TEST(PixsmithCopy, AFailedFirstCopyLeavesNoClipboard) {
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", Library(1));
  RunOptions options;
  options.faults = "write:1";
  const auto run = RunEditor(Script().Panel(Button::kCopy).Panel(Button::kPaste).Answer("OK", 1).Quit(), dir, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(dir.Files(), StagePlus({"ICONS.DAT"}));
  EXPECT_EQ(BoxesClosed(run), 2u) << "Use COPY first, then Quit";
}

}  // namespace
}  // namespace pixsmith_testing
