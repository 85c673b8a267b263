// The PNG reader the tools share: what each rule changes, and what it gives
// for a picture it refuses or cannot read.
#include "png/png_read.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <vector>

#include "tests/support/png_chunks.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::Chunk;

// A PNG of one row per entry of `rows` (each with its filter byte first),
// with `extra` chunks between the header and the pixels.
Bytes Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type, const std::vector<Bytes>& rows,
          const Bytes& extra = {}) {
  // The eight-byte PNG signature.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The IHDR body: width and height as big-endian 32-bit values, then depth and colour type, then
  // zero compression, filter and interlace bytes. A width of 70000, for example, is written as 00
  // 01 11 70.
  const Bytes header = {static_cast<uint8_t>(width >> 24), static_cast<uint8_t>(width >> 16), static_cast<uint8_t>(width >> 8),
                        static_cast<uint8_t>(width), static_cast<uint8_t>(height >> 24), static_cast<uint8_t>(height >> 16),
                        static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height), depth, colour_type, 0, 0, 0};
  const Bytes ihdr = Chunk("IHDR", header);
  png.insert(png.end(), ihdr.begin(), ihdr.end());
  // Extra chunks go after IHDR and before IDAT, which is where PLTE and tRNS have to sit.
  png.insert(png.end(), extra.begin(), extra.end());
  Bytes raw;
  for (const Bytes& row : rows) raw.insert(raw.end(), row.begin(), row.end());
  // compressBound gives the worst-case size; compress then sets size to the real length, and
  // resize trims the buffer to it.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  // EXPECT rather than ASSERT, because the function returns a value; a failure is recorded and the
  // PNG is still built.
  EXPECT_EQ(compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  packed.resize(size);
  // All the pixels go into a single IDAT chunk, followed by IEND.
  for (const Bytes& c : {Chunk("IDAT", packed), Chunk("IEND", {})}) png.insert(png.end(), c.begin(), c.end());
  return png;
}

// The libpng write callback; the io pointer is the Bytes given to png_set_write_fn, and each block
// is appended to it.
void Put(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// An eight-bit PNG written by libpng, so that it can also be interlaced:
// `samples` holds the rows one after the other, without filter bytes.
Bytes LibpngPng(int width, int height, int colour_type, bool interlaced, Bytes samples) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Put, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colour_type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Every 8-bit index has its own entry (i, 0, 255 - i), so any sample value is a valid index. The
  // palette is set only for indexed pictures.
  std::vector<png_color> plte(256);
  for (size_t i = 0; i < plte.size(); ++i) plte[i] = {static_cast<png_byte>(i), 0, static_cast<png_byte>(255 - i)};
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, plte.data(), 256);
  png_write_info(png, info);
  // samples has to hold whole rows of width × channels bytes; the row length is found by dividing
  // by the height.
  const size_t row_bytes = samples.size() / static_cast<size_t>(height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < height; ++y) rows.push_back(samples.data() + static_cast<size_t>(y) * row_bytes);
  // png_write_image runs the Adam7 passes itself when interlacing is set, so the caller passes
  // plain rows in both cases.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngDecode, RowsComeInOrderOnceEachAndAreThePicturesRows) {
  constexpr int kW = 13, kH = 11;  // odd sizes leave some of Adam7's passes short
  struct Case {
    const char* name;
    int colour_type;
    int channels;
    bool interlaced;
  };
  const Case cases[] = {{"rgb", PNG_COLOR_TYPE_RGB, 3, false},
                        {"rgb interlaced", PNG_COLOR_TYPE_RGB, 3, true},
                        {"indexed", PNG_COLOR_TYPE_PALETTE, 1, false},
                        {"indexed interlaced", PNG_COLOR_TYPE_PALETTE, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes samples(static_cast<size_t>(kW * kH * c.channels));
    // i * 7 + i / 5 makes neighbouring bytes differ; for example, byte 5 is 36.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7 + i / 5);
    const Bytes png = LibpngPng(kW, kH, c.colour_type, c.interlaced, samples);
    const png_io::PngDecode whole = png_io::DecodePng(png, {});
    ASSERT_EQ(whole.status, png_io::PngReadStatus::kRead) << whole.error;
    const size_t row_bytes = whole.image.pixels.size() / kH;
    // Indexed pictures keep one byte per pixel, while RGB comes back as RGBA, four bytes per
    // pixel: 13 × 4 = 52 per row.
    ASSERT_EQ(row_bytes, static_cast<size_t>(kW) * (c.colour_type == PNG_COLOR_TYPE_PALETTE ? 1 : 4));

    std::vector<int> order;
    Bytes joined;
    const png_io::PngDecode rows = png_io::DecodePngRows(png, {}, [&](int y, std::span<const uint8_t> row) {
      order.push_back(y);
      EXPECT_EQ(row.size(), row_bytes);
      joined.insert(joined.end(), row.begin(), row.end());
    });
    ASSERT_EQ(rows.status, png_io::PngReadStatus::kRead) << rows.error;
    // The row-by-row decode hands rows only to the callback and keeps no pixels, but it still
    // fills in the palette.
    EXPECT_TRUE(rows.image.pixels.empty());
    EXPECT_EQ(rows.image.palette, whole.image.palette);
    std::vector<int> expected(kH);
    for (int y = 0; y < kH; ++y) expected[static_cast<size_t>(y)] = y;
    // Interlaced pictures too must give rows 0 to 10 in order, each exactly once.
    EXPECT_EQ(order, expected);
    EXPECT_EQ(joined, whole.image.pixels);
  }

  // A refused size hands on no row.
  png_io::PngReadRules none;
  none.accept_size = [](int, int) { return false; };
  int calls = 0;
  const Bytes rgb = LibpngPng(kW, kH, PNG_COLOR_TYPE_RGB, false, Bytes(kW * kH * 3));
  EXPECT_EQ(png_io::DecodePngRows(rgb, none, [&](int, std::span<const uint8_t>) { ++calls; }).status,
            png_io::PngReadStatus::kRefusedSize);
  EXPECT_EQ(calls, 0);
}

