#include "kit/backdrop.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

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

// The eight pixels of one byte of video memory, x0 to x0 + 7 of row y,
// each through the controller as PutPixelDirect paints it (they are on the
// screen). The compiler sees all eight reach the same word, so the word
// stays in a register from the first pixel's read to the last one's write.
template <unsigned... bit>
MEROK_HOT_PATH void PaintByte(Kit& k, unsigned x0, unsigned y, const uint16_t* pixels,
                              std::integer_sequence<unsigned, bit...>) {
  const auto offset = static_cast<uint16_t>(y * pc::kBytesPerRow + x0 / 8);
  (PutPixelAt(k, offset, static_cast<uint8_t>(0x80 >> bit), static_cast<uint8_t>(pixels[bit])), ...);
}

// Paints the first `count` pixels of row y.
void PaintRow(Kit& k, unsigned y, const RowBuffer& bytes, unsigned count) {
  // Bounds the compiler can see: every pixel is on the screen.
  if (y >= kRowCount) return;
  count = std::min(count, kRowWidth);
  // The pixels are read as 16-bit values while painting: a byte-typed read
  // might, for all the compiler knows, read the adapter's registers, and
  // would pin their stores inside the loop.
  std::array<uint16_t, kRowWidth> row;
  std::copy_n(bytes.begin(), kRowWidth, row.begin());
  unsigned x = 0;
  for (; x + 8 <= count; x += 8) PaintByte(k, x, y, row.data() + x, std::make_integer_sequence<unsigned, 8>());
  for (; x < count; ++x) PutPixelDirect(k, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(row[x]));
}

// The run-length decoder: rows are filled in a buffer and painted whole.
class Decoder {
 public:
  explicit Decoder(Kit& k) : k_(k) {}

  bool done() const { return at_.y == kRowCount; }

  // The bytes of one block of the file, in order.
  void Feed(const uint8_t* data, size_t size) {
    // The position is worked on in a local: the buffer's byte stores could,
    // for all the compiler knows, change a member.
    Position at = at_;
    size_t i = 0;
    if (pending_ != 0 && size != 0 && at.y != kRowCount) {
      // The value of a count byte that ended the block before.
      Put(at, pending_, data[0]);
      pending_ = 0;
      i = 1;
    }
    // Whole tokens: a single pixel, a count byte with its value, or a count
    // byte of zero, which stands alone.
    while (i + 1 < size && at.y != kRowCount) {
      const uint8_t b = data[i];
      const bool counted = b >= 0xC0;
      const unsigned count = counted ? b & 0x3Fu : 1u;
      Put(at, count, counted ? data[i + 1] : b);
      i += (counted && count != 0) ? 2 : 1;
    }
    if (i < size && at.y != kRowCount) {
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
  // past its end) shows the pixels it got.
  void Finish() {
    if (!done()) PaintRow(k_, at_.y, row_, std::min(at_.x, kRowWidth));
  }

 private:
  struct Position {
    unsigned x = 0, y = 0;
  };

  // count pixels of this value at the current column.
  void Put(Position& at, unsigned count, uint8_t value) {
    StoreRun(row_, at.x, value);
    at.x += count;
    if (at.x < kRowWidth) return;
    if (at.x == kRowWidth) {
      PaintRow(k_, at.y, row_, kRowWidth);
      at.x = 0;
      ++at.y;
    } else {
      at.x = kPastRowEnd;
    }
  }

  Kit& k_;
  RowBuffer row_{};
  Position at_;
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
