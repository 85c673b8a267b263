// pixsmith's icon files on any bytes (layout of an input: icon_input.h):
// MEROK.PAL, ICONS.DAT and ICON.TMP are read on a fresh headless editor, the
// current icon is drawn before and after a paste, every loaded slot is put on
// the screen at places that reach past its edges, and the preview is stored
// back into the current slot. Records whose header is no 35 x 25 are drawn
// as far as their slot goes.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kit/mouse.h"
#include "pc/image_record.h"
#include "pixsmith/pixsmith.h"
#include "tests/fuzz/fuzz_testing.h"
#include "tests/fuzz/icon_input.h"

namespace {

using pixsmith::kIconHeight;
using pixsmith::kIconWidth;
using pixsmith::kPreviewLeft;
using pixsmith::kPreviewTop;

// Every canvas cell shows the colour of its preview pixel.
void CheckCanvasMirrorsPreview(pc::Machine& m) {
  for (int r = 1; r <= kIconHeight; ++r) {
    for (int c = 1; c <= kIconWidth; ++c) {
      const uint8_t preview = m.adapter.Pixel(kPreviewLeft - 1 + c, kPreviewTop - 1 + r);
      const int cell_x = 10 * c + 15, cell_y = 10 * r + 12;
      for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{8, 8}, std::pair{4, 4}}) {
        FUZZ_CHECK(m.adapter.Pixel(cell_x + dx, cell_y + dy) == preview,
                   "canvas cell " + std::to_string(c) + "," + std::to_string(r) + " differs from the preview");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::IconInput in = fuzz::SplitIconInput({data, size});
  const std::pair<const char*, std::pair<bool, std::span<const uint8_t>>> files[] = {
      {"ICONS.DAT", {in.has_library, in.library}},
      {"ICON.TMP", {in.has_clipboard, in.clipboard}},
      {"MEROK.PAL", {in.has_palette, in.palette}},
  };
  for (const auto& [name, file] : files) {
    if (file.first) {
      fuzz::WriteScratchFile(name, file.second);
    } else {
      fuzz::RemoveScratchFile(name);
    }
  }

  // A missing or oversized library is reported in a box with one button.
  fuzz::Headless headless("click 320 0\n");
  pc::Machine& m = headless.machine;
  pixsmith::Pixsmith p(m);
  try {
    pixsmith::InitEditor(p);
    p.kit.palette.fill(0x77);
    pixsmith::LoadShellPalette(p);
    pixsmith::LoadIcons(p);
  } catch (const pc::ProgramEnd& end) {
    fuzz::Fail(__FILE__, __LINE__, "loading ended the program with code " + std::to_string(end.code));
  }

  // MEROK.PAL counts only when it is exactly 48 bytes long.
  const bool palette_taken = in.has_palette && in.palette.size() == p.kit.palette.size();
  for (size_t i = 0; i < p.kit.palette.size(); ++i) {
    FUZZ_CHECK(p.kit.palette[i] == (palette_taken ? in.palette[i] : 0x77), "palette byte " + std::to_string(i));
  }

  // Whole records, at most as many as the store holds, byte for byte.
  const size_t records = in.has_library ? in.library.size() / pixsmith::kSlotBytes : 0;
  const size_t count = std::min<size_t>(records, pixsmith::kStoreSlots);
  FUZZ_CHECK(p.icon_count == count, "icon count " + std::to_string(p.icon_count) + ", expected " + std::to_string(count));
  FUZZ_CHECK(p.current_icon == (count > 0 ? 1 : 0), "current icon " + std::to_string(p.current_icon));
  FUZZ_CHECK(p.icon_store.size() == pixsmith::kStoreBytes, "the store changed its size");
  const size_t loaded = count * pixsmith::kSlotBytes;
  FUZZ_CHECK(std::equal(in.library.begin(), in.library.begin() + static_cast<std::ptrdiff_t>(loaded), p.icon_store.begin()),
             "the store differs from ICONS.DAT");
  FUZZ_CHECK(std::all_of(p.icon_store.begin() + static_cast<std::ptrdiff_t>(loaded), p.icon_store.end(),
                         [](uint8_t b) { return b == 0; }),
             "the store past the loaded icons is not empty");
  if (count == 0) return 0;

  try {
    p.current_icon = static_cast<uint16_t>(1 + in.choice % count);
    pixsmith::RedrawIcon(p);
    CheckCanvasMirrorsPreview(m);

    const bool pasted = pixsmith::PasteIcon(p);
    FUZZ_CHECK(pasted == in.has_clipboard, "PasteIcon's answer does not match the clipboard file");
    if (pasted) {
      // A short clipboard is followed by zeros; a long one is cut to a slot.
      const auto slot = pixsmith::Slot(p, p.current_icon);
      for (size_t i = 0; i < slot.size(); ++i) {
        FUZZ_CHECK(slot[i] == (i < in.clipboard.size() ? in.clipboard[i] : 0), "pasted byte " + std::to_string(i));
      }
      pixsmith::RedrawIcon(p);
      CheckCanvasMirrorsPreview(m);
    }

    // Every slot, at places on and across every edge of the screen.
    for (uint16_t n = 1; n <= p.icon_count; ++n) {
      const int x = (n * 37) % 700 - 30, y = (n * 29) % 400 - 20;
      m.graph.PutImage(x, y, pixsmith::Slot(p, n), n % 5);
    }
    FUZZ_CHECK(fuzz::PlanesBeyondScreenClear(m.adapter), "plane memory past the screen changed");

    // The preview stored back is a 35 x 25 record of exactly its pixels.
    pixsmith::StoreCurrentIcon(p);
    const auto slot = pixsmith::Slot(p, p.current_icon);
    FUZZ_CHECK(pc::RecordWidth(slot) == kIconWidth && pc::RecordHeight(slot) == kIconHeight,
               "the stored record is no 35 x 25 image");
    for (int r = 0; r < kIconHeight; ++r) {
      for (int c = 0; c < kIconWidth; ++c) {
        FUZZ_CHECK(pc::RecordPixel(slot, c, r) == m.adapter.Pixel(kPreviewLeft + c, kPreviewTop + r),
                   "stored pixel " + std::to_string(c) + "," + std::to_string(r) + " differs from the preview");
      }
    }
  } catch (const pc::ProgramEnd& end) {
    fuzz::Fail(__FILE__, __LINE__, "drawing ended the program with code " + std::to_string(end.code));
  }
  return 0;
}
