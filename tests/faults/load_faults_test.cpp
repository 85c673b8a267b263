// Every load path with its open or one of its reads failing: the program
// ends as documented, or goes on holding what it then has, never anything
// from outside the file.
//
//   file (when read)       open fails                    a read fails
//   EGAVGA.BGI (start)     "Graphics error: -3" lines,   "Graphics error: -4" lines,
//                          exit 0                        exit 0
//   hotcmd.ppp,            exit 2, silently              a picture block: that part is
//   icon_def.ppp (start)                                 not painted; the trailer: the
//                                                        colours stay black; runs on
//   MEROK.KEY (start)      the not-found notice, empty   the signature: the same; a
//                          rows, flags off               later read: no notice, every
//                                                        line a run of the file's bytes
//   MEROK.PAL (start)      the backdrop's colours        the backdrop's colours
//   ICONS.DAT (start)      the not-found notice, no icon the count from the file's size,
//                                                        the slots as the store came
//   ICONS.DAT (Load)       pixsmith/panel_test           the count from the file's size,
//                                                        the slots as they were
//   ICON.TMP (Paste)       "Use COPY first.", the slot   the slot all zeros
//                          as it was
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "hotcmd/hotcmd.h"
#include "pixsmith/pixsmith.h"
#include "tests/faults/faults_testing.h"
#include "tests/hotcmd/hotcmd_testing.h"
#include "tests/pixsmith/pixsmith_testing.h"

namespace {

using faults_testing::BackdropReads;
using faults_testing::RunWithFaults;
using testing_support::RunResult;
using testing_support::TempDir;

enum class Program { kHotcmd, kPixsmith };

pc::ProgramEntry EntryOf(Program p) { return p == Program::kHotcmd ? hotcmd::HotcmdMain : pixsmith::PixsmithMain; }
const char* BackdropOf(Program p) { return p == Program::kHotcmd ? "hotcmd.ppp" : "icon_def.ppp"; }

hotcmd_testing::KeyFixture SomeKeys() {
  hotcmd_testing::KeyFixture keys;
  keys.lines[0] = "C:\\DOS\\EDIT.EXE";
  keys.lines[2] = "dir /w";
  keys.lines[6] = hotcmd_testing::Letters(40);
  keys.lines[11] = "Z";
  keys.flags = {1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  return keys;
}

// ---- Start-ups that end ----

struct EndCase {
  const char* name;
  Program program;
  const char* fault;
  int exit_code;
  const char* text;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class StartUpEnds : public testing::TestWithParam<EndCase> {};

TEST_P(StartUpEnds, WithItsCodeAndLinesAndWritesNothing) {
  const EndCase& c = GetParam();
  TempDir dir;
  dir.WithStageFiles();
  const auto keys = hotcmd_testing::KeyFileBytes(SomeKeys());
  dir.Write("MEROK.KEY", keys);
  dir.Write("ICONS.DAT", pixsmith_testing::Library(2));
  const RunResult run = RunWithFaults(EntryOf(c.program), dir, "", "", c.fault);
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_EQ(run.text, c.text);
  EXPECT_EQ(dir.Read("MEROK.KEY"), keys);
  EXPECT_EQ(dir.Read("ICONS.DAT"), pixsmith_testing::Library(2));
  EXPECT_EQ(dir.Files().size(), 5u);
}

constexpr char kNoDriver[] = "Graphics error: -3\r\nFile not found: EGAVGA.BGI\r\n";
constexpr char kBadDriver[] = "Graphics error: -4\r\nEGA/VGA REQIRED !!!\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpEnds,
    testing::Values(EndCase{"HotcmdDriverOpen", Program::kHotcmd, "open:1", 0, kNoDriver},
                    EndCase{"HotcmdDriverRead", Program::kHotcmd, "read:1", 0, kBadDriver},
                    EndCase{"PixsmithDriverOpen", Program::kPixsmith, "open:1", 0, kNoDriver},
                    EndCase{"PixsmithDriverRead", Program::kPixsmith, "read:1", 0, kBadDriver},
                    // The backdrop is the second file either program opens.
                    EndCase{"HotcmdBackdropOpen", Program::kHotcmd, "open:2", 2, ""},
                    EndCase{"PixsmithBackdropOpen", Program::kPixsmith, "open:2", 2, ""}),
    pixsmith_testing::CaseName<EndCase>);

// ---- A backdrop that cannot be read whole ----

struct BackdropCase {
  const char* name;
  Program program;
  bool trailer;  // the palette trailer's read fails, else the first picture block's
};

void PrintTo(const BackdropCase& c, std::ostream* os) { *os << c.name; }

class BackdropUnreadable : public testing::TestWithParam<BackdropCase> {};

// The colours shown over a part of the screen that only the backdrop paints:
// hotcmd's three buttons, pixsmith's panel.
std::set<uint32_t> ColoursOfButtons(const pc::Picture& p, Program program) {
  const int left = program == Program::kHotcmd ? 196 : 412, right = program == Program::kHotcmd ? 444 : 620;
  const int top = program == Program::kHotcmd ? 270 : 217, bottom = program == Program::kHotcmd ? 330 : 349;
  std::set<uint32_t> colours;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) colours.insert(testing_support::RgbAt(p, x, y));
  }
  return colours;
}