TEST(PngDecode, SixteenBitChannelsByTheRuleAsked) {
  // One RGB pixel: 0xAA00 is 0xAA by its high byte, 0xA9 rounded (43520 / 257).
  const Bytes png = Png(1, 1, 16, 2, {{0, 0xAA, 0x00, 0x12, 0x80, 0xFF, 0xFF}});
  struct Case {
    bool high_byte;
    Bytes rgba;
  };
  for (const Case& c : {Case{true, {0xAA, 0x12, 0xFF, 0xFF}}, Case{false, {0xA9, 0x12, 0xFF, 0xFF}}}) {
    png_io::PngReadRules rules;
    rules.sixteen_bit_high_byte = c.high_byte;
    const png_io::PngDecode read = png_io::DecodePng(png, rules);
    ASSERT_EQ(read.status, png_io::PngReadStatus::kRead) << read.error;
    EXPECT_FALSE(read.image.indexed);
    EXPECT_EQ(read.image.pixels, c.rgba) << "high byte " << c.high_byte;
  }
}

TEST(PngDecode, IndexedPicturesKeepTheirIndicesAndThePaletteItsAlpha) {
  // Nine bytes make three palette entries: (1,2,3), (4,5,6) and (7,8,9).
  const Bytes plte = Chunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // A one-byte tRNS gives alpha 0x80 to entry 0 only; the other entries stay opaque, as the check
  // on entry 2 shows.
  const Bytes trns = Chunk("tRNS", {0x80});
  Bytes extra = plte;
  extra.insert(extra.end(), trns.begin(), trns.end());
  // Four-bit indices 2, 0, 1 in one row.
  const png_io::PngDecode read = png_io::DecodePng(Png(3, 1, 4, 3, {{0, 0x20, 0x10}}, extra), {});
  ASSERT_EQ(read.status, png_io::PngReadStatus::kRead) << read.error;
  EXPECT_TRUE(read.image.indexed);
  EXPECT_EQ(read.image.pixels, (Bytes{2, 0, 1}));
  ASSERT_EQ(read.image.palette.size(), 3u);
  EXPECT_EQ(read.image.palette[0], (png_io::PngRgba{1, 2, 3, 0x80}));
  EXPECT_EQ(read.image.palette[2], (png_io::PngRgba{7, 8, 9, 255}));
}

TEST(PngDecode, RefusedAndBrokenPicturesGiveTheirSizeOrLibpngsWordsAndNoPixels) {
  const Bytes grey = Png(2, 1, 8, 0, {{0, 10, 20}});
  png_io::PngReadRules only_640;
  only_640.accept_size = [](int w, int h) { return w == 640 && h == 350; };
  const png_io::PngDecode refused = png_io::DecodePng(grey, only_640);
  EXPECT_EQ(refused.status, png_io::PngReadStatus::kRefusedSize);
  // A refused picture still reports its size, though it gives no pixels.
  EXPECT_EQ(refused.image.width, 2);
  EXPECT_EQ(refused.image.height, 1);
  EXPECT_TRUE(refused.image.pixels.empty());

  const png_io::PngDecode read = png_io::DecodePng(grey, {});
  ASSERT_EQ(read.status, png_io::PngReadStatus::kRead);
  // Each grey sample is copied into red, green and blue, and alpha is set to 255.
  EXPECT_EQ(read.image.pixels, (Bytes{10, 10, 10, 255, 20, 20, 20, 255}));

  // The last 20 bytes are IEND's 12 and IDAT's final 8, so the compressed pixels are cut short.
  const png_io::PngDecode cut = png_io::DecodePng(Bytes(grey.begin(), grey.end() - 20), {});
  EXPECT_EQ(cut.status, png_io::PngReadStatus::kBroken);
  EXPECT_FALSE(cut.error.empty());
  EXPECT_TRUE(cut.image.pixels.empty());

  EXPECT_EQ(png_io::DecodePng(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, {}).status, png_io::PngReadStatus::kNotPng);
  png_io::PngReadRules short_sides;
  // The 70000-pixel row is over max_side. The test expects this to be a broken read, not a refused
  // size, and the row has 70001 bytes because of its filter byte.
  short_sides.max_side = 65536;
  const png_io::PngDecode wide = png_io::DecodePng(Png(70000, 1, 8, 0, {Bytes(70001, 0)}), short_sides);
  EXPECT_EQ(wide.status, png_io::PngReadStatus::kBroken);
}

}  // namespace
