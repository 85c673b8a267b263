#include "merokfile/png_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace merokfile {

namespace {

// Everything a libpng run touches lives here, outside the frame that calls
// setjmp, so a libpng error (a longjmp back) leaves it in a defined state.
struct Codec {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = "";
  std::vector<uint8_t> output;
};

void OnError(png_structp png, png_const_charp message) {
  auto* codec = static_cast<Codec*>(png_get_error_ptr(png));
  std::snprintf(codec->message, sizeof codec->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep data, size_t count) {
  auto* codec = static_cast<Codec*>(png_get_io_ptr(png));
  codec->output.insert(codec->output.end(), data, data + count);
}

void Flush(png_structp) {}

bool WriteRows(Codec& c, int width, int height, std::span<const uint8_t> indices, std::span<const Rgba> palette) {
  if (setjmp(png_jmpbuf(c.png))) return false;
  png_set_write_fn(c.png, &c, WriteBytes, Flush);
  const int bit_depth = palette.size() <= 16 ? 4 : 8;
  png_set_IHDR(c.png, c.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bit_depth,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color entries[256];
  png_byte alpha[256];
  int alpha_count = 0;
  for (size_t i = 0; i < palette.size(); ++i) {
    entries[i] = {palette[i].r, palette[i].g, palette[i].b};
    alpha[i] = palette[i].a;
    if (palette[i].a != 255) alpha_count = static_cast<int>(i) + 1;
  }
  png_set_PLTE(c.png, c.info, entries, static_cast<int>(palette.size()));
  if (alpha_count > 0) png_set_tRNS(c.png, c.info, alpha, alpha_count, nullptr);
  png_write_info(c.png, c.info);
  if (bit_depth < 8) png_set_packing(c.png);
  for (int y = 0; y < height; ++y) {
    png_write_row(c.png, indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
  }
  png_write_end(c.png, c.info);
  return true;
}

}  // namespace

PngRead DecodePng(std::span<const uint8_t> bytes) {
  PngRead result;
  pc::PngReadRules rules;
  rules.accept_size = [](int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) <= kMaxPicturePixels; };
  rules.max_side = 1u << 16;
  pc::PngDecode read = pc::DecodePng(bytes, rules);
  switch (read.status) {
    case pc::PngReadStatus::kNotPng: result.error = "not a PNG picture"; return result;
    case pc::PngReadStatus::kRefusedSize: result.error = "a broken PNG picture (the picture is too large)"; return result;
    case pc::PngReadStatus::kBroken: result.error = "a broken PNG picture (" + read.error + ")"; return result;
    case pc::PngReadStatus::kNoMemory: result.error = "out of memory"; return result;
    case pc::PngReadStatus::kRead: break;
  }
  const pc::PngImage& image = read.image;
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
      if (v >= image.palette.size()) {
        result.error = "a broken PNG picture (a pixel of colour " + std::to_string(v) + " beyond the palette)";
        return result;
      }
      picture.pixels[i] = image.palette[v];
    }
  } else {
    for (size_t i = 0; i < count; ++i) {
      picture.pixels[i] = {image.pixels[4 * i], image.pixels[4 * i + 1], image.pixels[4 * i + 2], image.pixels[4 * i + 3]};
    }
  }
  result.picture = std::move(picture);
  return result;
}

std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const Rgba> palette) {
  if (width < 1 || height < 1 || palette.empty() || palette.size() > 256 ||
      indices.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return {};
  }
  Codec c;
  c.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &c, OnError, OnWarning);
  if (c.png) c.info = png_create_info_struct(c.png);
  if (!c.png || !c.info) {
    png_destroy_write_struct(&c.png, &c.info);
    return {};
  }
  const bool ok = WriteRows(c, width, height, indices, palette);
  png_destroy_write_struct(&c.png, &c.info);
  if (!ok) return {};
  return std::move(c.output);
}

}  // namespace merokfile
