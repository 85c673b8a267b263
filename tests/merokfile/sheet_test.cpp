// Icon sheets: the layout written, the layouts read back, the colour mapping
// and the pictures refused.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <string>

#include "formats/icon_library.h"
#include "merokfile/png_file.h"
#include "merokfile/png_sheet.h"
#include "png/png_write.h"
#include "tests/merokfile/merokfile_testing.h"

#include "tests/support/png_chunks.h"

namespace {

using formats::IconPixels;
using merokfile::kTransparentIndex;
using merokfile::Rgba;
using merokfile_testing::RgbaPng;

// Tests the icon-sheet code by round trips and by inspecting pixels. LayOutSheet places 35 x 25
// icons, ten to a row, in 36 x 26 cells with a one-pixel transparent gap, all scaled by a whole
// factor. EncodeSheet writes that picture as PNG, and ReadSheet turns a decoded picture back into
// icons, mapping colours onto sixteen screen colours. The helpers build repeatable random icons
// and decode PNGs so each test can compare indices directly. kEga, the screen colours of the
// standard palette, is the palette most tests read against.
const auto kEga = formats::ScreenColours(formats::StandardEgaPalette());

// Each pixel is drawn from a Mersenne Twister and reduced modulo 16, so values run 0 to 15 and the
// same count and seed always give the same icons.
std::vector<IconPixels> RandomIcons(int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<IconPixels> icons(static_cast<size_t>(count));
  for (IconPixels& icon : icons) {
    for (uint8_t& p : icon) p = static_cast<uint8_t>(random() % 16);
  }
  return icons;
}

IconPixels Filled(uint8_t colour) {
  IconPixels icon;
  icon.fill(colour);
  return icon;
}

// A failed decode fails the current test through EXPECT but still returns an empty picture, so the
// caller can carry on instead of dereferencing nothing.
merokfile::PngPicture Decoded(const std::vector<uint8_t>& png) {
  const merokfile::PngRead read = merokfile::DecodePng(png);
  EXPECT_TRUE(read.picture) << read.error;
  return read.picture.value_or(merokfile::PngPicture{});
}

// A picture of one colour throughout.
merokfile::PngPicture Plain(int w, int h, Rgba colour) {
  return Decoded(RgbaPng(w, h, std::vector<Rgba>(static_cast<size_t>(w) * static_cast<size_t>(h), colour)));
}

// Pixels are stored row by row, so the index is y * width + x; for example (72, 26) in a 359-wide
// sheet is 26 * 359 + 72 = 9406.
uint8_t At(const merokfile::IndexedPicture& p, int x, int y) {
  return p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)];
}

// Each cell is 36 x 26, and there is no gap after the last column or row: 23 icons need 3 rows,
// giving 10 * 36 - 1 = 359 by 3 * 26 - 1 = 77.
TEST(Sheet, TenIconsARowWithAOnePixelTransparentGap) {
  const std::vector<IconPixels> icons = RandomIcons(23, 1);
  const merokfile::IndexedPicture sheet = merokfile::LayOutSheet(icons, 1);
  EXPECT_EQ(sheet.width, 10 * 36 - 1);
  EXPECT_EQ(sheet.height, 3 * 26 - 1);
  // Icon 12 is the third of the second row.
  for (const auto& [x, y] : {std::pair{0, 0}, {34, 0}, {0, 24}, {34, 24}, {17, 12}}) {
    // Icon 12 sits in row 1, column 2, so its origin is (72, 26), and its own pixels are indexed y
    // * 35 + x.
    EXPECT_EQ(At(sheet, 72 + x, 26 + y), icons[12][static_cast<size_t>(y * 35 + x)]);
  }
  EXPECT_EQ(At(sheet, 35, 0), kTransparentIndex);   // gap right of icon 0
  EXPECT_EQ(At(sheet, 0, 25), kTransparentIndex);   // gap below icon 0
  // Cell 23 is row 2, column 3, at (108, 52). Only icons 0 to 22 exist, so this cell stays
  // transparent.
  EXPECT_EQ(At(sheet, 3 * 36, 2 * 26), kTransparentIndex);  // cell 23, after the last icon
  EXPECT_EQ(At(sheet, 2 * 36 + 34, 2 * 26 + 24), icons[22][24 * 35 + 34]);

  // Scale multiplies every length, gaps included: 3 * 359 = 1077 by 3 * 77 = 231. The probed pixel
  // is offset (2, 1) inside the 3 x 3 block of icon 12's pixel (17, 12).
  const merokfile::IndexedPicture scaled = merokfile::LayOutSheet(icons, 3);
  EXPECT_EQ(scaled.width, 3 * 359);
  EXPECT_EQ(scaled.height, 3 * 77);
  EXPECT_EQ(At(scaled, 3 * 72 + 3 * 17 + 2, 3 * 26 + 3 * 12 + 1), icons[12][12 * 35 + 17]);

  // With fewer icons than a row, the width shrinks to the cells used, here 3 * 36 - 1 = 107. An
  // empty list still gives one 35 x 25 cell, wholly transparent.
  const merokfile::IndexedPicture few = merokfile::LayOutSheet(RandomIcons(3, 2), 1);
  EXPECT_EQ(few.width, 3 * 36 - 1);
  EXPECT_EQ(few.height, 25);
  const merokfile::IndexedPicture none = merokfile::LayOutSheet({}, 1);
  EXPECT_EQ(none.width, 35);
  EXPECT_EQ(none.height, 25);
  EXPECT_EQ(std::count(none.pixels.begin(), none.pixels.end(), kTransparentIndex), 35 * 25);
}

