/*
 * Turns the adapter's four bit planes into 0xRRGGBB pixels through its current colours, can draw
 * the arrow pointer over them, and stretches a picture to the 4:3 shape; ScreenAsSeen chains the
 * render and the pointer.
 */
#include "host/picture.h"

#include <cstdio>
#include <memory>

namespace pc {

namespace {

// The arrow: 'X' outline, '.' fill, hot spot at the top-left tip.
constexpr const char* kArrow[] = {
    "X",          "XX",         "X.X",        "X..X",       "X...X",      "X....X",
    "X.....X",    "X......X",   "X.......X",  "X........X", "X.....XXXXX", "X..X..X",
    "X.X X..X",   "XX  X..X",   "X    X..X",  "     X..X",  "      XX",
};

}  // namespace

void RenderScreenInto(const Adapter& adapter, uint32_t* out) {
  uint32_t colours[16];
  // The 16 shown colours are looked up once, not once per pixel.
  for (int v = 0; v < 16; ++v) colours[v] = adapter.ShownRgb(static_cast<uint8_t>(v));
  const auto& memory = adapter.memory();
  for (int offset = 0; offset < kScreenHeight * kBytesPerRow; ++offset) {
    const PlaneWord w = memory[static_cast<size_t>(offset)];
    // Each word holds one byte per plane, and bit 7 is the leftmost of its 8 pixels. The bits at
    // positions bit, bit+8, bit+16 and bit+24 become bits 0 to 3 of the colour index: with bit 0
    // and w = 0x01000001, the index is 1 | 8 = 9.
    for (int bit = 7; bit >= 0; --bit) {
      const PlaneWord b = w >> bit;
      *out++ = colours[(b & 1) | ((b >> 7) & 2) | ((b >> 14) & 4) | ((b >> 21) & 8)];
    }
  }
}

Picture RenderScreen(const Adapter& adapter) {
  Picture p;
  p.rgb.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  RenderScreenInto(adapter, p.rgb.data());
  return p;
}

Picture ScreenAsSeen(const Adapter& adapter, const MouseDriver& mouse) {
  Picture p = RenderScreen(adapter);
  if (mouse.visible()) DrawPointer(p, mouse.x(), mouse.y());
  return p;
}

void DrawPointer(uint32_t* rgb, int width, int height, int x, int y) {
  for (int r = 0; r < static_cast<int>(std::size(kArrow)); ++r) {
    // Rows differ in length, so each stops at its terminator; a blank is transparent, and pixels
    // off the picture are skipped.
    for (int c = 0; kArrow[r][c] != '\0'; ++c) {
      const char ch = kArrow[r][c];
      const int px = x + c, py = y + r;
      if (ch == ' ' || px < 0 || py < 0 || px >= width || py >= height) continue;
      rgb[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] = ch == 'X' ? 0x000000 : 0xFFFFFF;
    }
  }
}

void DrawPointer(Picture& picture, int x, int y) { DrawPointer(picture.rgb.data(), picture.width, picture.height, x, y); }

Picture StretchToAspect(const Picture& picture) {
  Picture out;
  out.width = picture.width;
  out.height = picture.height * kAspectHeight / kScreenHeight;
  out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    // Each output row takes the nearest source row above it: for 350 rows stretched to 480, row
    // 479 takes 479*350/480 = 349, and some source rows repeat.
    const int sy = y * picture.height / out.height;
    for (int x = 0; x < out.width; ++x) {
      out.rgb[static_cast<size_t>(y * out.width + x)] = picture.rgb[static_cast<size_t>(sy * picture.width + x)];
    }
  }
  return out;
}

}  // namespace pc
