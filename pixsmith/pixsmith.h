// pixsmith, the 16-colour icon editor: the program's one state record and the
// procedures that work on it. The library of 35 x 25 icons lives in memory as
// 512-byte slots; the user paints the current icon on an enlarged canvas and
// works the library through a panel of ten buttons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/icon_library.h"
#include "kit/kit.h"

namespace pixsmith {

// The icon store: one heap block of 512-byte slots.
constexpr size_t kStoreBytes = 64000;
constexpr size_t kSlotBytes = formats::kRecordBytes;
constexpr uint16_t kStoreSlots = kStoreBytes / kSlotBytes;  // 125
// The editor adds no icon beyond this many.
constexpr uint16_t kMaxIcons = formats::kMaxIcons;
// Exit code when the store cannot be had from the heap.
constexpr int kNoStoreExitCode = 203;

// The icon's size and the preview, where the current icon is shown at its
// real size; the capture of this rectangle is an icon's image record.
using formats::kIconWidth;
using formats::kIconHeight;
constexpr int kPreviewLeft = 442, kPreviewTop = 27;
constexpr int kPreviewRight = kPreviewLeft + kIconWidth - 1;   // 476
constexpr int kPreviewBottom = kPreviewTop + kIconHeight - 1;  // 51

// New and emptied icons are filled with this colour; the right button paints it.
constexpr uint8_t kBlankColour = 2;

// The kit as pixsmith uses it: mode 10h set through the video BIOS at
// start-up, the default text style set before each box.
constexpr kit::Description kKitDescription{.name = "PIXSMITH", .sets_mode_10h = true, .box_sets_text_style = true};

struct Pixsmith {
  explicit Pixsmith(pc::Machine& m) : kit(m, kKitDescription) {}

  kit::Kit kit;
  std::vector<uint8_t> icon_store;  // IconStore: slot n (from 1) at 512 * (n - 1)
  uint16_t icon_count = 0;          // IconCount: slots 1..icon_count are the library
  uint16_t current_icon = 0;        // CurrentIcon: 1..icon_count, 0 for none
  uint8_t current_colour = 0;       // CurrentColour: painted by the left button
  uint8_t framed_colour = 0;        // FramedColour: picker cell carrying the frame
  bool quit_requested = false;      // QuitRequested
};

// Slot n (1..125) of the store; callers never ask for slot 0.
std::span<uint8_t, kSlotBytes> Slot(Pixsmith& p, uint16_t n);

// ---- The icon library and its files (icon_files.cpp) ----

// Captures the preview into the current slot; nothing without a current icon.
void StoreCurrentIcon(Pixsmith& p);
// Reads ICONS.DAT into the store and sets the count and the current icon.
void LoadIcons(Pixsmith& p);
// Writes slots 1..icon_count to ICONS.DAT; the old file stays unless the new
// one was written whole.
void SaveIcons(Pixsmith& p);
// Writes the current slot to the clipboard file ICON.TMP.
void CopyIcon(Pixsmith& p);
// Reads ICON.TMP into the current slot; false when there is no clipboard.
bool PasteIcon(Pixsmith& p);
// Takes the shell's palette from MEROK.PAL when that file is valid.
void LoadShellPalette(Pixsmith& p);

// ---- The canvas and the colour picker (canvas.cpp) ----

void RedrawIcon(Pixsmith& p);
void PaintCell(Pixsmith& p);
void PickColour(Pixsmith& p);
void FrameColourCell(Pixsmith& p, uint8_t index, uint8_t colour);
void SelectColour(Pixsmith& p);

// ---- The command panel and the program (panel.cpp, pixsmith.cpp) ----

void HandlePanel(Pixsmith& p);
void InitEditor(Pixsmith& p);
// The program on a record that the caller made (and may look into meanwhile).
int RunPixsmith(Pixsmith& p);
int PixsmithMain(pc::Machine& m);

}  // namespace pixsmith
