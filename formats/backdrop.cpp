/*
 * Counts the complete rows before a picture's trailer, and encodes pixel rows and a palette into
 * the picture format.
 */
#include "formats/backdrop.h"

#include "pc/ega_colours.h"

namespace formats::backdrop {

int RowsBeforeTrailer(std::span<const uint8_t> file) {
  // A file shorter than the 769-byte trailer has no rows. Otherwise a decoder whose row handler
  // does nothing reads every byte before the trailer, and since Finish is not called, an
  // unfinished last row is not counted.
  if (file.size() < kTrailerBytes) return 0;
  RowDecoder decoder([](unsigned, const RowBuffer&, unsigned) {});
  decoder.Feed(file.data(), file.size() - kTrailerBytes);
  return decoder.rows();
}

void EncodeRow(std::span<const uint8_t> row, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < row.size()) {
    const uint8_t v = row[i];
    size_t run = 1;
    while (i + run < row.size() && row[i + run] == v && run < static_cast<size_t>(kMaxRun)) ++run;
    // A lone pixel of C0h or more would read as a count byte, so it is written as a run of one:
    // value C5h becomes C1h C5h, while five pixels of 3 become C5h 03h.
    if (run == 1 && v < 0xC0) {
      out.push_back(v);
    } else {
      out.push_back(static_cast<uint8_t>(0xC0 | run));
      out.push_back(v);
    }
    i += run;
  }
}

std::vector<uint8_t> EncodeRows(std::span<const uint8_t> pixels, int width) {
  std::vector<uint8_t> out;
  if (width <= 0) return out;
  const auto w = static_cast<size_t>(width);
  out.reserve(pixels.size() / 8);
  for (size_t start = 0; start < pixels.size(); start += w) {
    EncodeRow(pixels.subspan(start, std::min(w, pixels.size() - start)), out);
  }
  return out;
}

std::vector<uint8_t> EncodeTrailer(const Palette& palette) {
  std::vector<uint8_t> out(kTrailerBytes, 0);
  out[0] = kPaletteMarker;
  for (size_t i = 0; i < palette.size(); ++i) {
    // Entry i takes bytes 1+3i to 3+3i, right after the marker.
    out[1 + 3 * i] = pc::Widen6(SixBit(palette[i].r));
    out[2 + 3 * i] = pc::Widen6(SixBit(palette[i].g));
    out[3 + 3 * i] = pc::Widen6(SixBit(palette[i].b));
  }
  return out;
}

std::vector<uint8_t> EncodePicture(std::span<const uint8_t> pixels, const Palette& palette) {
  std::vector<uint8_t> out = EncodeRows(pixels, kWidth);
  const std::vector<uint8_t> trailer = EncodeTrailer(palette);
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

}  // namespace formats::backdrop
