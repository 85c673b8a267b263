// PNG pictures as merokfile takes them in: any PNG read as RGBA (with the
// palette index of every pixel kept for indexed pictures). They are written
// with png_io::EncodeIndexedPng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "png/png_read.h"

namespace merokfile {

using Rgba = png_io::PngRgba;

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

}  // namespace merokfile
