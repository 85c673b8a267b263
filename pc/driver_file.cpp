/*
 * Packs a DriverData into the driver file's bytes and back: eight magic bytes, the payload length
 * and its CRC-32 as little-endian words, then attributes, colour registers and font in that order.
 * Decoding accepts only a file of exactly that size whose magic, length and checksum all match.
 */
#include "pc/driver_file.h"

#include <cstring>

namespace pc {

namespace {

constexpr uint8_t kMagic[8] = {'M', 'K', 'D', 'R', 'V', 0x1A, 0x01, 0x00};
constexpr size_t kHeaderSize = 16;
// 16 attribute bytes, 192 colour-register bytes and 2048 font bytes make 2256, so a whole file is
// 2272 bytes.
constexpr size_t kPayloadSize = 16 + 64 * 3 + 256 * 8;

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    // 0u minus the low bit is all ones when that bit is set, so the reflected polynomial is XORed
    // in only then, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::vector<uint8_t> EncodeDriver(const DriverData& data) {
  std::vector<uint8_t> payload;
  payload.insert(payload.end(), data.attributes.begin(), data.attributes.end());
  payload.insert(payload.end(), data.dac.begin(), data.dac.end());
  payload.insert(payload.end(), data.font.begin(), data.font.end());
  std::vector<uint8_t> out(kMagic, kMagic + 8);
  PutLe32(out, static_cast<uint32_t>(payload.size()));
  PutLe32(out, Crc32(payload));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::optional<DriverData> DecodeDriver(std::span<const uint8_t> bytes) {
  // Checking the exact size first keeps every fixed offset read below inside the span.
  if (bytes.size() != kHeaderSize + kPayloadSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, 8) != 0) return std::nullopt;
  if (GetLe32(bytes.data() + 8) != kPayloadSize) return std::nullopt;
  auto payload = bytes.subspan(kHeaderSize);
  if (GetLe32(bytes.data() + 12) != Crc32(payload)) return std::nullopt;
  DriverData d{};
  const uint8_t* p = payload.data();
  std::memcpy(d.attributes.data(), p, 16);
  std::memcpy(d.dac.data(), p + 16, 64 * 3);
  std::memcpy(d.font.data(), p + 16 + 64 * 3, 256 * 8);
  return d;
}

}  // namespace pc
