// The canvas and the colour picker: which cell a click paints and in which
// colour, strokes, the picker's zone and limits, its frames, and the redraw
// of the canvas from the preview.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "tests/pixsmith/pixsmith_testing.h"

namespace pixsmith_testing {
namespace {

using testing_support::EgaIndexAt;
using testing_support::TempDir;

// A directory with the staged files and a library of one plain icon.
struct OneIcon {
  explicit OneIcon(uint8_t colour = 9) {
    dir.WithStageFiles();
    dir.Write("ICONS.DAT", MakeSlot(PlainPixels(colour), 0xC3));
  }
  // The saved icon's pixels after running the script and then Save, Quit.
  Pixels SavedAfter(Script script) {
    last_run = RunEditor(script.SaveIcons().Quit(), dir);
    EXPECT_EQ(last_run.exit_code, 0);
    const auto library = dir.Read("ICONS.DAT");
    Pixels p{};
    if (library.size() != kSlot) {
      ADD_FAILURE() << "ICONS.DAT holds " << library.size() << " bytes";
      return p;
    }
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) p[static_cast<size_t>(y * kW + x)] = static_cast<uint8_t>(SlotPixel(library, x, y));
    }
    return p;
  }
  TempDir dir;
  testing_support::RunResult last_run;  // of SavedAfter
};

uint8_t& At(Pixels& p, int c, int r) { return p[static_cast<size_t>((r - 1) * kW + (c - 1))]; }

TEST(PixsmithPaint, LeftPaintsTheChosenColourAnyOtherButtonColourTwo) {
  OneIcon icon;
  TempDir out;
  Script script;
  script.Pick(4).Paint(3, 5).Paint(7, 8, "right").Paint(9, 9, "middle");
  // Left and right held together.
  script.Press(CellPoint(11, 11), "left").Line("press right").Wait(1).Line("release left").Line("release right");
  script.ShotAside(out / "painted.png");
  Pixels want = PlainPixels(9);
  At(want, 3, 5) = 4;
  At(want, 7, 8) = 2;
  At(want, 9, 9) = 2;
  At(want, 11, 11) = 2;
  EXPECT_EQ(icon.SavedAfter(script), want);
  const pc::Picture shot = icon.last_run.Shot(out / "painted.png");
  for (int r = 1; r <= kH; ++r) {
    for (int c = 1; c <= kW; ++c) {
      ASSERT_EQ(CellColour(shot, c, r), At(want, c, r)) << c << "," << r;
      ASSERT_EQ(PreviewColour(shot, c, r), At(want, c, r)) << c << "," << r;
    }
  }
  // The record's bytes behind the image were loaded and are saved as they were.
  const auto saved = icon.dir.Read("ICONS.DAT");
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + kRecord, saved.end()), std::vector<uint8_t>(6, 0xC3));
  EXPECT_EQ(SlotWidthWord(saved), 34);
  EXPECT_EQ(SlotHeightWord(saved), 24);
}

TEST(PixsmithPaint, DraggingPaintsAStroke) {
  OneIcon icon;
  Script script;
  script.Pick(14).Press(CellPoint(5, 5));
  for (int c = 6; c <= 9; ++c) script.Move(CellPoint(c, 5));
  for (int r = 6; r <= 8; ++r) script.Move(CellPoint(9, r));
  script.Release();
  Pixels want = PlainPixels(9);
  for (int c = 5; c <= 9; ++c) At(want, c, 5) = 14;
  for (int r = 6; r <= 8; ++r) At(want, 9, r) = 14;
  EXPECT_EQ(icon.SavedAfter(script), want);
}

