// The editing canvas, the two number fields and the colour picker. The canvas
// holds no state of its own: it is always rebuilt from the preview, which in
// turn comes from the current slot.
#include <algorithm>
#include <string>

#include "kit/graphics.h"
#include "kit/mouse.h"
#include "pixsmith/pixsmith.h"

namespace pixsmith {

namespace {

// Canvas cell (c, r), 1-based, is a 9 x 9 square; the grid lines between
// cells belong to the backdrop.
constexpr int CellLeft(int c) { return 10 * c + 15; }
constexpr int CellTop(int r) { return 10 * r + 12; }
constexpr int kCellSize = 9;

// Number fields: text position and the colour-6 bar behind it.
constexpr int kNumberColour = 6;
struct NumberField {
  int text_x, text_y;
  int bar_left, bar_top, bar_right, bar_bottom;
};
constexpr NumberField kCurrentField{476, 197, 475, 194, 496, 206};
constexpr NumberField kCountField{515, 197, 509, 194, 542, 206};

// The last two characters of "0" and the decimal digits: 7 shows "07",
// 105 shows "05".
std::string TwoDigits(uint16_t n) {
  const std::string s = std::string("0").append(std::to_string(n));
  return s.substr(s.size() - 2);
}

void DrawCell(pc::Graph& g, int c, int r) {
  g.Bar(CellLeft(c), CellTop(r), CellLeft(c) + kCellSize - 1, CellTop(r) + kCellSize - 1);
}

}  // namespace

void FrameColourCell(Pixsmith& p, uint8_t index, uint8_t colour) {
  pc::Graph& g = p.kit.pc.graph;
  g.SetColor(colour);
  int top = 301, bottom = 317;
  if (index >= 8) {
    index = static_cast<uint8_t>(index - 8);
    top = 321;
    bottom = 337;
  }
  const int x0 = 48 * index + 9;
  // Sides two pixels wide, top and bottom one.
  g.Rectangle(x0, top, x0 + 45, bottom);
  g.Line(x0 + 1, top, x0 + 1, bottom);
  g.Line(x0 + 46, top, x0 + 46, bottom);
}

void SelectColour(Pixsmith& p) {
  kit::HideMouse(p.kit);
  FrameColourCell(p, p.framed_colour, 15);
  FrameColourCell(p, p.current_colour, 0);
  p.kit.pc.graph.SetFillStyle(pc::kSolidFill, p.current_colour);
  p.kit.pc.graph.SetColor(p.current_colour);
  kit::ShowMouse(p.kit);
  p.framed_colour = p.current_colour;
}

void RedrawIcon(Pixsmith& p) {
  pc::Graph& g = p.kit.pc.graph;
  // Drawing starts with a retrace and with the pointer out of the picture.
  kit::WaitRetrace(p.kit);
  kit::HideMouse(p.kit);

  g.SetFillStyle(pc::kSolidFill, kNumberColour);
  for (const NumberField& f : {kCurrentField, kCountField}) g.Bar(f.bar_left, f.bar_top, f.bar_right, f.bar_bottom);
  g.SetColor(15);
  g.OutTextXY(kCurrentField.text_x, kCurrentField.text_y, TwoDigits(p.current_icon));
  g.OutTextXY(kCountField.text_x, kCountField.text_y, TwoDigits(p.icon_count));

  // The whole slot is handed over, so a record whose header claims more than
  // a slot holds is drawn only as far as the slot goes (and the kernel clips
  // it to the screen).
  if (p.current_icon != 0) g.PutImage(kPreviewLeft, kPreviewTop, Slot(p, p.current_icon), pc::kCopyPut);

  for (int r = 1; r <= kIconHeight; ++r) {
    for (int c = 1; c <= kIconWidth; ++c) {
      g.SetFillStyle(pc::kSolidFill, g.GetPixel(kPreviewLeft - 1 + c, kPreviewTop - 1 + r));
      DrawCell(g, c, r);
    }
  }

  kit::ShowMouse(p.kit);
  SelectColour(p);
}

void PaintCell(Pixsmith& p) {
  kit::MouseState& ms = p.kit.mouse;
  if (p.current_icon == 0) return;
  // The canvas zone, 25..373 x 22..271: the grid lines right of and below a
  // cell count for that cell.
  if (!(24 < ms.x && ms.x < 374 && 21 < ms.y && ms.y < 272) || ms.buttons == 0) return;
  const int c = (ms.x - 15) / 10;
  const int r = (ms.y - 12) / 10;
  const uint8_t colour = ms.buttons == pc::kLeftButton ? p.current_colour : kBlankColour;

  pc::Graph& g = p.kit.pc.graph;
  kit::WaitRetrace(p.kit);
  kit::HideMouse(p.kit);
  g.SetFillStyle(pc::kSolidFill, colour);
  g.SetColor(colour);
  DrawCell(g, c, r);
  kit::PutPixelDirect(p.kit, static_cast<int16_t>(kPreviewLeft - 1 + c), static_cast<int16_t>(kPreviewTop - 1 + r), colour);
  kit::ShowMouse(p.kit);
  ms.x = 0;  // used up
}

void PickColour(Pixsmith& p) {
  kit::MouseState& ms = p.kit.mouse;
  // The picker zone, 10..399 x 302..337, left button alone.
  if (!(9 < ms.x && ms.x < 400 && 301 < ms.y && ms.y < 338 && ms.buttons == pc::kLeftButton)) return;
  const int row = std::min((ms.y - 302) / 16, 1);
  const int column = std::min((ms.x - 10) / 48, 7);
  p.current_colour = static_cast<uint8_t>(column + 8 * row);
  SelectColour(p);
  do {
    kit::ReadMouse(p.kit);
  } while (ms.buttons != 0);
  ms.x = 0;  // used up
}

}  // namespace pixsmith
