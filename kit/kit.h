// The screen kit that both graphical programs contain: their shared state
// and the routines around the graphics kernel, the mouse, the clock and the
// speaker. Each program owns one Kit inside its own record.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/palette.h"
#include "pc/machine.h"

namespace kit {

// What differs between the programs the kit serves; each program fills one in.
struct Description {
  // The program's name in the no-mouse message: "  NAME requires a Mouse."
  std::string_view name;
  // Start-up sets video mode 10h itself before the graphics kernel starts.
  bool sets_mode_10h = false;
  // The message box sets the default text style before it writes.
  bool box_sets_text_style = false;
};

// The mouse as the last ReadMouse left it, or as a handler rewrote it.
struct MouseState {
  int16_t x = 0;
  int16_t y = 0;
  int16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

// A handler that has acted on the click clears its buttons, so no later zone
// of the same pass acts on it again.
inline void MarkUsed(MouseState& mouse) { mouse.buttons = 0; }

// Sixteen red, green, blue triples, each 0..63, for colour registers 0..15.
using PaletteTable = std::array<uint8_t, formats::kPaletteBytes>;

struct Kit {
  explicit Kit(pc::Machine& machine, Description what = {}) : pc(machine), description(what) {}

  pc::Machine& pc;
  Description description;
  MouseState mouse;
  PaletteTable palette{};
};

// The button a message box was answered with, 1 for the first: the box leaves
// it in the mouse's x, where the handler after it reads it.
inline int BoxAnswer(const Kit& k) { return k.mouse.x; }

}  // namespace kit
