// Picture files as the programs show them: the file painted by the screen
// kit's own loader on a machine without a window, read back from the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kit/kit.h"
#include "pppconv/png_indices.h"

namespace ppp {

struct ShownPicture {
  std::vector<uint8_t> pixels;  // 640 x 350 pixel values 0..15, row by row
  kit::PaletteTable palette{};  // 6-bit, as the loader left it
  bool palette_loaded = false;  // false: the marker was not 12 and the colours stay 0
};

// Paints the bytes of a picture file with kit::LoadBackdrop onto a fresh
// screen (all pixels 0). Empty when the loader ends the program, which it
// does only when the file cannot be opened.
std::optional<ShownPicture> ShowPicture(std::span<const uint8_t> file_bytes);

// The shown picture as indices with its colours widened to 8 bits.
IndexedImage ToIndexedImage(const ShownPicture& shown);

// The pixel values on a machine's screen, row by row.
std::vector<uint8_t> ScreenPixels(const pc::Adapter& adapter);

}  // namespace ppp
