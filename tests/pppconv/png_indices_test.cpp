// The PNG reader that feeds the picture file encoder.
#include "pppconv/png_indices.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "host/picture.h"
#include "tests/support/png_chunks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A PNG of rows of pixels in a libpng format (for colour-mapped formats
// with a colour map of RGB entries).
Bytes MakePng(uint32_t format, const Bytes& data, uint32_t width = 640, uint32_t height = 350, const Bytes& colour_map = {}) {
  return testing_support::SimplifiedPng(format, data, width, height, colour_map);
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
  image.pixels.resize(formats::backdrop::kPixels);
  for (size_t i = 0; i < formats::backdrop::kPixels; ++i) image.pixels[i] = static_cast<uint8_t>((i / 7 + i / 640) % 16);
  for (size_t i = 0; i < 16; ++i) image.palette[i] = {static_cast<uint8_t>(i), 0, 0};  // all near black, all distinct
  image.palette[3] = image.palette[4];  // two indices of one colour stay two indices
  const ppp::PngResult read = ppp::ReadPngIndices(ppp::EncodeIndexedPng(image));
  ASSERT_EQ(read.status, ppp::PngStatus::kOk) << read.message;
  EXPECT_EQ(read.image.pixels, image.pixels);
  EXPECT_EQ(read.image.palette, image.palette);
}

TEST(ReadPngIndices, ColoursMapToTheStandardIndexOrToFreeIndicesInOrderOfAppearance) {
  const ppp::Palette& ega = formats::StandardScreenColours();
  const ppp::Rgb orange{255, 128, 0}, pink{255, 192, 203};
  // Row 0 starts with orange, then white (15), pink, blue (1); the rest black (0).
  std::vector<ppp::Rgb> pixels(formats::backdrop::kPixels, ega[0]);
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
  const ppp::Palette& ega = formats::StandardScreenColours();
  // Entry 0 is white and entry 1 black (swapped from the programs' order),
  // entry 2 a colour of its own, entry 20 one past the sixteen.
  std::vector<ppp::Rgb> entries(21, ppp::Rgb{9, 9, 9});
  entries[0] = ega[15];
  entries[1] = ega[0];
  entries[2] = {1, 2, 3};
  Bytes pixels(formats::backdrop::kPixels, 1);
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
  EXPECT_EQ(read.recoloured, 10 + (formats::backdrop::kPixels - 17));
  EXPECT_EQ(read.colours, 4u);
  EXPECT_EQ(read.image.palette[1], (ppp::Rgb{9, 9, 9}));
}

