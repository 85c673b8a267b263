// What a program read of the mouse and the keyboard, told as it reads, to
// whoever takes it down (a host's session recorder). The machine defines it
// so that it knows nothing of who listens.
#pragma once

#include <cstdint>

#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "pc/screen.h"

namespace pc {

// The driver's limits for the pointer at a read.
struct PointerLimits {
  int16_t min_x = 0, min_y = 0, max_x = kLastColumn, max_y = kLastRow;
};

class ReadObserver {
 public:
  virtual ~ReadObserver() = default;
  // A read of function 3 and what it returned, at this clock tick.
  virtual void MouseRead(const MouseStatus& s, const PointerLimits& limits, uint64_t tick) = 0;
  // A key taken from the keyboard's buffer (both reads of an extended key).
  virtual void KeyRead(Key key, uint64_t tick) = 0;
  // The window was closed: the program ends.
  virtual void Closed(uint64_t tick) = 0;
};

}  // namespace pc
