// What the canvas costs: RedrawIcon (numbers, the preview from its slot and
// 875 cells rebuilt from the preview's pixels) and a stroke of PaintCell
// calls, each cell a bar and a preview pixel. The machine runs headless; the
// retrace waits move its virtual clock, not the real one.
#include <benchmark/benchmark.h>

#include "host/script/headless.h"
#include "kit/graphics.h"
#include "pixsmith/pixsmith.h"

namespace {

// A machine on the graphics screen with the editor's state and a library of
// one icon of many colours in slot 1.
struct Editor {
  Editor() : headless(MEROK_STAGE_DIR), machine(headless.machine), p(machine) {
    kit::StartGraphics(p.kit);
    p.icon_store.assign(pixsmith::kStoreBytes, 0);
    for (int y = pixsmith::kPreviewTop; y <= pixsmith::kPreviewBottom; ++y) {
      for (int x = pixsmith::kPreviewLeft; x <= pixsmith::kPreviewRight; ++x) machine.graph.PutPixel(x, y, (x * 3 + y) % 16);
    }
    p.icon_count = 1;
    p.current_icon = 1;
    pixsmith::StoreCurrentIcon(p);
  }
  pc::Headless headless;  // EGAVGA.BGI is read from the stage folder
  pc::Machine& machine;
  pixsmith::Pixsmith p;
};

void RedrawIcon(benchmark::State& state) {
  Editor e;
  e.p.current_icon = static_cast<uint16_t>(state.range(0));
  if (!e.machine.graph.active()) {
    state.SkipWithError("no graphics screen (EGAVGA.BGI missing?)");
    return;
  }
  for (auto _ : state) {
    pixsmith::RedrawIcon(e.p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixsmith::kIconWidth * pixsmith::kIconHeight);
}
// With the current icon (drawn from its slot first) and with none.
BENCHMARK(RedrawIcon)->Arg(1)->Arg(0)->ArgName("icon")->Unit(benchmark::kMicrosecond);

// A left-button stroke along the middle row, then back along the row below
// with the right button: 70 cells.
void PaintCellStroke(benchmark::State& state) {
  Editor e;
  if (!e.machine.graph.active()) {
    state.SkipWithError("no graphics screen (EGAVGA.BGI missing?)");
    return;
  }
  e.p.current_colour = 14;
  for (auto _ : state) {
    for (int c = 1; c <= pixsmith::kIconWidth; ++c) {
      e.p.kit.mouse = {static_cast<int16_t>(10 * c + 19), 146, pc::kLeftButton};
      pixsmith::PaintCell(e.p);
    }
    for (int c = pixsmith::kIconWidth; c >= 1; --c) {
      e.p.kit.mouse = {static_cast<int16_t>(10 * c + 19), 156, pc::kRightButton};
      pixsmith::PaintCell(e.p);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * pixsmith::kIconWidth);
}
BENCHMARK(PaintCellStroke)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
