/*
 * These tests cover the picture's placement in the window. FitPicture places the 640 by 350 screen
 * either stretched to 4:3 (aspect on) or at its own proportions, filling one side and centring the
 * other. ScreenFromWindow and WindowFromScreen convert between window points and screen pixels
 * through the scale, the bands and the ratio of drawn pixels to points. OverPicture tells picture
 * from band, and StartWindowSize picks the first window size. The round-trip test holds the two
 * mappings to each other, so a change to one must keep the other in step.
 */
#include <gtest/gtest.h>

#include "host/view.h"

namespace pc {
namespace {

// Example: a 640 by 350 window with aspect on has picture height 350 and width 350*4/3 = 466.67,
// rounded to 467, so x = (640-467)/2 = 86. A zero-width window gives an empty rectangle.
TEST(FitPicture, FillsOneSideAndCentresTheOther) {
  const struct {
    int w, h;
    bool aspect;
    Rect want;
  } cases[] = {
      {640, 350, false, {0, 0, 640, 350}},
      {640, 480, true, {0, 0, 640, 480}},
      {1280, 960, true, {0, 0, 1280, 960}},
      {640, 480, false, {0, 65, 640, 350}},     // wide picture in a 4:3 window: bands above and below
      {640, 350, true, {86, 0, 467, 350}},      // 4:3 picture in a wide window: bands left and right
      {1920, 1080, true, {240, 0, 1440, 1080}},
      {1920, 1080, false, {0, 15, 1920, 1050}},
      {800, 1000, true, {0, 200, 800, 600}},
      {0, 480, true, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Rect r = FitPicture(c.w, c.h, c.aspect);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h << " aspect " << c.aspect;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h << " aspect " << c.aspect;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h << " aspect " << c.aspect;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h << " aspect " << c.aspect;
  }
}

// The view's first two numbers are the window size in points, the next two the pixels it is drawn
// on, and the last the aspect switch.
struct MapCase {
  const char* name;
  WindowView view;
  int wx, wy;
  Point screen;
};

// In the 4:3 cases, window row 136 maps to screen row 99 and row 137 to row 100; the expected rows
// match taking each window row's centre, since 136.5*350/480 = 99.53 and 137.5*350/480 = 100.26.
// In the high DPI letterbox case the picture is 1280 pixels wide at pixel x 160, which is point
// 80.
const MapCase kMapCases[] = {
    {"screen's own pixels", {640, 350, 640, 350, false}, 123, 45, {123, 45}},
    {"screen's own pixels, far corner", {640, 350, 640, 350, false}, 639, 349, {639, 349}},
    {"twice the size", {1280, 700, 1280, 700, false}, 247, 91, {123, 45}},
    {"4:3, top row", {640, 480, 640, 480, true}, 0, 0, {0, 0}},
    // Row 100 of the screen covers window rows 137.14 .. 138.51.
    {"4:3, last window row of screen row 99", {640, 480, 640, 480, true}, 10, 136, {10, 99}},
    {"4:3, first window row of screen row 100", {640, 480, 640, 480, true}, 10, 137, {10, 100}},
    {"4:3, bottom row", {640, 480, 640, 480, true}, 639, 479, {639, 349}},
    // 1000 x 480: picture 640 x 480 at x = 180, black bands either side.
    {"letterbox, first picture column", {1000, 480, 1000, 480, true}, 180, 240, {0, 175}},
    {"letterbox, last picture column", {1000, 480, 1000, 480, true}, 819, 240, {639, 175}},
    {"letterbox, left band clamps", {1000, 480, 1000, 480, true}, 5, 240, {0, 175}},
    {"letterbox, right band clamps", {1000, 480, 1000, 480, true}, 990, 240, {639, 175}},
    // High DPI: the window is 640 x 480 points drawn on 1280 x 960 pixels.
    {"high DPI", {640, 480, 1280, 960, true}, 320, 240, {320, 175}},
    {"high DPI, letterbox", {800, 480, 1600, 960, true}, 80, 0, {0, 0}},
    {"outside the window clamps", {640, 350, 640, 350, false}, -20, 400, {0, 349}},
};

TEST(ScreenFromWindow, MapsThroughScaleBandsAndPixelRatio) {
  for (const MapCase& c : kMapCases) {
    const Point p = ScreenFromWindow(c.view, c.wx, c.wy);
    EXPECT_EQ(p.x, c.screen.x) << c.name;
    EXPECT_EQ(p.y, c.screen.y) << c.name;
  }
}

// Eight views, one of them an odd 961 by 721, and every 13th column of every 7th row. The window
// point must map back to the same screen pixel and lie over the picture. ASSERT stops at the first
// mismatch.
TEST(WindowFromScreen, LandsOnThePixelItCameFrom) {
  const WindowView views[] = {
      {640, 350, 640, 350, false}, {640, 480, 640, 480, true},   {1280, 700, 1280, 700, false},
      {1000, 480, 1000, 480, true}, {800, 1000, 800, 1000, true}, {640, 480, 1280, 960, true},
      {1920, 1080, 1920, 1080, true}, {961, 721, 961, 721, true},
  };
  for (const WindowView& v : views) {
    for (int sy = 0; sy < 350; sy += 7) {
      for (int sx = 0; sx < 640; sx += 13) {
        const Point w = WindowFromScreen(v, sx, sy);
        const Point back = ScreenFromWindow(v, w.x, w.y);
        ASSERT_EQ(back.x, sx) << v.window_w << "x" << v.window_h << " at " << sx << "," << sy;
        ASSERT_EQ(back.y, sy) << v.window_w << "x" << v.window_h << " at " << sx << "," << sy;
        ASSERT_TRUE(OverPicture(v, w.x, w.y));
      }
    }
  }
}

// The result is in window points, not drawn pixels: at double density, screen (320, 175) comes out
// as point (320, 240).
TEST(WindowFromScreen, PlacesThePixelInsideTheBands) {
  const WindowView letterbox{1000, 480, 1000, 480, true};
  EXPECT_EQ(WindowFromScreen(letterbox, 0, 0).x, 180);
  EXPECT_EQ(WindowFromScreen(letterbox, 639, 0).x, 819);
  const WindowView high_dpi{640, 480, 1280, 960, true};
  const Point p = WindowFromScreen(high_dpi, 320, 175);
  EXPECT_EQ(p.x, 320);
  EXPECT_EQ(p.y, 240);
}

// Both edges are inclusive: in the letterbox, columns 180 through 819 are picture. In the tall
// view, rows 65 through 414 are picture, since 65 + 350 - 1 = 414.
TEST(OverPicture, FalseOnTheBands) {
  const WindowView letterbox{1000, 480, 1000, 480, true};
  EXPECT_FALSE(OverPicture(letterbox, 179, 240));
  EXPECT_TRUE(OverPicture(letterbox, 180, 240));
  EXPECT_TRUE(OverPicture(letterbox, 819, 240));
  EXPECT_FALSE(OverPicture(letterbox, 820, 240));
  const WindowView tall{640, 480, 640, 480, false};  // picture at y 65 .. 414
  EXPECT_FALSE(OverPicture(tall, 300, 64));
  EXPECT_TRUE(OverPicture(tall, 300, 65));
  EXPECT_TRUE(OverPicture(tall, 300, 414));
  EXPECT_FALSE(OverPicture(tall, 300, 415));
}

// A scale above 0 gives that multiple of the picture size even when it exceeds the usable area (3
// times 640 by 350 gives 1920 by 1050 on 800 by 600). With scale 0 the expected sizes are 1.5, 2
// or 3 times the picture, or 0.85 times it (544 by 408) on a 640 by 480 display.
TEST(StartWindowSize, ScaleOrTheLargestComfortableSize) {
  const struct {
    const char* name;
    int scale;
    bool aspect;
    int usable_w, usable_h;
    Point want;
  } cases[] = {
      {"scale 1 without aspect is the screen itself", 1, false, 1920, 1050, {640, 350}},
      {"scale 2 with aspect", 2, true, 1920, 1050, {1280, 960}},
      {"scale 3 even beyond the display", 3, false, 800, 600, {1920, 1050}},
      {"full HD, 4:3", 0, true, 1920, 1050, {960, 720}},
      {"full HD, without aspect", 0, false, 1920, 1050, {1280, 700}},
      {"4K, 4:3", 0, true, 3840, 2100, {1920, 1440}},
      {"1280 x 1024, 4:3", 0, true, 1280, 1024, {960, 720}},
      {"small display shrinks the picture", 0, true, 640, 480, {544, 408}},
  };
  for (const auto& c : cases) {
    const Point p = StartWindowSize(c.scale, c.aspect, c.usable_w, c.usable_h);
    EXPECT_EQ(p.x, c.want.x) << c.name;
    EXPECT_EQ(p.y, c.want.y) << c.name;
  }
}

}  // namespace
}  // namespace pc
