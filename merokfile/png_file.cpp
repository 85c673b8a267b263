/*
 * Wraps png_io::DecodePng into a PngPicture of RGBA pixels, turning each failure status into a
 * message in PngRead::error. The decoder rules refuse pictures of more than kMaxPicturePixels or
 * with a side over 1 << 16. An indexed picture keeps its raw indices beside the looked-up colours,
 * so later code can tell colour numbers apart even where two palette entries hold the same colour.
 */
#include "merokfile/png_file.h"

#include <algorithm>

namespace merokfile {

PngRead DecodePng(std::span<const uint8_t> bytes) {
  PngRead result;
  png_io::PngReadRules rules;
  // The product is computed in size_t, so large sides cannot overflow int.
  rules.accept_size = [](int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) <= kMaxPicturePixels; };
  rules.max_side = 1u << 16;
  png_io::PngDecode read = png_io::DecodePng(bytes, rules);
  switch (read.status) {
    case png_io::PngReadStatus::kNotPng: result.error = "not a PNG picture"; return result;
    case png_io::PngReadStatus::kRefusedSize: result.error = "a broken PNG picture (the picture is too large)"; return result;
    case png_io::PngReadStatus::kBroken: result.error = "a broken PNG picture (" + read.error + ")"; return result;
    case png_io::PngReadStatus::kNoMemory: result.error = "out of memory"; return result;
    case png_io::PngReadStatus::kRead: break;
  }
  const png_io::PngImage& image = read.image;
  PngPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.indexed = image.indexed;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  picture.pixels.resize(count);
  if (image.indexed) {
    picture.index = image.pixels;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t v = picture.index[i];
      // An index past the palette fails the whole read rather than being clamped or replaced.
      if (v >= image.palette.size()) {
        result.error = "a broken PNG picture (a pixel of colour " + std::to_string(v) + " beyond the palette)";
        return result;
      }
      picture.pixels[i] = image.palette[v];
    }
  } else {
    // Pixels of any other picture are taken four bytes each, in R, G, B, A order.
    for (size_t i = 0; i < count; ++i) {
      picture.pixels[i] = {image.pixels[4 * i], image.pixels[4 * i + 1], image.pixels[4 * i + 2], image.pixels[4 * i + 3]};
    }
  }
  result.picture = std::move(picture);
  return result;
}

}  // namespace merokfile
