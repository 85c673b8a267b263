// PNG pictures read from memory through libpng, for the tools that take
// pictures in (merokfile, pppconv). An indexed picture keeps its palette
// indices; any other is widened to eight-bit RGBA. Safe on any input bytes:
// ancillary chunks are skipped unread and chunk allocations are bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace png_io {

struct PngRgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const PngRgba&) const = default;
};

struct PngImage {
  int width = 0;
  int height = 0;
  bool indexed = false;          // colour type "palette"
  std::vector<PngRgba> palette;  // indexed: the entries, with their tRNS alpha
  std::vector<uint8_t> pixels;   // row by row: an index a pixel, else RGBA
};

enum class PngReadStatus {
  kRead,
  kNotPng,       // no PNG signature
  kRefusedSize,  // the header's size was not accepted; nothing else was read
  kBroken,       // libpng refused the data
  kNoMemory,     // libpng could not start
};

struct PngDecode {
  PngReadStatus status = PngReadStatus::kNotPng;
  std::string error;  // libpng's own words for kBroken
  PngImage image;     // width and height once the header was read
};

struct PngReadRules {
  // Whether a picture of this size is read at all.
  std::function<bool(int width, int height)> accept_size;
  // Sixteen-bit channels: the high byte (true) or rounded to eight bits.
  bool sixteen_bit_high_byte = false;
  // A longer side is broken data to libpng itself; 0 leaves libpng's limit.
  uint32_t max_side = 0;
};

PngDecode DecodePng(std::span<const uint8_t> bytes, const PngReadRules& rules);

// The same read handing on one row at a time, in the layout of
// PngImage::pixels, for a reader that keeps less than the whole picture;
// image.pixels stays empty. Rows come in order, each once, and only once
// the size was accepted. An interlaced picture is read whole first (libpng
// puts its passes together in one picture). On kBroken some rows may have
// been handed on already.
using PngRowSink = std::function<void(int y, std::span<const uint8_t> row)>;
PngDecode DecodePngRows(std::span<const uint8_t> bytes, const PngReadRules& rules, const PngRowSink& on_row);

}  // namespace png_io
