// PNG inputs for the fuzzers: a mutated chunk almost always fails its CRC,
// and libpng then stops before any of our code sees a pixel. The targets
// read each input as it is and, when some chunk's CRC was wrong, once more
// with every CRC made right, so mutations reach the decoding too.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

// The bytes with the CRC of every whole chunk after the signature set to
// match its type and data; bytes after the last whole chunk stay as they
// are. Empty when every CRC was right already (or there is no chunk).
inline std::vector<uint8_t> WithChunkCrcsFixed(std::span<const uint8_t> png) {
  constexpr size_t kSignature = 8;
  std::vector<uint8_t> out(png.begin(), png.end());
  bool changed = false;
  size_t at = kSignature;
  while (at + 12 <= out.size()) {
    const uint32_t length = (uint32_t{out[at]} << 24) | (uint32_t{out[at + 1]} << 16) | (uint32_t{out[at + 2]} << 8) |
                            out[at + 3];
    if (length > out.size() - at - 12) break;
    const size_t crc_at = at + 8 + length;
    const auto crc = static_cast<uint32_t>(
        ::crc32(::crc32(0, nullptr, 0), out.data() + at + 4, static_cast<uInt>(length + 4)));
    const uint8_t want[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                             static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    for (int i = 0; i < 4; ++i) {
      if (out[crc_at + static_cast<size_t>(i)] != want[i]) {
        out[crc_at + static_cast<size_t>(i)] = want[i];
        changed = true;
      }
    }
    at = crc_at + 4;
  }
  if (!changed) out.clear();
  return out;
}

}  // namespace fuzz