// All sixteen colours are the same grey, so a reader matching by colour could not tell them apart.
// Equal icons and a recoloured count of 0 show that the stored indices themselves survive. The
// cases cover no icons, exactly one full row, a wrap at scale 2, ten rows and scale 16, each
// seeded by its count.
TEST(Sheet, WrittenSheetsReadBackToTheSameIconsAtEveryScale) {
  // All sixteen colours alike: only the indices can carry the icons through.
  std::array<formats::Rgb, 16> grey;
  grey.fill({90, 90, 90});
  const struct {
    int count, scale;
  } cases[] = {{0, 1}, {1, 1}, {10, 1}, {11, 2}, {37, 1}, {99, 1}, {5, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " icons at scale " + std::to_string(c.scale));
    const std::vector<IconPixels> icons = RandomIcons(c.count, static_cast<uint32_t>(c.count));
    const std::vector<uint8_t> png = merokfile::EncodeSheet(merokfile::LayOutSheet(icons, c.scale), grey);
    const merokfile::SheetRead read = merokfile::ReadSheet(Decoded(png), grey);
    ASSERT_TRUE(read.icons) << read.error;
    EXPECT_EQ(*read.icons, icons);
    EXPECT_EQ(read.layout->scale, c.scale);
    EXPECT_EQ(read.recoloured, 0u);
  }
}