TEST(ReadPngIndices, OtherPixelFormatsAreReadByTheirColours) {
  const ppp::Palette& ega = formats::StandardScreenColours();
  struct Case {
    const char* name;
    Bytes png;
    Bytes first;  // the indices of the first pixels
  };
  Bytes grey(formats::backdrop::kPixels, 0);
  grey[1] = 0xFF;
  grey[2] = 0x55;
  Bytes rgba(formats::backdrop::kPixels * 4, 0xFF);
  for (size_t i = 0; i < formats::backdrop::kPixels; ++i) rgba[4 * i + 3] = static_cast<uint8_t>(i);  // alpha does not count
  rgba[0] = rgba[1] = rgba[2] = 0;
  // A colour-mapped PNG of 40 entries whose pixels use the high ones.
  Bytes map(40 * 3, 0);
  map[3 * 30 + 2] = 0xAA;                       // entry 30: blue
  map[3 * 39] = map[3 * 39 + 1] = 0xFF;         // entry 39: yellow
  map[3 * 39 + 2] = 0x55;
  Bytes high(formats::backdrop::kPixels, 30);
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
  for (uint32_t run = 0; sixteen.size() < formats::backdrop::kPixels; ++run) {
    sixteen.insert(sixteen.end(), std::min<size_t>(1 + run % 23, formats::backdrop::kPixels - sixteen.size()), colour(run % 16));
  }
  // The sixteen, then one more colour at pixel `at`.
  auto seventeenth_at = [&](size_t at) {
    std::vector<ppp::Rgb> pixels = sixteen;
    pixels[at] = colour(16);
    return pixels;
  };
  // Many colours, each in a run and coming back now and then.
  std::vector<ppp::Rgb> many(formats::backdrop::kPixels);
  for (size_t i = 0; i < formats::backdrop::kPixels; ++i) many[i] = colour(static_cast<uint32_t>((i / 3) % 1000 + (i % 7 == 0 ? 5000 : 0)));
  struct Case {
    const char* name;
    std::vector<ppp::Rgb> pixels;
  };
  const Case cases[] = {
      {"sixteen in runs", sixteen},
      {"a seventeenth first in its block", seventeenth_at(640 * 3 + 8)},
      {"a seventeenth at an odd place", seventeenth_at(640 * 3 + 13)},
      {"a seventeenth after a long run", seventeenth_at(640 * 9 + 253)},
      {"a seventeenth at the last pixel", seventeenth_at(formats::backdrop::kPixels - 1)},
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
    ASSERT_EQ(read.image.pixels.size(), formats::backdrop::kPixels);
    std::set<uint8_t> indices;
    for (const auto& [key, at] : first) indices.insert(read.image.pixels[at]);
    EXPECT_EQ(indices.size(), first.size());
    for (size_t i = 0; i < formats::backdrop::kPixels; ++i) {
      ASSERT_EQ(read.image.palette[read.image.pixels[i]], c.pixels[i]) << "pixel " << i;
      const ppp::Rgb& p = c.pixels[i];
      ASSERT_EQ(read.image.pixels[i], read.image.pixels[first.at(uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b)]);
    }
  }
}

TEST(ReadPngIndices, RefusesWhatCannotBeAPicture) {
  Bytes many(formats::backdrop::kPixels * 3, 0);
  for (size_t i = 0; i < 17; ++i) many[3 * i] = static_cast<uint8_t>(10 * i + 1);  // 17 reds and black: 18
  struct Case {
    const char* name;
    Bytes file;
    ppp::PngStatus status;
    std::vector<std::string> says;
  };
  // Twenty colours in turn, so that the first sixteen come back after the
  // seventeenth: each counts once.
  Bytes twenty(formats::backdrop::kPixels * 3, 0);
  for (size_t i = 0; i < formats::backdrop::kPixels; ++i) twenty[3 * i + 1] = static_cast<uint8_t>(10 * (i % 20));
  Bytes wide(800 * 600 * 3, 0);
  const Case cases[] = {
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, ppp::PngStatus::kNotPng, {"not a PNG"}},
      {"empty", {}, ppp::PngStatus::kNotPng, {"not a PNG"}},
      {"too wide", MakePng(PNG_FORMAT_RGB, wide, 800, 600), ppp::PngStatus::kWrongSize, {"800x600", "640x350"}},
      {"one row short", MakePng(PNG_FORMAT_RGB, Bytes(640 * 349 * 3), 640, 349), ppp::PngStatus::kWrongSize, {"640x349"}},
      {"stretched one row short", MakePng(PNG_FORMAT_RGB, Bytes(640 * 479 * 3), 640, 479), ppp::PngStatus::kWrongSize,
       {"640x479", "640x480", "--aspect"}},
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
  Bytes pixels(formats::backdrop::kPixels * 3);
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
      EXPECT_EQ(read.image.pixels.size(), formats::backdrop::kPixels);
    }
  }
}

using testing_support::Chunk;
using testing_support::PeakResidentKb;
using testing_support::ResetPeakResident;

