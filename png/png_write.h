// PNG pictures written into memory through libpng: the one writer of every
// PNG the programs and tools make (screenshots, merokfile's sheets, pppconv's
// pictures). The same pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "png/png_read.h"

namespace png_io {

// Whether a picture is marked as sRGB (an sRGB chunk, perceptual intent).
enum class Srgb { kUnmarked, kMarked };

// An indexed PNG of width x height pixels, indices row by row into palette
// (1 to 256 entries, 4 bits a pixel for up to 16, else 8; entries with alpha
// below 255 go into a tRNS chunk). Empty when the pixels do not fit.
std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const PngRgba> palette, Srgb srgb);

// An 8-bit RGB PNG (three bytes a pixel, row by row), marked as sRGB.
std::vector<uint8_t> EncodeRgbPng(int width, int height, std::span<const uint8_t> rgb);

// An 8-bit RGBA PNG (four bytes a pixel, straight alpha, row by row), marked
// as sRGB: pictures with soft edges, such as the desktop icons.
std::vector<uint8_t> EncodeRgbaPng(int width, int height, std::span<const uint8_t> rgba);

}  // namespace png_io
