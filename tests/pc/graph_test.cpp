// The graphics kernel: image records, drawing, text and the driver file.
#include <gtest/gtest.h>

#include <memory>

#include "host/script/headless.h"
#include "pc/driver_file.h"
#include "pc/machine.h"
#include "tests/support/harness.h"

namespace {

using testing_support::TempDir;

// Members initialise in declaration order: dir holds the staged files before headless is built on
// its path, and machine and backend then bind to headless's members. The constructor body starts
// VGA graphics only after all of that is built.
struct Kernel {
  Kernel() {
    int16_t driver = pc::kDriverVga, mode = pc::kModeVgaMed;
    machine.graph.InitGraph(driver, mode, "");
  }
  pc::Graph& g() { return machine.graph; }
  TempDir dir;
  pc::Headless headless{dir.WithStageFiles().path()};
  pc::Machine& machine = headless.machine;
  pc::ScriptBackend& backend = headless.backend;
};

// A second machine over the same directory cannot start once the driver file is removed.
// GraphResult reports that error once and then reads kGrOk again.
TEST(Graph, InitGraphResultIsReadOnce) {
  Kernel k;
  EXPECT_TRUE(k.g().active());
  EXPECT_EQ(k.g().GraphResult(), pc::kGrOk);
  std::filesystem::remove(k.dir / "EGAVGA.BGI");
  int16_t driver = pc::kDriverVga, mode = pc::kModeVgaMed;
  pc::Machine other(k.backend, pc::MachineConfig{.dir = k.dir.path()});
  other.graph.InitGraph(driver, mode, "");
  EXPECT_EQ(other.graph.GraphResult(), pc::kGrFileNotFound);
  EXPECT_EQ(other.graph.GraphResult(), pc::kGrOk);
}

TEST(Graph, DefaultsAfterInit) {
  Kernel k;
  EXPECT_EQ(k.g().GetColor(), 15);
  EXPECT_EQ(k.g().fill_colour(), 15);
  EXPECT_EQ(k.g().fill_pattern(), pc::kSolidFill);
  EXPECT_EQ(k.g().write_mode(), pc::kCopyPut);
  EXPECT_TRUE(k.machine.graphics_mode());
  k.g().CloseGraph();
  EXPECT_FALSE(k.machine.graphics_mode());
}

// Worked example: 442..476 by 27..51 is 35 x 25 pixels. Each plane row takes (35 + 7) / 8 = 5
// bytes, so four planes give 20 bytes a row and 25 rows give 500; the 6 header and spare bytes
// make 506.
TEST(Graph, ImageSizeOfTheRectanglesTheProgramsUse) {
  const struct {
    int x1, y1, x2, y2;
    uint32_t size;
  } cases[] = {{442, 27, 476, 51, 506}, {453, 19, 469, 31, 162}, {0, 0, 0, 0, 10}, {0, 0, 7, 0, 10},
               {0, 0, 8, 0, 14},        {2, 150 - 40, 638, 195 + 40, 40326}};
  for (const auto& c : cases) EXPECT_EQ(pc::Graph::ImageSize(c.x1, c.y1, c.x2, c.y2), c.size);
}

TEST(Graph, RecordOfAKnownSmallPicture) {
  Kernel k;
  // 10 x 2 pixels at (100, 50): row 0 colours 0..9, row 1 all colour 12.
  for (int x = 0; x < 10; ++x) {
    k.g().PutPixel(100 + x, 50, x);
    k.g().PutPixel(100 + x, 51, 12);
  }
  // The 0xEE prefill lets the comparison show that GetImage writes every byte, the two spare ones
  // included.
  std::vector<uint8_t> record(pc::Graph::ImageSize(100, 50, 109, 51), 0xEE);
  // Ten pixels take two bytes in each of four planes over two rows, plus the 4-byte header and the
  // 2 spare bytes.
  ASSERT_EQ(record.size(), 6u + 2 * 4 * 2);
  k.g().GetImage(100, 50, 109, 51, record);
  const std::vector<uint8_t> expected = {
      9, 0, 1, 0,                    // width - 1, height - 1
      0x00, 0xC0, 0x0F, 0x00,        // row 0: plane 3 (pixels 8, 9), plane 2 (4..7)
      0x33, 0x00, 0x55, 0x40,        // plane 1 (2, 3, 6, 7), plane 0 (1, 3, 5, 7, 9)
      0xFF, 0xC0, 0xFF, 0xC0,        // row 1, colour 12: planes 3 and 2
      0x00, 0x00, 0x00, 0x00,
      0, 0};                         // spare bytes
  EXPECT_EQ(record, expected);
}

TEST(Graph, PutImageGivesBackWhatGetImageTook) {
  Kernel k;
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 35; ++x) k.g().PutPixel(442 + x, 27 + y, (x * 3 + y) % 16);
  }
  std::vector<uint8_t> record(506);
  k.g().GetImage(442, 27, 476, 51, record);
  k.g().SetFillStyle(pc::kSolidFill, 2);
  k.g().Bar(442, 27, 476, 51);
  k.g().PutImage(10, 300, record, pc::kCopyPut);
  std::vector<uint8_t> again(506);
  k.g().GetImage(10, 300, 44, 324, again);
  EXPECT_EQ(again, record);
  // The image is 35 pixels wide from x 10, so x 45 is the first column past it and must keep the
  // background.
  EXPECT_EQ(k.g().GetPixel(45, 300), 0);
}

