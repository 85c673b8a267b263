// MEROK.PAL: exactly 48 bytes, 16 x (red, green, blue), each six-bit (0..63),
// as the colour registers take them. Without a valid MEROK.PAL the shell shows
// the standard EGA colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace formats {

constexpr const char* kPaletteName = "MEROK.PAL";


constexpr int kColours = 16;
constexpr size_t kPaletteBytes = 48;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Sixteen colours: six-bit values as the file holds them, or eight-bit ones
// as a screen shows them.
using Palette = std::array<Rgb, kColours>;

const Palette& StandardEgaPalette();
// The same as the screen shows them, eight bits a channel.
const Palette& StandardScreenColours();

// nullopt unless the bytes are exactly 48 long. Values above 63 are kept as
// they are (the adapter looks at their low six bits).
std::optional<Palette> ParsePalette(std::span<const uint8_t> bytes);
std::vector<uint8_t> SerializePalette(const Palette& palette);

// Eight-bit to six-bit, rounded: (v * 63 + 127) / 255. Widening (pc::Widen6)
// then SixBit gives every six-bit value back.
uint8_t SixBit(uint8_t eight);

// A colour as the screen shows it, each channel widened to eight bits.
Rgb EightBit(Rgb six);
// The palette's colours as the screen shows them.
std::array<Rgb, kColours> ScreenColours(const Palette& palette);

}  // namespace formats
