// Start-up in its order and the end of the program: the mouse check before
// graphics, the store from the heap, the backdrop, the shell palette, the
// library, and the exit after Quit without saving.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/pixsmith/pixsmith_testing.h"
#include "tests/support/shell_files.h"

namespace pixsmith_testing {
namespace {

using testing_support::EgaIndexAt;
using testing_support::RgbAt;
using testing_support::RunOptions;
using testing_support::TempDir;

// The staged files hold no ICONS.DAT, so the run opens on the not-found notice; the first shot is
// taken while that box is still up, and the second after it has been dismissed.
TEST(PixsmithStartUp, WithoutLibraryShowsTheNoticeThenNoIcon) {
  TempDir dir, out;
  dir.WithStageFiles();
  const auto run = RunEditor(Script().Shot(out / "notice.png").DismissNotFound().ShotAside(out / "after.png").Quit(), dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), "    FATAL ERROR!^ICONS.DAT NOT FOUND!", "OK"));
  const pc::Picture after = run.Shot(out / "after.png");
  // Both counters read "00": with no library there is no icon to show and none to count.
  EXPECT_EQ(CurrentNumber(after), "00");
  EXPECT_EQ(CountNumber(after), "00");
  // With no icon the canvas is rebuilt from whatever the preview shows.
  for (int r = 1; r <= kH; ++r) {
    // ASSERT stops at the first cell that differs, and the streamed column and row name it.
    for (int c = 1; c <= kW; ++c) ASSERT_EQ(CellColour(after, c, r), PreviewColour(after, c, r)) << c << "," << r;
  }
}

TEST(PixsmithStartUp, WithLibraryShowsTheFirstIcon) {
  TempDir dir, out;
  dir.WithStageFiles();
  Pixels pattern;
  for (int y = 0; y < kH; ++y) {
    // Cell (x, y) gets (x + 3y) % 16, so neighbours differ across and down; for example x = 2, y =
    // 1 gives 5.
    for (int x = 0; x < kW; ++x) pattern[static_cast<size_t>(y * kW + x)] = static_cast<uint8_t>((x + 3 * y) % 16);
  }
  // Two slots: the pattern first and a marked slot second, so the editor should show icon "01" of
  // "02" with the pattern on screen.
  dir.Write("ICONS.DAT", Concat({MakeSlot(pattern), MarkedSlot(1, 0, 0, 2)}));
  const auto run = RunEditor(Script().ShotAside(out / "start.png").Quit(), dir);
  EXPECT_EQ(run.exit_code, 0);
  // A not-found notice would close a second box, so exactly one closed box shows that the library
  // was read.
  EXPECT_EQ(BoxesClosed(run), 1u) << "no notice, only the Quit box";
  const pc::Picture shot = run.Shot(out / "start.png");
  EXPECT_EQ(CurrentNumber(shot), "01");
  EXPECT_EQ(CountNumber(shot), "02");
  for (int r = 1; r <= kH; ++r) {
    for (int c = 1; c <= kW; ++c) {
      // Cells are counted from 1 and the pattern from 0: cell (3, 2) expects (2 + 3) % 16 = 5, the
      // value stored at pattern[1 * kW + 2].
      const int want = (c - 1 + 3 * (r - 1)) % 16;
      ASSERT_EQ(PreviewColour(shot, c, r), want) << c << "," << r;
      ASSERT_EQ(CellColour(shot, c, r), want) << c << "," << r;
    }
  }
}

// One failing start-up. Each field defaults to a working setup, so a case sets only what it
// breaks; exit_code and text have no default, and every case gives both.
struct FailedStart {
  const char* name;
  bool mouse = true;
  bool display = true;
  size_t heap = pc::kDefaultHeapBytes;
  bool driver_file = true;
  bool backdrop = true;
  int exit_code;
  const char* text;
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const FailedStart& c, std::ostream* os) { *os << c.name; }

class PixsmithFailedStart : public testing::TestWithParam<FailedStart> {};