// The last check gives entries 5 and 9 the same dark colour, both nearest to black, so getting 5
// proves the lower index wins a tie.
TEST(Sheet, NearestColourByDistanceLowerIndexOnATie) {
  const struct {
    Rgba pixel;
    uint8_t colour;
  } cases[] = {
      {{0, 0, 0, 255}, 0},        {{170, 0, 0, 255}, 4},     {{160, 10, 5, 255}, 4},
      {{250, 250, 80, 255}, 14},  {{90, 90, 90, 255}, 8},    {{128, 128, 128, 255}, 7},
      {{60, 60, 255, 255}, 9},      {{170, 85, 0, 255}, 6},    {{255, 255, 255, 255}, 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(merokfile::NearestColour(c.pixel, kEga), c.colour)
        << int{c.pixel.r} << "," << int{c.pixel.g} << "," << int{c.pixel.b};
  }
  std::array<formats::Rgb, 16> twins;
  twins.fill({255, 255, 255});
  twins[5] = {10, 10, 10};
  twins[9] = {10, 10, 10};
  EXPECT_EQ(merokfile::NearestColour({0, 0, 0, 255}, twins), 5);
}

// One RGBA cell with a few coloured pixels; every other pixel is black and maps to 0.
TEST(Sheet, RgbPixelsGoToTheNearestColourOfThePaletteInUse) {
  std::vector<Rgba> pixels(35 * 25, Rgba{0, 0, 0, 255});
  pixels[0] = {170, 0, 0, 255};
  pixels[1] = {250, 250, 80, 255};
  pixels[34] = {90, 90, 90, 255};
  pixels[24 * 35 + 34] = {20, 20, 200, 255};
  const merokfile::PngPicture picture = Decoded(RgbaPng(35, 25, pixels));
  const merokfile::SheetRead with_ega = merokfile::ReadSheet(picture, kEga);
  ASSERT_TRUE(with_ega.icons) << with_ega.error;
  ASSERT_EQ(with_ega.icons->size(), 1u);
  const IconPixels& icon = (*with_ega.icons)[0];
  EXPECT_EQ(icon[0], 4);
  EXPECT_EQ(icon[1], 14);
  EXPECT_EQ(icon[34], 8);
  EXPECT_EQ(icon[24 * 35 + 34], 1);
  EXPECT_EQ(icon[100], 0);

  // With the shell's own palette the same pixels find other colours.
  formats::Palette own = formats::StandardEgaPalette();
  // Pixel 0 now ties between entries 3 and 4, and 3 is chosen as the lower index. The bottom-right
  // pixel now finds entry 2.
  own[3] = {42, 0, 0};  // colour 3 is now what colour 4 was; the lower index wins
  own[2] = {5, 5, 50};
  const merokfile::SheetRead with_own = merokfile::ReadSheet(picture, formats::ScreenColours(own));
  ASSERT_TRUE(with_own.icons);
  EXPECT_EQ((*with_own.icons)[0][0], 3);
  EXPECT_EQ((*with_own.icons)[0][24 * 35 + 34], 2);
}

// An indexed picture keeps an index only where its palette entry equals that index's screen
// colour. Indices 15 and 9 pass this test, while index 2 here is white and index 17 is red.
TEST(Sheet, IndexedPixelsKeepTheirIndexOnlyWhereThePaletteGivesItsColour) {
  // A palette of 20 entries: the shell's colours, but entry 2 white (a paint
  // program's own order) and entry 17 red.
  std::vector<Rgba> palette;
  for (const formats::Rgb& c : kEga) palette.push_back({c.r, c.g, c.b, 255});
  palette.resize(20, Rgba{255, 255, 255, 255});
  palette[2] = {255, 255, 255, 255};
  palette[17] = {170, 0, 0, 255};
  std::vector<uint8_t> indices(35 * 25, 2);
  indices[5] = 17;
  indices[6] = 15;
  indices[7] = 9;
  const merokfile::PngPicture picture = Decoded(png_io::EncodeIndexedPng(35, 25, indices, palette, png_io::Srgb::kUnmarked));
  ASSERT_TRUE(picture.indexed);
  const merokfile::SheetRead read = merokfile::ReadSheet(picture, kEga);
  ASSERT_TRUE(read.icons) << read.error;
  EXPECT_EQ((*read.icons)[0][0], 15);  // white, whatever its number
  EXPECT_EQ((*read.icons)[0][5], 4);
  EXPECT_EQ((*read.icons)[0][6], 15);
  EXPECT_EQ((*read.icons)[0][7], 9);
  // Every pixel is index 2 except three, so 872 pixels are drawn with index 2 and all of them
  // become 15.
  EXPECT_EQ(read.recoloured, 35u * 25 - 3);
  EXPECT_EQ(read.by_colour, (1u << 15) | (1u << 4));
  // A single cell has no gap, so there is nothing to count.
  EXPECT_EQ(read.gap_pixels, 0u);
}

// Clearing columns 36 to 70 empties the middle cell. The reader drops that cell and keeps the
// remaining icons in sheet order.
TEST(Sheet, TransparentCellsAreNoIconsAndAreSkipped) {
  std::vector<IconPixels> icons = {Filled(1), Filled(2), Filled(3)};
  merokfile::IndexedPicture sheet = merokfile::LayOutSheet(icons, 1);
  // Clear the middle cell.
  for (int y = 0; y < 25; ++y) {
    for (int x = 36; x < 71; ++x) sheet.pixels[static_cast<size_t>(y * sheet.width + x)] = kTransparentIndex;
  }
  const merokfile::SheetRead read = merokfile::ReadSheet(Decoded(merokfile::EncodeSheet(sheet, kEga)), kEga);
  ASSERT_TRUE(read.icons) << read.error;
  EXPECT_EQ(*read.icons, (std::vector<IconPixels>{Filled(1), Filled(3)}));
}

// A 71 x 51 sheet in which the fourth cell and the gaps stay fully transparent. The pixel index
// adds row cell / 2 times 26 and column cell % 2 times 36.
TEST(Sheet, ASheetInThePaintProgramsRgbaFormReadsTheSame) {
  // An RGBA sheet of 2 x 2 cells: icon, icon / icon, empty.
  const int w = 2 * 36 - 1, h = 2 * 26 - 1;
  std::vector<Rgba> pixels(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0});
  const Rgba colours[3] = {{255, 255, 85, 255}, {0, 170, 0, 255}, {85, 85, 85, 255}};
  for (int cell = 0; cell < 3; ++cell) {
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 35; ++x) {
        pixels[static_cast<size_t>(((cell / 2) * 26 + y) * w + (cell % 2) * 36 + x)] = colours[cell];
      }
    }
  }
  const merokfile::SheetRead read = merokfile::ReadSheet(Decoded(RgbaPng(w, h, pixels)), kEga);
  ASSERT_TRUE(read.icons) << read.error;
  EXPECT_EQ(*read.icons, (std::vector<IconPixels>{Filled(14), Filled(2), Filled(8)}));
  EXPECT_EQ(read.layout, (merokfile::SheetLayout{1, 2, 2}));
}