// Where a left click lands on the canvas zone, 25..373 x 22..271.
struct ZoneCase {
  const char* name;
  Point click;
  std::optional<Point> cell;  // none: nothing is painted
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class PixsmithCanvasZone : public testing::TestWithParam<ZoneCase> {};

TEST_P(PixsmithCanvasZone, PaintsTheCellUnderThePoint) {
  const ZoneCase& c = GetParam();
  OneIcon icon(1);
  Pixels want = PlainPixels(1);
  if (c.cell) At(want, c.cell->x, c.cell->y) = 13;
  EXPECT_EQ(icon.SavedAfter(Script().Pick(13).Click(c.click)), want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixsmithCanvasZone,
    testing::Values(ZoneCase{"TopLeftCorner", {25, 22}, Point{1, 1}},
                    // The grid pixels right of and below a cell count for it.
                    ZoneCase{"GapBelowRightOfFirstCell", {34, 31}, Point{1, 1}},
                    ZoneCase{"BottomRightCorner", {373, 271}, Point{35, 25}},
                    ZoneCase{"LeftOfZone", {24, 100}, std::nullopt},
                    ZoneCase{"AboveZone", {100, 21}, std::nullopt},
                    ZoneCase{"RightOfZone", {374, 100}, std::nullopt},
                    ZoneCase{"BelowZone", {100, 272}, std::nullopt}),
    CaseName<ZoneCase>);

TEST(PixsmithPaint, WithoutIconNothingIsPainted) {
  TempDir dir, out;
  dir.WithStageFiles();
  const auto run = RunEditor(Script()
                                 .DismissNotFound()
                                 .ShotAside(out / "before.png")
                                 .Pick(14)
                                 .Paint(4, 4)
                                 .Paint(5, 5, "right")
                                 .ShotAside(out / "after.png")
                                 .Quit(),
                             dir);
  EXPECT_EQ(run.exit_code, 0);
  const pc::Picture before = run.Shot(out / "before.png");
  const pc::Picture after = run.Shot(out / "after.png");
  for (int r = 1; r <= kH; ++r) {
    for (int c = 1; c <= kW; ++c) {
      ASSERT_EQ(CellColour(after, c, r), CellColour(before, c, r)) << c << "," << r;
      ASSERT_EQ(PreviewColour(after, c, r), PreviewColour(before, c, r)) << c << "," << r;
    }
  }
}

// ---- The picker ----

struct PickCase {
  const char* name;
  Point click;
  int colour;  // the colour painted afterwards with the left button
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PixsmithPicker : public testing::TestWithParam<PickCase> {};

TEST_P(PixsmithPicker, ChoosesTheColourOfTheCellWithinItsLimits) {
  const PickCase& c = GetParam();
  OneIcon icon(1);
  // Colour 5 is chosen first; a click outside the zone leaves it.
  Pixels want = PlainPixels(1);
  At(want, 20, 12) = static_cast<uint8_t>(c.colour);
  EXPECT_EQ(icon.SavedAfter(Script().Pick(5).Click(c.click).Paint(20, 12)), want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixsmithPicker,
    testing::Values(PickCase{"RightEdgeFirstRow", {399, 310}, 7},
                    PickCase{"RightEdgeSecondRow", {399, 330}, 15},
                    PickCase{"BottomLinesOfSecondRow", {100, 336}, 9},
                    PickCase{"BetweenTheRows", {100, 319}, 9},
                    PickCase{"TopLeftCorner", {10, 302}, 0},
                    PickCase{"FirstColumnSecondRow", {57, 337}, 8},
                    PickCase{"LeftOfZone", {9, 310}, 5},
                    PickCase{"RightOfZone", {400, 310}, 5},
                    PickCase{"AboveZone", {100, 301}, 5},
                    PickCase{"BelowZone", {100, 338}, 5}),
    CaseName<PickCase>);

TEST(PixsmithPicker, OnlyTheLeftButtonChooses) {
  OneIcon icon(1);
  Pixels want = PlainPixels(1);
  At(want, 2, 2) = 5;
  Script script;
  script.Pick(5).Click(PickerPoint(3), "right").Click(PickerPoint(11), "middle").Paint(2, 2);
  EXPECT_EQ(icon.SavedAfter(script), want);
}

TEST(PixsmithPicker, WaitsForTheButtonToComeUp) {
  OneIcon icon(1);
  // Held from the picker onto the canvas: nothing is painted until the
  // button has come up and gone down again.
  Script script;
  script.Press(PickerPoint(6)).Move(CellPoint(4, 4)).Move(CellPoint(5, 4)).Release();
  script.Paint(6, 4);
  Pixels want = PlainPixels(1);
  At(want, 6, 4) = 6;
  EXPECT_EQ(icon.SavedAfter(script), want);
}

TEST(PixsmithPicker, FramesTheChosenCellAndUnframesTheOldOne) {
  OneIcon icon(1);
  TempDir out;
  const auto run = RunEditor(Script().Pick(3).Pick(12).ShotAside(out / "picked.png").Quit(), icon.dir);
  EXPECT_EQ(run.exit_code, 0);
  const pc::Picture shot = run.Shot(out / "picked.png");
  auto at = [&](int x, int y) { return EgaIndexAt(shot, x, y); };
  // Cell 12: second row, column 4, frame x 201..247, y 321..337; the sides
  // two pixels wide.
  for (int x : {201, 202, 246, 247}) EXPECT_EQ(at(x, 329), 0) << x;
  for (int x : {201, 224, 247}) {
    EXPECT_EQ(at(x, 321), 0) << x;
    EXPECT_EQ(at(x, 337), 0) << x;
  }
  // Cells 0 (framed at start) and 3 (framed before) have colour-15 frames.
  for (int cell : {0, 3}) {
    const int x0 = 48 * cell + 9;
    for (int x : {x0, x0 + 1, x0 + 45, x0 + 46}) EXPECT_EQ(at(x, 309), 15) << cell << " at " << x;
    EXPECT_EQ(at(x0 + 20, 301), 15) << cell;
    EXPECT_EQ(at(x0 + 20, 317), 15) << cell;
  }
}

// ---- Records that are not 35 x 25 images ----

struct OddRecord {
  const char* name;
  int width_word, height_word;
  uint8_t fill;  // every byte behind the header
};

void PrintTo(const OddRecord& c, std::ostream* os) { *os << c.name; }

class PixsmithOddRecord : public testing::TestWithParam<OddRecord> {};

TEST_P(PixsmithOddRecord, IsDrawnFromItsSlotAloneAndOnTheScreen) {
  const OddRecord& c = GetParam();
  TempDir dir, out;
  dir.WithStageFiles();
  std::vector<uint8_t> slot(kSlot, c.fill);
  slot[0] = static_cast<uint8_t>(c.width_word);
  slot[1] = static_cast<uint8_t>(c.width_word >> 8);
  slot[2] = static_cast<uint8_t>(c.height_word);
  slot[3] = static_cast<uint8_t>(c.height_word >> 8);
  dir.Write("ICONS.DAT", Concat({slot, MakeSlot(PlainPixels(2))}));
  // Shown at start, then browsed away from and back to.
  const auto run = RunEditor(Script()
                                 .ShotAside(out / "odd.png")
                                 .Panel(Button::kNext)
                                 .Panel(Button::kPrevious)
                                 .Quit(),
                             dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  const pc::Picture shot = run.Shot(out / "odd.png");
  EXPECT_EQ(CurrentNumber(shot), "01");
  EXPECT_EQ(CountNumber(shot), "02");
}

INSTANTIATE_TEST_SUITE_P(Cases, PixsmithOddRecord,
                         testing::Values(OddRecord{"Huge", 0xFFFF, 0xFFFF, 0xFF},
                                         OddRecord{"WiderThanTheScreenLeft", 639, 1, 0xFF},
                                         OddRecord{"TallerThanTheSlot", 34, 400, 0xAA},
                                         OddRecord{"OnePixel", 0, 0, 0x80},
                                         OddRecord{"TwoRowsToTheScreenEdge", 199, 1, 0xFF}),
                         CaseName<OddRecord>);

TEST(PixsmithOddRecordDrawing, AWideRecordIsClippedAtTheScreenEdge) {
  TempDir dir, out;
  dir.WithStageFiles();
  // 200 x 2 pixels of colour 15 from the preview's corner: two rows of 100
  // bytes fit the slot, and the screen ends at x 639.
  std::vector<uint8_t> slot(kSlot, 0xFF);
  slot[0] = 199;
  slot[1] = 0;
  slot[2] = 1;
  slot[3] = 0;
  dir.Write("ICONS.DAT", slot);
  const auto run = RunEditor(Script().ShotAside(out / "wide.png").Quit(), dir);
  EXPECT_EQ(run.exit_code, 0);
  const pc::Picture shot = run.Shot(out / "wide.png");
  for (int x : {442, 500, 639}) {
    EXPECT_EQ(EgaIndexAt(shot, x, 27), 15) << x;
    EXPECT_EQ(EgaIndexAt(shot, x, 28), 15) << x;
  }
  // The canvas shows the preview as drawn: its first two rows are colour 15.
  EXPECT_EQ(CellColour(shot, 35, 1), 15);
  EXPECT_EQ(CellColour(shot, 35, 2), 15);
}

}  // namespace
}  // namespace pixsmith_testing
