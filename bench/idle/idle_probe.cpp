// Opens the graphics screen, draws a picture and then only polls, the way a
// program waits for the user: the mouse (default), the clock, the keyboard
// or the retrace status, as the first argument says. Ctrl+C or closing the
// window ends it with exit code 0. Runs in a folder holding EGAVGA.BGI.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/launch.h"
#include "pc/machine.h"

namespace {

pc::PollKind g_kind = pc::PollKind::kMouse;

int Probe(pc::Machine& m) {
  int16_t driver = 0, mode = 0;
  m.graph.InitGraph(driver, mode, "");
  if (driver < 0) {
    m.WriteLine("idle_probe: no graphics screen (error " + std::to_string(driver) + ")");
    return 1;
  }
  for (int i = 0; i < 16; ++i) {
    m.graph.SetFillStyle(pc::kSolidFill, i);
    m.graph.Bar(i * 40, 0, i * 40 + 39, 279);
  }
  m.graph.SetColor(15);
  m.graph.Rectangle(0, 0, 639, 349);
  m.graph.Line(0, 280, 639, 280);
  m.graph.OutTextXY(16, 300, "IDLE PROBE - waiting for input. Ctrl+C or close the window to end.");
  m.graph.OutTextXY(16, 320, "Left, right and middle buttons show here:");
  m.MouseReset();
  m.mouse.Show();
  uint16_t shown = 0xFFFF;
  for (;;) {
    switch (g_kind) {
      case pc::PollKind::kMouse: {
        const uint16_t buttons = m.MouseRead().buttons;
        if (buttons != shown) {  // a little feedback for a person trying it
          shown = buttons;
          m.mouse.Hide();
          for (int b = 0; b < 3; ++b) {
            m.graph.SetFillStyle(pc::kSolidFill, (buttons >> b) & 1 ? 14 : 8);
            m.graph.Bar(360 + b * 24, 318, 378 + b * 24, 330);
          }
          m.mouse.Show();
        }
        break;
      }
      case pc::PollKind::kClock:
        m.DosTime();
        break;
      case pc::PollKind::kKeyboard:
        if (m.KeyPressed()) m.ReadKey();
        break;
      case pc::PollKind::kRetrace:
        m.InB(pc::kInputStatusPort);
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string kind = argv[1];
    if (kind == "mouse") {
      g_kind = pc::PollKind::kMouse;
    } else if (kind == "clock") {
      g_kind = pc::PollKind::kClock;
    } else if (kind == "keyboard") {
      g_kind = pc::PollKind::kKeyboard;
    } else if (kind == "retrace") {
      g_kind = pc::PollKind::kRetrace;
    } else {
      std::fprintf(stderr, "usage: idle_probe [mouse|clock|keyboard|retrace]\n");
      return 2;
    }
  }
  return pc::RunFromEnvironment("IDLE PROBE", Probe);
}
