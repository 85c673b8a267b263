// Icon sheets: icons laid out as a PNG picture and read back.
//
// A sheet holds the icons in their order, ten to a row, each 35 x 25 pixels
// in a cell of 36 x 26: icon i has its top left corner at ((i % 10) * 36,
// (i / 10) * 26), with a one-pixel gap to the right of and below it. The sheet
// is 36 * columns - 1 pixels wide and 26 * rows - 1 high, so a single
// 35 x 25 picture is a sheet of one icon. The gap and the cells after the
// last icon are fully transparent; a wholly transparent cell is "no icon" to
// the reader, which skips it. A sheet may be scaled by a whole number: every
// pixel then is a square block of scale x scale pixels.
//
// The written sheet is an indexed PNG whose colours 0..15 are the shell's
// colours and 16 the transparent one, so the colour indices survive even
// when two colours look alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/icon_library.h"
#include "formats/palette.h"
#include "merokfile/png_file.h"

namespace merokfile {

constexpr int kSheetColumns = 10;
constexpr int kCellWidth = formats::kIconWidth + 1;
constexpr int kCellHeight = formats::kIconHeight + 1;
constexpr int kMaxScale = 16;
constexpr uint8_t kTransparentIndex = 16;

// Colour indices (kTransparentIndex for none), row by row.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// The sheet of the icons at a scale of 1..kMaxScale. No icons give one empty
// cell.
IndexedPicture LayOutSheet(std::span<const formats::IconPixels> icons, int scale);
// The picture as an indexed PNG in the colours (eight-bit, as shown).
std::vector<uint8_t> EncodeSheet(const IndexedPicture& picture, const std::array<formats::Rgb, formats::kColours>& colours);

// The colour index of the nearest colour by squared distance in RGB; the
// lower index on a tie, so of two equal colours the lower number wins.
uint8_t NearestColour(Rgba pixel, const std::array<formats::Rgb, formats::kColours>& colours);

struct SheetLayout {
  int scale = 1;
  int columns = 1;
  int rows = 1;
  bool operator==(const SheetLayout&) const = default;
};

struct SheetRead {
  std::optional<std::vector<formats::IconPixels>> icons;
  std::optional<SheetLayout> layout;
  std::string error;
  // What the reader changed or left out, for notes.
  size_t recoloured = 0;          // indexed pixels below 16 whose entry is not the colour of their index
  uint16_t by_colour = 0;         // bit i: some pixel was matched by colour to colour i
  size_t gap_pixels = 0;          // opaque or half-transparent pixels in the gaps, ignored
  std::pair<int, int> first_gap;  // where the first of them is
};

// The icons of a sheet: an opaque pixel of an indexed picture keeps its
// index when that is below 16 and the picture's palette gives it the colour
// the shell shows for that index; every other opaque pixel becomes the
// nearest of the colours, so a paint program's own palette order does not
// change what the icons look like. A cell that is partly transparent is
// refused; anything painted into the gaps is left out.
SheetRead ReadSheet(const PngPicture& picture, const std::array<formats::Rgb, formats::kColours>& colours);

}  // namespace merokfile
