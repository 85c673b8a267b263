/*
 * Turns the adapter's four bit planes into a 640 x 350 RGB picture, draws the mouse arrow on it
 * and stretches it to 4:3. ScreenAsSeen renders, then adds the arrow only while the mouse shows
 * it.
 */
#include "pc/picture.h"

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
  // The 16 colours are looked up once, so the pixel loop only indexes this table.
  for (int v = 0; v < 16; ++v) colours[v] = adapter.ShownRgb(static_cast<uint8_t>(v));
  const auto& p0 = adapter.Plane(0);
  const auto& p1 = adapter.Plane(1);
  const auto& p2 = adapter.Plane(2);
  const auto& p3 = adapter.Plane(3);
  for (int offset = 0; offset < kScreenHeight * kBytesPerRow; ++offset) {
    const uint8_t b0 = p0[offset], b1 = p1[offset], b2 = p2[offset], b3 = p3[offset];
    for (int bit = 7; bit >= 0; --bit) {
      // Bit 7 is the byte's leftmost pixel and plane n gives bit n of its colour: bits set in
      // planes 0 and 3 make colour 9.
      const int v = ((b0 >> bit) & 1) | (((b1 >> bit) & 1) << 1) | (((b2 >> bit) & 1) << 2) | (((b3 >> bit) & 1) << 3);
      *out++ = colours[v];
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
    for (int c = 0; kArrow[r][c] != '\0'; ++c) {
      const char ch = kArrow[r][c];
      const int px = x + c, py = y + r;
      // Spaces stay see-through, and cells off the picture are skipped, so the arrow may hang over
      // any edge.
      if (ch == ' ' || px < 0 || py < 0 || px >= width || py >= height) continue;
      rgb[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] = ch == 'X' ? 0x000000 : 0xFFFFFF;
    }
  }
}

void DrawPointer(Picture& picture, int x, int y) { DrawPointer(picture.rgb.data(), picture.width, picture.height, x, y); }

Picture StretchToAspect(const Picture& picture) {
  Picture out;
  out.width = picture.width;
  out.height = picture.height * 480 / 350;
  out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    // Each output row copies the nearest source row at or above it: for 350 rows, row 479 reads
    // 479 * 350 / 480 = 349.
    const int sy = y * picture.height / out.height;
    for (int x = 0; x < out.width; ++x) {
      out.rgb[static_cast<size_t>(y * out.width + x)] = picture.rgb[static_cast<size_t>(sy * picture.width + x)];
    }
  }
  return out;
}

}  // namespace pc