// The pointer is parked at the right edge.
std::set<uint32_t> ColoursLeftOfThePointer(const pc::Picture& p) {
  std::set<uint32_t> colours;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < 590; ++x) colours.insert(testing_support::RgbAt(p, x, y));
  }
  return colours;
}

TEST_P(BackdropUnreadable, TheProgramRunsOnWithWhatWasRead) {
  const BackdropCase& c = GetParam();
  for (bool fault : {false, true}) {
    SCOPED_TRACE(fault ? "with the fault" : "without");
    TempDir dir, out;
    dir.WithStageFiles();
    std::string script;
    if (c.program == Program::kHotcmd) {
      using namespace hotcmd_testing;
      // Without a key file: the notice, then a save that works on whatever
      // the screen shows.
      script = kNeutralClick + "move 600 345\n" + Shot(out / "screen.png") + SaveSteps() + ExitSteps();
    } else {
      using namespace pixsmith_testing;
      dir.Write("ICONS.DAT", Library(1));
      script = Script().Move({630, 5}).Wait(2).Shot(out / "screen.png").Panel(Button::kCopy).Quit().text();
    }
    // The driver file is read once; the backdrop's reads follow.
    const int read = c.trailer ? 1 + BackdropReads(dir, BackdropOf(c.program)) : 2;
    const RunResult run = RunWithFaults(EntryOf(c.program), dir, "", script, fault ? "read:" + std::to_string(read) : "");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    // The program still saves: the key file or the clipboard.
    EXPECT_TRUE(dir.Exists(c.program == Program::kHotcmd ? "MEROK.KEY" : "ICON.TMP"));
    const pc::Picture screen = run.Shot(out / "screen.png");
    const auto buttons = ColoursOfButtons(screen, c.program);
    if (!fault) {
      EXPECT_GT(buttons.size(), 1u) << "the backdrop paints the buttons";
    } else if (c.trailer) {
      // The palette table was never filled: every colour is black.
      EXPECT_EQ(ColoursLeftOfThePointer(screen), std::set<uint32_t>{0});
    } else {
      // Nothing read, nothing painted.
      EXPECT_EQ(buttons.size(), 1u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BackdropUnreadable,
                         testing::Values(BackdropCase{"HotcmdPictureBlock", Program::kHotcmd, false},
                                         BackdropCase{"HotcmdTrailer", Program::kHotcmd, true},
                                         BackdropCase{"PixsmithPictureBlock", Program::kPixsmith, false},
                                         BackdropCase{"PixsmithTrailer", Program::kPixsmith, true}),
                         pixsmith_testing::CaseName<BackdropCase>);

// ---- MEROK.KEY at hotcmd's start ----

// The read of the key file's signature: after the driver file's and the
// backdrop's.
int KeySignatureRead(const TempDir& dir) { return 1 + BackdropReads(dir, "hotcmd.ppp") + 1; }

TEST(KeyFileUnreadable, OpenOrSignatureReadGiveTheNoticeAndEmptyRows) {
  using namespace hotcmd_testing;
  const auto keys = KeyFileBytes(SomeKeys());
  for (const char* which : {"open", "signature"}) {
    SCOPED_TRACE(which);
    TempDir dir, out;
    dir.WithStageFiles();
    dir.Write("MEROK.KEY", keys);
    // The driver file, the backdrop, then the key file are opened.
    const std::string fault = which == std::string("open") ? "open:3" : "read:" + std::to_string(KeySignatureRead(dir));
    const RunResult run = RunWithFaults(hotcmd::HotcmdMain, dir, "",
                                        Shot(out / "notice.png") + kNeutralClick + kParkPointer + Shot(out / "rows.png") + ExitSteps(),
                                        fault);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), kNoKeyFileText, "OK"));
    const pc::Picture rows = run.Shot(out / "rows.png");
    for (int row = 0; row < 12; ++row) {
      EXPECT_EQ(RowText(rows, row), "") << row;
      EXPECT_EQ(FlagShown(rows, row), Flag::kOff) << row;
    }
    EXPECT_EQ(dir.Read("MEROK.KEY"), keys) << "leaving never saves";
  }
}