// The script is empty, so each case has to end on its own through its failure.
TEST_P(PixsmithFailedStart, EndsWithItsCodeAndLines) {
  const FailedStart& c = GetParam();
  TempDir dir;
  dir.WithStageFiles();
  if (!c.driver_file) std::filesystem::remove(dir / "EGAVGA.BGI");
  if (!c.backdrop) std::filesystem::remove(dir / "icon_def.ppp");
  RunOptions options;
  options.mouse_installed = c.mouse;
  options.display_available = c.display;
  options.heap_bytes = c.heap;
  const auto run = RunEditor(Script(), dir, options);
  EXPECT_EQ(run.exit_code, c.exit_code);
  // The text is compared exactly, with its \r\n line ends.
  EXPECT_EQ(run.text, c.text);
  // Nothing is written on the way out.
  EXPECT_FALSE(dir.Exists("ICONS.DAT"));
}

// This text is shared by two cases, so NoMouseNoDisplay passes only if the mouse check comes
// before the display check.
const char kNoMouse[] = "\r\n  NO Mouse-Driver was found !\r\n  PIXSMITH requires a Mouse.\r\n\r\n";

// HeapOneByteShort uses 63999 bytes, one less than the 64000 that RunsWithJustTheStoreOnTheHeap
// starts with, so the two cases fix the store's size from both sides.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixsmithFailedStart,
    testing::Values(
        FailedStart{.name = "NoMouse", .mouse = false, .exit_code = 0, .text = kNoMouse},
        // The mouse is checked before the graphics screen is tried.
        FailedStart{.name = "NoMouseNoDisplay", .mouse = false, .display = false, .exit_code = 0, .text = kNoMouse},
        FailedStart{.name = "NoDisplay", .display = false, .exit_code = 0,
                    .text = "Graphics error: -2\r\nEGA/VGA REQIRED !!!\r\n"},
        FailedStart{.name = "NoDriverFile", .driver_file = false, .exit_code = 0,
                    .text = "Graphics error: -3\r\nFile not found: EGAVGA.BGI\r\n"},
        FailedStart{.name = "HeapOneByteShort", .heap = 63999, .exit_code = 203, .text = ""},
        // The store is taken before the backdrop is looked for.
        FailedStart{.name = "HeapShortNoBackdrop", .heap = 63999, .backdrop = false, .exit_code = 203, .text = ""},
        FailedStart{.name = "NoBackdrop", .backdrop = false, .exit_code = 2, .text = ""}),
    CaseName<FailedStart>);

// 64000 bytes of heap is enough to start, dismiss the notice, add an icon and quit.
TEST(PixsmithStartUp, RunsWithJustTheStoreOnTheHeap) {
  TempDir dir;
  dir.WithStageFiles();
  RunOptions options;
  options.heap_bytes = 64000;
  const auto run = RunEditor(Script().DismissNotFound().AddIcon().Quit(), dir, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
}

// ---- The shell palette ----

struct PaletteCase {
  // The case name, which both PrintTo and CaseName use.
  const char* name;
  // How many bytes OddPalette writes to merok.pal.
  size_t length;
  bool read_only;
  // Whether the file's colours are expected to replace the standard ones on screen.
  bool used;
};

void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

class PixsmithShellPalette : public testing::TestWithParam<PaletteCase> {};

// A palette unlike the standard colours: entry i is (4i, 63 - 4i, 33).
std::vector<uint8_t> OddPalette(size_t length) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < length; ++i) {
    const size_t entry = i / 3;
    bytes.push_back(static_cast<uint8_t>(i % 3 == 0 ? 4 * entry : i % 3 == 1 ? 63 - 4 * entry : 33));
  }
  return bytes;
}

using testing_support::ShownRgb;

