/*
 * Builds PNG byte streams for reader tests: raw chunks with their CRC, zTXt chunks that inflate to
 * a chosen size, and whole images from libpng's simplified writer. The peak-memory pair uses
 * Linux's /proc files: call ResetPeakResident before the reader runs and PeakResidentKb after it.
 */
#include "tests/support/png_chunks.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <fstream>
#include <string>

namespace testing_support {

std::vector<uint8_t> Chunk(std::string_view type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  out.reserve(12 + data.size());
  // The length is big-endian and counts only the data; the CRC covers the type and data but not
  // the length, and crc32 reads exactly four type bytes.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(data.size() >> shift));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
  return out;
}

std::vector<uint8_t> PackedTextChunk(size_t unpacked) {
  const std::vector<uint8_t> text(unpacked, 'x');
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  // This is the keyword Comment and its terminating zero, then compression method 0 (deflate)
  // ahead of the zlib stream.
  std::vector<uint8_t> data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  const size_t at = data.size();
  data.resize(at + size);
  EXPECT_EQ(compress2(data.data() + at, &size, text.data(), static_cast<uLong>(text.size()), 9), Z_OK);
  data.resize(at + size);
  return Chunk("zTXt", data);
}

bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  // Writing 5 to clear_refs resets the VmHWM peak, and the stream's state shows whether the write
  // succeeded.
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The line reads like "VmHWM:   1234 kB"; stol skips the blanks and stops at the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void InsertPackedText(std::vector<uint8_t>& png, size_t unpacked, int count) {
  const std::vector<uint8_t> chunk = PackedTextChunk(unpacked);
  // This is the 8-byte signature plus IHDR, a 25-byte chunk (4 length, 4 type, 13 data and 4 CRC
  // bytes).
  constexpr size_t kAfterHeader = 8 + 25;
  for (int i = 0; i < count; ++i) png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
}

std::vector<uint8_t> SimplifiedPng(uint32_t format, const std::vector<uint8_t>& data, uint32_t width, uint32_t height,
                                   const std::vector<uint8_t>& colour_map) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colour_map.size() / 3);
  const void* colormap = colour_map.empty() ? nullptr : colour_map.data();
  png_alloc_size_t size = 0;
  // The first call has no buffer and only reports the size needed; a row stride of 0 lets libpng
  // derive the stride from the format and width.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, data.data(), 0, colormap));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, data.data(), 0, colormap));
  out.resize(size);
  return out;
}

}  // namespace testing_support
