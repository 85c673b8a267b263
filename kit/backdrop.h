// The backdrop picture: a full-screen 640 x 350 picture painted from a file
// at start-up, with the sixteen colours of the screen in the file's trailer.
//
// File layout, L bytes, no header:
//   0 .. L-770   run-length coded pixels, rows of 640 from the top, 350 rows;
//                C0h..FFh is a count byte (low six bits 0..63) whose next byte
//                is the value of that many pixels, 00h..BFh a single pixel
//   L-769        palette marker 12
//   L-768        256 x (red, green, blue), 0..255; colours 0..15 are used
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/kit.h"

namespace kit {

constexpr size_t kBackdropBlockBytes = 8048;
constexpr size_t kBackdropTrailerBytes = 769;
constexpr uint8_t kBackdropPaletteMarker = 12;

// Paints the picture file `name` (current directory, DOS file rules) with
// PutPixelDirect and fills k.palette from its trailer when the marker is 12;
// the adapter's colours are not touched. Ends the program with exit code 2,
// silently, when the file cannot be opened for reading and writing.
//
// Outside the format: a run that would pass column 639 paints nothing beyond
// it, and that row never ends (the rest of the data paints nothing); a file
// shorter than the 769-byte trailer is painted but leaves k.palette alone.
void LoadBackdrop(Kit& k, const char* name);

}  // namespace kit