TEST_P(PixsmithShellPalette, ReplacesTheBackdropColoursOnlyWhenValid) {
  const PaletteCase& c = GetParam();
  TempDir dir, out;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", MarkedSlot(2, 4, 4, 12));
  dir.Write("merok.pal", OddPalette(c.length));  // names are found whatever their case
  if (c.read_only) dir.SetReadOnly("merok.pal");
  const auto run = RunEditor(Script().ShotAside(out / "shot.png").Quit(), dir);
  EXPECT_EQ(run.exit_code, 0);
  const pc::Picture shot = run.Shot(out / "shot.png");
  if (c.used) {
    // Only the 48-byte file is used, so the table to compare against is always the full sixteen
    // entries.
    const auto table = OddPalette(48);
    // The pixels at (29, 26) and (69, 66) lie in cells (1, 1) and (5, 5), where the icon holds
    // indices 2 and 12, as the else branch checks.
    EXPECT_EQ(RgbAt(shot, 10 * 1 + 19, 10 * 1 + 16), ShownRgb(table, 2));
    EXPECT_EQ(RgbAt(shot, 10 * 5 + 19, 10 * 5 + 16), ShownRgb(table, 12));
  } else {
    // When the file is refused, the cells still read back as indices 2 and 12 in the standard
    // colours.
    EXPECT_EQ(CellColour(shot, 1, 1), 2);
    EXPECT_EQ(CellColour(shot, 5, 5), 12);
  }
}

// Only exactly 48 bytes are taken: one byte fewer, one more, or none leaves the standard colours.
INSTANTIATE_TEST_SUITE_P(Cases, PixsmithShellPalette,
                         testing::Values(PaletteCase{"Bytes47", 47, false, false},
                                         PaletteCase{"Bytes48", 48, false, true},
                                         PaletteCase{"Bytes49", 49, false, false},
                                         PaletteCase{"Empty", 0, false, false},
                                         // Opened for reading and writing, so a read-only file is not found.
                                         PaletteCase{"ReadOnly48", 48, true, false}),
                         CaseName<PaletteCase>);

// ---- Quit ----

TEST(PixsmithQuit, YesEndsWithoutSavingAnything) {
  TempDir dir;
  dir.WithStageFiles();
  // Two slots with different last arguments, so the byte comparison below would catch any rewrite
  // of the library.
  const auto library = Concat({MarkedSlot(9, 1, 1, 3, 0x5A), MarkedSlot(9, 2, 2, 3, 0x5B)});
  dir.Write("ICONS.DAT", library);
  const auto before = dir.Files();
  // The icons are changed in memory (a colour picked, a cell painted, an icon added, the next icon
  // shown) before Quit is answered.
  const auto run = RunEditor(Script().Pick(4).Paint(3, 3).AddIcon().Panel(Button::kNext).Quit(), dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  // The same file names are present and ICONS.DAT keeps its bytes, so nothing was written on the
  // way out.
  EXPECT_EQ(dir.Files(), before);
  EXPECT_EQ(dir.Read("ICONS.DAT"), library);
}

TEST(PixsmithQuit, OnlyTheLeftButtonAsks) {
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", MarkedSlot(9, 1, 1, 3));
  // The right and middle clicks on Quit must open no box; only the closing Quit opens one.
  const auto run = RunEditor(Script().Panel(Button::kQuit, "right").Panel(Button::kQuit, "middle").Quit(), dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(BoxesClosed(run), 1u) << "only the left click opened the box";
}

TEST(PixsmithQuit, NoPausesAndGoesOn) {
  TempDir dir, out;
  dir.WithStageFiles();
  dir.Write("ICONS.DAT", MarkedSlot(9, 1, 1, 3));
  // Answer picks the second choice, NO, so the session goes on and an icon can still be added
  // after the box.
  const auto run = RunEditor(Script()
                               .Panel(Button::kQuit)
                               .Shot(out / "box.png")
                               .Answer("YES^NO", 2)
                               .AddIcon()
                               .ShotAside(out / "after.png")
                               .Quit(),
                           dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "box.png"), "QUIT ICON EDITOR?", "YES^NO"));
  // The library's one icon plus the added one gives "02".
  EXPECT_EQ(CountNumber(run.Shot(out / "after.png")), "02");
  // NO: six clock changes of pause before the Add box (which waits seven).
  EXPECT_GE(TicksBetweenBoxes(run, 0), 11.0);
  // Six ticks plus seven makes thirteen; the bounds of 11 and 13.5 leave room for clock jitter on
  // either side.
  EXPECT_LT(TicksBetweenBoxes(run, 0), 13.5);
}

}  // namespace
}  // namespace pixsmith_testing
