// The desktop icons the build draws: every size desktops ask for, each a
// picture (not blank), cut from the program's own backdrop in its own
// colours, with square pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "formats/palette.h"
#include "host/script/headless.h"
#include "kit/backdrop.h"
#include "kit/graphics.h"
#include "png/png_read.h"
#include "tests/kit/kit_testing.h"
#include "tests/support/harness.h"

namespace {

using Colour = std::tuple<uint8_t, uint8_t, uint8_t>;

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Icon {
  int size = 0;
  std::vector<png_io::PngRgba> pixels;

  const png_io::PngRgba& At(int x, int y) const { return pixels[static_cast<size_t>(y * size + x)]; }
  // The opaque pixels' bounding box: x1, y1, x2, y2.
  std::array<int, 4> OpaqueBox() const {
    std::array<int, 4> box{size, size, -1, -1};
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (At(x, y).a != 255) continue;
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
    return box;
  }
};

Icon Read(const std::string& program, int size) {
  const std::string path = std::string(MEROK_ICON_DIR) + "/hicolor/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/apps/merok-" + program + ".png";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path << " was not drawn";
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  png_io::PngReadRules rules;
  rules.accept_size = [](int, int) { return true; };
  const png_io::PngDecode read = png_io::DecodePng(bytes, rules);
  EXPECT_EQ(read.status, png_io::PngReadStatus::kRead) << path << ": " << read.error;
  Icon icon;
  EXPECT_EQ(read.image.width, size) << path;
  EXPECT_EQ(read.image.height, size) << path;
  EXPECT_FALSE(read.image.indexed) << path;
  if (read.image.width != size || read.image.height != size || read.image.indexed) return icon;
  icon.size = size;
  for (size_t i = 0; i + 3 < read.image.pixels.size(); i += 4) {
    icon.pixels.push_back({read.image.pixels[i], read.image.pixels[i + 1], read.image.pixels[i + 2], read.image.pixels[i + 3]});
  }
  return icon;
}

// Where each icon's art is on its program's screen, as the programs draw it:
// hotcmd's panel of F-key caps (nine of them, with a margin of the panel), pixsmith's start picture in the preview on
// its light cyan background.
struct Art {
  const char* program;
  const char* picture;
  kit::Description mode;
  int x1, y1, x2, y2;
  int background;  // -1: none, all of it is drawn
};
const Art kArt[] = {
    {"hotcmd", "hotcmd.ppp", kit_testing::kKernelMode, 18, 80, 135, 166, -1},
    {"pixsmith", "icon_def.ppp", kit_testing::kOwnMode, 442, 27, 476, 51, 11},
};

// The art's colours on the screen as the program loads it, and the size of
// what is drawn (the background left out).
struct Screen {
  std::set<Colour> colours;
  int width = 0, height = 0;
};

Screen LoadArt(const Art& art) {
  testing_support::TempDir dir;
  pc::Headless headless{dir.WithStageFiles().path()};
  auto k = std::make_unique<kit::Kit>(headless.machine, art.mode);
  kit::StartGraphics(*k);
  kit::LoadBackdrop(*k, art.picture);
  const auto& shown = formats::StandardScreenColours();
  Screen screen;
  int x1 = 640, y1 = 350, x2 = -1, y2 = -1;
  for (int y = art.y1; y <= art.y2; ++y) {
    for (int x = art.x1; x <= art.x2; ++x) {
      const uint8_t c = headless.machine.adapter.Pixel(x, y);
      if (c == art.background) continue;
      screen.colours.insert({shown[c].r, shown[c].g, shown[c].b});
      x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
  }
  screen.width = x2 - x1 + 1;
  screen.height = y2 - y1 + 1;
  return screen;
}

TEST(DesktopIcons, EverySizeOfBothProgramsIsAPictureOnItsSquare) {
  for (const Art& art : kArt) {
    for (const int size : kSizes) {
      SCOPED_TRACE(std::string(art.program) + " " + std::to_string(size));
      const Icon icon = Read(art.program, size);
      ASSERT_EQ(icon.size, size);
      int opaque = 0;
      std::set<Colour> colours;
      for (const auto& p : icon.pixels) {
        if (p.a == 0) continue;
        ++opaque;
        colours.insert({p.r, p.g, p.b});
      }
      // Most of the square is drawn, in several colours, and no picture
      // touches the edge: a margin is left all round.
      EXPECT_GT(opaque, size * size / 3);
      EXPECT_GE(colours.size(), 4u);
      const auto box = icon.OpaqueBox();
      EXPECT_GE(std::min({box[0], box[1], size - 1 - box[2], size - 1 - box[3]}), size / 16) << "margin";
    }
  }
}

TEST(DesktopIcons, AreDrawnInTheColoursOfTheirArtWithSquarePixels) {
  for (const Art& art : kArt) {
    SCOPED_TRACE(art.program);
    const Screen screen = LoadArt(art);
    const Icon icon = Read(art.program, 256);
    ASSERT_EQ(icon.size, 256);
    // At 256 pixels every screen pixel is a block of several: the inside of
    // each block has the screen's colour exactly. So every colour of the art
    // is there, and whatever is not on a block's edge is one of them.
    std::set<Colour> inside;
    for (int y = 1; y < 255; ++y) {
      for (int x = 1; x < 255; ++x) {
        const auto& p = icon.At(x, y);
        if (p.a != 255) continue;
        const bool block = icon.At(x - 1, y) == p && icon.At(x + 1, y) == p && icon.At(x, y - 1) == p && icon.At(x, y + 1) == p;
        if (block) inside.insert({p.r, p.g, p.b});
      }
    }
    EXPECT_EQ(inside, screen.colours);
    // The background of the art is transparent: the icon's corners are.
    if (art.background >= 0) {
      EXPECT_EQ(icon.At(0, 0).a, 0);
      EXPECT_EQ(icon.At(255, 255).a, 0);
    }
    // A screen pixel is 480/350 times as tall as wide on a 4:3 monitor.
    const auto box = icon.OpaqueBox();
    const double drawn = static_cast<double>(box[3] - box[1] + 1) / (box[2] - box[0] + 1);
    const double shown = screen.height * (480.0 / 350.0) / screen.width;
    EXPECT_NEAR(drawn, shown, 0.03 * shown);
  }
}

}  // namespace
