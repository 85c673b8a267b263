#include "pc/adapter.h"

#include "pc/ega_colours.h"

namespace pc {

Adapter::Adapter() { SetMode10h(); }

void Adapter::SetMode10h() {
  for (auto& plane : planes_) plane.fill(0);
  latches_.fill(0);
  gc_.fill(0);
  gc_[kGcMisc] = 0x05;
  gc_[kGcColorDontCare] = 0x0F;
  gc_[kGcBitMask] = 0xFF;
  map_mask_ = 0x0F;
  attribute_ = kDefaultAttributes;
  for (int c = 0; c < 64; ++c) dac_[c] = EgaColour(c);
  for (int c = 64; c < 256; ++c) dac_[c] = {0, 0, 0};
  ++generation_;
}

void Adapter::OutW(uint16_t port, uint16_t value) {
  OutB(port, static_cast<uint8_t>(value & 0xFF));
  OutB(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void Adapter::OutB(uint16_t port, uint8_t value) {
  switch (port) {
    case kSequencerPort: seq_index_ = value; break;
    case kSequencerPort + 1:
      if ((seq_index_ & 7) == 2) map_mask_ = value & 0x0F;
      break;
    case kGraphicsPort: gc_index_ = value & 15; break;
    case kGraphicsPort + 1: gc_[gc_index_] = value; break;
    default: break;
  }
}

uint8_t Adapter::InputStatus(uint64_t now_us) {
  // Bit 3: vertical retrace; bit 0: display disabled (also during retrace).
  return (now_us % kFrameMicros) < kRetraceMicros ? 0x09 : 0x00;
}

uint64_t Adapter::NextRetraceEdge(uint64_t now_us) {
  uint64_t frame_start = now_us - now_us % kFrameMicros;
  uint64_t retrace_end = frame_start + kRetraceMicros;
  return now_us < retrace_end ? retrace_end : frame_start + kFrameMicros;
}

uint8_t Adapter::ReadMemory(uint16_t offset) {
  for (int p = 0; p < 4; ++p) latches_[p] = planes_[p][offset];
  if (gc_[kGcMode] & 0x08) {
    // Read mode 1: colour compare.
    uint8_t result = 0xFF;
    for (int p = 0; p < 4; ++p) {
      if (!((gc_[kGcColorDontCare] >> p) & 1)) continue;
      uint8_t want = ((gc_[kGcColorCompare] >> p) & 1) ? 0xFF : 0x00;
      result &= static_cast<uint8_t>(~(latches_[p] ^ want));
    }
    return result;
  }
  return latches_[gc_[kGcReadMap] & 3];
}

uint8_t Adapter::Alu(uint8_t data, uint8_t latch) const {
  switch ((gc_[kGcRotate] >> 3) & 3) {
    case 1: return data & latch;
    case 2: return data | latch;
    case 3: return data ^ latch;
    default: return data;
  }
}

void Adapter::WriteMemory(uint16_t offset, uint8_t value) {
  const int mode = gc_[kGcMode] & 3;
  const int rotate = gc_[kGcRotate] & 7;
  const uint8_t rotated = static_cast<uint8_t>((value >> rotate) | (value << ((8 - rotate) & 7)));
  uint8_t mask = gc_[kGcBitMask];
  for (int p = 0; p < 4; ++p) {
    if (!((map_mask_ >> p) & 1)) continue;
    const uint8_t set_reset = ((gc_[kGcSetReset] >> p) & 1) ? 0xFF : 0x00;
    uint8_t result;
    switch (mode) {
      case 1:
        result = latches_[p];
        break;
      case 2: {
        const uint8_t data = ((value >> p) & 1) ? 0xFF : 0x00;
        const uint8_t alu = Alu(data, latches_[p]);
        result = static_cast<uint8_t>((alu & mask) | (latches_[p] & ~mask));
        break;
      }
      case 3: {
        const uint8_t m = mask & rotated;
        const uint8_t alu = Alu(set_reset, latches_[p]);
        result = static_cast<uint8_t>((alu & m) | (latches_[p] & ~m));
        break;
      }
      default: {
        const uint8_t data = ((gc_[kGcEnableSetReset] >> p) & 1) ? set_reset : rotated;
        const uint8_t alu = Alu(data, latches_[p]);
        result = static_cast<uint8_t>((alu & mask) | (latches_[p] & ~mask));
        break;
      }
    }
    planes_[p][offset] = result;
  }
  ++generation_;
}

uint8_t Adapter::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  const int offset = y * kBytesPerRow + x / 8;
  const int bit = 7 - x % 8;
  uint8_t v = 0;
  for (int p = 0; p < 4; ++p) v |= static_cast<uint8_t>(((planes_[p][offset] >> bit) & 1) << p);
  return v;
}

void Adapter::SetPixel(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  const int offset = y * kBytesPerRow + x / 8;
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < 4; ++p) {
    if ((colour >> p) & 1) {
      planes_[p][offset] |= bit;
    } else {
      planes_[p][offset] &= static_cast<uint8_t>(~bit);
    }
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
  const auto& c = dac_[attribute_[v & 15]];
  return (uint32_t{Widen6(c[0])} << 16) | (uint32_t{Widen6(c[1])} << 8) | Widen6(c[2]);
}

}  // namespace pc
