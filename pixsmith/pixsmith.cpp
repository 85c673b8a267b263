// The icon editor as a program: start-up, the main loop and the end.
#include "kit/backdrop.h"
#include "kit/graphics.h"
#include "kit/mouse.h"
#include "pixsmith/pixsmith.h"

namespace pixsmith {

void InitEditor(Pixsmith& p) {
  kit::Kit& k = p.kit;
  // The mouse is checked while the text screen is still up, so its message
  // can be read.
  kit::CheckMouse(k);
  kit::StartGraphics(k);
  p.icon_count = 0;
  p.current_icon = 0;
  // Reset again now that the 640 x 350 screen is up, so the pointer's limits
  // cover all of it.
  k.pc.MouseReset();
  kit::ShowMouse(k);
  for (int i = 0; i < 16; ++i) k.pc.graph.SetPalette(i, i);
  p.current_colour = 0;
  p.framed_colour = 0;
  if (!k.pc.TakeMemory(kStoreBytes)) k.pc.Halt(kNoStoreExitCode);
  // DOS hands the block over as it finds it; ours comes zero-filled, which
  // is what the bytes behind the image record of a never-loaded slot hold.
  p.icon_store.assign(kStoreBytes, 0);
}

int RunPixsmith(Pixsmith& p) {
  kit::Kit& k = p.kit;
  pc::Machine& m = k.pc;
  InitEditor(p);

  // The backdrop is painted unseen; the colours come on in one step.
  kit::HideMouse(k);
  kit::LoadBackdrop(k, "icon_def.ppp");
  LoadShellPalette(p);
  kit::SetDacPalette(k);
  kit::ShowMouse(k);
  LoadIcons(p);
  RedrawIcon(p);

  // A held button acts again on every pass; the handlers' pauses pace it.
  while (!p.quit_requested) {
    do {
      kit::ReadMouse(k);
    } while (k.mouse.buttons == 0);
    PaintCell(p);
    HandlePanel(p);
  }

  // Nothing is saved on the way out.
  m.graph.CloseGraph();
  m.GiveMemory(kStoreBytes);
  return 0;
}

int PixsmithMain(pc::Machine& m) {
  Pixsmith p(m);
  return RunPixsmith(p);
}

}  // namespace pixsmith
