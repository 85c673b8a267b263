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
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "pc/screen.h"

// The port and memory operations a pixel is drawn with: always inlined, so
// that a loop of pixels is compiled as one piece (GCC and Clang).
#define MEROK_HOT_PATH [[gnu::always_inline]] inline

namespace pc {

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

// A byte offset's four planes in one word: plane p in bits 8p..8p+7, so the
// latches are one word and a write is one word computed byte-wise.
using PlaneWord = uint32_t;

// Bits 0..3 of n spread to the planes: plane p's byte is FFh when bit p is set.
// Arithmetic, not a table: a table's loads might, for all the compiler
// knows, read the adapter's registers, and would pin their stores in loops.
constexpr PlaneWord SpreadPlanes(unsigned n) {
  // Bit p moved to bit 8p, then each of those bits widened to its byte.
  return (((n & 15) * 0x00204081u) & 0x01010101u) * 0xFFu;
}
// A byte repeated in every plane.
constexpr PlaneWord EveryPlane(uint8_t b) { return b * 0x01010101u; }

// One plane of the packed memory as 65536 bytes (read only).
class PlaneBytes {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = uint8_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = uint8_t;

    iterator() = default;
    iterator(const PlaneWord* word, unsigned shift) : word_(word), shift_(shift) {}
    uint8_t operator*() const { return static_cast<uint8_t>(*word_ >> shift_); }
    uint8_t operator[](difference_type n) const { return *(*this + n); }
    iterator& operator++() { return ++word_, *this; }
    iterator operator++(int) { iterator was = *this; ++word_; return was; }
    iterator& operator--() { return --word_, *this; }
    iterator operator--(int) { iterator was = *this; --word_; return was; }
    iterator& operator+=(difference_type n) { return word_ += n, *this; }
    iterator& operator-=(difference_type n) { return word_ -= n, *this; }
    friend iterator operator+(iterator i, difference_type n) { return i += n; }
    friend iterator operator+(difference_type n, iterator i) { return i += n; }
    friend iterator operator-(iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) { return a.word_ - b.word_; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.word_ == b.word_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.word_ <=> b.word_; }

   private:
    const PlaneWord* word_ = nullptr;
    unsigned shift_ = 0;
  };

  PlaneBytes(const PlaneWord* words, unsigned shift) : words_(words), shift_(shift) {}
  static constexpr size_t size() { return 65536; }
  uint8_t operator[](size_t i) const { return static_cast<uint8_t>(words_[i] >> shift_); }
  iterator begin() const { return {words_, shift_}; }
  iterator end() const { return {words_ + size(), shift_}; }

 private:
  const PlaneWord* words_;
  unsigned shift_;
};

class Adapter {
 public:
  Adapter();

  // Mode 10h as the video BIOS sets it: memory cleared, default registers.
  void SetMode10h();

  // Port output. A 16-bit write to an index port sets index and value at once.
  MEROK_HOT_PATH void OutW(uint16_t port, uint16_t value) {
    OutB(port, static_cast<uint8_t>(value & 0xFF));
    OutB(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  }
  MEROK_HOT_PATH void OutB(uint16_t port, uint8_t value) {
    switch (port) {
      case kSequencerPort: seq_index_ = value; break;
      case kSequencerPort + 1:
        if ((seq_index_ & 7) == 2) map_mask_ = value & 0x0FU;
        break;
      case kGraphicsPort: gc_index_ = value & 15U; break;
      case kGraphicsPort + 1: gc_[gc_index_] = value; break;
      default: break;
    }
  }
  // Input status 1 at the given machine time (bit 3 vertical retrace).
  static uint8_t InputStatus(uint64_t now_us) {
    // Bit 3: vertical retrace; bit 0: display disabled (also during retrace).
    return (now_us % kFrameMicros) < kRetraceMicros ? 0x09 : 0x00;
  }
  // The next time the retrace bit changes after now_us.
  static uint64_t NextRetraceEdge(uint64_t now_us) {
    const uint64_t frame_start = now_us - now_us % kFrameMicros;
    const uint64_t retrace_end = frame_start + kRetraceMicros;
    return now_us < retrace_end ? retrace_end : frame_start + kFrameMicros;
  }

  // Video memory at A000h as the processor sees it.
  MEROK_HOT_PATH uint8_t ReadMemory(uint16_t offset) {
    latches_ = memory_[offset];
    if (gc_[kGcMode] & 0x08) {
      // Read mode 1: colour compare. A plane left out by the don't-care
      // register matches whatever it holds.
      const PlaneWord match = ~(latches_ ^ SpreadPlanes(gc_[kGcColorCompare])) | ~SpreadPlanes(gc_[kGcColorDontCare]);
      return static_cast<uint8_t>(match & (match >> 8) & (match >> 16) & (match >> 24));
    }
    return static_cast<uint8_t>(latches_ >> (8 * (gc_[kGcReadMap] & 3)));
  }
  MEROK_HOT_PATH void WriteMemory(uint16_t offset, uint8_t value) {
    // One copy of the write for each function of the rotate register, so
    // that the function is a branch taken the same way pixel after pixel.
    const unsigned function = (gc_[kGcRotate] >> 3) & 3;
    if (function == 0) [[likely]] {
      Write(offset, value, [](PlaneWord data, PlaneWord) { return data; });
      return;
    }
    switch (function) {
      case 1: Write(offset, value, [](PlaneWord data, PlaneWord latch) { return data & latch; }); break;
      case 2: Write(offset, value, [](PlaneWord data, PlaneWord latch) { return data | latch; }); break;
      default: Write(offset, value, [](PlaneWord data, PlaneWord latch) { return data ^ latch; }); break;
    }
  }

  // Direct access for the kernel and the presentation.
  uint8_t Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
    const PlaneWord w = memory_[static_cast<size_t>(y * kBytesPerRow + x / 8)] >> (7 - x % 8);
    return static_cast<uint8_t>((w & 1) | ((w >> 7) & 2) | ((w >> 14) & 4) | ((w >> 21) & 8));
  }
  void SetPixel(int x, int y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    PlaneWord& word = memory_[static_cast<size_t>(y * kBytesPerRow + x / 8)];
    const PlaneWord bit = EveryPlane(static_cast<uint8_t>(0x80 >> (x % 8)));
    word = (word & ~bit) | (SpreadPlanes(colour) & bit);
    ++generation_;
  }
  // The word at offset takes value's bits where mask is set, its own elsewhere.
  void Merge(uint16_t offset, PlaneWord value, PlaneWord mask) {
    PlaneWord& word = memory_[offset];
    word = (word & ~mask) | (value & mask);
    ++generation_;
  }
  // Every pixel of the rectangle x1..x2, y1..y2 (inclusive, clipped to the
  // screen) set to colour, a byte's pixels at a time.
  void Fill(int x1, int y1, int x2, int y2, uint8_t colour);
  // Plane p's 64 KB, byte by byte.
  PlaneBytes Plane(int p) const { return PlaneBytes(memory_.data(), 8 * static_cast<unsigned>(p & 3)); }
  // The four planes of every offset, one word each (plane p in bits 8p..8p+7).
  const std::array<PlaneWord, 65536>& memory() const { return memory_; }

