/*
 * Builds the shell's MEROK.KEY and ICONS.DAT bytes by hand from their layouts, and turns a six-bit
 * palette entry into the 0xRRGGBB the screen shows.
 */
#include "tests/support/shell_files.h"

#include "pc/ega_colours.h"

namespace testing_support {

std::vector<uint8_t> KeyFileBytes(const std::vector<std::string>& lines, const std::vector<uint8_t>& flags) {
  // The leading 6 is the length byte of MK-KEY, in the same form as each line.
  std::vector<uint8_t> bytes = {6, 'M', 'K', '-', 'K', 'E', 'Y'};
  for (const std::string& line : lines) {
    bytes.push_back(static_cast<uint8_t>(line.size()));
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  bytes.insert(bytes.end(), flags.begin(), flags.end());
  return bytes;
}

std::vector<uint8_t> IconRecordBytes(std::span<const uint8_t> pixels, uint8_t tail) {
  constexpr int kWidth = 35, kHeight = 25;
  constexpr size_t kRowBytes = 5, kImageBytes = 506, kRecordBytes = 512;
  std::vector<uint8_t> record(kRecordBytes, 0);
  record[0] = kWidth - 1;
  record[2] = kHeight - 1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t v = pixels[static_cast<size_t>(y * kWidth + x)];
      for (int plane = 0; plane < 4; ++plane) {
        if ((v >> plane) & 1) {
          // There are four header bytes, then 20 bytes per row with plane 3 first; pixel (9, 0)
          // with value 1 sets bit 0x40 of byte 4 + 3 * 5 + 1 = 20.
          const size_t at = 4 + (static_cast<size_t>(y) * 4 + static_cast<size_t>(3 - plane)) * kRowBytes + static_cast<size_t>(x / 8);
          record[at] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
  // The image ends at byte 504 (4 + 25 * 20), so bytes 504 and 505 stay zero and tail fills bytes
  // 506 to 511.
  std::fill(record.begin() + kImageBytes, record.end(), tail);
  return record;
}

uint32_t ShownRgb(std::span<const uint8_t> palette, int colour) {
  const size_t i = static_cast<size_t>(3 * colour);
  return (uint32_t{pc::Widen6(palette[i])} << 16) | (uint32_t{pc::Widen6(palette[i + 1])} << 8) | pc::Widen6(palette[i + 2]);
}

}  // namespace testing_support
