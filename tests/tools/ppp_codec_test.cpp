// The picture file encoder, checked through the screen kit's own loader,
// and the PNG reader that feeds it.
#include "tools/ppp_codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "tools/ppp_screen.h"

#include "tests/support/png_chunks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the loader paints from a picture made of these 640 x 350 values.
ppp::ShownPicture Shown(const Bytes& pixels, const ppp::Palette& palette = ppp::StandardPalette()) {
  const auto shown = ppp::ShowPicture(ppp::EncodePicture(pixels, palette));
  EXPECT_TRUE(shown.has_value());
  return shown.value_or(ppp::ShownPicture{});
}

// A screen of one value with the given rows replaced.
Bytes ScreenWithRows(const std::vector<Bytes>& rows, uint8_t background = 0) {
  Bytes pixels(ppp::kPixels, background);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::copy(rows[r].begin(), rows[r].end(), pixels.begin() + static_cast<std::ptrdiff_t>(r * ppp::kWidth));
  }
  return pixels;
}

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
    ppp::EncodeRow(c.row, out);
    EXPECT_EQ(out, c.code);
  }
}

TEST(EncodeRows, NoRunGoesOnIntoTheNextRow) {
  // Two rows of one value: one code per row, never a run over the seam.
  const Bytes pixels(2 * 640, 9);
  const Bytes code = ppp::EncodeRows(pixels);
  Bytes one_row;
  ppp::EncodeRow(Bytes(640, 9), one_row);
  EXPECT_EQ(code.size(), 2 * one_row.size());
  EXPECT_EQ(Bytes(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(one_row.size())), one_row);
}

TEST(EncodePicture, TrickyRowsDecodeToTheSamePixelsThroughTheLoader) {
  Bytes alternating(640);
  for (size_t x = 0; x < 640; ++x) alternating[x] = static_cast<uint8_t>(x % 2 ? 15 : 0);
  Bytes ramp(640);
  for (size_t x = 0; x < 640; ++x) ramp[x] = static_cast<uint8_t>((x / 3) % 16);
  const std::vector<Bytes> rows = {
      Row({{640, 1}}),
      Row({{63, 2}, {64, 3}, {1, 4}, {127, 5}, {126, 6}, {1, 7}, {258, 8}}),
      Row({{1, 0xC0}, {1, 0xC1}, {2, 0xFF}, {63, 0xEE}, {64, 0xC3}, {509, 0x0C}}),
      Row({{639, 10}, {1, 11}}),
      Row({{1, 12}, {639, 13}}),
      alternating,
      ramp,
  };
  const Bytes pixels = ScreenWithRows(rows, 14);
  const ppp::ShownPicture shown = Shown(pixels);
  for (size_t i = 0; i < ppp::kPixels; ++i) {
    ASSERT_EQ(shown.pixels[i], pixels[i] & 15) << "x " << i % 640 << " y " << i / 640;
  }
}

TEST(EncodePicture, EveryPixelOfAFullScreenOfNoiseComesBack) {
  Bytes pixels(ppp::kPixels);
  uint32_t seed = 12345;
  for (size_t i = 1; i < pixels.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    // Mostly the pixel before (runs of any length), now and then a new value.
    pixels[i] = (seed >> 16) % 100 < 80 ? pixels[i - 1] : static_cast<uint8_t>((seed >> 24) & 15);
  }
  const ppp::ShownPicture shown = Shown(pixels);
  EXPECT_EQ(shown.pixels, pixels);
}

TEST(EncodeTrailer, TheLoaderGetsBackTheSixBitColours) {
  ppp::Palette palette{};
  for (size_t i = 0; i < 16; ++i) {
    // 8-bit values that are not widened 6-bit ones: only their top six bits count.
    palette[i] = {static_cast<uint8_t>(17 * i), static_cast<uint8_t>(255 - 16 * i), static_cast<uint8_t>(3 + 8 * i)};
  }
  const ppp::ShownPicture shown = Shown(Bytes(ppp::kPixels, 0), palette);
  ASSERT_TRUE(shown.palette_loaded);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(shown.palette[3 * i], palette[i].r >> 2) << i;
    EXPECT_EQ(shown.palette[3 * i + 1], palette[i].g >> 2) << i;
    EXPECT_EQ(shown.palette[3 * i + 2], palette[i].b >> 2) << i;
  }
  const Bytes trailer = ppp::EncodeTrailer(ppp::StandardPalette());
  ASSERT_EQ(trailer.size(), 769u);
  EXPECT_EQ(trailer[0], 12);
  // Light blue is 6-bit (21, 21, 63): 55h 55h FFh.
  EXPECT_EQ((Bytes{trailer[28], trailer[29], trailer[30]}), (Bytes{0x55, 0x55, 0xFF}));
  EXPECT_TRUE(std::all_of(trailer.begin() + 49, trailer.end(), [](uint8_t b) { return b == 0; }));
}