TEST(Graph, PutImageNeverReadsPastTheRecordOrDrawsOffTheScreen) {
  Kernel k;
  // A header that claims 640 x 350 in a record of 20 bytes: the rows it
  // has are drawn, the rest is not read.
  std::vector<uint8_t> record = {0x7F, 0x02, 0x5D, 0x01};
  // The header words, low byte first, are 639 and 349. The 16 bytes behind them are fewer than one
  // row, which needs 80 bytes a plane times four.
  record.resize(20, 0xFF);
  k.g().PutImage(0, 0, record, pc::kCopyPut);
  EXPECT_EQ(k.g().GetPixel(0, 0), 0);  // a row needs 320 bytes: nothing drawn
  std::vector<uint8_t> small(pc::Graph::ImageSize(0, 0, 34, 24), 0xFF);
  // Width and height words of 34 and 24 give a 35 x 25 image of all-ones bytes, which is colour 15
  // in every pixel.
  small[0] = 34;
  small[2] = 24;
  small[1] = small[3] = 0;
  k.g().PutImage(620, 340, small, pc::kCopyPut);  // clipped at the corner
  EXPECT_EQ(k.g().GetPixel(639, 349), 15);
  // A negative origin is clipped at the top left, and the part still on the screen is drawn.
  k.g().PutImage(-20, -10, small, pc::kCopyPut);
  EXPECT_EQ(k.g().GetPixel(0, 0), 15);
}

TEST(Graph, BarRectangleAndLineCoverTheirEdges) {
  Kernel k;
  k.g().SetFillStyle(pc::kSolidFill, 4);
  k.g().Bar(10, 10, 12, 11);
  EXPECT_EQ(k.g().GetPixel(10, 10), 4);
  EXPECT_EQ(k.g().GetPixel(12, 11), 4);
  EXPECT_EQ(k.g().GetPixel(13, 11), 0);
  k.g().SetColor(5);
  k.g().Rectangle(20, 20, 25, 24);
  EXPECT_EQ(k.g().GetPixel(20, 20), 5);
  EXPECT_EQ(k.g().GetPixel(25, 24), 5);
  EXPECT_EQ(k.g().GetPixel(22, 22), 0);
  // No expectation follows: the call only has to return.
  k.g().Bar(-5, -5, 2000, -1);  // wholly off the screen
}

