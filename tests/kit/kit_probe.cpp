#include "tests/kit/kit_probe.h"

#include "kit/graphics.h"
#include "kit/mouse.h"

int KitProbeMain(pc::Machine& m) {
  kit::Kit k(m, {.name = "KITPROBE"});
  kit::StartGraphics(k);
  // Sixteen bars, one per colour, painted while every colour looks alike.
  for (int16_t y = 0; y < 350; ++y) {
    for (int16_t x = 0; x < 640; ++x) kit::PutPixelDirect(k, x, y, static_cast<uint8_t>(x / 40));
  }
  kit::WaitTicks(k, 64);
  constexpr int kEga[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) {
    const int c = kEga[i];
    k.palette[static_cast<size_t>(3 * i)] = static_cast<uint8_t>(((c >> 2) & 1) * 42 + ((c >> 5) & 1) * 21);
    k.palette[static_cast<size_t>(3 * i + 1)] = static_cast<uint8_t>(((c >> 1) & 1) * 42 + ((c >> 4) & 1) * 21);
    k.palette[static_cast<size_t>(3 * i + 2)] = static_cast<uint8_t>((c & 1) * 42 + ((c >> 3) & 1) * 21);
  }
  kit::SetDacPalette(k);
  kit::PlayTone(k, 440, 64);
  kit::WaitTicks(k, 64);
  m.graph.CloseGraph();
  return 0;
}
