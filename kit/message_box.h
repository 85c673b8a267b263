// The one dialog of both programs: up to eight lines of text and up to three
// buttons in the middle of the screen. The number of the clicked button
// (1 for the leftmost) is left in k.mouse.x; the screen behind the box is
// restored exactly.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/kit.h"

namespace kit {

// "^" separates the lines of text and the button labels.
void MessageBox(Kit& k, std::string_view text, std::string_view buttons);

// The cue of a clicked button as the box closes: a tone at this frequency
// for WaitTicks of this length.
constexpr unsigned kBoxClosedHz = 100;
constexpr uint16_t kBoxClosedLength = 80;

}  // namespace kit
