#include "png/png_read.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace png_io {

namespace {

// Everything a libpng run touches lives here, outside the frame that calls
// setjmp, so a libpng error (a longjmp back) leaves it in a defined state.
struct Reader {
  std::span<const uint8_t> input;
  size_t position = 0;
  char message[256] = "";
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> buffer;  // a row, or a whole interlaced picture

  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  // Also when a row sink throws.
  ~Reader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->input.size() - r->position < count) png_error(png, "the file ends early");
  std::memcpy(out, r->input.data() + r->position, count);
  r->position += count;
}

// The part of the read that libpng may leave by longjmp. No object with a
// destructor is made in this frame.
PngReadStatus ReadStages(Reader& r, const PngReadRules& rules, PngImage& image, const PngRowSink* on_row) {
  if (setjmp(png_jmpbuf(r.png))) return PngReadStatus::kBroken;
  png_set_read_fn(r.png, &r, ReadBytes);
  if (rules.max_side != 0) png_set_user_limits(r.png, rules.max_side, rules.max_side);
  png_set_chunk_malloc_max(r.png, 4u << 20);
  png_set_chunk_cache_max(r.png, 1000);
  // Only the header, the palette, its transparency and the pixels are used.
  // Every other chunk is skipped unread: libpng would otherwise keep text,
  // profiles and the like, unpacked, at whatever size a chunk claims.
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(r.png, r.info);
  image.width = static_cast<int>(png_get_image_width(r.png, r.info));
  image.height = static_cast<int>(png_get_image_height(r.png, r.info));
  if (rules.accept_size && !rules.accept_size(image.width, image.height)) return PngReadStatus::kRefusedSize;
  const int colour_type = png_get_color_type(r.png, r.info);
  const int bit_depth = png_get_bit_depth(r.png, r.info);
  image.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (image.indexed) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(r.png, r.info, &entries, &count);
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_get_tRNS(r.png, r.info, &alpha, &alpha_count, nullptr);
    for (int i = 0; i < count; ++i) {
      image.palette.push_back({entries[i].red, entries[i].green, entries[i].blue, i < alpha_count ? alpha[i] : uint8_t{255}});
    }
    if (bit_depth < 8) png_set_packing(r.png);  // 1, 2 and 4-bit indices to one byte each
  } else {
    if (bit_depth == 16) rules.sixteen_bit_high_byte ? png_set_strip_16(r.png) : png_set_scale_16(r.png);
    const bool has_alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    png_set_expand(r.png);
    if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(r.png);
    if (!has_alpha) png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  const size_t row_bytes = png_get_rowbytes(r.png, r.info);
  if (row_bytes != static_cast<size_t>(image.width) * (image.indexed ? 1 : 4)) png_error(r.png, "unexpected row layout");
  const size_t height = static_cast<size_t>(image.height);
  if (on_row && passes == 1) {
    r.buffer.resize(row_bytes);
    for (size_t y = 0; y < height; ++y) {
      png_read_row(r.png, r.buffer.data(), nullptr);
      (*on_row)(static_cast<int>(y), r.buffer);
    }
    return PngReadStatus::kRead;
  }
  std::vector<uint8_t>& whole = on_row ? r.buffer : image.pixels;
  whole.resize(row_bytes * height);
  r.rows.resize(height);
  for (size_t y = 0; y < height; ++y) r.rows[y] = whole.data() + y * row_bytes;
  png_read_image(r.png, r.rows.data());
  if (on_row) {
    for (size_t y = 0; y < height; ++y) (*on_row)(static_cast<int>(y), std::span(r.rows[y], row_bytes));
  }
  return PngReadStatus::kRead;
}

PngDecode Decode(std::span<const uint8_t> bytes, const PngReadRules& rules, const PngRowSink* on_row) {
  PngDecode result;
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return result;
  Reader r;
  r.input = bytes;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    result.status = PngReadStatus::kNoMemory;
    return result;
  }
  result.status = ReadStages(r, rules, result.image, on_row);
  if (result.status == PngReadStatus::kBroken) {
    result.error = r.message;
    result.image.pixels.clear();
  }
  return result;
}

}  // namespace

PngDecode DecodePng(std::span<const uint8_t> bytes, const PngReadRules& rules) {
  return Decode(bytes, rules, nullptr);
}

PngDecode DecodePngRows(std::span<const uint8_t> bytes, const PngReadRules& rules, const PngRowSink& on_row) {
  return Decode(bytes, rules, &on_row);
}

}  // namespace png_io
