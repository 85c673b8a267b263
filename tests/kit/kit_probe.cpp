/*
 * Paints sixteen colour bars with whatever palette start-up left, then copies the standard colours
 * into the kit's palette, applies them in one call, sounds a tone and closes graphics.
 */
#include "tests/kit/kit_probe.h"

#include "kit/graphics.h"
#include "kit/mouse.h"
#include "pc/ega_colours.h"

int KitProbeMain(pc::Machine& m) {
  kit::Kit k(m, {.name = "KITPROBE"});
  kit::StartGraphics(k);
  // Sixteen bars, one per colour, painted while every colour looks alike.
  for (int16_t y = 0; y < 350; ++y) {
    // Column x gets colour x / 40, so columns 0-39 are colour 0 and columns 600-639 are colour 15.
    for (int16_t x = 0; x < 640; ++x) kit::PutPixelDirect(k, x, y, static_cast<uint8_t>(x / 40));
  }
  kit::WaitTicks(k, 64);
  const auto standard = pc::StandardColours();
  for (size_t i = 0; i < standard.size(); ++i) {
    for (size_t c = 0; c < 3; ++c) k.palette[3 * i + c] = standard[i][c];
  }
  kit::SetDacPalette(k);
  kit::PlayTone(k, 440, 64);
  kit::WaitTicks(k, 64);
  m.graph.CloseGraph();
  return 0;
}
