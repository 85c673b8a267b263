// The backdrop picture format on the build side: run-length coding of screen
// rows into picture files, the palette trailer, and PNG files read into (and
// written from) sixteen colour indices. The loader in the programs is
// kit::LoadBackdrop; this is what makes its files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/ega_colours.h"

namespace ppp {

constexpr int kWidth = 640;
constexpr int kHeight = 350;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
constexpr size_t kTrailerBytes = 769;
constexpr uint8_t kPaletteMarker = 12;
constexpr int kMaxRun = 63;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Sixteen colours, 8 bits a component.
using Palette = std::array<Rgb, 16>;

// The sixteen colours of the EGA screen after a mode set (black, blue, green,
// cyan, red, magenta, brown, light grey, dark grey, light blue, ...), as
// 8-bit values of the 6-bit intensities 0, 21, 42, 63.
const Palette& StandardPalette();

// One row of pixel values appended to out in the run-length code: runs of up
// to 63 as a count byte and a value byte, a lone pixel below C0h as itself.
// A run never goes on into the next row.
void EncodeRow(std::span<const uint8_t> row, std::vector<uint8_t>& out);
// Rows of `width` pixels one after another.
std::vector<uint8_t> EncodeRows(std::span<const uint8_t> pixels, int width = kWidth);
// The 769-byte trailer: the marker 12, then 256 colours of which the first
// sixteen are the palette, each component brought to 6 bits and widened
// again with pc::Widen6 (so the loader's shift by two gives the 6-bit value);
// the rest 0.
std::vector<uint8_t> EncodeTrailer(const Palette& palette);
// A whole picture file from 640 x 350 pixel values.
std::vector<uint8_t> EncodePicture(std::span<const uint8_t> pixels, const Palette& palette);
// The rows (0 to 350) that the run-length code before the trailer of a
// picture file completes, counted as the loader counts them: a row ends when
// its column reaches exactly 640.
int RowsBeforeTrailer(std::span<const uint8_t> file);

// A picture as colour indices 0..15 and the colours they stand for.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row by row
  Palette palette{};
};

enum class PngStatus {
  kOk,
  kUnreadable,      // the file cannot be read
  kNotPng,          // no PNG signature
  kCorrupt,         // a PNG that libpng refuses
  kWrongSize,       // not 640 x 350
  kTooManyColours,  // more than sixteen colours
};

struct PngResult {
  PngStatus status = PngStatus::kOk;
  std::string message;  // for anything but kOk: what is wrong, for a person
  int width = 0, height = 0;  // as found, once the header was read
  size_t colours = 0;         // distinct colours, for kTooManyColours
  size_t recoloured = 0;      // indexed pixels below 16 that got another index
  IndexedImage image;         // for kOk
};

// Reads a 640 x 350 PNG into indices; it may hold at most sixteen distinct
// colours (alpha is ignored). The programs draw with fixed colour numbers, so
// whatever order a paint program put the palette in, a colour that is
// exactly one of the standard colours takes that colour's index. A palette
// entry of another colour keeps its own index (below 16) while that is free,
// so a restyled colour stays where it was; the remaining colours take the
// free indices in the order they first appear. Indices without a colour of
// their own get the entry of an indexed PNG's palette when that is no
// re-sorted colour, else the standard colour. Safe on any input bytes.
PngResult ReadPngIndices(std::span<const uint8_t> bytes);
PngResult ReadPngIndicesFromFile(const std::string& path);

// An 8-bit indexed PNG of the pixels with the sixteen colours as its palette.
std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& image);

// The whole contents of a file; false when it cannot be read or is larger
// than max_bytes. Files are written through pc::WriteWholeFile.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t max_bytes);

}  // namespace ppp