// The table in a key file's bytes.
hotcmd_testing::KeyFixture ParseKeyFile(const std::vector<uint8_t>& bytes) {
  hotcmd_testing::KeyFixture keys;
  size_t at = 7;
  for (std::string& line : keys.lines) {
    const size_t n = bytes.at(at++);
    line.assign(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  }
  std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), 12, keys.flags.begin());
  EXPECT_EQ(at + 12, bytes.size());
  return keys;
}

// A read after the signature that fails reads nothing and moves nothing on:
// what follows is read from the place it failed at. Whatever the table then
// holds comes from the file.
TEST(KeyFileUnreadable, AReadAfterTheSignatureGivesATableMadeOfTheFilesBytes) {
  using namespace hotcmd_testing;
  const KeyFixture original = SomeKeys();
  const auto bytes = KeyFileBytes(original);
  // After the signature: a length for each line, the characters of the four
  // that are not empty, the flags.
  constexpr int kReads = 12 + 4 + 1;
  for (int k = 1; k <= kReads; ++k) {
    SCOPED_TRACE("read " + std::to_string(k) + " after the signature");
    TempDir dir;
    dir.WithStageFiles();
    dir.Write("MEROK.KEY", bytes);
    const RunResult run =
        RunWithFaults(hotcmd::HotcmdMain, dir, "", SaveSteps() + ExitSteps(), "read:" + std::to_string(KeySignatureRead(dir) + k));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_EQ(BoxesClosed(run), 2u) << "no notice: only the save and exit boxes";
    const KeyFixture got = ParseKeyFile(dir.Read("MEROK.KEY"));
    for (size_t i = 0; i < got.lines.size(); ++i) {
      const std::string& line = got.lines[i];
      EXPECT_NE(std::search(bytes.begin(), bytes.end(), line.begin(), line.end()), bytes.end()) << "line " << i + 1;
    }
    for (uint8_t flag : got.flags) {
      EXPECT_TRUE(flag == 0 || std::find(bytes.begin(), bytes.end(), flag) != bytes.end()) << int(flag);
    }
    if (k == kReads) {
      // Only the flags were lost.
      EXPECT_EQ(got.lines, original.lines);
      EXPECT_EQ(got.flags, (std::array<uint8_t, 12>{}));
    } else {
      EXPECT_NE(got.lines, original.lines);
    }
  }
}

// ---- MEROK.PAL ----

TEST(PaletteUnreadable, TheBackdropsColoursStay) {
  using namespace pixsmith_testing;
  std::vector<uint8_t> shell(48);
  for (size_t i = 0; i < shell.size(); ++i) shell[i] = static_cast<uint8_t>((i * 5 + 7) % 64);
  auto screen = [&](bool palette_file, const std::string& fault) {
    TempDir dir, out;
    dir.WithStageFiles();
    dir.Write("ICONS.DAT", Library(1));
    if (palette_file) dir.Write("MEROK.PAL", shell);
    const RunResult run = RunWithFaults(pixsmith::PixsmithMain, dir, "", Script().ShotAside(out / "s.png").Quit().text(), fault);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(dir.Read("MEROK.PAL"), palette_file ? shell : std::vector<uint8_t>{});
    return run.Shot(out / "s.png").rgb;
  };
  const auto backdrop_colours = screen(false, "");
  ASSERT_NE(screen(true, ""), backdrop_colours) << "the shell's palette shows";
  TempDir probe;
  probe.WithStageFiles();
  // Opens: the driver file, the backdrop, MEROK.PAL; its one read follows
  // the driver file's and the backdrop's.
  EXPECT_EQ(screen(true, "open:3"), backdrop_colours);
  EXPECT_EQ(screen(true, "read:" + std::to_string(1 + BackdropReads(probe, "icon_def.ppp") + 1)), backdrop_colours);
}