// The first three cases have sizes that no grid fits: 36 is one column too many for a cell, 26 one
// row too many, and 395 = 11 * 36 - 1 needs eleven columns against ten. The hole at 40 = 1 * 35 +
// 5 is reported as (5, 1), and the faint pixel at 41 as (6, 1). The 70 x 50 case is one cell at
// scale 2, and one white pixel at (5, 3) makes its 2 x 2 block uneven.
TEST(Sheet, RefusesPicturesThatAreNoSheet) {
  const Rgba black{0, 0, 0, 255};
  std::vector<Rgba> holed(35 * 25, black);
  holed[40] = {0, 0, 0, 0};
  std::vector<Rgba> faint(35 * 25, black);
  faint[41] = {0, 0, 0, 128};
  std::vector<Rgba> blurred(70 * 50, black);
  blurred[3 * 70 + 5] = {255, 255, 255, 255};  // breaks one 2 x 2 block
  const struct {
    const char* name;
    merokfile::PngPicture picture;
    const char* message;
  } cases[] = {
      {"36 x 25", Plain(36, 25, black), "36 x 25 pixels"},
      {"35 x 26", Plain(35, 26, black), "35 x 26 pixels"},
      {"eleven columns", Plain(11 * 36 - 1, 25, black), "395 x 25 pixels"},
      {"a cell with a hole", Decoded(RgbaPng(35, 25, holed)), "transparent pixels, the first at (5, 1)"},
      {"a half-transparent pixel", Decoded(RgbaPng(35, 25, faint)), "pixel (6, 1) is partly transparent"},
      {"a scaled sheet with a broken block", Decoded(RgbaPng(70, 50, blurred)), "pixel (5, 3) differs"},
  };
  for (const auto& c : cases) {
    const merokfile::SheetRead read = merokfile::ReadSheet(c.picture, kEga);
    EXPECT_FALSE(read.icons) << c.name;
    EXPECT_NE(read.error.find(c.message), std::string::npos) << c.name << ": " << read.error;
  }
}

// The simplified libpng writer is called twice: first with a null buffer to learn the size, then
// to fill it. Grey levels come back as equal red, green and blue values with full alpha.
TEST(Png, ReadsGreyAndSixteenBitPicturesAsRgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_GRAY;
  const uint8_t grey[2] = {85, 255};
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, grey, 0, nullptr));
  std::vector<uint8_t> png(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, grey, 0, nullptr));
  const merokfile::PngPicture picture = Decoded(png);
  EXPECT_FALSE(picture.indexed);
  EXPECT_EQ(picture.At(0, 0), (Rgba{85, 85, 85, 255}));
  EXPECT_EQ(picture.At(1, 0), (Rgba{255, 255, 255, 255}));
}

// The GIF signature fails the PNG check, and the first 60 bytes of a valid file end inside its
// data, which yields the "broken PNG" error.
TEST(Png, RefusesWhatIsNoPngOrIsCutOff) {
  const std::vector<uint8_t> good = png_io::EncodeIndexedPng(35, 25, std::vector<uint8_t>(35 * 25, 1),
                                                                std::vector<Rgba>(16), png_io::Srgb::kUnmarked);
  ASSERT_FALSE(good.empty());
  EXPECT_TRUE(merokfile::DecodePng(good).picture);
  EXPECT_FALSE(merokfile::DecodePng(merokfile_testing::Bytes("GIF89a....")).picture);
  const merokfile::PngRead cut = merokfile::DecodePng(std::vector<uint8_t>(good.begin(), good.begin() + 60));
  EXPECT_FALSE(cut.picture);
  EXPECT_NE(cut.error.find("broken PNG"), std::string::npos) << cut.error;
}

// ---- Chunks the reader has no use for ----

using testing_support::Chunk;
using testing_support::PeakResidentKb;
using testing_support::ResetPeakResident;

// A hundred compressed text chunks of 3 << 20 bytes each are added. Peak resident growth during
// decoding must stay under 32 * 1024 kB.
TEST(Png, TextAndOtherAncillaryChunksCostNoMemory) {
  // A hundred text chunks of 3 MB each, packed small: a reader that kept
  // them would hold 300 MB for a 35 x 25 picture.
  std::vector<uint8_t> png = png_io::EncodeIndexedPng(35, 25, std::vector<uint8_t>(35 * 25, 1), std::vector<Rgba>(16), png_io::Srgb::kUnmarked);
  ASSERT_FALSE(png.empty());
  testing_support::InsertPackedText(png, 3 << 20, 100);

  // Resetting the peak first keeps earlier tests' memory use from hiding any growth here. Where
  // the peak cannot be read, the test is skipped rather than failed.
  if (!ResetPeakResident() || PeakResidentKb() < 0) GTEST_SKIP() << "the peak resident size cannot be measured here";
  const long before = PeakResidentKb();
  const merokfile::PngRead read = merokfile::DecodePng(png);
  const long grown = PeakResidentKb() - before;
  ASSERT_TRUE(read.picture) << read.error;
  EXPECT_EQ(read.picture->At(3, 3), (Rgba{0, 0, 0, 255}));
  EXPECT_LT(grown, 32 * 1024) << "kB";
}

}  // namespace
