// PNG inputs for the fuzzers: a mutated chunk almost always fails its CRC,
// and libpng refuses it. The targets read an input with every CRC made
// right, so mutations reach the decoding, and read it as it is as well
// where that is a different read: where a wrong CRC stops libpng before the
// image data. libpng checks a chunk's CRC once it has read the chunk whole,
// and the image data's only after decoding them; reading such an input as
// it is would decode the same picture once more only to end in libpng's
// refusal.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

// The CRC a chunk of `length` data bytes at `at` must have.
inline uint32_t ChunkCrc(std::span<const uint8_t> png, size_t at, uint32_t length) {
  return static_cast<uint32_t>(::crc32(::crc32(0, nullptr, 0), png.data() + at + 4, static_cast<uInt>(length + 4)));
}

inline uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Whether libpng stops at a wrong CRC before the image data: one in a
// critical chunk (IHDR, PLTE) ahead of the first IDAT. (An ancillary
// chunk's wrong CRC only warns.)
inline bool WrongCrcStopsBeforeTheImage(std::span<const uint8_t> png) {
  constexpr size_t kSignature = 8;
  size_t at = kSignature;
  while (at + 12 <= png.size()) {
    const uint32_t length = BigEndian32(png.data() + at);
    if (length > png.size() - at - 12) return false;
    const uint8_t* type = png.data() + at + 4;
    if (type[0] == 'I' && type[1] == 'D' && type[2] == 'A' && type[3] == 'T') return false;
    const bool critical = (type[0] & 0x20) == 0;
    if (critical && BigEndian32(png.data() + at + 8 + length) != ChunkCrc(png, at, length)) return true;
    at += 12 + length;
  }
  return false;
}

// The bytes with the CRC of every whole chunk after the signature set to
// match its type and data; bytes after the last whole chunk stay as they
// are. Empty when every CRC was right already (or there is no chunk).
inline std::vector<uint8_t> WithChunkCrcsFixed(std::span<const uint8_t> png) {
  constexpr size_t kSignature = 8;
  std::vector<uint8_t> out(png.begin(), png.end());
  bool changed = false;
  size_t at = kSignature;
  while (at + 12 <= out.size()) {
    const uint32_t length = BigEndian32(out.data() + at);
    if (length > out.size() - at - 12) break;
    const size_t crc_at = at + 8 + length;
    const uint32_t crc = ChunkCrc(out, at, length);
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
