// The command-line field: a row's command line edited in place with the
// keyboard. Typing happens at the end only; a line of 23 characters or more
// shows its tail while it is edited (the cursor then stands in place 24) and
// its head with the arrow once editing is over.
#include <string>

#include "hotcmd/hotcmd.h"
#include "kit/mouse.h"

namespace hotcmd {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

// The places a field shows before it switches to the tail view.
constexpr size_t kHeadPlaces = 22;
constexpr size_t kTailPlaces = 23;

void DrawChar(pc::Graph& g, int place, int y, char c) { g.OutTextXY(PlaceX(place), y, std::string_view(&c, 1)); }

}  // namespace

void ToggleCursor(Hotcmd& h, int x, int y) {
  pc::Graph& g = h.kit.pc.graph;
  g.SetWriteMode(pc::kXorPut);
  g.SetColor(15);
  for (int j = 0; j <= 12; ++j) g.Line(x + 1, y + j - 3, x + 8, y + j - 3);
  g.SetColor(0);
  g.SetWriteMode(pc::kCopyPut);
}

void ErrorBeep(Hotcmd& h) { kit::PlayTone(h.kit, 300, 100); }

void EditCommandLine(Hotcmd& h, int row) {
  kit::Kit& k = h.kit;
  pc::Graph& g = k.pc.graph;
  std::string& stored = h.keys.lines[static_cast<size_t>(row)];
  const int y = RowTextY(row);
  std::string work = stored;

  kit::HideMouse(k);
  // Place 24, where the arrow of a long line may stand.
  g.Bar(PlaceX(24), y, PlaceX(24) + 8, y + 9);
  uint8_t code;
  do {
    int cursor;
    if (work.size() <= kHeadPlaces) {
      // Redrawing a character that is already there changes nothing, so the
      // field is not cleared first.
      for (size_t p = 1; p <= work.size(); ++p) DrawChar(g, static_cast<int>(p), y, work[p - 1]);
      cursor = static_cast<int>(work.size()) + 1;
    } else {
      g.Bar(PlaceX(1), y, PlaceX(24), y + 9);
      const size_t first = work.size() - kTailPlaces;
      for (size_t p = 1; p <= kTailPlaces; ++p) DrawChar(g, static_cast<int>(p), y, work[first + p - 1]);
      cursor = 24;
    }
    ToggleCursor(h, 9 * cursor + 220, y);
    code = k.pc.ReadKey();
    ToggleCursor(h, 9 * cursor + 220, y);

    if (code == kBackspace) {
      if (work.empty()) {
        ErrorBeep(h);
      } else {
        work.pop_back();
        const int n = static_cast<int>(work.size());
        if (n < 23) g.Bar(9 * n + 231, y, 9 * n + 240, y + 9);
      }
    } else if (code != kEnter && work.size() < kMaxTypedLength) {
      // Every other code is text, Esc and the 0 of an extended key included;
      // past the limit keys are ignored without a sound.
      work.push_back(static_cast<char>(code));
    }
  } while (code != kEnter && code != kEsc);

  if (code == kEnter) stored = work;
  work = stored;
  g.Bar(PlaceX(1), y, PlaceX(24), y + 9);
  DrawRowText(h, row, work);
  kit::ShowMouse(k);
}

}  // namespace hotcmd
