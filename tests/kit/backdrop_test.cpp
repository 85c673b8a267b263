// The backdrop loader: the run-length code across blocks and rows, the end
// of the picture, the palette trailer, and files that cannot be opened or
// lie outside the format.
#include "kit/backdrop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/script/headless.h"
#include "tests/support/harness.h"

namespace {

using testing_support::TempDir;
using Bytes = std::vector<uint8_t>;

constexpr const char* kName = "PICTURE.PPP";

// A machine in EGA mode 10h (all pixels 0) in a directory of its own.
struct Screen {
  Screen() {
    machine.SetVideoMode(0x10);
    k = std::make_unique<kit::Kit>(machine);
  }

  // Writes the file and loads it: the exit code the loader ended the
  // program with, or -1 when it returned.
  int Load(const Bytes& file) {
    dir.Write(kName, file);
    return LoadNamed(kName);
  }
  int LoadNamed(const char* name) {
    try {
      kit::LoadBackdrop(*k, name);
    } catch (const pc::ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }
  uint8_t At(int x, int y) const { return machine.adapter.Pixel(x, y); }
  void FillScreen(uint8_t colour) {
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) machine.adapter.SetPixel(x, y, colour);
    }
  }
  // How many pixels of the screen have this value.
  int Count(uint8_t colour) const {
    int n = 0;
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) n += At(x, y) == colour;
    }
    return n;
  }

  TempDir dir;
  pc::Headless headless{dir.path()};
  pc::Machine& machine = headless.machine;
  std::unique_ptr<kit::Kit> k;
};

// One full row of a single value: ten runs of 63 and one of 10.
void AppendRow(Bytes& data, uint8_t value) {
  for (int i = 0; i < 10; ++i) data.insert(data.end(), {0xFF, value});
  data.insert(data.end(), {0xCA, value});
}

// The 769-byte trailer with the given first bytes of the colour table.
Bytes Trailer(const Bytes& colours = {}, uint8_t marker = 12) {
  Bytes t(769, 0);
  t[0] = marker;
  for (size_t i = 0; i < colours.size(); ++i) t[1 + i] = colours[i];
  return t;
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LoadBackdrop, CountByteAtTheEndOfABlockTakesItsValueFromTheNextBlock) {
  // 8047 single pixels of colour 1, then C5h as the block's last byte and
  // 03h as the next block's first: the run starts at 8047 = 12 * 640 + 367.
  Bytes data(8047, 0x01);
  data.push_back(0xC5);
  data.push_back(0x03);
  data.push_back(0x0A);
  Screen s;
  ASSERT_EQ(s.Load(Join(data, Trailer())), -1);
  EXPECT_EQ(s.At(366, 12), 1);
  for (int x = 367; x < 372; ++x) EXPECT_EQ(s.At(x, 12), 3) << "x " << x;
  EXPECT_EQ(s.At(372, 12), 10);
  EXPECT_EQ(s.Count(3), 5);
}

