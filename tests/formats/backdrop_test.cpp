// The picture file encoder, checked through the screen kit's own loader.
#include "formats/backdrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pppconv/shown_picture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the loader paints from a picture made of these 640 x 350 values.
ppp::ShownPicture Shown(const Bytes& pixels, const ppp::Palette& palette = formats::StandardScreenColours()) {
  // On a failed load the EXPECT marks the test and a default ShownPicture is returned.
  const auto shown = ppp::ShowPicture(formats::backdrop::EncodePicture(pixels, palette));
  EXPECT_TRUE(shown.has_value());
  return shown.value_or(ppp::ShownPicture{});
}

// A screen of one value with the given rows replaced.
Bytes ScreenWithRows(const std::vector<Bytes>& rows, uint8_t background = 0) {
  // Row r starts at r * kWidth, so each given row must be kWidth values long, which Row checks.
  Bytes pixels(formats::backdrop::kPixels, background);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::copy(rows[r].begin(), rows[r].end(), pixels.begin() + static_cast<std::ptrdiff_t>(r * formats::backdrop::kWidth));
  }
  return pixels;
}

// Builds a row from (count, value) runs: {{639, 10}, {1, 11}} gives 639 tens and one eleven, and
// the EXPECT catches runs not adding up to 640.
Bytes Row(std::initializer_list<std::pair<int, uint8_t>> runs) {
  Bytes row;
  for (auto [count, value] : runs) row.insert(row.end(), static_cast<size_t>(count), value);
  EXPECT_EQ(row.size(), 640u);
  return row;
}

