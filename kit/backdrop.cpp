#include "kit/backdrop.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kit/graphics.h"

namespace kit {

namespace {

constexpr unsigned kRowWidth = 640;
constexpr unsigned kRowCount = 350;

// A row that a run carried past column 639 never reaches column 640 again,
// so it never ends; the column is held here, past the row's end, so that it
// can grow no further (and never wraps back onto the screen).
constexpr unsigned kPastRowEnd = kRowWidth + 1;

// The longest run, rounded up to whole 8-byte stores.
constexpr unsigned kRunSpan = 64;

// One row as the data gives it. Every run is stored kRunSpan bytes long
// whatever its count (the next run or pixel writes over the excess), and a
// row carried past its end writes into the slack behind it.
using RowBuffer = std::array<uint8_t, kPastRowEnd + kRunSpan + 7>;

void StoreRun(RowBuffer& row, unsigned x, uint8_t value) {
  const uint64_t eight = value * 0x0101010101010101ull;
  for (unsigned i = 0; i < kRunSpan; i += 8) std::memcpy(row.data() + x + i, &eight, 8);
}

// Pixels x, x + 8, x + 16, ... of the first `count` of row y, where x is
// `bit`; with the bit fixed the compiler knows each pixel's mask and byte.
template <unsigned bit>
void PaintEighth(Kit& k, unsigned y, const std::array<uint16_t, kRowWidth>& row, unsigned count) {
  // Bounds the compiler can see: every pixel is on the screen.
  if (y >= kRowCount) return;
  count = std::min(count, kRowWidth);
  for (unsigned byte = 0; 8 * byte + bit < count; ++byte) {
    PutPixelDirect(k, static_cast<int16_t>(8 * byte + bit), static_cast<int16_t>(y),
                   static_cast<uint8_t>(row[8 * byte + bit]));
  }
}

// Paints the first `count` pixels of row y. Every pixel of a picture is
// painted once, so their order does not change the picture: a row goes
// pixels 0, 8, 16, ... first, then 1, 9, 17, ..., so that neighbouring
// pixels, which share a byte of video memory, are never painted one right
// after the other, where each would wait for the write before it.
void PaintRow(Kit& k, unsigned y, const RowBuffer& bytes, unsigned count) {
  // The pixels are read as 16-bit values while painting: a byte-typed read
  // might, for all the compiler knows, read the adapter's registers, and
  // would pin their stores inside the loop.
  std::array<uint16_t, kRowWidth> row;
  std::copy_n(bytes.begin(), kRowWidth, row.begin());
  PaintEighth<0>(k, y, row, count);
  PaintEighth<1>(k, y, row, count);
  PaintEighth<2>(k, y, row, count);
  PaintEighth<3>(k, y, row, count);
  PaintEighth<4>(k, y, row, count);
  PaintEighth<5>(k, y, row, count);
  PaintEighth<6>(k, y, row, count);
  PaintEighth<7>(k, y, row, count);
}

// The run-length decoder: rows are filled in a buffer and painted whole.
class Decoder {
 public:
  explicit Decoder(Kit& k) : k_(k) {}

  bool done() const { return y_ == kRowCount; }

  // The bytes of one block of the file, in order.
  void Feed(const uint8_t* data, size_t size) {
    size_t i = 0;
    if (pending_ != 0 && size != 0 && !done()) {
      // The value of a count byte that ended the block before.
      Put(pending_, data[0]);
      pending_ = 0;
      i = 1;
    }
    // Whole tokens: a single pixel, a count byte with its value, or a count
    // byte of zero, which stands alone.
    while (i + 1 < size && !done()) {
      const uint8_t b = data[i];
      const bool counted = b >= 0xC0;
      const unsigned count = counted ? b & 0x3Fu : 1u;
      Put(count, counted ? data[i + 1] : b);
      i += (counted && count != 0) ? 2 : 1;
    }
    if (i < size && !done()) {
      // The block's last byte.
      const uint8_t b = data[i];
      if (b >= 0xC0) {
        pending_ = b & 0x3F;
      } else {
        Put(1, b);
      }
    }
  }

  // A row the data left unfinished (the file ended, or a run carried it
  // past its end) shows the pixels it got.
  void Finish() {
    if (!done()) PaintRow(k_, y_, row_, std::min(x_, kRowWidth));
  }

 private:
  // count pixels of this value at the current column.
  void Put(unsigned count, uint8_t value) {
    StoreRun(row_, x_, value);
    x_ += count;
    if (x_ < kRowWidth) return;
    if (x_ == kRowWidth) {
      PaintRow(k_, y_, row_, kRowWidth);
      x_ = 0;
      ++y_;
    } else {
      x_ = kPastRowEnd;
    }
  }

  Kit& k_;
  RowBuffer row_{};
  unsigned x_ = 0, y_ = 0;
  unsigned pending_ = 0;  // count of a count byte still waiting for its value byte
};

}  // namespace

void LoadBackdrop(Kit& k, const char* name) {
  pc::DosFile file = k.pc.files.Open(name, pc::kAccessReadWrite);
  if (!file.ok()) k.pc.Halt(2);

  std::array<uint8_t, kBackdropBlockBytes> buffer{};
  Decoder decoder(k);
  size_t got;
  do {
    got = file.Read(buffer.data(), buffer.size());
    decoder.Feed(buffer.data(), got);
  } while (got != 0 && !decoder.done());
  decoder.Finish();

  // The trailer. A file shorter than the trailer has no trailer position and
  // nothing is read for it (its palette stays as it was). The buffer is
  // cleared first, so that a read that brings nothing leaves no picture byte
  // behind to be taken for the marker. Errors are not reported: the marker
  // is the only test.
  const uint64_t size = file.Size();
  buffer.fill(0);
  if (size >= kBackdropTrailerBytes && file.Seek(size - kBackdropTrailerBytes)) {
    file.Read(buffer.data(), kBackdropTrailerBytes);
  }
  if (buffer[0] == kBackdropPaletteMarker) {
    for (size_t i = 1; i <= k.palette.size(); ++i) k.palette[i - 1] = static_cast<uint8_t>(buffer[i] >> 2);
  }
  file.Close();
}

}  // namespace kit
