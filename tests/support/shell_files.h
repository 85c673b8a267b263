// The shell's files and colours built for tests, byte by byte from their
// layouts, never through the code under test.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

// MEROK.KEY: 6, "MK-KEY", each line as a length byte and its characters,
// then the flags, as many of each as given (twelve in a valid file).
std::vector<uint8_t> KeyFileBytes(const std::vector<std::string>& lines, const std::vector<uint8_t>& flags);

// A 512-byte record of ICONS.DAT for a 35 x 25 icon (colour indices row by
// row): the words 34 and 24, then per row the planes 3, 2, 1, 0 of five
// bytes each (leftmost pixel in the top bit), then `tail` in the six bytes
// after the image.
std::vector<uint8_t> IconRecordBytes(std::span<const uint8_t> pixels, uint8_t tail = 0);

// Colour `colour` of a six-bit palette (sixteen red, green, blue triples) as
// the screen shows it: 0xRRGGBB.
uint32_t ShownRgb(std::span<const uint8_t> palette, int colour);

}  // namespace testing_support
