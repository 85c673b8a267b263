/*
 * Geometry for the window code. FitPicture centres the largest 640-wide picture of the chosen
 * height (kAspectHeight for 4:3, otherwise 350) in an area. The mappings convert between window
 * coordinates, output pixels (SDL_GetWindowSize and SDL_GetRendererOutputSize can differ) and
 * screen pixels by way of that rectangle, and each first rejects a view with any size of zero or
 * less. StartWindowSize picks the first window size.
 */
#include "host/view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pc/adapter.h"

namespace pc {

namespace {

int PictureHeight(bool aspect) { return aspect ? kAspectHeight : kScreenHeight; }

}  // namespace

Rect FitPicture(int w, int h, bool aspect) {
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  const int64_t pw = kScreenWidth;
  const int64_t ph = PictureHeight(aspect);
  int64_t rw, rh;
  // Compares w / pw with h / ph, cross-multiplied in 64 bits. With aspect off, 1280 x 1000: 448000
  // <= 640000, so rw = 1280, rh = (448000 + 320) / 640 = 700, and the borders are 150 above and
  // below.
  if (int64_t{w} * ph <= int64_t{h} * pw) {  // as wide as the area: borders above and below
    rw = w;
    // Rounded to the nearest pixel and never below 1.
    rh = std::max<int64_t>(1, (int64_t{w} * ph + pw / 2) / pw);
  } else {  // as tall as the area: borders left and right
    rh = h;
    rw = std::max<int64_t>(1, (int64_t{h} * pw + ph / 2) / ph);
  }
  // With an odd leftover, the extra pixel falls on the right or bottom side.
  return {static_cast<int>((w - rw) / 2), static_cast<int>((h - rh) / 2), static_cast<int>(rw), static_cast<int>(rh)};
}

namespace {

bool Valid(const WindowView& v) { return v.window_w > 0 && v.window_h > 0 && v.pixel_w > 0 && v.pixel_h > 0; }

// The middle of a window position in pixels.
double PixelX(const WindowView& v, int wx) { return (wx + 0.5) * v.pixel_w / v.window_w; }
double PixelY(const WindowView& v, int wy) { return (wy + 0.5) * v.pixel_h / v.window_h; }

}  // namespace

Point ScreenFromWindow(const WindowView& view, int wx, int wy) {
  if (!Valid(view)) return {0, 0};
  const Rect r = FitPicture(view.pixel_w, view.pixel_h, view.aspect);
  // Floored, then clamped, so a point over a border maps to the nearest edge pixel of the screen.
  const double sx = std::floor((PixelX(view, wx) - r.x) * kScreenWidth / r.w);
  const double sy = std::floor((PixelY(view, wy) - r.y) * kScreenHeight / r.h);
  return {static_cast<int>(std::clamp(sx, 0.0, double{kScreenWidth - 1})),
          static_cast<int>(std::clamp(sy, 0.0, double{kScreenHeight - 1}))};
}

Point WindowFromScreen(const WindowView& view, int sx, int sy) {
  if (!Valid(view)) return {0, 0};
  const Rect r = FitPicture(view.pixel_w, view.pixel_h, view.aspect);
  // The middle of the screen pixel, so the round trip through ScreenFromWindow lands on the same
  // pixel.
  const double px = r.x + (sx + 0.5) * r.w / kScreenWidth;
  const double py = r.y + (sy + 0.5) * r.h / kScreenHeight;
  return {static_cast<int>(std::floor(px * view.window_w / view.pixel_w)),
          static_cast<int>(std::floor(py * view.window_h / view.pixel_h))};
}

bool OverPicture(const WindowView& view, int wx, int wy) {
  if (!Valid(view)) return false;
  const Rect r = FitPicture(view.pixel_w, view.pixel_h, view.aspect);
  const double px = PixelX(view, wx), py = PixelY(view, wy);
  // Half-open: the right and bottom edges are outside.
  return px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
}

Point StartWindowSize(int scale, bool aspect, int usable_w, int usable_h) {
  const int ph = PictureHeight(aspect);
  if (scale > 0) return {kScreenWidth * scale, ph * scale};
  const double room_w = 0.85 * std::max(usable_w, 1);
  const double room_h = 0.85 * std::max(usable_h, 1);
  const double fit = std::min(room_w / kScreenWidth, room_h / ph);
  double s;
  // Whole factors from 2 up, only 1 or 1.5 between 1 and 2, and the exact fit below 1. Usable 1920
  // x 1080 with aspect off: fit = min(1632 / 640, 918 / 350) = 2.55, so s = 2, giving 1280 x 700.
  if (fit >= 2) {
    s = std::floor(fit);
  } else if (fit >= 1) {
    s = fit >= 1.5 ? 1.5 : 1;
  } else {
    s = fit;
  }
  return {std::max(1, static_cast<int>(std::lround(kScreenWidth * s))), std::max(1, static_cast<int>(std::lround(ph * s)))};
}

}  // namespace pc
