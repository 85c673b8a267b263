// Which of the sixteen colour numbers each colour of a picture gets. The
// programs draw with fixed colour numbers (a message box is filled with
// colour 15), so the numbers keep their meaning whatever order a paint
// program put the palette in.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/palette.h"

namespace ppp {

// A colour as one number.
inline uint32_t ColourKey(const formats::Rgb& c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// A colour of the picture that needs a number: a palette entry of an indexed
// PNG (which prefers its own number) or a colour of any other PNG.
struct Source {
  formats::Rgb colour;
  int preferred = -1;  // the entry's own number, below 16
  int index = -1;      // the number it gets
};

// Gives every source a number:
// 1. an entry whose colour is the standard colour of its own number keeps it;
// 2. any standard colour takes its own number;
// 3. an entry of another colour keeps its number while that is free;
// 4. the rest take the free numbers in order (one number per colour).
// `taken` marks the numbers given. False when more than sixteen would be
// needed.
bool AssignIndices(std::vector<Source>& sources, bool taken[16]);

}  // namespace ppp
