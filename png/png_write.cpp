/*
 * Turns pixels held in memory into PNG bytes through libpng. Each public encoder fills a Layout,
 * and Write checks the size against the pixels before it makes a Writer. The Writer's constructor
 * creates libpng's structures, and its WriteBytes callback appends every byte libpng emits to the
 * output vector. WriteRows makes the libpng calls under setjmp, so any libpng error turns the
 * whole result into an empty vector.
 */
#include "png/png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace png_io {

namespace {

// Everything a libpng run touches lives here, outside the frame that calls
// setjmp, so a libpng error (a longjmp back) leaves it in a defined state.
struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<uint8_t> output;

  Writer() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { png_destroy_write_struct(&png, &info); }

  // Jumps back to the setjmp in WriteRows, which then returns false; libpng's message is dropped.
  [[noreturn]] static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
  static void OnWarning(png_structp, png_const_charp) {}
  static void WriteBytes(png_structp png, png_bytep data, size_t count) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    w->output.insert(w->output.end(), data, data + count);
  }
  static void Flush(png_structp) {}
};

// What differs between the kinds of picture written.
struct Layout {
  int width = 0, height = 0;
  int bit_depth = 8;
  int colour_type = PNG_COLOR_TYPE_RGB;
  size_t row_bytes = 0;  // of the pixels handed in, a byte a sample or an index
  std::span<const PngRgba> palette;
  Srgb srgb = Srgb::kUnmarked;
};

bool WriteRows(Writer& w, const Layout& layout, const uint8_t* pixels) {
  // A libpng error returns here with a nonzero value. This frame holds nothing with a destructor,
  // so leaving it by longjmp is defined.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_write_fn(w.png, &w, Writer::WriteBytes, Writer::Flush);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
               layout.bit_depth, layout.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (layout.srgb == Srgb::kMarked) png_set_sRGB(w.png, w.info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (!layout.palette.empty()) {
    png_color entries[256];
    png_byte alpha[256];
    int alpha_count = 0;
    for (size_t i = 0; i < layout.palette.size(); ++i) {
      const PngRgba& e = layout.palette[i];
      entries[i] = {e.r, e.g, e.b};
      alpha[i] = e.a;
      // tRNS only has to reach the last entry that is not opaque: alphas 255, 128, 255 give
      // alpha_count 2, and the entries after it count as opaque.
      if (e.a != 255) alpha_count = static_cast<int>(i) + 1;
    }
    png_set_PLTE(w.png, w.info, entries, static_cast<int>(layout.palette.size()));
    if (alpha_count > 0) png_set_tRNS(w.png, w.info, alpha, alpha_count, nullptr);
  }
  png_write_info(w.png, w.info);
  // For 4-bit indices, packing makes libpng pack the rows handed in, one byte a pixel, two pixels
  // to a byte, so row_bytes stays equal to width.
  if (layout.bit_depth < 8) png_set_packing(w.png);
  for (int y = 0; y < layout.height; ++y) png_write_row(w.png, pixels + static_cast<size_t>(y) * layout.row_bytes);
  png_write_end(w.png, w.info);
  return true;
}

std::vector<uint8_t> Write(const Layout& layout, std::span<const uint8_t> pixels) {
  // Refuses an empty size or too few pixels before libpng runs: a 3x2 RGB picture needs at least
  // 18 bytes, and any bytes past that are ignored.
  if (layout.width < 1 || layout.height < 1 || pixels.size() < layout.row_bytes * static_cast<size_t>(layout.height)) {
    return {};
  }
  Writer w;
  if (!w.png || !w.info || !WriteRows(w, layout, pixels.data())) return {};
  return std::move(w.output);
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const PngRgba> palette, Srgb srgb) {
  // This bound keeps WriteRows inside its 256-entry arrays.
  if (palette.empty() || palette.size() > 256) return {};
  Layout layout;
  layout.width = width;
  layout.height = height;
  // Up to 16 entries fit 4-bit indices: a 10-entry palette is written at depth 4, a 17-entry one
  // at depth 8.
  layout.bit_depth = palette.size() <= 16 ? 4 : 8;
  layout.colour_type = PNG_COLOR_TYPE_PALETTE;
  layout.row_bytes = static_cast<size_t>(width);
  layout.palette = palette;
  layout.srgb = srgb;
  return Write(layout, indices);
}

std::vector<uint8_t> EncodeRgbPng(int width, int height, std::span<const uint8_t> rgb) {
  Layout layout;
  layout.width = width;
  layout.height = height;
  layout.row_bytes = 3 * static_cast<size_t>(width);
  layout.srgb = Srgb::kMarked;
  return Write(layout, rgb);
}

std::vector<uint8_t> EncodeRgbaPng(int width, int height, std::span<const uint8_t> rgba) {
  Layout layout;
  layout.width = width;
  layout.height = height;
  layout.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  layout.row_bytes = 4 * static_cast<size_t>(width);
  layout.srgb = Srgb::kMarked;
  return Write(layout, rgba);
}

}  // namespace png_io
