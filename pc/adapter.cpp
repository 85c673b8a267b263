/*
 * The adapter's out-of-line parts: the mode 10h reset, a rectangle fill that works eight pixels at
 * a time, and the palette registers with their look-up from pixel value to a 24-bit colour. Every
 * method here that changes memory or a register adds one to generation_, which is how a backend
 * learns that the picture may differ.
 */
#include "pc/adapter.h"

#include <algorithm>

#include "pc/ega_colours.h"

namespace pc {

Adapter::Adapter() { SetMode10h(); }

void Adapter::SetMode10h() {
  memory_.fill(0);
  latches_ = 0;
  gc_.fill(0);
  gc_[kGcMisc] = 0x05;
  gc_[kGcColorDontCare] = 0x0F;
  gc_[kGcBitMask] = 0xFF;
  map_mask_ = 0x0F;
  attribute_ = kDefaultAttributes;
  // The first 64 colour registers take EgaColour's values and the other 192 are black.
  for (int c = 0; c < 64; ++c) dac_[c] = EgaColour(c);
  for (int c = 64; c < 256; ++c) dac_[c] = {0, 0, 0};
  ++generation_;
}

void Adapter::Fill(int x1, int y1, int x2, int y2, uint8_t colour) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  const PlaneWord colours = SpreadPlanes(colour);
  // Bit 7 of a byte is its leftmost pixel; for x1 = 3, x2 = 5 both ends are byte 0, first_bits is
  // 1Fh, last_bits is FCh, and their AND, 1Ch, covers pixels 3 to 5 only.
  const int first = x1 / 8, last = x2 / 8;
  // The pixels of the first and last byte inside the rectangle.
  PlaneWord first_bits = EveryPlane(static_cast<uint8_t>(0xFF >> (x1 % 8)));
  const PlaneWord last_bits = EveryPlane(static_cast<uint8_t>(0xFF << (7 - x2 % 8)));
  if (first == last) first_bits &= last_bits;
  for (int y = y1; y <= y2; ++y) {
    PlaneWord* row = memory_.data() + y * kBytesPerRow;
    row[first] = (row[first] & ~first_bits) | (colours & first_bits);
    if (first == last) continue;
    // Whole bytes between the two ends take the colour in all four planes at once.
    std::fill(row + first + 1, row + last, colours);
    row[last] = (row[last] & ~last_bits) | (colours & last_bits);
  }
  ++generation_;
}

void Adapter::SetAttribute(int n, uint8_t value) {
  attribute_[n & 15] = value & 0x3F;
  ++generation_;
}

void Adapter::SetDac(int n, uint8_t r, uint8_t g, uint8_t b) {
  dac_[n & 255] = {static_cast<uint8_t>(r & 63), static_cast<uint8_t>(g & 63), static_cast<uint8_t>(b & 63)};
  ++generation_;
}

uint32_t Adapter::ShownRgb(uint8_t v) const {
  // Pixel value to attribute register (low four bits) to colour register, each 6-bit component
  // passed through Widen6.
  const auto& c = dac_[attribute_[v & 15]];
  return (uint32_t{Widen6(c[0])} << 16) | (uint32_t{Widen6(c[1])} << 8) | Widen6(c[2]);
}

}  // namespace pc