TEST(LoadBackdrop, ShortCodesPaintTheirPixelsAndMoveTheColumnByTheirCount) {
  struct Case {
    const char* name;
    Bytes code;
    Bytes pixels;  // what row 0 shows from column 0
  };
  const Case cases[] = {
      {"C0h paints nothing, 07h is a pixel", {0xC0, 0x07}, {7}},
      {"a value byte may look like a count byte", {0xC2, 0xC1}, {1, 1}},
      {"a plain byte is one pixel of value mod 16", {0x17}, {7}},
      {"BFh is still a plain byte", {0xBF}, {15}},
      {"a run of 63", {0xFF, 0x2D}, Bytes(63, 13)},
      {"runs and pixels in a row", {0xC2, 0x05, 0x06, 0xC1, 0xF9, 0x00, 0xC3, 0x0B}, {5, 5, 6, 9, 0, 11, 11, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.FillScreen(4);
    // A pixel of colour 14 after the code shows where the column went.
    Bytes data = c.code;
    data.push_back(0x0E);
    ASSERT_EQ(s.Load(Join(data, Trailer())), -1);
    for (size_t x = 0; x < c.pixels.size(); ++x) EXPECT_EQ(s.At(static_cast<int>(x), 0), c.pixels[x]) << "x " << x;
    EXPECT_EQ(s.At(static_cast<int>(c.pixels.size()), 0), 14);
  }
}

TEST(LoadBackdrop, ARowEndsExactlyAtColumn640AndTheNextCodeStartsTheNextRow) {
  Bytes data;
  AppendRow(data, 0x04);
  data.push_back(0x09);
  Screen s;
  ASSERT_EQ(s.Load(Join(data, Trailer())), -1);
  for (int x : {0, 62, 63, 629, 630, 639}) EXPECT_EQ(s.At(x, 0), 4) << "x " << x;
  EXPECT_EQ(s.At(0, 1), 9);
  EXPECT_EQ(s.At(1, 1), 12);  // the trailer's marker, read as the next pixel
}

TEST(LoadBackdrop, StopsAfterRow350AndTakesThePaletteFromTheLast769Bytes) {
  Bytes data;
  for (int y = 0; y < 350; ++y) AppendRow(data, static_cast<uint8_t>(1 + y % 3));
  // Surplus: another row, and bytes that look like a trailer of their own.
  AppendRow(data, 0x07);
  data = Join(data, Trailer({1, 2, 3}));
  Screen s;
  ASSERT_EQ(s.Load(Join(data, Trailer({0xFF, 0x80, 0x03, 0x40, 0x41, 0x42}))), -1);
  EXPECT_EQ(s.Count(7), 0);
  EXPECT_EQ(s.Count(12), 0);  // the surplus trailer's marker
  EXPECT_EQ(s.At(0, 0), 1);
  EXPECT_EQ(s.At(639, 348), 1 + 348 % 3);
  EXPECT_EQ(s.At(639, 349), 1 + 349 % 3);
  EXPECT_EQ(s.k->palette[0], 63);
  EXPECT_EQ(s.k->palette[1], 32);
  EXPECT_EQ(s.k->palette[2], 0);
  EXPECT_EQ(s.k->palette[3], 16);
  EXPECT_EQ(s.k->palette[4], 16);
  EXPECT_EQ(s.k->palette[5], 16);
}

TEST(LoadBackdrop, PaletteTableGetsTheFirst48TrailerBytesShiftedRightByTwo) {
  Bytes colours(768);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(255 - i);
  Screen s;
  ASSERT_EQ(s.Load(Join({0xFF, 0x01}, Trailer(colours))), -1);
  for (size_t i = 0; i < 48; ++i) EXPECT_EQ(s.k->palette[i], (255 - i) >> 2) << "byte " << i;
}

TEST(LoadBackdrop, AMarkerOtherThan12LeavesThePaletteTableAsItWas) {
  for (uint8_t marker : {0x0B, 0x0D, 0x00, 0xCC}) {
    SCOPED_TRACE(static_cast<int>(marker));
    Screen s;
    for (size_t i = 0; i < 48; ++i) s.k->palette[i] = static_cast<uint8_t>(i);
    const kit::PaletteTable before = s.k->palette;
    ASSERT_EQ(s.Load(Join({0xC3, 0x02}, Trailer({0xFF, 0xFF, 0xFF}, marker))), -1);
    EXPECT_EQ(s.k->palette, before);
    EXPECT_EQ(s.At(2, 0), 2);  // the picture is painted all the same
  }
}

TEST(LoadBackdrop, AFileThatCannotBeOpenedForReadAndWriteEndsTheProgramWithCode2Silently) {
  {
    Screen s;
    s.FillScreen(5);
    EXPECT_EQ(s.LoadNamed("NOWHERE.PPP"), 2);
    EXPECT_EQ(s.headless.text, "");
    EXPECT_EQ(s.Count(5), 640 * 350);
  }
  {
    Screen s;
    Bytes data;
    AppendRow(data, 0x03);
    s.dir.Write(kName, Join(data, Trailer({0xFF})));
    s.dir.SetReadOnly(kName);
    EXPECT_EQ(s.LoadNamed(kName), 2);
    EXPECT_EQ(s.headless.text, "");
    EXPECT_EQ(s.Count(0), 640 * 350);
    EXPECT_EQ(s.k->palette[0], 0);
  }
}

TEST(LoadBackdrop, TheNameIsFoundWithoutRegardToCase) {
  Screen s;
  s.dir.Write("hotcmd.ppp", Join({0x06}, Trailer()));
  EXPECT_EQ(s.LoadNamed("HOTCMD.PPP"), -1);
  EXPECT_EQ(s.At(0, 0), 6);
}

TEST(LoadBackdrop, AFileEndingBeforeRow350KeepsThePixelsItDoesNotReach) {
  // One and a half rows of colour 3; the decoder does not look for the
  // trailer, so its 769 bytes (all below C0h here) are pixels too.
  Bytes data(960, 0x03);
  Bytes colours(48, 0x21);
  Screen s;
  s.FillScreen(9);
  ASSERT_EQ(s.Load(Join(data, Trailer(colours))), -1);
  EXPECT_EQ(s.At(0, 0), 3);
  EXPECT_EQ(s.At(319, 1), 3);
  EXPECT_EQ(s.At(320, 1), 12);  // the marker
  EXPECT_EQ(s.At(321, 1), 1);   // 21h
  // 960 + 769 = 1729 pixels: the last is (448, 2), the next untouched.
  EXPECT_EQ(s.At(448, 2), 0);
  EXPECT_EQ(s.At(449, 2), 9);
  EXPECT_EQ(s.At(639, 349), 9);
  EXPECT_EQ(s.k->palette[0], 0x21 >> 2);
}

TEST(LoadBackdrop, ARunPastColumn639PaintsNothingBeyondItAndNeverEndsItsRow) {
  Bytes data;
  for (int i = 0; i < 10; ++i) data.insert(data.end(), {0xFF, 0x04});
  data.insert(data.end(), {0xFF, 0x05});  // 630 + 63: past the row's end
  // Far more than a 16-bit column can count: were it to wrap, these runs
  // would paint row 0 again, or start row 1.
  for (int i = 0; i < 40000; ++i) data.insert(data.end(), {0xFF, 0x06});
  data.push_back(0x07);
  Screen s;
  ASSERT_EQ(s.Load(Join(data, Trailer({0xFF}))), -1);
  for (int x = 0; x < 630; ++x) ASSERT_EQ(s.At(x, 0), 4) << "x " << x;
  for (int x = 630; x < 640; ++x) EXPECT_EQ(s.At(x, 0), 5) << "x " << x;
  EXPECT_EQ(s.Count(6), 0);
  EXPECT_EQ(s.Count(7), 0);
  EXPECT_EQ(s.Count(0), 640 * 349);
  EXPECT_EQ(s.k->palette[0], 63);
}

TEST(LoadBackdrop, FilesShorterThanTheTrailerArePaintedButGiveNoPalette) {
  // The trailer would start before the file: nothing is read for it, even
  // when the file's first byte is 12.
  struct Case {
    const char* name;
    Bytes file;
  };
  Bytes almost(768, 0x3F);
  almost[0] = 12;
  const Case cases[] = {
      {"empty", {}},
      {"one marker byte", {12}},
      {"a count byte alone", {0xC5}},
      {"768 bytes", almost},
  };
  kit::PaletteTable sevens;
  sevens.fill(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.k->palette = sevens;
    ASSERT_EQ(s.Load(c.file), -1);
    EXPECT_EQ(s.k->palette, sevens);
    if (!c.file.empty() && c.file[0] == 12) {
      EXPECT_EQ(s.At(0, 0), 12);
    }
  }
  // Exactly the trailer: its bytes are the picture and its palette counts.
  Screen s;
  ASSERT_EQ(s.Load(Trailer({0x80})), -1);
  EXPECT_EQ(s.At(0, 0), 12);
  EXPECT_EQ(s.k->palette[0], 32);
}

}  // namespace
