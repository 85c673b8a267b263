// The backdrop picture file (.ppp): a full-screen 640 x 350 picture with the
// sixteen colours of the screen in its trailer.
//
// File layout, L bytes, no header:
//   0 .. L-770   run-length coded pixels, rows of 640 from the top, 350 rows;
//                C0h..FFh is a count byte (low six bits 0..63) whose next byte
//                is the value of that many pixels, 00h..BFh a single pixel
//   L-769        palette marker 12
//   L-768        256 x (red, green, blue), 0..255; colours 0..15 are used
//
// The programs read it with kit::LoadBackdrop through RowDecoder; the
// encoder here makes the files (the build's painter, pppconv).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "formats/palette.h"
#include "pc/screen.h"

namespace formats::backdrop {

constexpr int kWidth = pc::kScreenWidth;
constexpr int kHeight = pc::kScreenHeight;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
constexpr size_t kTrailerBytes = 769;
constexpr uint8_t kPaletteMarker = 12;
constexpr int kMaxRun = 63;

// ---- Reading ----

// A row that a run carried past column 639 never reaches column 640 again,
// so it never ends; the column is held here, past the row's end, so that it
// can grow no further (and never wraps back onto the screen).
constexpr unsigned kPastRowEnd = kWidth + 1;

// The longest run, rounded up to whole 8-byte stores.
constexpr unsigned kRunSpan = 64;

// One row as the data gives it. Every run is stored kRunSpan bytes long
// whatever its count (the next run or pixel writes over the excess), and a
// row carried past its end writes into the slack behind it.
using RowBuffer = std::array<uint8_t, kPastRowEnd + kRunSpan + 7>;

// The run-length decoder: rows are filled in a buffer and handed on whole,
// on_row(y, row, count) with the first `count` pixels of row y valid. A row
// ends when its column reaches exactly 640; a run that would pass column 639
// leaves the row unended, so the rest of the data hands on nothing.
template <typename OnRow>
class RowDecoder {
 public:
  explicit RowDecoder(OnRow on_row) : on_row_(on_row) {}

  bool done() const { return at_.y == static_cast<unsigned>(kHeight); }
  // The rows handed on so far.
  int rows() const { return static_cast<int>(at_.y); }

  // The next bytes of the file, in order, in blocks of any size.
  void Feed(const uint8_t* data, size_t size) {
    // The position is worked on in a local: the buffer's byte stores could,
    // for all the compiler knows, change a member.
    Position at = at_;
    size_t i = 0;
    if (pending_ != 0 && size != 0 && !Done(at)) {
      // The value of a count byte that ended the block before.
      Put(at, pending_, data[0]);
      pending_ = 0;
      i = 1;
    }
    // Whole tokens: a single pixel, a count byte with its value, or a count
    // byte of zero, which stands alone.
    while (i + 1 < size && !Done(at)) {
      const uint8_t b = data[i];
      const bool counted = b >= 0xC0;
      const unsigned count = counted ? b & 0x3Fu : 1u;
      Put(at, count, counted ? data[i + 1] : b);
      i += (counted && count != 0) ? 2 : 1;
    }
    if (i < size && !Done(at)) {
      // The block's last byte.
      const uint8_t b = data[i];
      if (b >= 0xC0) {
        pending_ = b & 0x3F;
      } else {
        Put(at, 1, b);
      }
    }
    at_ = at;
  }

  // A row the data left unfinished (the file ended, or a run carried it
  // past its end) is handed on with the pixels it got.
  void Finish() {
    if (!done()) on_row_(at_.y, row_, std::min(at_.x, static_cast<unsigned>(kWidth)));
  }

 private:
  struct Position {
    unsigned x = 0, y = 0;
  };

  static bool Done(const Position& at) { return at.y == static_cast<unsigned>(kHeight); }

  static void StoreRun(RowBuffer& row, unsigned x, uint8_t value) {
    const uint64_t eight = value * 0x0101010101010101ull;
    for (unsigned i = 0; i < kRunSpan; i += 8) std::memcpy(row.data() + x + i, &eight, 8);
  }

  // count pixels of this value at the current column.
  void Put(Position& at, unsigned count, uint8_t value) {
    StoreRun(row_, at.x, value);
    at.x += count;
    if (at.x < static_cast<unsigned>(kWidth)) return;
    if (at.x == static_cast<unsigned>(kWidth)) {
      on_row_(at.y, row_, static_cast<unsigned>(kWidth));
      at.x = 0;
      ++at.y;
    } else {
      at.x = kPastRowEnd;
    }
  }

  OnRow on_row_;
  RowBuffer row_{};
  Position at_;
  unsigned pending_ = 0;  // count of a count byte still waiting for its value byte
};

// The rows (0 to 350) that the run-length code before the trailer of a
// picture file completes, counted as the loader counts them.
int RowsBeforeTrailer(std::span<const uint8_t> file);

// ---- Writing ----

// One row of pixel values appended to out in the run-length code: runs of up
// to 63 as a count byte and a value byte, a lone pixel below C0h as itself.
// A run never goes on into the next row.
void EncodeRow(std::span<const uint8_t> row, std::vector<uint8_t>& out);
// Rows of `width` pixels one after another.
std::vector<uint8_t> EncodeRows(std::span<const uint8_t> pixels, int width = kWidth);
// The 769-byte trailer of sixteen eight-bit colours: the marker 12, then 256
// colours of which the first sixteen are the palette, each component brought
// to 6 bits by rounding (SixBit, the one rule for every eight-bit colour the
// tools take in) and widened again with pc::Widen6 (so the loader's shift by
// two gives the 6-bit value); the rest 0.
std::vector<uint8_t> EncodeTrailer(const Palette& palette);
// A whole picture file from 640 x 350 pixel values and eight-bit colours.
std::vector<uint8_t> EncodePicture(std::span<const uint8_t> pixels, const Palette& palette);

}  // namespace formats::backdrop
