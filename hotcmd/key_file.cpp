// MEROK.KEY, the file through which the shell gets its F-key commands (its
// layout: formats/key_file.h), read leniently and written a field at a time.
#include <algorithm>
#include <array>

#include "hotcmd/hotcmd.h"
#include "kit/message_box.h"
#include "kit/mouse.h"

namespace hotcmd {

namespace {

bool InSaveZone(const kit::MouseState& ms) { return 195 < ms.x && ms.x < 313 && 305 < ms.y && ms.y < 331; }

// Reads the lines and flags that follow the signature. A file that ends early
// keeps what it holds: a line cut short keeps the characters actually read,
// later lines stay empty and missing flags stay 0.
void ReadTable(pc::DosFile& file, KeyTable& keys) {
  for (std::string& line : keys.lines) {
    uint8_t length = 0;
    if (file.Read(&length, 1) != 1) length = 0;
    std::array<char, kMaxLineLength> chars{};
    const size_t got = length == 0 ? 0 : file.Read(chars.data(), length);
    line.assign(chars.data(), got);
  }
  std::array<uint8_t, kKeyCount> flags{};
  file.Read(flags.data(), flags.size());
  keys.flags = flags;
}

void WriteTable(pc::DosFile& file, const KeyTable& keys) {
  file.Write(kKeyFileSignature.data(), kKeyFileSignature.size());
  for (const std::string& line : keys.lines) {
    const auto length = static_cast<uint8_t>(line.size());
    file.Write(&length, 1);
    file.Write(line.data(), length);
  }
  file.Write(keys.flags.data(), keys.flags.size());
}

}  // namespace

void LoadKeyFile(Hotcmd& h) {
  kit::Kit& k = h.kit;
  // Opened for reading and writing, as DOS programs here open every existing
  // file: a read-only key file counts as missing.
  pc::DosFile file = k.pc.files.Open(kKeyFileName, pc::kAccessReadWrite);
  std::array<char, kKeyFileSignature.size()> head{};
  const bool signed_ok = file.ok() && file.Read(head.data(), head.size()) == head.size() &&
                         std::string_view(head.data(), head.size()) == kKeyFileSignature;
  if (!signed_ok) {
    kit::MessageBox(k, "MEROK.KEY not found or corrupt!^    assuming default.", "OK");
    if (file.ok()) file.Close();
    return;
  }
  ReadTable(file, h.keys);
  file.Close();

  for (int i = 0; i < kKeyCount; ++i) {
    k.pc.graph.SetColor(0);
    kit::HideMouse(k);
    DrawRowText(h, i, h.keys.lines[static_cast<size_t>(i)]);
    DrawFlag(h, i);
    kit::ShowMouse(k);
  }
}

void SaveKeyFile(Hotcmd& h) {
  kit::Kit& k = h.kit;
  if (!InSaveZone(k.mouse)) return;
  kit::MessageBox(k, "Save F-Keys?", "YES^CANCEL");
  if (kit::BoxAnswer(k) != 1) return;

  // The table goes to a new file beside the old one, which it replaces only
  // when every write and the close succeeded: a full disk must never leave
  // the shell with a cut-off key file while the user believes it saved.
  pc::DosFile file = k.pc.files.CreateReplacement(kKeyFileName);
  if (!file.ok()) {
    kit::MessageBox(k, "Write Error!", "CANCEL");
    return;
  }
  WriteTable(file, h.keys);
  if (!file.Close()) {
    kit::MessageBox(k, "Write Error!", "CANCEL");
    return;
  }
  // The index of the last row written stays in x, left of every later zone.
  k.mouse.x = kKeyCount - 1;
}

void DrawRowText(Hotcmd& h, int row, std::string_view line) {
  pc::Graph& g = h.kit.pc.graph;
  // A long line shows its first 23 characters and the arrow in place 24; the
  // arrow goes into a copy, the line itself stays as it is.
  std::string shown(line.substr(0, 23));
  if (line.size() >= 23) shown += kArrowRight;
  const int y = RowTextY(row);
  for (size_t p = 1; p <= shown.size(); ++p) {
    g.OutTextXY(PlaceX(static_cast<int>(p)), y, std::string_view(&shown[p - 1], 1));
  }
}

void DrawFlag(Hotcmd& h, int row) {
  const std::vector<uint8_t>& image = h.keys.flags[static_cast<size_t>(row)] == formats::kFlagOn ? h.flag_on_image : h.flag_off_image;
  h.kit.pc.graph.PutImage(kFlagX, FlagY(row), image, pc::kCopyPut);
}

}  // namespace hotcmd
