// The command panel: ten buttons in two columns and five bands on the right
// of the screen. Each test works on the mouse state as the earlier ones left
// it; a button without a dialog leaves the click in its own band and column,
// a dialog leaves x at its answer (1 or 2) and y above the panel, so at most
// one button acts per pass.
#include "kit/message_box.h"
#include "kit/mouse.h"
#include "pixsmith/pixsmith.h"

namespace pixsmith {

namespace {

constexpr int16_t kYes = 1;  // the first button of a dialog

bool InColumn1(const kit::MouseState& ms) { return 411 < ms.x && ms.x < 515; }
bool InColumn2(const kit::MouseState& ms) { return 514 < ms.x && ms.x < 621; }

// The five bands; the last reaches the bottom of the screen.
bool InBand(const kit::MouseState& ms, int band) {
  switch (band) {
    case 1: return 216 < ms.y && ms.y < 237;
    case 2: return 236 < ms.y && ms.y < 266;
    case 3: return 265 < ms.y && ms.y < 291;
    case 4: return 290 < ms.y && ms.y < 317;
    default: return 316 < ms.y;
  }
}

// Held down, Previous and Next step on after each pause: slowly with the
// left button, quickly with any other.
void BrowsePause(Pixsmith& p) { kit::WaitTicks(p.kit, p.kit.mouse.buttons == pc::kLeftButton ? 200 : 20); }

// The preview as a plain field of one colour.
void FillPreview(Pixsmith& p, uint8_t colour) {
  kit::HideMouse(p.kit);
  p.kit.pc.graph.SetFillStyle(pc::kSolidFill, colour);
  p.kit.pc.graph.Bar(kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom);
  kit::ShowMouse(p.kit);
}

void Previous(Pixsmith& p) {
  if (p.current_icon > 1) {
    StoreCurrentIcon(p);
    --p.current_icon;
    RedrawIcon(p);
  }
  BrowsePause(p);
}

void Next(Pixsmith& p) {
  if (p.current_icon < p.icon_count) {
    StoreCurrentIcon(p);
    ++p.current_icon;
    RedrawIcon(p);
  }
  BrowsePause(p);
}

void Fill(Pixsmith& p) {
  if (p.current_icon == 0) return;
  kit::MessageBox(p.kit, "FILL ICON?", "YES^CANCEL");
  if (kit::BoxAnswer(p.kit) == kYes) {
    kit::HideMouse(p.kit);
    p.kit.pc.graph.SetFillStyle(pc::kSolidFill, p.current_colour);
    p.kit.pc.graph.Bar(kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom);
    StoreCurrentIcon(p);
    kit::ShowMouse(p.kit);
    RedrawIcon(p);
  }
  kit::WaitTicks(p.kit, 150);
}

void Add(Pixsmith& p) {
  if (p.icon_count >= kMaxIcons) {
    kit::MessageBox(p.kit, "MAX. NUMBER OF^ICONS: 99", "SORRY...");
  } else {
    kit::MessageBox(p.kit, "ADD A NEW ICON?", "SURE^NO");
    StoreCurrentIcon(p);  // the strokes stay, whatever the answer
    if (kit::BoxAnswer(p.kit) == kYes) {
      // Always appended as the last icon, whichever was current.
      FillPreview(p, kBlankColour);
      ++p.icon_count;
      p.current_icon = p.icon_count;
      StoreCurrentIcon(p);
      RedrawIcon(p);
    }
  }
  kit::WaitTicks(p.kit, 200);
}

void Delete(Pixsmith& p) {
  if (p.current_icon == 0) {
    kit::MessageBox(p.kit, "NO ICON...", "Hmm");
  } else {
    kit::MessageBox(p.kit, "DELETE last icon ?!?!", "OK^NO WAY!");
    if (kit::BoxAnswer(p.kit) == kYes) {
      // The last icon goes, whichever is current; the current icon's strokes
      // are kept in its slot, and the new last icon becomes current.
      --p.icon_count;
      StoreCurrentIcon(p);
      p.current_icon = p.icon_count;
      FillPreview(p, kBlankColour);
      RedrawIcon(p);
    }
  }
  kit::WaitTicks(p.kit, 200);
}

void Load(Pixsmith& p) {
  kit::MessageBox(p.kit, "Load icons from disk?^This will overwrite current^icons in memory.", "OK^CANCEL");
  if (kit::BoxAnswer(p.kit) == kYes) {
    LoadIcons(p);
    RedrawIcon(p);
  }
}

void Save(Pixsmith& p) {
  kit::MessageBox(p.kit, "Save icons to disk?^This will overwrite the file^     ICONS.DAT!", "OK^CANCEL");
  if (kit::BoxAnswer(p.kit) == kYes) {
    StoreCurrentIcon(p);
    SaveIcons(p);
  }
  kit::WaitTicks(p.kit, 200);
}

// The clipboard holds the icon as last stored, without later strokes.
void Copy(Pixsmith& p) {
  if (p.current_icon != 0) CopyIcon(p);
}

void Paste(Pixsmith& p) {
  if (p.current_icon == 0) return;
  if (!PasteIcon(p)) {
    kit::MessageBox(p.kit, "Use COPY first.", "OK");
  } else {
    RedrawIcon(p);
  }
}

void Quit(Pixsmith& p) {
  if (p.kit.mouse.buttons != pc::kLeftButton) return;
  kit::MessageBox(p.kit, "QUIT ICON EDITOR?", "YES^NO");
  if (kit::BoxAnswer(p.kit) == kYes) {
    p.quit_requested = true;
  } else {
    kit::WaitTicks(p.kit, 200);
  }
}

}  // namespace

void HandlePanel(Pixsmith& p) {
  const kit::MouseState& ms = p.kit.mouse;
  PickColour(p);
  if (InColumn1(ms)) {
    if (InBand(ms, 1)) Previous(p);
    if (InBand(ms, 2)) Fill(p);
    if (InBand(ms, 3)) Add(p);
    if (InBand(ms, 4)) Load(p);
    if (InBand(ms, 5)) Copy(p);
  }
  if (InColumn2(ms)) {
    if (InBand(ms, 1)) Next(p);
    if (InBand(ms, 2)) Paste(p);
    if (InBand(ms, 3)) Delete(p);
    if (InBand(ms, 4)) Save(p);
    if (InBand(ms, 5)) Quit(p);
  }
}

}  // namespace pixsmith