  uint8_t gc(uint8_t index) const { return static_cast<uint8_t>(gc_[index & 15]); }
  uint8_t map_mask() const { return static_cast<uint8_t>(map_mask_); }
  std::array<uint8_t, 4> latches() const {
    return {static_cast<uint8_t>(latches_), static_cast<uint8_t>(latches_ >> 8), static_cast<uint8_t>(latches_ >> 16),
            static_cast<uint8_t>(latches_ >> 24)};
  }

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
  // The data rotated right by the rotate register's count.
  uint8_t Rotated(uint8_t value) const {
    const unsigned rotate = gc_[kGcRotate] & 7;
    return static_cast<uint8_t>((value >> rotate) | (value << ((8 - rotate) & 7)));
  }
  // A write with the function `alu` of the rotate register, data combined
  // with the latches.
  template <class Alu>
  MEROK_HOT_PATH void Write(uint16_t offset, uint8_t value, Alu alu) {
    // Bits of the planes the map mask enables take the new value; of those,
    // the bits the bit mask leaves out take the latches'.
    const PlaneWord written = SpreadPlanes(map_mask_);
    PlaneWord mask = EveryPlane(static_cast<uint8_t>(gc_[kGcBitMask]));
    PlaneWord data;
    switch (gc_[kGcMode] & 3) {
      case 1:
        // The latches as they are, bit mask and function ignored.
        data = latches_;
        mask = ~PlaneWord{0};
        break;
      case 2:
        data = alu(SpreadPlanes(value), latches_);
        break;
      case 3:
        mask &= EveryPlane(Rotated(value));
        data = alu(SpreadPlanes(gc_[kGcSetReset]), latches_);
        break;
      default: {
        const PlaneWord enabled = SpreadPlanes(gc_[kGcEnableSetReset]);
        data = alu((SpreadPlanes(gc_[kGcSetReset]) & enabled) | (EveryPlane(Rotated(value)) & ~enabled), latches_);
        break;
      }
    }
    PlaneWord& word = memory_[offset];
    // Grouped so that, when the latches were just loaded from this word,
    // the compiler sees the two as one.
    word = (data & (mask & written)) | ((latches_ & (~mask & written)) | (word & ~written));
    ++generation_;
  }

  std::array<PlaneWord, 65536> memory_;  // cleared by the mode set in the constructor
  PlaneWord latches_ = 0;
  // The registers have a type of their own: not a byte type, whose stores
  // may alias anything, and not the planes' word type, whose stores may
  // alias the registers. Either would keep the compiler from holding the
  // adapter's state in registers across a run of pixels.
  using Register = uint16_t;
  std::array<Register, 16> gc_{};
  Register gc_index_ = 0;
  Register seq_index_ = 0;
  Register map_mask_ = 0x0F;
  std::array<uint8_t, 16> attribute_{};
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  uint64_t generation_ = 0;
};

}  // namespace pc
