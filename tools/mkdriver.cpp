// Writes the graphics kernel's driver file EGAVGA.BGI: the start-up palette
// of mode 10h and the 8 x 8 code page 437 font, signed and checksummed.
//
// The glyphs come from the zlib-licensed 8 x 8 font of SDL2_gfx
// (SDL2/SDL2_gfxPrimitives_font.h), a code page 437 set with the arrows at
// 24 to 27.
#include <SDL2/SDL2_gfxPrimitives_font.h>

#include <cstdio>
#include <cstring>

#include "pc/adapter.h"
#include "pc/driver_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdriver OUT.BGI\n");
    return 2;
  }
  static_assert(GFX_FONTDATAMAX == 256 * 8);
  pc::DriverData data{};
  // The palette the adapter has after a mode 10h set.
  pc::Adapter adapter;
  for (int i = 0; i < 16; ++i) data.attributes[static_cast<size_t>(i)] = adapter.Attribute(i);
  for (int i = 0; i < 64; ++i) {
    const auto rgb = adapter.Dac(i);
    std::memcpy(&data.dac[static_cast<size_t>(3 * i)], rgb.data(), 3);
  }
  std::memcpy(data.font.data(), gfxPrimitivesFontdata, data.font.size());
  const auto bytes = pc::EncodeDriver(data);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
