// The picture in a host's window, without any one host's library: where the
// 640 x 350 screen lies in the window (1:1 or 4:3, centred on a black
// border), window positions to screen pixels and back, and the size a window
// starts at. The window (SDL) and the browser page both come here.
#pragma once

namespace pc {

struct Rect {
  int x, y, w, h;
};

struct Point {
  int x, y;
};

// The window as it is now: its size in window coordinates (what mouse events
// use) and in pixels (more than that on a high-DPI display).
struct WindowView {
  int window_w, window_h;
  int pixel_w, pixel_h;
  bool aspect;  // the 640 x 350 screen shown at 4:3
};

// The largest rectangle of the picture's proportions (640 x 480 with aspect
// correction, else 640 x 350) centred in an area of w x h pixels; the rest is
// a black border.
Rect FitPicture(int w, int h, bool aspect);

// The screen pixel under a window position. Positions on the border give the
// nearest pixel at the picture's edge.
Point ScreenFromWindow(const WindowView& view, int wx, int wy);
// The window position over the middle of a screen pixel.
Point WindowFromScreen(const WindowView& view, int sx, int sy);
// Whether a window position lies over the picture (not on the border).
bool OverPicture(const WindowView& view, int wx, int wy);

// The size a window starts at, in window coordinates: scale times the picture
// (640 x 480 with aspect correction, else 640 x 350). For scale 0, the largest
// size within 85% of the usable display area: a whole multiple of the picture
// from twice up, one and a half or once below that, and on a display too small
// even for once, the picture shrunk to fit.
Point StartWindowSize(int scale, bool aspect, int usable_w, int usable_h);

}  // namespace pc
