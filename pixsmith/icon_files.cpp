// The icon library in memory and its three files: ICONS.DAT (headerless
// 512-byte records, one per slot), ICON.TMP (the one-record clipboard) and
// MEROK.PAL (the shell's 48-byte palette). Existing files are opened for
// reading and writing, so a read-only file counts as missing.
#include <algorithm>
#include <array>

#include "formats/icon_library.h"
#include "formats/palette.h"
#include "kit/message_box.h"
#include "kit/mouse.h"
#include "pixsmith/pixsmith.h"

namespace pixsmith {

namespace {

constexpr const char* kLibraryFile = formats::kIconLibraryName;
constexpr const char* kClipboardFile = formats::kClipboardName;
constexpr const char* kPaletteFile = formats::kPaletteName;

constexpr uint16_t kNoticePause = 200;

// A file notice and the pause after it.
void Notice(Pixsmith& p, std::string_view text) {
  kit::MessageBox(p.kit, text, "OK");
  kit::WaitTicks(p.kit, kNoticePause);
}

}  // namespace

std::span<uint8_t, kSlotBytes> Slot(Pixsmith& p, uint16_t n) {
  return std::span<uint8_t, kSlotBytes>(p.icon_store.data() + kSlotBytes * (n - 1u), kSlotBytes);
}

void StoreCurrentIcon(Pixsmith& p) {
  if (p.current_icon == 0) return;
  // Only the image record is captured: the slot's bytes behind it keep what
  // they held and are saved with the slot as they are.
  const uint32_t record = pc::Graph::ImageSize(kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom);
  p.kit.pc.graph.GetImage(kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom,
                          Slot(p, p.current_icon).first(record));
}

void LoadIcons(Pixsmith& p) {
  pc::DosFile file = p.kit.pc.files.Open(kLibraryFile, pc::kAccessReadWrite);
  if (!file.ok()) {
    kit::MessageBox(p.kit, "    FATAL ERROR!^ICONS.DAT NOT FOUND!", "OK");
    p.current_icon = 0;
    kit::WaitTicks(p.kit, kNoticePause);
    return;
  }
  // A trailing partial record is ignored; records beyond the store's room
  // are left on disk.
  const uint64_t records = file.Size() / kSlotBytes;
  const auto count = static_cast<uint16_t>(std::min<uint64_t>(records, kStoreSlots));
  file.Read(p.icon_store.data(), size_t{count} * kSlotBytes);
  file.Close();
  p.icon_count = count;
  p.current_icon = count >= 1 ? 1 : 0;
  if (records > kStoreSlots) {
    // Saving now would write only these; the user should know before.
    Notice(p, "ICONS.DAT holds more than^125 icons. Only the first^125 were loaded; SAVE^writes only these.");
  }
}

void SaveIcons(Pixsmith& p) {
  // The library is written beside the old one and takes its place only when
  // every byte reached the disk, so a full disk never costs the old library.
  pc::DosFile file = p.kit.pc.files.CreateReplacement(kLibraryFile);
  bool saved = file.ok();
  if (saved) {
    file.Write(p.icon_store.data(), size_t{p.icon_count} * kSlotBytes);
    saved = file.Close();
  }
  if (!saved) Notice(p, "    FATAL ERROR!^DISK FULL?");
}

void CopyIcon(Pixsmith& p) {
  // Replaced the same way as the library, so a failed copy leaves the old
  // clipboard whole rather than a short one. Failures are not reported.
  pc::DosFile file = p.kit.pc.files.CreateReplacement(kClipboardFile);
  if (!file.ok()) return;
  const auto slot = Slot(p, p.current_icon);
  file.Write(slot.data(), slot.size());
  file.Close();
}

bool PasteIcon(Pixsmith& p) {
  pc::DosFile file = p.kit.pc.files.Open(kClipboardFile, pc::kAccessReadWrite);
  if (!file.ok()) return false;
  // A short clipboard fills the slot with what it holds and zeros after it.
  std::array<uint8_t, kSlotBytes> record{};
  file.Read(record.data(), record.size());
  file.Close();
  std::copy(record.begin(), record.end(), Slot(p, p.current_icon).begin());
  return true;
}

void LoadShellPalette(Pixsmith& p) {
  pc::DosFile file = p.kit.pc.files.Open(kPaletteFile, pc::kAccessReadWrite);
  if (!file.ok()) return;
  // A file of any other length is not a palette file.
  kit::PaletteTable table{};
  if (file.Size() == table.size() && file.Read(table.data(), table.size()) == table.size()) {
    p.kit.palette = table;
  }
  file.Close();
}

}  // namespace pixsmith
