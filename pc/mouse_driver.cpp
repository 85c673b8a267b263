/*
 * Keeps the mouse pointer's position, limits, buttons and visibility counter; the host feeds it
 * through HostMove, HostButtons and HostClick, and programs read it back through Status. Every
 * change of visibility or position bumps generation_.
 */
#include "pc/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace pc {

uint16_t MouseDriver::Reset(int width, int height) {
  if (!installed_) return 0;
  visibility_ = -1;
  min_x_ = 0;
  min_y_ = 0;
  max_x_ = static_cast<int16_t>(width - 1);
  max_y_ = static_cast<int16_t>(height - 1);
  x_ = static_cast<int16_t>(width / 2);
  y_ = static_cast<int16_t>(height / 2);
  clicked_ = 0;
  ++generation_;
  return 0xFFFF;
}

void MouseDriver::Show() {
  // Show raises the counter only up to 0, so two Hides need two Shows.
  if (visibility_ < 0) {
    ++visibility_;
    ++generation_;
  }
}

void MouseDriver::Hide() {
  --visibility_;
  ++generation_;
}

MouseStatus MouseDriver::Status() {
  MouseStatus s{x_, y_, static_cast<uint16_t>(held_ | clicked_)};
  // A click counts for one read only.
  clicked_ = 0;
  return s;
}

void MouseDriver::SetHorizontalLimits(int16_t a, int16_t b) {
  if (a > b) std::swap(a, b);
  min_x_ = a;
  max_x_ = b;
  Clamp();
}

void MouseDriver::SetVerticalLimits(int16_t a, int16_t b) {
  if (a > b) std::swap(a, b);
  min_y_ = a;
  max_y_ = b;
  Clamp();
}

void MouseDriver::HostMove(int x, int y) {
  x_ = static_cast<int16_t>(std::clamp<int>(x, min_x_, max_x_));
  y_ = static_cast<int16_t>(std::clamp<int>(y, min_y_, max_y_));
  ++generation_;
}

void MouseDriver::Clamp() { HostMove(x_, y_); }

}  // namespace pc
