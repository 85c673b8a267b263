/*
 * Lays icons out as an indexed sheet, encodes that as PNG, and reads a decoded PNG back into
 * icons. Reading first finds every scale and column count that the picture's size allows, drops
 * those whose scale blocks are not uniform, and then samples the top left pixel of each block.
 * Each cell yields an icon, is skipped when wholly transparent, or fails the read; after that,
 * opaque pixels in the gaps are counted for a note. Layout and reading share kCellWidth,
 * kCellHeight and kSheetColumns, so both put cells at the same places.
 */
#include "merokfile/png_sheet.h"

#include <algorithm>

#include "png/png_write.h"

namespace merokfile {

namespace {

std::string Where(int x, int y) { return std::string("(").append(std::to_string(x)).append(", ").append(std::to_string(y)).append(")"); }

// Alpha is not compared.
bool SameColour(Rgba pixel, formats::Rgb colour) { return pixel.r == colour.r && pixel.g == colour.g && pixel.b == colour.b; }

std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// Every layout whose size the picture has.
std::vector<SheetLayout> LayoutsOfSize(int width, int height) {
  std::vector<SheetLayout> found;
  for (int scale = 1; scale <= std::min(width, height); ++scale) {
    if (width % scale != 0 || height % scale != 0) continue;
    const int w = width / scale + 1, h = height / scale + 1;
    if (w % kCellWidth != 0 || h % kCellHeight != 0) continue;
    const int columns = w / kCellWidth;
    // More columns than kSheetColumns cannot be a sheet, since sheets wrap at ten; the number of
    // rows has no limit.
    if (columns > kSheetColumns) continue;
    found.push_back({scale, columns, h / kCellHeight});
  }
  return found;
}

// In an indexed picture, two pixels of the same colour but with different indices count as
// different.
bool SamePixel(const PngPicture& p, size_t a, size_t b) {
  return p.pixels[a] == p.pixels[b] && (!p.indexed || p.index[a] == p.index[b]);
}

// The first pixel of an icon cell that differs from the rest of its block;
// nullopt when every block is of one colour.
std::optional<std::pair<int, int>> BrokenBlock(const PngPicture& p, const SheetLayout& layout) {
  const int s = layout.scale;
  // At scale 1 every block is a single pixel, so nothing can differ.
  if (s == 1) return std::nullopt;
  for (int cy = 0; cy < layout.rows; ++cy) {
    for (int cx = 0; cx < layout.columns; ++cx) {
      for (int iy = 0; iy < formats::kIconHeight; ++iy) {
        for (int ix = 0; ix < formats::kIconWidth; ++ix) {
          // Only icon blocks are checked, so gap pixels may vary; the layout's size is exact, so
          // every block lies inside the picture.
          const int x0 = (cx * kCellWidth + ix) * s, y0 = (cy * kCellHeight + iy) * s;
          const size_t first = p.Offset(x0, y0);
          for (int y = y0; y < y0 + s; ++y) {
            for (int x = x0; x < x0 + s; ++x) {
              if (!SamePixel(p, first, p.Offset(x, y))) return std::make_pair(x, y);
            }
          }
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

IndexedPicture LayOutSheet(std::span<const formats::IconPixels> icons, int scale) {
  // Scales out of range are clamped, not refused: 0 becomes 1, and 20 becomes kMaxScale.
  scale = std::clamp(scale, 1, kMaxScale);
  const int count = static_cast<int>(icons.size());
  // Fewer than ten icons narrow the sheet to their count; no icons still give one cell, which
  // stays wholly transparent.
  const int columns = std::clamp(count, 1, kSheetColumns);
  // Rows round up: 23 icons give 3 rows of 10 columns, with the last 7 cells blank.
  const int rows = std::max(1, (count + kSheetColumns - 1) / kSheetColumns);
  IndexedPicture picture;
  // The minus one drops the gap after the last column and after the last row.
  picture.width = (columns * kCellWidth - 1) * scale;
  picture.height = (rows * kCellHeight - 1) * scale;
  picture.pixels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), kTransparentIndex);
  for (int i = 0; i < count; ++i) {
    const int left = (i % kSheetColumns) * kCellWidth * scale, top = (i / kSheetColumns) * kCellHeight * scale;
    const formats::IconPixels& icon = icons[static_cast<size_t>(i)];
    for (int y = 0; y < formats::kIconHeight * scale; ++y) {
      uint8_t* row = picture.pixels.data() + static_cast<size_t>(top + y) * static_cast<size_t>(picture.width);
      for (int x = 0; x < formats::kIconWidth * scale; ++x) {
        // Masked to 0..15, so an icon pixel can never take kTransparentIndex or an index beyond
        // the palette.
        row[left + x] = icon[static_cast<size_t>((y / scale) * formats::kIconWidth + x / scale)] & 15;
      }
    }
  }
  return picture;
}

std::vector<uint8_t> EncodeSheet(const IndexedPicture& picture, const std::array<formats::Rgb, formats::kColours>& colours) {
  std::vector<Rgba> palette;
  for (const formats::Rgb& c : colours) palette.push_back({c.r, c.g, c.b, 255});
  // Entry 16 is added only when a pixel uses it; a sheet of a single icon has no gap, so its PNG
  // palette has 16 entries.
  if (std::find(picture.pixels.begin(), picture.pixels.end(), kTransparentIndex) != picture.pixels.end()) {
    palette.push_back({0, 0, 0, 0});
  }
  return png_io::EncodeIndexedPng(picture.width, picture.height, picture.pixels, palette, png_io::Srgb::kUnmarked);
}

uint8_t NearestColour(Rgba pixel, const std::array<formats::Rgb, formats::kColours>& colours) {
  uint8_t best = 0;
  // -1 marks "no candidate yet"; the strict less-than keeps the lower index on a tie.
  int best_distance = -1;
  for (size_t i = 0; i < colours.size(); ++i) {
    const int dr = pixel.r - colours[i].r, dg = pixel.g - colours[i].g, db = pixel.b - colours[i].b;
    const int distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = static_cast<uint8_t>(i);
      best_distance = distance;
    }
  }
  return best;
}

SheetRead ReadSheet(const PngPicture& p, const std::array<formats::Rgb, formats::kColours>& colours) {
  SheetRead result;
  std::vector<SheetLayout> layouts = LayoutsOfSize(p.width, p.height);
  if (layouts.empty()) {
    result.error = "the picture is " + SizeText(p.width, p.height) + " pixels; an icon is " +
                   SizeText(formats::kIconWidth, formats::kIconHeight) + ", a sheet of them (36 * columns - 1) x (26 * rows - 1)" +
                   " with 1 to 10 columns, or that size times a whole scale";
    return result;
  }
  if (layouts.size() > 1) {
    // When several layouts fit the size, only those with all blocks uniform remain; if more than
    // one remains, the read is refused rather than guessed.
    std::erase_if(layouts, [&](const SheetLayout& l) { return BrokenBlock(p, l).has_value(); });
    if (layouts.size() != 1) {
      result.error = "the picture's size " + SizeText(p.width, p.height) + " fits more than one scale of sheet";
      return result;
    }
  } else if (auto broken = BrokenBlock(p, layouts[0])) {
    result.error = "as a sheet at scale " + std::to_string(layouts[0].scale) + ", pixel " +
                   Where(broken->first, broken->second) + " differs from the rest of its block of " +
                   std::to_string(layouts[0].scale) + " x " + std::to_string(layouts[0].scale) + " pixels";
    return result;
  }
  const SheetLayout layout = layouts[0];
  const int s = layout.scale;
  std::vector<formats::IconPixels> icons;
  for (int cell = 0; cell < layout.columns * layout.rows; ++cell) {
    const int left = (cell % layout.columns) * kCellWidth, top = (cell / layout.columns) * kCellHeight;
    formats::IconPixels icon{};
    int clear = 0;  // fully transparent pixels
    std::optional<std::pair<int, int>> first_clear;
    for (int y = 0; y < formats::kIconHeight; ++y) {
      for (int x = 0; x < formats::kIconWidth; ++x) {
        // Only the top left pixel of each block is read; BrokenBlock has already made sure the
        // rest of the block matches it.
        const int px = (left + x) * s, py = (top + y) * s;
        const size_t at = p.Offset(px, py);
        const Rgba pixel = p.pixels[at];
        uint8_t& v = icon[static_cast<size_t>(y * formats::kIconWidth + x)];
        if (pixel.a == 0) {
          ++clear;
          if (!first_clear) first_clear = std::make_pair(px, py);
        } else if (pixel.a != 255) {
          result.error = "pixel " + Where(px, py) + " is partly transparent; an icon's pixels are all opaque," +
                         " an empty cell all transparent";
          return result;
        } else if (p.indexed && p.index[at] < formats::kColours && SameColour(pixel, colours[p.index[at]])) {
          v = p.index[at];
        } else {
          // recoloured counts only indexed pixels whose index was a shell colour; by_colour marks
          // every colour chosen by nearest match, indexed or not.
          if (p.indexed && p.index[at] < formats::kColours) ++result.recoloured;
          v = NearestColour(pixel, colours);
          result.by_colour = static_cast<uint16_t>(result.by_colour | (1u << v));
        }
      }
    }
    // A wholly transparent cell gives no icon, so the icons after it move one place forward in the
    // result.
    if (clear == static_cast<int>(formats::kIconPixels)) continue;  // no icon here
    if (clear > 0) {
      result.error = "the icon in column " + std::to_string(cell % layout.columns + 1) + ", row " +
                     std::to_string(cell / layout.columns + 1) + " has transparent pixels, the first at " +
                     Where(first_clear->first, first_clear->second) +
                     "; an icon's pixels are all opaque, an empty cell all transparent";
      return result;
    }
    icons.push_back(icon);
  }
  // Pixels in the gaps right of and below the cells: every pixel of the
  // sheet outside an icon's 35 x 25 block (scaled).
  for (int y = 0; y < p.height; ++y) {
    // A row is a gap row when its unscaled position is the last line of a cell; at scale 2 that is
    // rows 50 and 51, and the columns work the same way.
    const bool gap_row = (y / s) % kCellHeight == formats::kIconHeight;
    for (int x = 0; x < p.width; ++x) {
      if (!gap_row && (x / s) % kCellWidth != formats::kIconWidth) continue;
      if (p.pixels[p.Offset(x, y)].a == 0) continue;
      // Counts every pixel that is not fully transparent; first_gap is set only for the first of
      // them.
      if (result.gap_pixels++ == 0) result.first_gap = {x, y};
    }
  }
  result.icons = std::move(icons);
  result.layout = layout;
  return result;
}

}  // namespace merokfile
