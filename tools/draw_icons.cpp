// drawicons STAGEDIR OUTDIR: the desktop icons of the graphical programs,
// cut from their own backdrops. hotcmd's is the panel of F-keys on its setup
// screen, pixsmith's the artist's palette its editor starts with; both are
// read from STAGEDIR/hotcmd.ppp and STAGEDIR/icon_def.ppp in the picture's
// own colours and written as OUTDIR/hicolor/NxN/apps/merok-PROGRAM.png for
// every size desktops ask for.
//
// A screen pixel is taller than wide (640 x 350 shown at 4:3), so the art is
// stretched to square pixels first; every icon pixel is then the area-weighted
// mean of the screen pixels under it (alpha premultiplied), which keeps the
// pixel art crisp when enlarged and its colours true when reduced.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "formats/backdrop.h"
#include "formats/palette.h"
#include "pc/dos_files.h"
#include "png/png_write.h"

namespace {

namespace backdrop = formats::backdrop;

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Height over width of a screen pixel on a 4:3 monitor.
constexpr double kPixelAspect = 480.0 / 350.0;

// A rectangle of a backdrop; pixels of the colour `clear` (when not -1) are
// the icon's transparent background.
struct Art {
  const char* program;
  const char* picture;
  int x, y, width, height;
  int clear;
};

constexpr Art kArt[] = {
    // Nine of the twelve key caps with the panel around them (F1 to F11, three
    // columns of three), almost square once the pixels are.
    {"hotcmd", "hotcmd.ppp", 18, 80, 118, 87, -1},
    // The start picture of the preview (35 x 25 at 442, 27) on its light
    // cyan background.
    {"pixsmith", "icon_def.ppp", 442, 27, 35, 25, 11},
};

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

struct Picture {
  std::vector<uint8_t> pixels;  // 640 x 350 colour numbers
  formats::Palette colours{};   // as the screen shows them
};

bool ReadPicture(const std::string& path, Picture& out) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "drawicons: cannot read %s\n", path.c_str());
    return false;
  }
  if (bytes.size() < backdrop::kTrailerBytes) {
    std::fprintf(stderr, "drawicons: %s is no picture file\n", path.c_str());
    return false;
  }
  out.pixels.assign(backdrop::kPixels, 0);
  const size_t code = bytes.size() - backdrop::kTrailerBytes;
  backdrop::RowDecoder decoder([&](unsigned y, const backdrop::RowBuffer& row, unsigned count) {
    for (unsigned x = 0; x < count; ++x) out.pixels[y * backdrop::kWidth + x] = row[x] & 15;
  });
  decoder.Feed(bytes.data(), code);
  decoder.Finish();
  const uint8_t* trailer = bytes.data() + code;
  // Without the marker every colour stays black, as on the screen.
  if (trailer[0] == backdrop::kPaletteMarker) {
    for (int i = 0; i < formats::kColours; ++i) {
      const uint8_t* rgb = trailer + 1 + 3 * i;
      out.colours[static_cast<size_t>(i)] = formats::EightBit({static_cast<uint8_t>(rgb[0] >> 2),
                                                               static_cast<uint8_t>(rgb[1] >> 2),
                                                               static_cast<uint8_t>(rgb[2] >> 2)});
    }
  }
  return true;
}

// The art's box with its transparent margins cut away.
struct Box {
  int x, y, width, height;
};

Box Trimmed(const Art& art, const Picture& picture) {
  int x1 = art.x + art.width, y1 = art.y + art.height, x2 = art.x - 1, y2 = art.y - 1;
  for (int y = art.y; y < art.y + art.height; ++y) {
    for (int x = art.x; x < art.x + art.width; ++x) {
      if (picture.pixels[static_cast<size_t>(y * backdrop::kWidth + x)] == art.clear) continue;
      x1 = std::min(x1, x);
      x2 = std::max(x2, x);
      y1 = std::min(y1, y);
      y2 = std::max(y2, y);
    }
  }
  if (x2 < x1) return {art.x, art.y, art.width, art.height};
  return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

// The overlap of [a0, a1) and [b0, b1).
double Overlap(double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); }

// The icon of size x size, RGBA: the box fitted in the middle, with a margin
// of a sixteenth of the size on the longer side.
std::vector<uint8_t> Draw(const Art& art, const Picture& picture, int size) {
  const Box box = Trimmed(art, picture);
  const double tall = box.height * kPixelAspect;
  const double room = size - 2.0 * std::floor(size / 16.0);
  const double scale = room / std::max<double>(box.width, tall);  // icon pixels a screen pixel wide
  const double left = (size - box.width * scale) / 2, top = (size - tall * scale) / 2;
  const double step_x = scale, step_y = scale * kPixelAspect;  // a screen pixel in icon pixels

  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      Rgba sum;
      // The screen pixels this icon pixel covers.
      const int sx1 = std::max(0, static_cast<int>(std::floor((ox - left) / step_x)));
      const int sx2 = std::min(box.width - 1, static_cast<int>(std::floor((ox + 1 - left) / step_x)));
      const int sy1 = std::max(0, static_cast<int>(std::floor((oy - top) / step_y)));
      const int sy2 = std::min(box.height - 1, static_cast<int>(std::floor((oy + 1 - top) / step_y)));
      for (int sy = sy1; sy <= sy2; ++sy) {
        const double wy = Overlap(oy, oy + 1, top + sy * step_y, top + (sy + 1) * step_y);
        for (int sx = sx1; sx <= sx2; ++sx) {
          const double w = wy * Overlap(ox, ox + 1, left + sx * step_x, left + (sx + 1) * step_x);
          const uint8_t colour = picture.pixels[static_cast<size_t>((box.y + sy) * backdrop::kWidth + box.x + sx)];
          if (w <= 0 || colour == art.clear) continue;
          const formats::Rgb c = picture.colours[colour];
          sum.r += w * c.r;
          sum.g += w * c.g;
          sum.b += w * c.b;
          sum.a += w;
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(oy) * static_cast<size_t>(size) + static_cast<size_t>(ox)) * 4];
      if (sum.a <= 0) continue;  // transparent black
      const auto channel = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l)); };
      out[0] = channel(sum.r / sum.a);
      out[1] = channel(sum.g / sum.a);
      out[2] = channel(sum.b / sum.a);
      out[3] = channel(255 * sum.a);
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: drawicons STAGEDIR OUTDIR\n");
    return 2;
  }
  const std::string stage = argv[1], out = argv[2];
  for (const Art& art : kArt) {
    Picture picture;
    if (!ReadPicture(stage + "/" + art.picture, picture)) return 1;
    for (const int size : kSizes) {
      const std::string dir = out + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      const std::string path = dir + "/merok-" + art.program + ".png";
      const std::vector<uint8_t> png = png_io::EncodeRgbaPng(size, size, Draw(art, picture, size));
      std::string reason;
      if (png.empty() || !pc::WriteWholeFile(path, png, &reason)) {
        std::fprintf(stderr, "drawicons: cannot write %s: %s\n", path.c_str(), reason.c_str());
        return 1;
      }
    }
  }
  return 0;
}
