#include "kit/backdrop.h"

#include <array>

#include "kit/graphics.h"

namespace kit {

namespace {

constexpr uint16_t kRowWidth = 640;
constexpr uint16_t kRowCount = 350;

// A row that a run carried past column 639 never reaches column 640 again,
// so it never ends; the column is held here, past the row's end, so that it
// can grow no further (and never wraps back onto the screen).
constexpr uint16_t kPastRowEnd = kRowWidth + 1;

uint16_t Advance(uint16_t x, unsigned count) {
  const unsigned next = x + count;
  return next > kRowWidth ? kPastRowEnd : static_cast<uint16_t>(next);
}

}  // namespace

void LoadBackdrop(Kit& k, const char* name) {
  pc::DosFile file = k.pc.files.Open(name, pc::kAccessReadWrite);
  if (!file.ok()) k.pc.Halt(2);

  std::array<uint8_t, kBackdropBlockBytes> buffer{};
  uint16_t x = 0, y = 0;
  uint8_t pending = 0;  // count of a count byte still waiting for its value byte
  size_t got;
  do {
    got = file.Read(buffer.data(), buffer.size());
    for (size_t i = 0; i < got && y < kRowCount; ++i) {
      const uint8_t b = buffer[i];
      if (pending != 0) {
        for (unsigned p = 0; p < pending && x + p < kRowWidth; ++p) {
          PutPixelDirect(k, static_cast<int16_t>(x + p), static_cast<int16_t>(y), b);
        }
        x = Advance(x, pending);
        pending = 0;
      } else if (b >= 0xC0) {
        pending = b & 0x3F;
      } else {
        if (x < kRowWidth) PutPixelDirect(k, static_cast<int16_t>(x), static_cast<int16_t>(y), b);
        x = Advance(x, 1);
      }
      if (x == kRowWidth) {
        x = 0;
        ++y;
      }
    }
  } while (got != 0 && y != kRowCount);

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
