// The two backdrop pictures the build paints, loaded as the programs load
// them, against the rectangles the programs rely on.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/script/headless.h"
#include "kit/backdrop.h"
#include "kit/graphics.h"
#include "tests/kit/kit_testing.h"
#include "tests/support/harness.h"

namespace {

using testing_support::TempDir;
using kit_testing::kKernelMode;
using kit_testing::kOwnMode;

constexpr uint8_t kBlack = 0, kBrown = 6, kWhite = 15;

// A program's start-up as far as its backdrop: graphics, then the picture.
struct Backdrop {
  Backdrop(const char* name, const kit::Description& program) {
    EXPECT_TRUE(dir.Exists(name)) << name << " was not built into " << MEROK_STAGE_DIR;
    k = std::make_unique<kit::Kit>(machine, program);
    kit::StartGraphics(*k);
    kit::LoadBackdrop(*k, name);
  }

  uint8_t At(int x, int y) const { return machine.adapter.Pixel(x, y); }
  std::set<uint8_t> Colours(int x1, int y1, int x2, int y2) const {
    std::set<uint8_t> seen;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) seen.insert(At(x, y));
    }
    return seen;
  }
  bool All(int x1, int y1, int x2, int y2, uint8_t colour) const { return Colours(x1, y1, x2, y2) == std::set<uint8_t>{colour}; }
  std::vector<uint8_t> Block(int x1, int y1, int x2, int y2) const {
    std::vector<uint8_t> pixels;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) pixels.push_back(At(x, y));
    }
    return pixels;
  }
  // The pixels just outside the rectangle.
  std::set<uint8_t> Ring(int x1, int y1, int x2, int y2) const {
    std::set<uint8_t> seen = Colours(x1 - 1, y1 - 1, x2 + 1, y1 - 1);
    for (uint8_t c : Colours(x1 - 1, y2 + 1, x2 + 1, y2 + 1)) seen.insert(c);
    for (uint8_t c : Colours(x1 - 1, y1, x1 - 1, y2)) seen.insert(c);
    for (uint8_t c : Colours(x2 + 1, y1, x2 + 1, y2)) seen.insert(c);
    return seen;
  }

  TempDir dir;
  pc::Headless headless{dir.WithStageFiles().path()};
  pc::Machine& machine = headless.machine;
  std::unique_ptr<kit::Kit> k;
};

// Something is drawn there: black pixels among others.
bool HasText(const Backdrop& b, int x1, int y1, int x2, int y2, uint8_t ink = kBlack) {
  const auto seen = b.Colours(x1, y1, x2, y2);
  return seen.count(ink) == 1 && seen.size() >= 2;
}

TEST(Backdrops, BothCarryTheStandardColours) {
  for (auto [name, program] : {std::pair{"hotcmd.ppp", kKernelMode}, std::pair{"icon_def.ppp", kOwnMode}}) {
    SCOPED_TRACE(name);
    Backdrop b(name, program);
    const std::vector<uint8_t> expected = testing_support::StandardEgaPalette();
    EXPECT_EQ(std::vector<uint8_t>(b.k->palette.begin(), b.k->palette.end()), expected);
    EXPECT_EQ(b.headless.text, "");
  }
}

// ---- hotcmd.ppp ----

TEST(HotcmdBackdrop, EveryRowHasAWhiteFieldUnderItsTextCursorAndClearedPlacesWithAFrame) {
  Backdrop b("hotcmd.ppp", kKernelMode);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const int y = 20 * i + 22;
    // Cleared places (231..446, y..y + 9), the block cursor (230..444,
    // y - 3 .. y + 9) and a margin around both.
    EXPECT_TRUE(b.All(229, y - 3, 448, y + 10, kWhite));
    // A frame that can be seen all round the field.
    EXPECT_FALSE(b.Ring(228, y - 4, 449, y + 11).count(kWhite));
    // The key's name left of the field, inside the row's click zone.
    EXPECT_TRUE(HasText(b, 195, y - 4, 226, y + 11));
  }
  // The names differ from row to row.
  std::vector<std::vector<uint8_t>> names;
  for (int i = 0; i < 12; ++i) names.push_back(b.Block(195, 20 * i + 18, 226, 20 * i + 33));
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]) << "rows " << j << " and " << i;
  }
}

TEST(HotcmdBackdrop, RowZeroShowsTheOnPictureAndTheOtherRowsTheOffPicture) {
  Backdrop b("hotcmd.ppp", kKernelMode);
  auto flag = [&](int i) { return b.Block(453, 20 * i + 19, 469, 20 * i + 31); };
  const auto on = flag(0), off = flag(1);
  EXPECT_NE(on, off);
  for (int i = 2; i < 12; ++i) EXPECT_EQ(flag(i), off) << "row " << i;
  // Pictures, not plain patches; and unlike at a glance: many pixels differ.
  EXPECT_GE(std::set<uint8_t>(on.begin(), on.end()).size(), 3u);
  EXPECT_GE(std::set<uint8_t>(off.begin(), off.end()).size(), 3u);
  int differ = 0;
  for (size_t p = 0; p < on.size(); ++p) differ += on[p] != off[p];
  EXPECT_GT(differ, 60);
}

