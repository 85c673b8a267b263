// Mouse, pacing and sound cues.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace kit {

// Waits for max(1, n div 32) changes of the DOS time of day.
void WaitTicks(Kit& k, uint16_t n);
void HideMouse(Kit& k);
void ShowMouse(Kit& k);
// Resets the mouse driver; without one, says so and ends the program (code 0).
void CheckMouse(Kit& k);
// Position and button word into k.mouse.
void ReadMouse(Kit& k);
// Holds the pointer to x1..x2, y1..y2 (a reversed pair means the same range).
void ConfineMouse(Kit& k, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// A speaker cue: tone on at hz, WaitTicks(length), tone off.
void PlayTone(Kit& k, unsigned hz, uint16_t length);

}  // namespace kit
