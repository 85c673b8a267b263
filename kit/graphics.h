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
// One pixel straight into video memory through the graphics controller.
void PutPixelDirect(Kit& k, int16_t x, int16_t y, uint8_t colour);
// Returns at the start of the next vertical retrace.
void WaitRetrace(Kit& k);

}  // namespace kit