// ---- PNG reading ----

// A PNG of rows of pixels in a libpng format (for colour-mapped formats
// with a colour map of RGB entries).
Bytes MakePng(uint32_t format, const Bytes& data, uint32_t width = 640, uint32_t height = 350, const Bytes& colour_map = {}) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colour_map.size() / 3);
  const void* colormap = colour_map.empty() ? nullptr : colour_map.data();
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, data.data(), 0, colormap));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, data.data(), 0, colormap));
  out.resize(size);
  return out;
}

Bytes RgbOf(const std::vector<ppp::Rgb>& colours) {
  Bytes out;
  for (const auto& c : colours) out.insert(out.end(), {c.r, c.g, c.b});
  return out;
}

TEST(ReadPngIndices, AnIndexedPngKeepsItsIndicesAndColours) {
  ppp::IndexedImage image;
  image.width = 640;
  image.height = 350;
  image.pixels.resize(ppp::kPixels);
  for (size_t i = 0; i < ppp::kPixels; ++i) image.pixels[i] = static_cast<uint8_t>((i / 7 + i / 640) % 16);
  for (size_t i = 0; i < 16; ++i) image.palette[i] = {static_cast<uint8_t>(i), 0, 0};  // all near black, all distinct
  image.palette[3] = image.palette[4];  // two indices of one colour stay two indices
  const ppp::PngResult read = ppp::ReadPngIndices(ppp::EncodeIndexedPng(image));
  ASSERT_EQ(read.status, ppp::PngStatus::kOk) << read.message;
  EXPECT_EQ(read.image.pixels, image.pixels);
  EXPECT_EQ(read.image.palette, image.palette);
}

TEST(ReadPngIndices, ColoursMapToTheStandardIndexOrToFreeIndicesInOrderOfAppearance) {
  const ppp::Palette& ega = ppp::StandardPalette();
  const ppp::Rgb orange{255, 128, 0}, pink{255, 192, 203};
  // Row 0 starts with orange, then white (15), pink, blue (1); the rest black (0).
  std::vector<ppp::Rgb> pixels(ppp::kPixels, ega[0]);
  pixels[0] = orange;
  pixels[1] = ega[15];
  pixels[2] = pink;
  pixels[3] = ega[1];
  pixels[4] = orange;
  const ppp::PngResult read = ppp::ReadPngIndices(MakePng(PNG_FORMAT_RGB, RgbOf(pixels)));
  ASSERT_EQ(read.status, ppp::PngStatus::kOk) << read.message;
  EXPECT_EQ((Bytes(read.image.pixels.begin(), read.image.pixels.begin() + 6)), (Bytes{2, 15, 3, 1, 2, 0}));
  EXPECT_EQ(read.image.palette[2], orange);
  EXPECT_EQ(read.image.palette[3], pink);
  EXPECT_EQ(read.image.palette[15], ega[15]);
  EXPECT_EQ(read.image.palette[4], ega[4]);  // unused: the standard colour
  EXPECT_EQ(read.colours, 5u);
}

TEST(ReadPngIndices, AReSortedPaletteGivesItsPixelsTheirColoursNumbersAndCountsThem) {
  const ppp::Palette& ega = ppp::StandardPalette();
  // Entry 0 is white and entry 1 black (swapped from the programs' order),
  // entry 2 a colour of its own, entry 20 one past the sixteen.
  std::vector<ppp::Rgb> entries(21, ppp::Rgb{9, 9, 9});
  entries[0] = ega[15];
  entries[1] = ega[0];
  entries[2] = {1, 2, 3};
  Bytes pixels(ppp::kPixels, 1);
  std::fill(pixels.begin(), pixels.begin() + 10, 0);
  std::fill(pixels.begin() + 10, pixels.begin() + 15, 2);
  std::fill(pixels.begin() + 15, pixels.begin() + 17, 20);
  const ppp::PngResult read = ppp::ReadPngIndices(MakePng(PNG_FORMAT_RGB_COLORMAP, pixels, 640, 350, RgbOf(entries)));
  ASSERT_EQ(read.status, ppp::PngStatus::kOk) << read.message;
  EXPECT_EQ((Bytes(read.image.pixels.begin(), read.image.pixels.begin() + 18)),
            (Bytes{15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2, 2, 2, 2, 2, 1, 1, 0}));
  EXPECT_EQ(read.image.pixels.back(), 0);
  // White's ten pixels and black's others moved; entry 2 kept its number
  // and entry 20 never had one of the sixteen.
  EXPECT_EQ(read.recoloured, 10 + (ppp::kPixels - 17));
  EXPECT_EQ(read.colours, 4u);
  EXPECT_EQ(read.image.palette[1], (ppp::Rgb{9, 9, 9}));
}

