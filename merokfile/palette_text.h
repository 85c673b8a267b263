// Palettes as text: the lines of pal show, and the palette files of paint
// programs, which hold eight-bit values (0..255).
//
// GIMP palette (.gpl): the line "GIMP Palette", then optional "Name: ...",
// "Columns: N" and "#" comment lines, then one colour a line: "R G B name"
// (the name may be missing).
// JASC palette (.pal): the lines "JASC-PAL", "0100", the number of colours,
// then one colour a line: "R G B".
//
// Reading needs at least sixteen colours; colours after the sixteenth are
// ignored. Eight-bit values become six-bit ones by rounding, (v * 63 + 127) /
// 255.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "formats/palette.h"

namespace merokfile {

// 16 lines "NN  r g b  #RRGGBB": the colour number, the six-bit values and
// the colour as the screen shows it.
std::string FormatPaletteLines(const formats::Palette& palette);

std::string FormatGimpPalette(const formats::Palette& palette, const std::string& name);
std::string FormatJascPalette(const formats::Palette& palette);

struct PaletteTextRead {
  std::optional<formats::Palette> palette;
  int colours = 0;      // how many colours the file holds
  std::string error;
};

// Either format, told apart by its first line.
PaletteTextRead ParsePaletteText(std::span<const uint8_t> bytes);

// Whether the bytes start like a GIMP or a JASC palette.
bool LooksLikePaletteText(std::span<const uint8_t> bytes);

}  // namespace merokfile
