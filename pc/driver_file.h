// The kernel's driver file EGAVGA.BGI: a signed, checksummed bundle of what
// the kernel loads at start-up: the start-up palette and the 8 x 8 font.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pc {

struct DriverData {
  std::array<uint8_t, 16> attributes;             // attribute registers 0..15
  std::array<uint8_t, 64 * 3> dac;                // colour registers 0..63, 6-bit
  std::array<uint8_t, 256 * 8> font;              // glyphs, 8 rows each, top bit left
};

constexpr char kDriverFileName[] = "EGAVGA.BGI";

std::vector<uint8_t> EncodeDriver(const DriverData& data);
// Empty when the bytes are not a valid driver file.
std::optional<DriverData> DecodeDriver(std::span<const uint8_t> bytes);

uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace pc
