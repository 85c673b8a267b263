// Pieces of PNG files for the tests of the PNG readers, and the process's
// peak memory, to show that a reader does not keep what it has no use for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace testing_support {

// A chunk of this type and data with its CRC.
std::vector<uint8_t> Chunk(std::string_view type, const std::vector<uint8_t>& data);
// A zTXt chunk whose text unpacks to this many bytes.
std::vector<uint8_t> PackedTextChunk(size_t unpacked);
// `count` such chunks put into a PNG right after its header.
void InsertPackedText(std::vector<uint8_t>& png, size_t unpacked, int count);

// A PNG of rows of pixels in a libpng format (for colour-mapped formats with
// a colour map of RGB entries), as libpng's own simplified writer makes it.
std::vector<uint8_t> SimplifiedPng(uint32_t format, const std::vector<uint8_t>& data, uint32_t width, uint32_t height,
                                   const std::vector<uint8_t>& colour_map = {});

// Resets the process's peak resident size (false when the system cannot),
// and reads it in kB since the last reset (-1 when the system does not tell).
bool ResetPeakResident();
long PeakResidentKb();

}  // namespace testing_support