TEST(ReadPngIndices, TextAndOtherAncillaryChunksCostNoMemory) {
  // A hundred text chunks of 3 MB each, packed small: a reader that kept
  // them would hold 300 MB.
  Bytes png = MakePng(PNG_FORMAT_RGB, Bytes(formats::backdrop::kPixels * 3, 0x55));
  testing_support::InsertPackedText(png, 3 << 20, 100);

  if (!ResetPeakResident() || PeakResidentKb() < 0) GTEST_SKIP() << "the peak resident size cannot be measured here";
  const long before = PeakResidentKb();
  const ppp::PngResult read = ppp::ReadPngIndices(png);
  const long grown = PeakResidentKb() - before;
  ASSERT_EQ(read.status, ppp::PngStatus::kOk) << read.message;
  EXPECT_EQ(read.colours, 1u);
  EXPECT_LT(grown, 32 * 1024) << "kB";
}

// A picture stretched to 640 x 480 as decode --aspect stretches one, written
// as an indexed PNG.
ppp::IndexedImage Stretched(const ppp::IndexedImage& image) {
  pc::Picture indices;
  indices.rgb.assign(image.pixels.begin(), image.pixels.end());
  const pc::Picture tall = pc::StretchToAspect(indices);
  ppp::IndexedImage out = image;
  out.height = tall.height;
  out.pixels.assign(tall.rgb.begin(), tall.rgb.end());
  return out;
}

ppp::IndexedImage Stripes() {
  ppp::IndexedImage image;
  image.width = 640;
  image.height = 350;
  image.palette = formats::StandardScreenColours();
  image.pixels.resize(formats::backdrop::kPixels);
  // Every row unlike its neighbours, so a row taken from the wrong place shows.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>((i / 640 * 7 + i % 640 / 80) % 16);
  return image;
}

TEST(ReadPngIndices, AStretchedPictureIsTakenBackRowForRow) {
  const ppp::IndexedImage image = Stripes();
  struct Case {
    const char* name;
    int changed_row;  // of the 480 rows, -1 none
    size_t differing_rows;
    int screen_row_changed;  // -1 none
  };
  // Row 1 repeats row 0 (screen row 0); row 2 is the first of screen row 1.
  ASSERT_EQ(ppp::FirstRowOfSpread(0), 0);
  ASSERT_EQ(ppp::FirstRowOfSpread(1), 2);
  const Case cases[] = {
      {"as stretched", -1, 0, -1},
      {"a repeating row painted over: left out, counted", 1, 1, -1},
      {"the last repeating row", 477, 1, -1},
      {"the last row, the first of the last screen row", 479, 0, 349},
      {"the first row of a screen row painted over: taken", 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ppp::IndexedImage tall = Stretched(image);
    if (c.changed_row >= 0) {
      for (int x = 0; x < 640; ++x) tall.pixels[static_cast<size_t>(c.changed_row * 640 + x)] ^= 1;
    }
    const ppp::PngResult read = ppp::ReadPngIndices(ppp::EncodeIndexedPng(tall));
    ASSERT_EQ(read.status, ppp::PngStatus::kOk) << read.message;
    EXPECT_TRUE(read.stretched);
    EXPECT_EQ(read.differing_rows, c.differing_rows);
    ASSERT_EQ(read.image.height, 350);
    for (int y = 0; y < 350; ++y) {
      const auto row = [y](const ppp::IndexedImage& i) {
        return Bytes(i.pixels.begin() + y * 640, i.pixels.begin() + (y + 1) * 640);
      };
      if (y == c.screen_row_changed) {
        EXPECT_NE(row(read.image), row(image)) << "row " << y;
      } else {
        EXPECT_EQ(row(read.image), row(image)) << "row " << y;
      }
    }
  }
}

TEST(ReadPngIndices, EveryScreenRowFirstShowsAtItsSpreadsFirstRow) {
  // Row y of the stretch shows screen row y * 350 / 480.
  for (int r = 0; r < 350; ++r) {
    const int first = ppp::FirstRowOfSpread(r);
    ASSERT_EQ(first * 350 / 480, r) << r;
    if (first > 0) {
      ASSERT_EQ((first - 1) * 350 / 480, r - 1) << r;
    }
  }
}

}  // namespace
