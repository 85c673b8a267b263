// The one PNG writer: its pictures read back to what was written, and carry
// the very bytes libpng's own simplified writer gives the same pixels, which
// screenshots and pppconv's pictures always had.
#include "png/png_write.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "png/png_read.h"
#include "tests/support/png_chunks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Accepts every size, so that each entry in kSizes reads back. A failed read is recorded, but the
// image is still returned.
png_io::PngImage ReadBack(const Bytes& png) {
  png_io::PngReadRules rules;
  rules.accept_size = [](int, int) { return true; };
  const png_io::PngDecode read = png_io::DecodePng(png, rules);
  EXPECT_EQ(read.status, png_io::PngReadStatus::kRead) << read.error;
  return read.image;
}

struct Size {
  int width, height;
};
// Two full-screen sizes, plus a 1 × 1 picture and odd widths and heights.
constexpr Size kSizes[] = {{640, 350}, {640, 480}, {35, 25}, {1, 1}, {913, 7}};

// Pixels with long runs and single changes, as pictures have both.
Bytes Pattern(size_t count, int modulo) {
  Bytes out(count);
  // i / 37 makes runs of 37 pixels, and i * i / 1013 adds changes that come closer together
  // further on; i * i / 1013 is still 0 at i = 31 and becomes 1 at i = 32.
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>((i / 37 + i * i / 1013) % static_cast<size_t>(modulo));
  return out;
}

TEST(EncodeIndexedPng, SixteenColoursMarkedSrgbAreTheSimplifiedWritersBytesAndReadBack) {
  std::vector<png_io::PngRgba> palette(16);
  Bytes colour_map;
  for (size_t i = 0; i < palette.size(); ++i) {
    // The red values 17i are all different, so the sixteen entries are distinct. The colour map
    // for the simplified writer takes RGB triples only, because every alpha is 255.
    palette[i] = {static_cast<uint8_t>(17 * i), static_cast<uint8_t>(255 - 9 * i), static_cast<uint8_t>(i * i), 255};
    colour_map.insert(colour_map.end(), {palette[i].r, palette[i].g, palette[i].b});
  }
  for (const Size s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    const Bytes indices = Pattern(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 16);
    const Bytes png = png_io::EncodeIndexedPng(s.width, s.height, indices, palette, png_io::Srgb::kMarked);
    EXPECT_EQ(png, testing_support::SimplifiedPng(PNG_FORMAT_RGB_COLORMAP, indices, static_cast<uint32_t>(s.width),
                                                  static_cast<uint32_t>(s.height), colour_map));
    const png_io::PngImage back = ReadBack(png);
    EXPECT_TRUE(back.indexed);
    EXPECT_EQ(back.pixels, indices);
    EXPECT_EQ(back.palette, palette);
  }
}

TEST(EncodeIndexedPng, UnmarkedWithAlphaKeepsTheTransparentEntriesAndEightBitsBeyondSixteen) {
  std::vector<png_io::PngRgba> palette(17, png_io::PngRgba{10, 20, 30, 255});
  palette[16] = {0, 0, 0, 0};
  // 935 indices for a 35 × 26 picture, which needs 910: only the first 910 are expected back.
  const Bytes indices = Pattern(36 * 26 - 1, 17);
  const Bytes png = png_io::EncodeIndexedPng(35, 26, indices, palette, png_io::Srgb::kUnmarked);
  const png_io::PngImage back = ReadBack(png);
  // Bytes 24 and 25 are IHDR's bit depth and colour type: 8 for the signature, then 4 each for
  // IHDR's length, type, width and height.
  EXPECT_EQ(Bytes(png.begin() + 24, png.begin() + 26), (Bytes{8, 3}));  // bit depth 8, palette
  EXPECT_EQ(Bytes(indices.begin(), indices.begin() + 35 * 26), back.pixels);
  EXPECT_EQ(back.palette, palette);
  // IHDR ends at byte 33, so bytes 37 to 40 are the type of the very next chunk.
  EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "PLTE");  // no sRGB chunk before it
}

TEST(EncodeIndexedPng, RefusesWhatDoesNotFit) {
  const std::vector<png_io::PngRgba> palette(16);
  const Bytes indices(100, 0);
  // A zero width, 110 pixels with only 100 indices, an empty palette, and 257 entries: each of
  // these gives an empty result.
  EXPECT_TRUE(png_io::EncodeIndexedPng(0, 10, indices, palette, png_io::Srgb::kMarked).empty());
  EXPECT_TRUE(png_io::EncodeIndexedPng(10, 11, indices, palette, png_io::Srgb::kMarked).empty());
  EXPECT_TRUE(png_io::EncodeIndexedPng(10, 10, indices, {}, png_io::Srgb::kMarked).empty());
  EXPECT_TRUE(png_io::EncodeIndexedPng(10, 10, indices, std::vector<png_io::PngRgba>(257), png_io::Srgb::kMarked).empty());
}

TEST(EncodeRgbPng, IsTheSimplifiedWritersBytesAndReadsBack) {
  for (const Size s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    const Bytes rgb = Pattern(3 * static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 251);
    const Bytes png = png_io::EncodeRgbPng(s.width, s.height, rgb);
    EXPECT_EQ(png, testing_support::SimplifiedPng(PNG_FORMAT_RGB, rgb, static_cast<uint32_t>(s.width),
                                                  static_cast<uint32_t>(s.height)));
    const png_io::PngImage back = ReadBack(png);
    // The read gives four bytes per pixel, so only the first three of each are compared with the
    // RGB that was written.
    ASSERT_EQ(back.pixels.size(), rgb.size() / 3 * 4);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
      ASSERT_EQ(Bytes(back.pixels.begin() + static_cast<long>(4 * i), back.pixels.begin() + static_cast<long>(4 * i + 3)),
                Bytes(rgb.begin() + static_cast<long>(3 * i), rgb.begin() + static_cast<long>(3 * i + 3)));
    }
  }
}

TEST(EncodeRgbaPng, IsTheSimplifiedWritersBytesAndKeepsEveryAlpha) {
  for (const Size s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    // Straight alpha: a pixel's colour survives whatever its alpha, 0 included.
    const Bytes rgba = Pattern(4 * static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 241);
    const Bytes png = png_io::EncodeRgbaPng(s.width, s.height, rgba);
    EXPECT_EQ(png, testing_support::SimplifiedPng(PNG_FORMAT_RGBA, rgba, static_cast<uint32_t>(s.width),
                                                  static_cast<uint32_t>(s.height)));
    EXPECT_EQ(ReadBack(png).pixels, rgba);
  }
  // One byte short of 4 × 4 × 4, so nothing is written.
  EXPECT_TRUE(png_io::EncodeRgbaPng(4, 4, Bytes(4 * 4 * 4 - 1)).empty());
}

}  // namespace
