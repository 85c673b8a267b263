// The mouse driver (interrupt 33h, functions 0, 1, 2, 3, 7 and 8). The
// backend feeds it the host pointer and buttons; programs see only what the
// driver's functions return.
//
// Not emulated: the other functions (pointer shapes, event handlers, press
// and release counters, mickeys and sensitivity) — nothing the programs call.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kLeftButton = 1;
constexpr uint16_t kRightButton = 2;
constexpr uint16_t kMiddleButton = 4;

struct MouseStatus {
  int16_t x;
  int16_t y;
  uint16_t buttons;
};

class MouseDriver {
 public:
  explicit MouseDriver(bool installed) : installed_(installed) {}

  // Function 0. Answers FFFFh when installed, 0 otherwise. Hides the pointer,
  // sets the limits to the whole screen of the current mode (width x height)
  // and centres the pointer.
  uint16_t Reset(int width, int height);
  void Show();  // function 1
  void Hide();  // function 2
  // Function 3. Buttons held or clicked since the last read.
  MouseStatus Status();
  void SetHorizontalLimits(int16_t a, int16_t b);  // function 7
  void SetVerticalLimits(int16_t a, int16_t b);    // function 8

  // Host side: where the host pointer is, in screen pixels, and which buttons
  // it holds. The position is kept inside the limits.
  void HostMove(int x, int y);
  void HostButtons(uint16_t buttons) { held_ = buttons; }
  // A button that is down for exactly the next read of function 3.
  void HostClick(uint16_t buttons) { clicked_ |= buttons; }

  bool installed() const { return installed_; }
  int16_t x() const { return x_; }
  int16_t y() const { return y_; }
  uint16_t held() const { return held_; }
  bool click_pending() const { return clicked_ != 0; }
  int visibility() const { return visibility_; }
  bool visible() const { return visibility_ == 0; }
  int16_t min_x() const { return min_x_; }
  int16_t max_x() const { return max_x_; }
  int16_t min_y() const { return min_y_; }
  int16_t max_y() const { return max_y_; }
  // Counts changes of what the pointer shows (visibility, position).
  uint64_t generation() const { return generation_; }

 private:
  void Clamp();

  bool installed_;
  int visibility_ = -1;
  int16_t x_ = 0, y_ = 0;
  // Until the first reset: the whole of the text screen.
  int16_t min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  uint16_t held_ = 0;
  uint16_t clicked_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace pc
