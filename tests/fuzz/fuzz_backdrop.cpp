// The backdrop loader on any file: the bytes become the picture file, a fresh
// headless machine starts graphics and paints it. Afterwards the screen must
// show exactly what the file's run-length code says, the colours must come
// from the trailer exactly when its marker is there, and no plane byte past
// the screen may have changed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kit/backdrop.h"
#include "kit/graphics.h"
#include "tests/fuzz/fuzz_testing.h"

namespace {

constexpr const char* kName = "BACKDROP.PPP";
constexpr int kWidth = 640, kHeight = 350;

// The adapter's layout: an offset's four planes in one word, plane p in bits
// 8p..8p+7, the leftmost pixel in each byte's top bit.
uint32_t Planes(unsigned value) {
  uint32_t w = 0;
  for (unsigned p = 0; p < 4; ++p) {
    if ((value >> p) & 1) w |= 0xFFu << (8 * p);
  }
  return w;
}

uint8_t PixelOf(uint32_t word, int x) {
  const unsigned bit = 7 - static_cast<unsigned>(x % 8);
  uint8_t v = 0;
  for (unsigned p = 0; p < 4; ++p) v = static_cast<uint8_t>(v | (((word >> (8 * p + bit)) & 1) << p));
  return v;
}

// The picture the file describes, worked out independently of the loader,
// as the screen's words (0 where nothing is painted). Runs are set a byte's
// pixels at a time; the words are kept from one input to the next.
const std::vector<uint32_t>& ExpectedScreen(const uint8_t* data, size_t size) {
  static std::vector<uint32_t> words;
  words.assign(fuzz::kScreenPlaneBytes, 0);
  int x = 0, y = 0;
  bool stuck = false;  // a run went past column 639: this row never ends
  size_t i = 0;
  auto paint = [&](int count, uint8_t value) {
    if (stuck) return;
    const uint32_t colour = Planes(value & 15);
    for (int from = x, to = std::min(x + count, kWidth); from < to;) {
      const int byte_end = std::min(to, (from / 8 + 1) * 8);
      const auto bits = static_cast<uint32_t>((0xFF >> (from % 8)) & (0xFF00 >> (byte_end - from / 8 * 8)));
      words[static_cast<size_t>(y * 80 + from / 8)] |= colour & (bits * 0x01010101u);
      from = byte_end;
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
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteScratchFile(kName, {data, size});
  fuzz::Headless h;
  pc::Machine& m = h.machine;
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

  // The screen compared whole; the first difference is named by its pixel.
  const std::vector<uint32_t>& expected = ExpectedScreen(data, size);
  const auto& memory = m.adapter.memory();
  if (std::memcmp(expected.data(), memory.data(), expected.size() * sizeof(uint32_t)) != 0) {
    size_t at = 0;
    while (expected[at] == memory[at]) ++at;
    const int y = static_cast<int>(at / 80);
    int x = static_cast<int>(at % 80) * 8;
    while (PixelOf(expected[at], x) == m.adapter.Pixel(x, y)) ++x;
    fuzz::Fail(__FILE__, __LINE__, "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                                       std::to_string(m.adapter.Pixel(x, y)) + ", the file says " +
                                       std::to_string(PixelOf(expected[at], x)));
  }

  const bool has_marker = size >= formats::backdrop::kTrailerBytes &&
                          data[size - formats::backdrop::kTrailerBytes] == formats::backdrop::kPaletteMarker;
  for (size_t i = 0; i < k.palette.size(); ++i) {
    const uint8_t want = has_marker ? static_cast<uint8_t>(data[size - formats::backdrop::kTrailerBytes + 1 + i] >> 2) : 0x77;
    FUZZ_CHECK(k.palette[i] == want, "palette byte " + std::to_string(i) + " is " + std::to_string(k.palette[i]) +
                                         ", should be " + std::to_string(want));
  }
  return 0;
}
