// The backdrop loader on any file: the bytes become the picture file, a fresh
// headless machine starts graphics and paints it. Afterwards the screen must
// show exactly what the file's run-length code says, the colours must come
// from the trailer exactly when its marker is there, and no plane byte past
// the screen may have changed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/backdrop.h"
#include "kit/graphics.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kName = "BACKDROP.PPP";
constexpr int kWidth = 640, kHeight = 350;

// The picture the file describes, worked out independently of the loader:
// pixel values row by row, 0 where nothing is painted.
std::vector<uint8_t> ExpectedPixels(const uint8_t* data, size_t size) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0);
  int x = 0, y = 0;
  bool stuck = false;  // a run went past column 639: this row never ends
  size_t i = 0;
  auto paint = [&](int count, uint8_t value) {
    if (stuck) return;
    for (int c = 0; c < count && x + c < kWidth; ++c) {
      pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x + c)] = value & 15;
    }
    if (x + count > kWidth) {
      stuck = true;
    } else {
      x += count;
    }
    if (x == kWidth) {
      x = 0;
      ++y;
    }
  };
  while (i < size && y < kHeight) {
    const uint8_t b = data[i++];
    if (b >= 0xC0) {
      const int count = b & 0x3F;
      // A zero count takes no value byte.
      if (count == 0) continue;
      if (i == size) break;
      paint(count, data[i++]);
    } else {
      paint(1, b);
    }
  }
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteScratchFile(kName, {data, size});
  fuzz::Headless h;
  pc::Machine& m = h.machine();
  kit::Kit k(m);
  // No 6-bit value is 77h: whatever still holds it was left alone.
  k.palette.fill(0x77);
  try {
    kit::StartGraphics(k);
    kit::LoadBackdrop(k, kName);
  } catch (const pc::ProgramEnd& end) {
    fuzz::Fail(__FILE__, __LINE__, "the program ended with code " + std::to_string(end.code));
  }

  FUZZ_CHECK(fuzz::PlanesBeyondScreenClear(m.adapter), "plane memory past the screen changed");

  // The screen as plane bytes, compared whole; a difference is then found
  // pixel by pixel for the message.
  const std::vector<uint8_t> expected = ExpectedPixels(data, size);
  std::array<std::vector<uint8_t>, 4> planes;
  for (auto& plane : planes) plane.assign(fuzz::kScreenPlaneBytes, 0);
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto bit = static_cast<uint8_t>(0x80 >> (i % 8));
    for (int p = 0; p < 4; ++p) {
      if ((expected[i] >> p) & 1) planes[static_cast<size_t>(p)][i / 8] |= bit;
    }
  }
  for (int p = 0; p < 4; ++p) {
    if (std::equal(planes[static_cast<size_t>(p)].begin(), planes[static_cast<size_t>(p)].end(),
                   m.adapter.Plane(p).begin())) {
      continue;
    }
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t want = expected[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
        FUZZ_CHECK(m.adapter.Pixel(x, y) == want, "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                                                      std::to_string(m.adapter.Pixel(x, y)) + ", the file says " +
                                                      std::to_string(want));
      }
    }
  }

  const bool has_marker = size >= kit::kBackdropTrailerBytes &&
                          data[size - kit::kBackdropTrailerBytes] == kit::kBackdropPaletteMarker;
  for (size_t i = 0; i < k.palette.size(); ++i) {
    const uint8_t want = has_marker ? static_cast<uint8_t>(data[size - kit::kBackdropTrailerBytes + 1 + i] >> 2) : 0x77;
    FUZZ_CHECK(k.palette[i] == want, "palette byte " + std::to_string(i) + " is " + std::to_string(k.palette[i]) +
                                         ", should be " + std::to_string(want));
  }
  return 0;
}