// ---- ICONS.DAT ----

TEST(LibraryUnreadable, OpenAtStartUpGivesTheNoticeAndNoIcon) {
  using namespace pixsmith_testing;
  TempDir dir, out;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", Library(3));
  // Opens: the driver file, the backdrop, MEROK.PAL (looked for even when
  // absent), ICONS.DAT.
  const RunResult run = RunWithFaults(pixsmith::PixsmithMain, dir, "",
                                      Script().Shot(out / "notice.png").DismissNotFound().ShotAside(out / "after.png").Quit().text(),
                                      "open:4");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), "    FATAL ERROR!^ICONS.DAT NOT FOUND!", "OK"));
  const pc::Picture after = run.Shot(out / "after.png");
  EXPECT_EQ(CurrentNumber(after), "00");
  EXPECT_EQ(CountNumber(after), "00");
  EXPECT_EQ(dir.Read("ICONS.DAT"), Library(3));
}

// The count comes from the file's size; a read that fails leaves the slots
// as they were: at start-up as the store came (zeros), by the Load button
// with the icons in memory.
TEST(LibraryUnreadable, AFailedReadLeavesTheSlotsAsTheyWere) {
  using namespace pixsmith_testing;
  for (bool by_load : {false, true}) {
    SCOPED_TRACE(by_load ? "by the Load button" : "at start-up");
    TempDir dir, out;
    dir.WithStageFiles();
    dir.Write("ICONS.DAT", Library(2));
    std::string before, fault;
    if (by_load) {
      // Icon 1 gets a stroke and is stored; a third icon is added.
      before = Script().Pick(5).Paint(3, 3).AddIcon().Panel(Button::kLoad).Click({BoxButtonX("OK^CANCEL", 1), 185}).text();
      fault = "read:1";
    } else {
      fault = "read:" + std::to_string(1 + BackdropReads(dir, "icon_def.ppp") + 1);
    }
    const RunResult run = RunWithFaults(pixsmith::PixsmithMain, dir, before,
                                        Script().Wait(3).ShotAside(out / "after.png").Panel(Button::kCopy).Quit().text(), fault);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_EQ(BoxesClosed(run), by_load ? 3u : 1u) << "no notice";
    const pc::Picture after = run.Shot(out / "after.png");
    EXPECT_EQ(CurrentNumber(after), "01");
    EXPECT_EQ(CountNumber(after), "02");
    // The copy shows slot 1: the stroked icon from memory, or the zeros the
    // store came with; never the file's icon 1.
    const auto slot = dir.Read("ICON.TMP");
    if (by_load) {
      ASSERT_EQ(slot.size(), 512u);
      EXPECT_EQ(SlotPixel(slot, 2, 2), 5);
      EXPECT_EQ(std::vector<uint8_t>(slot.begin() + kRecord, slot.end()), std::vector<uint8_t>(6, 0x41));
    } else {
      EXPECT_EQ(slot, std::vector<uint8_t>(512, 0));
    }
    EXPECT_EQ(dir.Read("ICONS.DAT"), Library(2));
  }
}

// ---- ICON.TMP ----

TEST(ClipboardUnreadable, OpenSaysUseCopyAndReadGivesZeros) {
  using namespace pixsmith_testing;
  for (const char* fault : {"open:1", "read:1"}) {
    SCOPED_TRACE(fault);
    const bool open = fault == std::string("open:1");
    TempDir dir, out;
    dir.WithStageFiles();
    dir.Write("ICONS.DAT", Library(2));
    dir.Write("ICON.TMP", Icon(7));
    Script after;
    if (open) after.Wait(3).Shot(out / "box.png").Answer("OK", 1);
    // The copy shows what slot 1 holds now.
    after.Panel(Button::kCopy).Quit();
    const RunResult run = RunWithFaults(pixsmith::PixsmithMain, dir, Script().Panel(Button::kPaste).text(), after.text(), fault);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    if (open) {
      EXPECT_TRUE(ShowsBox(run.Shot(out / "box.png"), "Use COPY first.", "OK"));
      EXPECT_EQ(dir.Read("ICON.TMP"), Icon(1)) << "the slot as it was";
    } else {
      EXPECT_EQ(BoxesClosed(run), 1u) << "no notice";
      EXPECT_EQ(dir.Read("ICON.TMP"), std::vector<uint8_t>(512, 0));
    }
  }
}

}  // namespace
