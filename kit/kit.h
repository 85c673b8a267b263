// The screen kit that both graphical programs contain: their shared state
// and the routines around the graphics kernel, the mouse, the clock and the
// speaker. Each program owns one Kit inside its own record.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace kit {

// Which program the kit serves: the name in the mouse message, the video
// mode step of start-up and the text style step of the message box differ.
enum class Program { kHotcmd, kPixsmith };

// The mouse as the last ReadMouse left it, or as a handler rewrote it.
struct MouseState {
  int16_t x = 0;
  int16_t y = 0;
  int16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

// Sixteen red, green, blue triples, each 0..63, for colour registers 0..15.
using PaletteTable = std::array<uint8_t, 48>;

struct Kit {
  Kit(pc::Machine& machine, Program which) : pc(machine), program(which) {}

  pc::Machine& pc;
  Program program;
  MouseState mouse;
  PaletteTable palette{};
};

}  // namespace kit
