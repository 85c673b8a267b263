// The image record codec: the layout the graphics kernel's GetImage writes and
// PutImage reads, byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/script/headless.h"
#include "pc/graph.h"
#include "pc/image_record.h"

namespace {

std::vector<uint8_t> RandomPixels(int w, int h, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(random() % 16);
  return pixels;
}

TEST(ImageRecord, OnePixelLandsInPlanesThreeToZeroWithTheLeftmostPixelInTheTopBit) {
  // Colour 5 (planes 0 and 2) at (9, 1) of a 35 x 25 icon: row 1 starts at
  // 4 + 20; its planes 3, 2, 1, 0 are five bytes each; x = 9 is bit 0x40 of
  // the second byte.
  std::vector<uint8_t> pixels(35 * 25, 0);
  pixels[1 * 35 + 9] = 5;
  const std::vector<uint8_t> record = pc::MakeRecord(35, 25, pixels);
  std::vector<uint8_t> expected(506, 0);
  expected[0] = 34;
  expected[2] = 24;
  expected[24 + 5 + 1] = 0x40;   // plane 2
  expected[24 + 15 + 1] = 0x40;  // plane 0
  EXPECT_EQ(record, expected);
  EXPECT_EQ(pc::RecordPixel(record, 9, 1), 5);
  EXPECT_EQ(pc::RecordPixel(record, 8, 1), 0);
  EXPECT_EQ(pc::RecordPixel(record, 9, 0), 0);
}

TEST(ImageRecord, MatchesTheKernelsGetImageForEveryWidthClass) {
  // Widths that fill whole bytes, leave spare bits, and cross a byte edge.
  for (const auto& [w, h] : {std::pair{1, 1}, {7, 3}, {8, 2}, {9, 4}, {16, 1}, {35, 25}, {63, 5}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    pc::Headless screen;
    const std::vector<uint8_t> pixels = RandomPixels(w, h, static_cast<uint32_t>(w * 100 + h));
    // Place the image at an x that is not a multiple of 8, so the kernel's
    // screen bytes and the record's bytes do not line up.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) screen.machine.adapter.SetPixel(13 + x, 7 + y, pixels[static_cast<size_t>(y * w + x)]);
    }
    std::vector<uint8_t> from_kernel(pc::Graph::ImageSize(13, 7, 13 + w - 1, 7 + h - 1), 0xEE);
    screen.machine.graph.GetImage(13, 7, 13 + w - 1, 7 + h - 1, from_kernel);
    EXPECT_EQ(pc::MakeRecord(w, h, pixels), from_kernel);
    EXPECT_EQ(pc::ImageRecordSize(w, h), from_kernel.size());
  }
}

TEST(ImageRecord, ReadsWhatTheKernelsPutImageDraws) {
  std::mt19937 random(7);
  std::vector<uint8_t> record(6 + 25 * 4 * 5);
  for (uint8_t& b : record) b = static_cast<uint8_t>(random());
  record[0] = 34;
  record[1] = 0;
  record[2] = 24;
  record[3] = 0;
  pc::Headless screen;
  screen.machine.graph.PutImage(100, 50, record, pc::kCopyPut);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 35; ++x) {
      ASSERT_EQ(pc::RecordPixel(record, x, y), screen.machine.adapter.Pixel(100 + x, 50 + y)) << x << "," << y;
    }
  }
}

TEST(ImageRecord, PixelsOutsideTheImageOrPastTheBytesAreZero) {
  const std::vector<uint8_t> record = pc::MakeRecord(10, 2, std::vector<uint8_t>(20, 15));
  EXPECT_EQ(pc::RecordWidth(record), 10);
  EXPECT_EQ(pc::RecordHeight(record), 2);
  EXPECT_EQ(pc::RecordPixel(record, 9, 1), 15);
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {10, 0}, {0, 2}, {15, 0}}) {
    EXPECT_EQ(pc::RecordPixel(record, x, y), 0) << x << "," << y;
  }
  // A header that claims more rows than the bytes hold.
  std::vector<uint8_t> cut(record.begin(), record.begin() + 10);
  EXPECT_EQ(pc::RecordPixel(cut, 0, 1), 0);
  EXPECT_EQ(pc::RecordPixel(std::vector<uint8_t>{0, 0}, 0, 0), 0);
  EXPECT_TRUE(pc::MakeRecord(0, 5, {}).empty());
}

TEST(ImageRecord, MissingPixelsAreZeroAndOnlyTheLowFourBitsCount) {
  const std::vector<uint8_t> record = pc::MakeRecord(3, 1, std::vector<uint8_t>{0x1F});
  EXPECT_EQ(pc::RecordPixel(record, 0, 0), 15);
  EXPECT_EQ(pc::RecordPixel(record, 1, 0), 0);
  EXPECT_EQ(pc::RecordPixel(record, 2, 0), 0);
}

}  // namespace
