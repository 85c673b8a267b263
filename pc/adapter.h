// The display adapter: EGA planar video memory, the graphics controller, the
// sequencer map mask, the attribute palette, the colour registers (DAC) and
// the input status port. Programs reach it through ports and video memory
// exactly as on the PC; the graphics kernel and the backends also use the
// direct plane accessors below.
//
// Not emulated: the CRT controller (start address, panning, split screen,
// the text cursor), text and other graphics modes, and the sequencer beyond
// its map mask — nothing the programs use.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;
constexpr int kBytesPerRow = 80;

// Ports the adapter answers.
constexpr uint16_t kSequencerPort = 0x3C4;
constexpr uint16_t kGraphicsPort = 0x3CE;
constexpr uint16_t kInputStatusPort = 0x3DA;

// Graphics controller register indices.
enum GcIndex : uint8_t {
  kGcSetReset = 0,
  kGcEnableSetReset = 1,
  kGcColorCompare = 2,
  kGcRotate = 3,
  kGcReadMap = 4,
  kGcMode = 5,
  kGcMisc = 6,
  kGcColorDontCare = 7,
  kGcBitMask = 8,
};

// Vertical retrace: 70 times a second, the first part of each frame.
constexpr uint64_t kFrameMicros = 1000000 / 70;
constexpr uint64_t kRetraceMicros = 1000;

class Adapter {
 public:
  Adapter();

  // Mode 10h as the video BIOS sets it: memory cleared, default registers.
  void SetMode10h();

  // Port output. A 16-bit write to an index port sets index and value at once.
  void OutW(uint16_t port, uint16_t value);
  void OutB(uint16_t port, uint8_t value);
  // Input status 1 at the given machine time (bit 3 vertical retrace).
  static uint8_t InputStatus(uint64_t now_us);
  // The next time the retrace bit changes after now_us.
  static uint64_t NextRetraceEdge(uint64_t now_us);

  // Video memory at A000h as the processor sees it.
  uint8_t ReadMemory(uint16_t offset);
  void WriteMemory(uint16_t offset, uint8_t value);

  // Direct access for the kernel and the presentation.
  uint8_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint8_t colour);
  const std::array<uint8_t, 65536>& Plane(int p) const { return planes_[p]; }

  uint8_t gc(uint8_t index) const { return gc_[index & 15]; }
  uint8_t map_mask() const { return map_mask_; }
  std::array<uint8_t, 4> latches() const { return latches_; }

  // Attribute palette register n (0..15): which colour register pixel value n uses.
  void SetAttribute(int n, uint8_t value);
  uint8_t Attribute(int n) const { return attribute_[n & 15]; }
  // Colour register n with 6-bit red, green, blue.
  void SetDac(int n, uint8_t r, uint8_t g, uint8_t b);
  std::array<uint8_t, 3> Dac(int n) const { return dac_[n & 255]; }

  // The 24-bit colour that pixel value v shows now.
  uint32_t ShownRgb(uint8_t v) const;

  // Counts every change that can alter the picture, so a backend can tell
  // whether anything needs presenting.
  uint64_t generation() const { return generation_; }

 private:
  uint8_t Alu(uint8_t data, uint8_t latch) const;

  std::array<std::array<uint8_t, 65536>, 4> planes_{};
  std::array<uint8_t, 4> latches_{};
  std::array<uint8_t, 16> gc_{};
  uint8_t gc_index_ = 0;
  uint8_t seq_index_ = 0;
  uint8_t map_mask_ = 0x0F;
  std::array<uint8_t, 16> attribute_{};
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  uint64_t generation_ = 0;
};

}  // namespace pc