TEST(HotcmdBackdrop, TheButtonsFillTheirClickRectangles) {
  Backdrop b("hotcmd.ppp", kKernelMode);
  struct Button {
    const char* name;
    int x1, y1, x2, y2;
  };
  for (const Button& k : {Button{"SAVE", 196, 306, 312, 330}, Button{"INFO", 196, 270, 312, 294}, Button{"EXIT", 328, 306, 444, 330}}) {
    SCOPED_TRACE(k.name);
    // The outline is the click rectangle's edge; the label is inside.
    EXPECT_TRUE(b.All(k.x1, k.y1, k.x2, k.y1, kBlack));
    EXPECT_TRUE(b.All(k.x1, k.y2, k.x2, k.y2, kBlack));
    EXPECT_TRUE(b.All(k.x1, k.y1, k.x1, k.y2, kBlack));
    EXPECT_TRUE(b.All(k.x2, k.y1, k.x2, k.y2, kBlack));
    EXPECT_FALSE(b.Ring(k.x1, k.y1, k.x2, k.y2).count(kBlack));
    EXPECT_TRUE(HasText(b, k.x1 + 3, k.y1 + 3, k.x2 - 3, k.y2 - 3));
  }
}

// ---- icon_def.ppp ----

TEST(IconBackdrop, EachCanvasCellShowsItsPreviewPixelBetweenGridLines) {
  Backdrop b("icon_def.ppp", kOwnMode);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 35; ++c) {
      ASSERT_TRUE(b.All(10 * c + 15, 10 * r + 12, 10 * c + 23, 10 * r + 20, b.At(441 + c, 26 + r))) << "cell " << c << "," << r;
    }
  }
  // Grid lines, one colour, all round every cell; a frame outside them.
  const uint8_t grid = b.At(24, 21);
  for (int c = 0; c <= 35; ++c) EXPECT_TRUE(b.All(10 * c + 24, 21, 10 * c + 24, 271, grid)) << "x " << 10 * c + 24;
  for (int r = 0; r <= 25; ++r) EXPECT_TRUE(b.All(24, 10 * r + 21, 374, 10 * r + 21, grid)) << "y " << 10 * r + 21;
  const auto frame = b.Ring(24, 21, 374, 271);
  EXPECT_EQ(frame.size(), 1u);
  EXPECT_FALSE(frame.count(grid));
}

TEST(IconBackdrop, ThePreviewHoldsAPictureInsideAFrame) {
  Backdrop b("icon_def.ppp", kOwnMode);
  EXPECT_GE(b.Colours(442, 27, 476, 51).size(), 5u);
  EXPECT_EQ(b.Ring(442, 27, 476, 51), std::set<uint8_t>{kBlack});
}

TEST(IconBackdrop, TheNumberBarsAreBrownAndLabelled) {
  Backdrop b("icon_def.ppp", kOwnMode);
  EXPECT_TRUE(b.All(475, 194, 496, 206, kBrown));
  EXPECT_TRUE(b.All(509, 194, 542, 206, kBrown));
  EXPECT_TRUE(HasText(b, 412, 194, 474, 206));
}

TEST(IconBackdrop, PickerCellsHaveWhiteFramesAroundTheirSwatchesOnAMidColour) {
  Backdrop b("icon_def.ppp", kOwnMode);
  std::set<uint8_t> around;
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE("cell " + std::to_string(k));
    const int x0 = 48 * (k % 8) + 9, top = k < 8 ? 301 : 321, bottom = top + 16;
    EXPECT_TRUE(b.All(x0 + 2, top + 1, x0 + 44, bottom - 1, static_cast<uint8_t>(k)));
    // The frame as the program draws it: Rectangle plus a second line left and right.
    EXPECT_TRUE(b.All(x0, top, x0 + 45, top, kWhite));
    EXPECT_TRUE(b.All(x0, bottom, x0 + 45, bottom, kWhite));
    EXPECT_TRUE(b.All(x0, top, x0 + 1, bottom, kWhite));
    EXPECT_TRUE(b.All(x0 + 45, top, x0 + 46, bottom, kWhite));
    for (uint8_t c : b.Ring(x0, top, x0 + 46, bottom)) around.insert(c);
  }
  // Neither a white nor a black frame may vanish into what surrounds them.
  EXPECT_FALSE(around.count(kWhite));
  EXPECT_FALSE(around.count(kBlack));
  EXPECT_EQ(around.size(), 1u);
}

TEST(IconBackdrop, EachPanelButtonLiesInsideItsBandAndColumn) {
  Backdrop b("icon_def.ppp", kOwnMode);
  const int bands[][2] = {{217, 236}, {237, 265}, {266, 290}, {291, 316}, {317, 349}};
  const int columns[][2] = {{412, 514}, {515, 620}};
  const uint8_t face = b.At(516, 214);
  for (const auto& band : bands) {
    for (const auto& column : columns) {
      SCOPED_TRACE("band " + std::to_string(band[0]) + " column " + std::to_string(column[0]));
      EXPECT_TRUE(HasText(b, column[0], band[0], column[1], band[1]));
    }
  }
  // Between two bands, and between the columns, a line of bare panel: no
  // button reaches over a boundary.
  for (int i = 0; i + 1 < 5; ++i) {
    for (const auto& column : columns) {
      const int y = bands[i][1];
      EXPECT_TRUE(b.All(column[0], y, column[1], y, face) || b.All(column[0], y + 1, column[1], y + 1, face))
          << "between bands at y " << y;
    }
  }
  EXPECT_TRUE(b.All(514, 217, 514, 340, face) || b.All(515, 217, 515, 340, face));
}

}  // namespace
