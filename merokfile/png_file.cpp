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
  // Reading
  std::span<const uint8_t> input;
  size_t position = 0;
  std::vector<uint8_t> rows;
  std::vector<png_bytep> row_pointers;
  int width = 0, height = 0;
  bool indexed = false;
  std::vector<Rgba> palette;
  // Writing
  std::vector<uint8_t> output;
};

void OnError(png_structp png, png_const_charp message) {
  auto* codec = static_cast<Codec*>(png_get_error_ptr(png));
  std::snprintf(codec->message, sizeof codec->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* codec = static_cast<Codec*>(png_get_io_ptr(png));
  if (codec->input.size() - codec->position < count) png_error(png, "the file ends early");
  std::memcpy(out, codec->input.data() + codec->position, count);
  codec->position += count;
}

void WriteBytes(png_structp png, png_bytep data, size_t count) {
  auto* codec = static_cast<Codec*>(png_get_io_ptr(png));
  codec->output.insert(codec->output.end(), data, data + count);
}

void Flush(png_structp) {}

// Reads the picture into codec.rows: one byte a pixel (the palette index) for
// an indexed picture, else four (RGBA). False after a libpng error.
bool ReadRows(Codec& c) {
  if (setjmp(png_jmpbuf(c.png))) return false;
  png_set_read_fn(c.png, &c, ReadBytes);
  // Only the header, the palette, its transparency and the pixels are used.
  // Every other chunk is skipped unread: libpng would otherwise keep text,
  // profiles and the like, unpacked, at whatever size a chunk claims.
  png_set_keep_unknown_chunks(c.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(c.png, c.info);
  c.width = static_cast<int>(png_get_image_width(c.png, c.info));
  c.height = static_cast<int>(png_get_image_height(c.png, c.info));
  if (static_cast<size_t>(c.width) * static_cast<size_t>(c.height) > kMaxPicturePixels) {
    png_error(c.png, "the picture is too large");
  }
  const int colour_type = png_get_color_type(c.png, c.info);
  const int bit_depth = png_get_bit_depth(c.png, c.info);
  c.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (c.indexed) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(c.png, c.info, &entries, &count);
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    if (png_get_valid(c.png, c.info, PNG_INFO_tRNS)) png_get_tRNS(c.png, c.info, &alpha, &alpha_count, nullptr);
    c.palette.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      c.palette[static_cast<size_t>(i)] = {entries[i].red, entries[i].green, entries[i].blue,
                                           i < alpha_count ? alpha[i] : uint8_t{255}};
    }
    if (bit_depth < 8) png_set_packing(c.png);
  } else {
    if (bit_depth == 16) png_set_scale_16(c.png);
    const bool has_alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(c.png, c.info, PNG_INFO_tRNS);
    png_set_expand(c.png);
    if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(c.png);
    if (!has_alpha) png_set_filler(c.png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(c.png);
  png_read_update_info(c.png, c.info);
  const size_t row_bytes = png_get_rowbytes(c.png, c.info);
  if (row_bytes != static_cast<size_t>(c.width) * (c.indexed ? 1 : 4)) png_error(c.png, "unexpected row layout");
  c.rows.resize(row_bytes * static_cast<size_t>(c.height));
  c.row_pointers.resize(static_cast<size_t>(c.height));
  for (size_t y = 0; y < c.row_pointers.size(); ++y) c.row_pointers[y] = c.rows.data() + y * row_bytes;
  png_read_image(c.png, c.row_pointers.data());
  return true;
}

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
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    result.error = "not a PNG picture";
    return result;
  }
  Codec c;
  c.input = bytes;
  c.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &c, OnError, OnWarning);
  if (c.png) c.info = png_create_info_struct(c.png);
  if (!c.png || !c.info) {
    png_destroy_read_struct(&c.png, &c.info, nullptr);
    result.error = "out of memory";
    return result;
  }
  png_set_user_limits(c.png, 1u << 16, 1u << 16);
  const bool ok = ReadRows(c);
  png_destroy_read_struct(&c.png, &c.info, nullptr);
  if (!ok) {
    result.error = std::string("a broken PNG picture (") + c.message + ")";
    return result;
  }
  PngPicture picture;
  picture.width = c.width;
  picture.height = c.height;
  picture.indexed = c.indexed;
  const size_t count = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
  picture.pixels.resize(count);
  if (c.indexed) {
    picture.index.assign(c.rows.begin(), c.rows.end());
    for (size_t i = 0; i < count; ++i) {
      const uint8_t v = picture.index[i];
      if (v >= c.palette.size()) {
        result.error = "a broken PNG picture (a pixel of colour " + std::to_string(v) + " beyond the palette)";
        return result;
      }
      picture.pixels[i] = c.palette[v];
    }
  } else {
    for (size_t i = 0; i < count; ++i) {
      picture.pixels[i] = {c.rows[4 * i], c.rows[4 * i + 1], c.rows[4 * i + 2], c.rows[4 * i + 3]};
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
