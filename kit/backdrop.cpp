#include "kit/backdrop.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "kit/graphics.h"

namespace kit {

namespace {

using formats::backdrop::RowBuffer;

constexpr unsigned kRowWidth = formats::backdrop::kWidth;
constexpr unsigned kRowCount = formats::backdrop::kHeight;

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

}  // namespace

void LoadBackdrop(Kit& k, const char* name) {
  pc::DosFile file = k.pc.files.OpenData(name, pc::kAccessReadWrite);
  if (!file.ok()) k.pc.Halt(2);

  std::array<uint8_t, kBackdropBlockBytes> buffer{};
  formats::backdrop::RowDecoder decoder(
      [&k](unsigned y, const RowBuffer& row, unsigned count) { PaintRow(k, y, row, count); });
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
  if (size >= formats::backdrop::kTrailerBytes && file.Seek(size - formats::backdrop::kTrailerBytes)) {
    file.Read(buffer.data(), formats::backdrop::kTrailerBytes);
  }
  if (buffer[0] == formats::backdrop::kPaletteMarker) {
    for (size_t i = 1; i <= k.palette.size(); ++i) k.palette[i - 1] = static_cast<uint8_t>(buffer[i] >> 2);
  }
  file.Close();
}

}  // namespace kit
