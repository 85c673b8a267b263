// The setup screen: start-up, the polling loop that offers each click to the
// screen's handlers, the flag toggle and the confirmed exit.
//
// Click zones, tested with strict comparisons in this order:
//   save button      195 < x < 313, 305 < y < 331
//   command lines    194 < x < 448,  15 < y < 253   row (y - 16) div 20
//   info button      195 < x < 313, 269 < y < 295
//   flag column      451 < x < 473,  15 < y < 253   row (y - 16) div 20
//   exit button      327 < x < 445, 305 < y < 331
// A handler that acts leaves in x or y a small number that no later zone
// takes (a box's button number, a row index), so one click acts at most once.
#include "hotcmd/hotcmd.h"
#include "kit/backdrop.h"
#include "kit/graphics.h"
#include "kit/message_box.h"
#include "kit/mouse.h"

namespace hotcmd {

namespace {

bool InRowZone(const kit::MouseState& ms) { return 194 < ms.x && ms.x < 448 && 15 < ms.y && ms.y < 253; }
bool InFlagZone(const kit::MouseState& ms) { return 451 < ms.x && ms.x < 473 && 15 < ms.y && ms.y < 253; }
bool InExitZone(const kit::MouseState& ms) { return 327 < ms.x && ms.x < 445 && 305 < ms.y && ms.y < 331; }

int16_t RowOf(int16_t y) { return static_cast<int16_t>((y - 16) / 20); }

}  // namespace

void InitSetup(Hotcmd& h) {
  kit::Kit& k = h.kit;
  pc::Graph& g = k.pc.graph;
  kit::StartGraphics(k);
  kit::LoadBackdrop(k, kBackdropName);

  // The backdrop shows the on picture at row 0's flag place and the off
  // picture at row 1's; both are taken from there.
  const uint32_t size = pc::Graph::ImageSize(kFlagX, FlagY(0), kFlagX + 16, FlagY(0) + 12);
  h.flag_on_image.assign(size, 0);
  h.flag_off_image.assign(size, 0);
  g.GetImage(kFlagX, FlagY(0), kFlagX + 16, FlagY(0) + 12, h.flag_on_image);
  g.GetImage(kFlagX, FlagY(1), kFlagX + 16, FlagY(1) + 12, h.flag_off_image);
  g.PutImage(kFlagX, FlagY(0), h.flag_off_image, pc::kCopyPut);

  kit::CheckMouse(k);
  // Only now does the finished screen become visible, all at once.
  kit::SetDacPalette(k);

  h.keys = KeyTable{};
}

void ShutdownSetup(Hotcmd& h) {
  h.flag_on_image = {};
  h.flag_off_image = {};
  h.kit.pc.graph.CloseGraph();
}

void HandleRowClick(Hotcmd& h) {
  kit::MouseState& ms = h.kit.mouse;
  if (!InRowZone(ms)) return;
  // The row index replaces y, below every later zone; the editor reads no
  // mouse input, so it stays there until the editor returns.
  ms.y = RowOf(ms.y);
  EditCommandLine(h, ms.y);
}

void ToggleFlag(Hotcmd& h) {
  kit::Kit& k = h.kit;
  if (!InFlagZone(k.mouse)) return;
  k.mouse.y = RowOf(k.mouse.y);
  const int row = k.mouse.y;
  uint8_t& flag = h.keys.flags[static_cast<size_t>(row)];

  kit::HideMouse(k);
  // A value other than 0 and 1 (from a file another program wrote) shows as
  // off but toggles like on: the first click makes it 0.
  flag = flag == 0 ? 1 : 0;
  DrawFlag(h, row);
  kit::ShowMouse(k);
  kit::MarkUsed(k.mouse);

  // The cue and its pause also pace the repeats while a button is held.
  kit::PlayTone(k, 50, 10);
  kit::WaitTicks(k, 140);
}

bool ConfirmExit(Hotcmd& h) {
  kit::Kit& k = h.kit;
  if (InExitZone(k.mouse)) {
    kit::MessageBox(k, "Exit F-key Setup^   utility?", "YES^NO");
  } else {
    // A 1 that an earlier handler's box left in x must not end the program.
    k.mouse.x = 0;
  }
  return kit::BoxAnswer(k) == 1;
}

int RunHotcmd(Hotcmd& h) {
  InitSetup(h);
  LoadKeyFile(h);
  kit::ShowMouse(h.kit);
  for (;;) {
    kit::ReadMouse(h.kit);
    // Any button counts, and a held button acts again on every pass.
    if (h.kit.mouse.buttons == 0) continue;
    SaveKeyFile(h);
    HandleRowClick(h);
    ShowInfoPages(h);
    ToggleFlag(h);
    if (ConfirmExit(h)) break;
  }
  // Leaving never saves.
  ShutdownSetup(h);
  return 0;
}

int HotcmdMain(pc::Machine& m) {
  Hotcmd h(m);
  return RunHotcmd(h);
}

}  // namespace hotcmd
