// How fast the screen's two hot paths are: direct pixel writes over a whole
// screen (what a backdrop costs) and turning the planes into a picture (what
// every presented frame costs).
#include <benchmark/benchmark.h>

#include "host/picture.h"
#include "host/script/headless.h"
#include "kit/graphics.h"

namespace {

// The graphics screen of a machine without a window.
struct Headless {
  Headless() { kit::StartGraphics(k); }
  pc::Headless pc{MEROK_STAGE_DIR};
  pc::Machine& machine = pc.machine;
  kit::Kit k{machine};
};

void PutPixelDirectFullScreen(benchmark::State& state) {
  Headless h;
  uint8_t colour = 0;
  for (auto _ : state) {
    for (int16_t y = 0; y < 350; ++y) {
      for (int16_t x = 0; x < 640; ++x) kit::PutPixelDirect(h.k, x, y, colour);
    }
    ++colour;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 350);
}
BENCHMARK(PutPixelDirectFullScreen)->Unit(benchmark::kMicrosecond);

void PresentFullScreen(benchmark::State& state) {
  Headless h;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) h.machine.graph.PutPixel(x, y, (x ^ y) & 15);
  }
  std::vector<uint32_t> frame(640 * 350);
  for (auto _ : state) {
    pc::RenderScreenInto(h.machine.adapter, frame.data());
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(PresentFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
