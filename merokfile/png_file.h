// PNG pictures in memory, through libpng: any PNG read as RGBA (with the
// palette index of every pixel kept for indexed pictures), and indexed PNGs
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/png_decode.h"

namespace merokfile {

using Rgba = pc::PngRgba;

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;     // row by row, eight bits a channel
  bool indexed = false;         // colour type "palette"
  std::vector<uint8_t> index;   // for an indexed picture: each pixel's palette index

  const Rgba& At(int x, int y) const { return pixels[Offset(x, y)]; }
  size_t Offset(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x); }
};

// Larger pictures are refused rather than read.
constexpr size_t kMaxPicturePixels = size_t{1} << 25;

struct PngRead {
  std::optional<PngPicture> picture;
  std::string error;
};

PngRead DecodePng(std::span<const uint8_t> bytes);

// An indexed PNG of width x height pixels, indices row by row into palette
// (at most 256 entries; entries with alpha below 255 go into a tRNS chunk).
std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const Rgba> palette);

}  // namespace merokfile