TEST(EncodeRow, RunsAreAtMost63AndLonePixelsBelowC0hArePlainBytes) {
  struct Case {
    const char* name;
    Bytes row;
    Bytes code;
  };
  // A count byte is C0h plus the run length, so 63 gives FFh. A lone value of C0h or above needs
  // the count C1h because it would otherwise read as a count. Of 64 alike, the 64th goes out as a
  // plain byte; of 65 alike of D0h, the last two become C2h D0h.
  const Case cases[] = {
      {"a lone pixel", {5}, {0x05}},
      {"a lone BFh", {0xBF}, {0xBF}},
      {"a lone C0h needs a count", {0xC0}, {0xC1, 0xC0}},
      {"two alike", {7, 7}, {0xC2, 0x07}},
      {"63 alike", Bytes(63, 3), {0xFF, 0x03}},
      {"64 alike", Bytes(64, 3), {0xFF, 0x03, 0x03}},
      {"65 alike", Bytes(65, 0xD0), {0xFF, 0xD0, 0xC2, 0xD0}},
      {"126 alike", Bytes(126, 1), {0xFF, 0x01, 0xFF, 0x01}},
      {"changes every pixel", {1, 2, 1, 2}, {0x01, 0x02, 0x01, 0x02}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    formats::backdrop::EncodeRow(c.row, out);
    EXPECT_EQ(out, c.code);
  }
}

TEST(EncodeRows, NoRunGoesOnIntoTheNextRow) {
  // Two rows of one value: one code per row, never a run over the seam.
  const Bytes pixels(2 * 640, 9);
  const Bytes code = formats::backdrop::EncodeRows(pixels);
  Bytes one_row;
  formats::backdrop::EncodeRow(Bytes(640, 9), one_row);
  EXPECT_EQ(code.size(), 2 * one_row.size());
  EXPECT_EQ(Bytes(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(one_row.size())), one_row);
}

TEST(EncodePicture, TrickyRowsDecodeToTheSamePixelsThroughTheLoader) {
  Bytes alternating(640);
  for (size_t x = 0; x < 640; ++x) alternating[x] = static_cast<uint8_t>(x % 2 ? 15 : 0);
  Bytes ramp(640);
  for (size_t x = 0; x < 640; ++x) ramp[x] = static_cast<uint8_t>((x / 3) % 16);
  // The runs sit on the 63 and 64 boundaries and their doubles, use values from C0h up that need
  // count bytes, and include a 258-run that must be split.
  const std::vector<Bytes> rows = {
      Row({{640, 1}}),
      Row({{63, 2}, {64, 3}, {1, 4}, {127, 5}, {126, 6}, {1, 7}, {258, 8}}),
      Row({{1, 0xC0}, {1, 0xC1}, {2, 0xFF}, {63, 0xEE}, {64, 0xC3}, {509, 0x0C}}),
      Row({{639, 10}, {1, 11}}),
      Row({{1, 12}, {639, 13}}),
      alternating,
      ramp,
  };
  // Rows from the eighth down are all background 14.
  const Bytes pixels = ScreenWithRows(rows, 14);
  const ppp::ShownPicture shown = Shown(pixels);
  for (size_t i = 0; i < formats::backdrop::kPixels; ++i) {
    // The loader is expected to give back only the low four bits, so C3h should come back as 3.
    ASSERT_EQ(shown.pixels[i], pixels[i] & 15) << "x " << i % 640 << " y " << i / 640;
  }
}

TEST(EncodePicture, EveryPixelOfAFullScreenOfNoiseComesBack) {
  Bytes pixels(formats::backdrop::kPixels);
  uint32_t seed = 12345;
  // Pixel 0 stays 0; in this linear congruential sequence about 80 of every 100 steps repeat the
  // pixel before.
  for (size_t i = 1; i < pixels.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    // Mostly the pixel before (runs of any length), now and then a new value.
    pixels[i] = (seed >> 16) % 100 < 80 ? pixels[i - 1] : static_cast<uint8_t>((seed >> 24) & 15);
  }
  const ppp::ShownPicture shown = Shown(pixels);
  // Every value is 0 to 15 here, so the whole screen must match exactly.
  EXPECT_EQ(shown.pixels, pixels);
}

TEST(EncodeTrailer, EightBitColoursBecomeTheNearestTheScreenShows) {
  // (eight-bit value, six-bit value): rounded, as merokfile's pal set takes
  // them, never cut (51 would be 12, 7 would be 1).
  const std::pair<uint8_t, uint8_t> values[16] = {{0, 0},    {2, 0},    {3, 1},     {7, 2},
                                                  {51, 13},  {102, 25}, {153, 38},  {129, 32},
                                                  {133, 33}, {160, 40}, {200, 49},  {250, 62},
                                                  {252, 62}, {253, 63}, {255, 63},  {128, 32}};
  ppp::Palette palette{};
  // Each channel takes its value from a different entry (i, i + 5, i + 11 mod 16), so every value
  // is tried in every channel.
  for (size_t i = 0; i < 16; ++i) palette[i] = {values[i].first, values[(i + 5) % 16].first, values[(i + 11) % 16].first};
  const ppp::ShownPicture shown = Shown(Bytes(formats::backdrop::kPixels, 0), palette);
  ASSERT_TRUE(shown.palette_loaded);
  for (size_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    // The six-bit value is the nearest to v * 63 / 255: 51 gives 12.6, so 13.
    EXPECT_EQ(shown.palette[3 * i], values[i].second);
    EXPECT_EQ(shown.palette[3 * i + 1], values[(i + 5) % 16].second);
    EXPECT_EQ(shown.palette[3 * i + 2], values[(i + 11) % 16].second);
  }
  // #663399 shows as #65349A (cut, it would be #65309A).
  const Bytes purple = formats::backdrop::EncodeTrailer({formats::Rgb{0x66, 0x33, 0x99}});
  // The trailer holds each six-bit value scaled back to eight bits: 66h becomes 25, then 65h; 33h
  // becomes 13, then 34h.
  EXPECT_EQ((Bytes{purple[1], purple[2], purple[3]}), (Bytes{0x65, 0x34, 0x9A}));
}

TEST(EncodeTrailer, TheLoaderGetsBackTheSixBitColours) {
  const Bytes trailer = formats::backdrop::EncodeTrailer(formats::StandardScreenColours());
  // One marker byte (12) and 256 colours of three bytes each. Only the first 16 colours are
  // filled, bytes 1 to 48, so light blue, colour 9, is bytes 28 to 30.
  ASSERT_EQ(trailer.size(), 769u);
  EXPECT_EQ(trailer[0], 12);
  // Light blue is 6-bit (21, 21, 63): 55h 55h FFh.
  EXPECT_EQ((Bytes{trailer[28], trailer[29], trailer[30]}), (Bytes{0x55, 0x55, 0xFF}));
  EXPECT_TRUE(std::all_of(trailer.begin() + 49, trailer.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
