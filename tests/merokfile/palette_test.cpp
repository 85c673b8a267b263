// MEROK.PAL and the palettes of paint programs: six-bit and eight-bit values,
// GIMP and JASC files.
#include <gtest/gtest.h>

#include "formats/palette.h"
#include "merokfile/palette_text.h"
#include "pc/ega_colours.h"
#include "tests/merokfile/merokfile_testing.h"

namespace {

using formats::Palette;
using merokfile_testing::Bytes;

// All values stay within 0 to 63 (red up to 60, green down to 48, blue reduced mod 64), so the
// palette is valid six-bit data and the file's bytes are these values exactly.
Palette SamplePalette() {
  Palette p;
  for (size_t i = 0; i < p.size(); ++i) {
    p[i] = {static_cast<uint8_t>(i * 4), static_cast<uint8_t>(63 - i), static_cast<uint8_t>((i * 37) % 64)};
  }
  return p;
}

// Red steps by 17 and reaches 255 at i = 15; green and blue are 0 and 255, and each line ends with
// a name.
std::string SixteenGimpLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += std::to_string((i * 17) % 256) + " 0 255 c" + std::to_string(i) + "\n";
  return lines;
}

std::string Repeat(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

// Widen6 repeats the top two bits in the bottom two: 63 gives 252 | 3 = 255, and 32 gives 128 | 2
// = 130. SixBit must undo this for all 64 values.
TEST(Palette, EveryCodeSurvivesEightBitsAndBack) {
  for (int v = 0; v < 64; ++v) {
    const uint8_t eight = pc::Widen6(static_cast<uint8_t>(v));
    EXPECT_EQ(eight, (v << 2) | (v >> 4));
    EXPECT_EQ(formats::SixBit(eight), v);
  }
}

// The expected values fit rounding v × 63 / 255: 128 gives 31.6, so 32; 2 gives 0.49, so 0; 253
// gives 62.5, so 63.
TEST(Palette, EightBitValuesRoundToTheNearestSixBitValue) {
  const struct {
    int eight, six;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {128, 32}, {170, 42}, {250, 62}, {253, 63}, {255, 63}};
  for (const auto& c : cases) EXPECT_EQ(formats::SixBit(static_cast<uint8_t>(c.eight)), c.six) << c.eight;
}

// 16 colours × 3 bytes = 48. Byte 3 is colour 1's red, 1 × 4. Any other size is refused, twice the
// size included.
TEST(Palette, FileIsExactly48Bytes) {
  const std::vector<uint8_t> bytes = formats::SerializePalette(SamplePalette());
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(bytes[3], 4);  // colour 1 red
  EXPECT_EQ(formats::ParsePalette(bytes), SamplePalette());
  for (size_t size : {0u, 47u, 49u, 96u}) {
    EXPECT_FALSE(formats::ParsePalette(std::vector<uint8_t>(size, 1))) << size;
  }
}

TEST(Palette, ShowLines) {
  const std::string text = merokfile::FormatPaletteLines(formats::StandardEgaPalette());
  // Each line holds a two-digit index, the three six-bit values each right-aligned in three
  // columns, then the widened colour as hex (42 → AA, 21 → 55). The first 44 characters are two
  // lines of 22.
  EXPECT_EQ(text.substr(0, 44), "00   0  0  0  #000000\n01   0  0 42  #0000AA\n");
  EXPECT_NE(text.find("\n06  42 21  0  #AA5500\n"), std::string::npos);
  EXPECT_NE(text.find("\n15  63 63 63  #FFFFFF\n"), std::string::npos);
}

// Both export formats are read back by the same ParsePaletteText, which tells the formats apart by
// their content.
TEST(Palette, GimpAndJascExportReadBackToTheSameFile) {
  const Palette palette = SamplePalette();
  for (const std::string& text : {merokfile::FormatGimpPalette(palette, "x"), merokfile::FormatJascPalette(palette)}) {
    const auto read = merokfile::ParsePaletteText(Bytes(text));
    ASSERT_TRUE(read.palette) << read.error << "\n" << text;
    EXPECT_EQ(formats::SerializePalette(*read.palette), formats::SerializePalette(palette));
  }
}

// The GIMP header, Name, Columns, comment and blank lines are skipped. Twenty colours are
// accepted, and colours reports how many were read.
TEST(Palette, ReadsPaintProgramFiles) {
  const std::string gimp = "GIMP Palette\nName: Mine\nColumns: 4\n# comment\n\n" + SixteenGimpLines(20);
  const auto from_gimp = merokfile::ParsePaletteText(Bytes(gimp));
  ASSERT_TRUE(from_gimp.palette) << from_gimp.error;
  EXPECT_EQ(from_gimp.colours, 20);
  EXPECT_EQ((*from_gimp.palette)[15], (formats::Rgb{formats::SixBit(255), 0, 63}));
  EXPECT_EQ((*from_gimp.palette)[1], (formats::Rgb{4, 0, 63}));  // 17 -> 4.2

  std::string jasc = "JASC-PAL\r\n0100\r\n256\r\n";
  for (int i = 0; i < 256; ++i) jasc += std::to_string(i) + " " + std::to_string(255 - i) + " 7\r\n";
  const auto from_jasc = merokfile::ParsePaletteText(Bytes(jasc));
  ASSERT_TRUE(from_jasc.palette) << from_jasc.error;
  EXPECT_EQ(from_jasc.colours, 256);
  // Colour 3 is 3, 252, 7, which rounds to 1, 62, 2 (0.74, 61.8, 1.73).
  EXPECT_EQ((*from_jasc.palette)[3], (formats::Rgb{1, 62, 2}));
}

TEST(Palette, RefusesBrokenOrShortPalettes) {
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"fifteen colours", "GIMP Palette\n" + SixteenGimpLines(15), "15 colours"},
      {"value over 255", "GIMP Palette\n256 0 0 a\n" + SixteenGimpLines(16), "line 2"},
      {"missing value", "GIMP Palette\n" + SixteenGimpLines(3) + "1 2\n" + SixteenGimpLines(13), "line 5"},
      {"JASC count beyond lines", "JASC-PAL\n0100\n17\n" + Repeat("1 2 3\n", 16), "says it has 17"},
      {"JASC short", "JASC-PAL\n0100\n2\n1 2 3\n4 5 6\n", "2 colours"},
      {"JASC version", "JASC-PAL\n0200\n16\n", "0100"},
      {"JASC extra value", "JASC-PAL\n0100\n16\n1 2 3 4\n", "line 4"},
      {"other text", "RIFF something", "not a GIMP palette"},
  };
  for (const auto& c : cases) {
    const auto read = merokfile::ParsePaletteText(Bytes(c.text));
    EXPECT_FALSE(read.palette) << c.name;
    EXPECT_NE(read.error.find(c.message), std::string::npos) << c.name << ": " << read.error;
  }
}

}  // namespace
