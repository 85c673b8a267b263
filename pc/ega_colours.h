// The EGA's colours: the 64 colours its colour registers can hold (colour
// number rgbRGB, primary bits 2/3 of full strength, secondary bits 1/3), the
// sixteen that mode 10h shows by default, and six-bit values widened to eight
// bits as the screen shows them. One home for these facts: the adapter, the
// picture tool and the file tool use them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

using Rgb6 = std::array<uint8_t, 3>;  // six-bit red, green, blue

// EGA colour number c (0..63) as six-bit red, green, blue.
constexpr Rgb6 EgaColour(int c) {
  const auto component = [c](int primary, int secondary) {
    return static_cast<uint8_t>(((c >> primary) & 1) * 42 + ((c >> secondary) & 1) * 21);
  };
  return {component(2, 5), component(1, 4), component(0, 3)};
}

// The attribute registers after a mode 10h set: the sixteen standard colours
// picked out of the 64.
constexpr std::array<uint8_t, 16> kDefaultAttributes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The sixteen standard colours, six-bit.
constexpr std::array<Rgb6, 16> StandardColours() {
  std::array<Rgb6, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = EgaColour(kDefaultAttributes[i]);
  return colours;
}

// A six-bit value as eight bits, as the screen shows it: 63 is 255.
constexpr uint8_t Widen6(uint8_t v) {
  v &= 63;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

}  // namespace pc