TEST(Graph, XorLinesTwiceRestoreTheScreen) {
  Kernel k;
  k.g().SetFillStyle(pc::kSolidFill, 15);
  k.g().Bar(100, 100, 110, 100);
  k.g().PutPixel(105, 100, 3);
  k.g().SetWriteMode(pc::kXorPut);
  k.g().SetColor(15);
  // XOR with colour 15 turns 15 into 0 and 3 into 12, and the second identical line undoes it.
  k.g().Line(100, 100, 110, 100);
  EXPECT_EQ(k.g().GetPixel(100, 100), 0);
  EXPECT_EQ(k.g().GetPixel(105, 100), 12);
  k.g().Line(100, 100, 110, 100);
  EXPECT_EQ(k.g().GetPixel(100, 100), 15);
  EXPECT_EQ(k.g().GetPixel(105, 100), 3);
}

TEST(Graph, TextDrawsOnlyTheGlyphPixelsEightApart) {
  Kernel k;
  k.g().SetFillStyle(pc::kSolidFill, 15);
  k.g().Bar(0, 0, 100, 20);
  k.g().SetColor(0);
  // 0x1A is character 26, the right arrow, drawn at x 18, eight pixels after the A.
  k.g().OutTextXY(10, 5, "A\x1A");
  const auto& font = k.g().font();
  int set = 0;
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      // Glyphs take 8 bytes a character, indexed code * 8 + row, with the leftmost pixel in bit
      // 0x80.
      const bool a = font['A' * 8 + row] & (0x80 >> col);
      const bool arrow = font[26 * 8 + row] & (0x80 >> col);
      EXPECT_EQ(k.g().GetPixel(10 + col, 5 + row), a ? 0 : 15);
      EXPECT_EQ(k.g().GetPixel(18 + col, 5 + row), arrow ? 0 : 15);
      set += a;
    }
  }
  // This guards against a blank A glyph, which would let every pixel check pass without drawing
  // anything.
  EXPECT_GT(set, 10);
}

TEST(DriverFile, CarriesACodePage437FontWithTheArrows) {
  TempDir dir;
  dir.WithStageFiles();
  auto bytes = dir.Read("EGAVGA.BGI");
  // DecodeDriver yields an empty result on failure, and otherwise data whose font holds 8 bytes
  // per character code.
  auto data = pc::DecodeDriver(bytes);
  ASSERT_TRUE(data);
  auto glyph = [&](int c) { return std::vector<uint8_t>(data->font.begin() + c * 8, data->font.begin() + c * 8 + 8); };
  // Up, down, right, left: four distinct, non-empty glyphs.
  for (int c = 24; c <= 27; ++c) {
    EXPECT_NE(glyph(c), std::vector<uint8_t>(8, 0)) << c;
    for (int d = c + 1; d <= 27; ++d) EXPECT_NE(glyph(c), glyph(d));
  }
  EXPECT_EQ(glyph(' '), std::vector<uint8_t>(8, 0));
  // The up arrow is widest near the top, the down arrow near the bottom.
  auto width = [](uint8_t b) { return __builtin_popcount(b); };
  EXPECT_GT(width(glyph(24)[1]), width(glyph(24)[5]));
  EXPECT_GT(width(glyph(25)[5]), width(glyph(25)[1]));
}

TEST(DriverFile, AnyDamageIsRefused) {
  TempDir dir;
  dir.WithStageFiles();
  const auto good = dir.Read("EGAVGA.BGI");
  ASSERT_TRUE(pc::DecodeDriver(good));
  // Flipping the low bit of any of these bytes, from the first to the last, must make decoding
  // fail, as must dropping the final byte or passing no bytes at all.
  for (size_t at : {size_t{0}, size_t{9}, size_t{13}, size_t{20}, good.size() - 1}) {
    auto bad = good;
    bad[at] ^= 0x01;
    EXPECT_FALSE(pc::DecodeDriver(bad)) << "byte " << at;
  }
  EXPECT_FALSE(pc::DecodeDriver(std::span(good).first(good.size() - 1)));
  EXPECT_FALSE(pc::DecodeDriver({}));
}

}  // namespace
