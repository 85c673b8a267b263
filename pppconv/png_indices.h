// PNG pictures read into the sixteen colour numbers of a backdrop picture,
// and written back from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/backdrop.h"
#include "formats/palette.h"

namespace ppp {

using formats::Palette;
using formats::Rgb;

// A picture as colour indices 0..15 and the colours they stand for.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row by row
  Palette palette{};
};

enum class PngStatus {
  kOk,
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
  bool stretched = false;     // a 640 x 480 picture, taken back to 640 x 350
  size_t differing_rows = 0;  // stretched: rows unlike the screen row they repeat
  IndexedImage image;         // for kOk
};

// Reads a 640 x 350 PNG into indices; it may hold at most sixteen distinct
// colours (alpha is ignored). A 640 x 480 picture is taken as decode --aspect
// stretched one (pc::StretchToAspect): the first of the rows that show a
// screen row is that row, the rows repeating it are left out (counted when
// they differ from it), so decode --aspect then encode gives the picture
// file back. The programs draw with fixed colour numbers, so
// whatever order a paint program put the palette in, a colour that is
// exactly one of the standard colours takes that colour's index. A palette
// entry of another colour keeps its own index (below 16) while that is free,
// so a restyled colour stays where it was; the remaining colours take the
// free indices in the order they first appear. Indices without a colour of
// their own get the entry of an indexed PNG's palette when that is no
// re-sorted colour, else the standard colour. Safe on any input bytes.
PngResult ReadPngIndices(std::span<const uint8_t> bytes);

// The first row of a 640 x 480 stretched picture that shows screen row
// `screen_row`.
int FirstRowOfSpread(int screen_row);

// An indexed PNG of the pixels with the sixteen colours as its palette.
std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& image);

}  // namespace ppp