TEST(ReadPngIndices, OtherPixelFormatsAreReadByTheirColours) {
  const ppp::Palette& ega = ppp::StandardPalette();
  struct Case {
    const char* name;
    Bytes png;
    Bytes first;  // the indices of the first pixels
  };
  Bytes grey(ppp::kPixels, 0);
  grey[1] = 0xFF;
  grey[2] = 0x55;
  Bytes rgba(ppp::kPixels * 4, 0xFF);
  for (size_t i = 0; i < ppp::kPixels; ++i) rgba[4 * i + 3] = static_cast<uint8_t>(i);  // alpha does not count
  rgba[0] = rgba[1] = rgba[2] = 0;
  // A colour-mapped PNG of 40 entries whose pixels use the high ones.
  Bytes map(40 * 3, 0);
  map[3 * 30 + 2] = 0xAA;                       // entry 30: blue
  map[3 * 39] = map[3 * 39 + 1] = 0xFF;         // entry 39: yellow
  map[3 * 39 + 2] = 0x55;
  Bytes high(ppp::kPixels, 30);
  high[0] = 39;
  const Case cases[] = {
      {"grey", MakePng(PNG_FORMAT_GRAY, grey), {0, 15, 8}},
      {"rgba", MakePng(PNG_FORMAT_RGBA, rgba), {0, 15, 15}},
      {"colour map beyond 16", MakePng(PNG_FORMAT_RGB_COLORMAP, high, 640, 350, map), {14, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ppp::PngResult read = ppp::ReadPngIndices(c.png);
    ASSERT_EQ(read.status, ppp::PngStatus::kOk) << read.message;
    EXPECT_EQ(Bytes(read.image.pixels.begin(), read.image.pixels.begin() + static_cast<std::ptrdiff_t>(c.first.size())), c.first);
    for (uint8_t v : c.first) EXPECT_EQ(read.image.palette[v], ega[v]);
  }
}

// Pictures whose colours come in runs of every length, with the
// seventeenth colour at each kind of place in a row: the answer is what
// looking at every pixel gives. An accepted picture gives pixels of one
// colour one index, of two colours two, and each index its colour; a
// refused one counts its colours exactly.
TEST(ReadPngIndices, RunsAndTheSeventeenthColourAnywhereGiveWhatEveryPixelSays) {
  auto colour = [](uint32_t n) { return ppp::Rgb{static_cast<uint8_t>(n * 37), static_cast<uint8_t>(n >> 3), 200}; };
  // Sixteen colours in runs of 1 to 23 pixels, across blocks and rows.
  std::vector<ppp::Rgb> sixteen;
  for (uint32_t run = 0; sixteen.size() < ppp::kPixels; ++run) {
    sixteen.insert(sixteen.end(), std::min<size_t>(1 + run % 23, ppp::kPixels - sixteen.size()), colour(run % 16));
  }
  // The sixteen, then one more colour at pixel `at`.
  auto seventeenth_at = [&](size_t at) {
    std::vector<ppp::Rgb> pixels = sixteen;
    pixels[at] = colour(16);
    return pixels;
  };
  // Many colours, each in a run and coming back now and then.
  std::vector<ppp::Rgb> many(ppp::kPixels);
  for (size_t i = 0; i < ppp::kPixels; ++i) many[i] = colour(static_cast<uint32_t>((i / 3) % 1000 + (i % 7 == 0 ? 5000 : 0)));
  struct Case {
    const char* name;
    std::vector<ppp::Rgb> pixels;
  };
  const Case cases[] = {
      {"sixteen in runs", sixteen},
      {"a seventeenth first in its block", seventeenth_at(640 * 3 + 8)},
      {"a seventeenth at an odd place", seventeenth_at(640 * 3 + 13)},
      {"a seventeenth after a long run", seventeenth_at(640 * 9 + 253)},
      {"a seventeenth at the last pixel", seventeenth_at(ppp::kPixels - 1)},
      {"many colours", many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<uint32_t, size_t> first;  // each colour's first pixel
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      const ppp::Rgb& p = c.pixels[i];
      first.emplace(uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b, i);
    }
    const ppp::PngResult read = ppp::ReadPngIndices(MakePng(PNG_FORMAT_RGB, RgbOf(c.pixels)));
    if (first.size() > 16) {
      EXPECT_EQ(read.status, ppp::PngStatus::kTooManyColours);
      EXPECT_EQ(read.colours, first.size());
      EXPECT_EQ(read.message, "has " + std::to_string(first.size()) + " colours; at most 16 fit");
      continue;
    }
    ASSERT_EQ(read.status, ppp::PngStatus::kOk) << read.message;
    ASSERT_EQ(read.image.pixels.size(), ppp::kPixels);
    std::set<uint8_t> indices;
    for (const auto& [key, at] : first) indices.insert(read.image.pixels[at]);
    EXPECT_EQ(indices.size(), first.size());
    for (size_t i = 0; i < ppp::kPixels; ++i) {
      ASSERT_EQ(read.image.palette[read.image.pixels[i]], c.pixels[i]) << "pixel " << i;
      const ppp::Rgb& p = c.pixels[i];
      ASSERT_EQ(read.image.pixels[i], read.image.pixels[first.at(uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b)]);
    }
  }
}

TEST(ReadPngIndices, RefusesWhatCannotBeAPicture) {
  Bytes many(ppp::kPixels * 3, 0);
  for (size_t i = 0; i < 17; ++i) many[3 * i] = static_cast<uint8_t>(10 * i + 1);  // 17 reds and black: 18
  struct Case {
    const char* name;
    Bytes file;
    ppp::PngStatus status;
    std::vector<std::string> says;
  };
  // Twenty colours in turn, so that the first sixteen come back after the
  // seventeenth: each counts once.
  Bytes twenty(ppp::kPixels * 3, 0);
  for (size_t i = 0; i < ppp::kPixels; ++i) twenty[3 * i + 1] = static_cast<uint8_t>(10 * (i % 20));
  Bytes wide(800 * 600 * 3, 0);
  const Case cases[] = {
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, ppp::PngStatus::kNotPng, {"not a PNG"}},
      {"empty", {}, ppp::PngStatus::kNotPng, {"not a PNG"}},
      {"too wide", MakePng(PNG_FORMAT_RGB, wide, 800, 600), ppp::PngStatus::kWrongSize, {"800x600", "640x350"}},
      {"one row short", MakePng(PNG_FORMAT_RGB, Bytes(640 * 349 * 3), 640, 349), ppp::PngStatus::kWrongSize, {"640x349"}},
      {"too many colours", MakePng(PNG_FORMAT_RGB, many), ppp::PngStatus::kTooManyColours, {"18 colours", "16"}},
      {"colours that come back", MakePng(PNG_FORMAT_RGB, twenty), ppp::PngStatus::kTooManyColours, {"has 20 colours"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ppp::PngResult read = ppp::ReadPngIndices(c.file);
    EXPECT_EQ(read.status, c.status);
    for (const auto& s : c.says) EXPECT_NE(read.message.find(s), std::string::npos) << read.message;
  }
}

TEST(ReadPngIndices, DamagedFilesAreRefusedWithoutHarm) {
  Bytes pixels(ppp::kPixels * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i / 3 / 50) % 2 ? 0xFF : 0x00;
  const Bytes good = MakePng(PNG_FORMAT_RGB, pixels);
  ASSERT_EQ(ppp::ReadPngIndices(good).status, ppp::PngStatus::kOk);
  // Cuts anywhere before the closing chunk (which the reader does not
  // need), and a byte spoilt at many places.
  for (size_t n = 0; n + 12 < good.size(); n += std::max<size_t>(1, n / 16)) {
    const ppp::PngResult read = ppp::ReadPngIndices(std::span(good).first(n));
    EXPECT_NE(read.status, ppp::PngStatus::kOk) << "cut at " << n;
  }
  for (size_t at = 8; at < good.size(); at += 7) {
    Bytes bad = good;
    bad[at] ^= 0x5A;
    const ppp::PngResult read = ppp::ReadPngIndices(bad);
    if (read.status == ppp::PngStatus::kOk) {
      EXPECT_EQ(read.image.pixels.size(), ppp::kPixels);
    }
  }
}

using testing_support::Chunk;
using testing_support::PackedTextChunk;
using testing_support::PeakResidentKb;
using testing_support::ResetPeakResident;

TEST(ReadPngIndices, TextAndOtherAncillaryChunksCostNoMemory) {
  // A hundred text chunks of 3 MB each, packed small: a reader that kept
  // them would hold 300 MB.
  Bytes png = MakePng(PNG_FORMAT_RGB, Bytes(ppp::kPixels * 3, 0x55));
  const Bytes chunk = PackedTextChunk(3 << 20);
  constexpr size_t kAfterHeader = 8 + 25;
  for (int i = 0; i < 100; ++i) png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());

  if (!ResetPeakResident() || PeakResidentKb() < 0) GTEST_SKIP() << "the peak resident size cannot be measured here";
  const long before = PeakResidentKb();
  const ppp::PngResult read = ppp::ReadPngIndices(png);
  const long grown = PeakResidentKb() - before;
  ASSERT_EQ(read.status, ppp::PngStatus::kOk) << read.message;
  EXPECT_EQ(read.colours, 1u);
  EXPECT_LT(grown, 32 * 1024) << "kB";
}

}  // namespace
