// Graphics start-up, the palette and direct pixel access.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace kit {

// Enters the 640 x 350 16-colour screen with every colour one dark blue, or
// reports the failure in two lines and ends the program (code 0).
void StartGraphics(Kit& k);
// Loads k.palette into colour registers 0..15 in one step.
void SetDacPalette(Kit& k);
// Returns at the start of the next vertical retrace.
void WaitRetrace(Kit& k);

// The graphics controller's sequence for one pixel: bit mask and write
// mode 2 set, the latches loaded by a read of the byte at `offset`, the
// colour written, the controller's defaults back.
MEROK_HOT_PATH void PutPixelAt(Kit& k, uint16_t offset, uint8_t mask, uint8_t colour) {
  pc::Machine& m = k.pc;
  m.OutW(pc::kGraphicsPort, static_cast<uint16_t>((mask << 8) | pc::kGcBitMask));
  m.OutW(pc::kGraphicsPort, static_cast<uint16_t>((2 << 8) | pc::kGcMode));
  m.ReadVideo(offset);  // loads the latches
  m.WriteVideo(offset, colour);
  m.OutW(pc::kGraphicsPort, static_cast<uint16_t>((0xFF << 8) | pc::kGcBitMask));
  m.OutW(pc::kGraphicsPort, static_cast<uint16_t>((0 << 8) | pc::kGcMode));
}

// One pixel straight into video memory through the graphics controller;
// nothing for a pixel off the screen. Inline, as it is drawn a whole screen
// at a time.
MEROK_HOT_PATH void PutPixelDirect(Kit& k, int16_t x, int16_t y, uint8_t colour) {
  // Unsigned comparison: a negative coordinate is off the screen too.
  const unsigned column = static_cast<uint16_t>(x), row = static_cast<uint16_t>(y);
  if (row > pc::kLastRow || column > pc::kLastColumn) return;
  PutPixelAt(k, static_cast<uint16_t>(row * pc::kBytesPerRow + column / 8), static_cast<uint8_t>(0x80 >> (column % 8)),
             colour);
}

}  // namespace kit
