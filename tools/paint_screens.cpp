// paintscreens OUTDIR [DRIVERDIR]: draws the two backdrop pictures with the
// graphics kernel on a machine without a window and writes them as
// OUTDIR/hotcmd.ppp and OUTDIR/icon_def.ppp. The kernel's driver file
// EGAVGA.BGI (for its font) is taken from DRIVERDIR, by default OUTDIR.
//
// The programs know only the rectangles of what is painted here; every such
// rectangle below carries the coordinates the programs use.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formats/backdrop.h"
#include "host/script/headless.h"
#include "pc/dos_files.h"
#include "pc/machine.h"

namespace {

// The standard colours.
enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

constexpr int kFace = kLightGrey;  // the colour of every panel

// Drawing on the kernel, with the few shapes the screens are built from.
class Painter {
 public:
  explicit Painter(pc::Graph& g) : g_(g) {}

  void Fill(int x1, int y1, int x2, int y2, int colour) {
    g_.SetFillStyle(pc::kSolidFill, colour);
    g_.Bar(x1, y1, x2, y2);
  }
  void Frame(int x1, int y1, int x2, int y2, int colour) {
    g_.SetColor(colour);
    g_.Rectangle(x1, y1, x2, y2);
  }
  void Line(int x1, int y1, int x2, int y2, int colour) {
    g_.SetColor(colour);
    g_.Line(x1, y1, x2, y2);
  }
  void Pixel(int x, int y, int colour) { g_.PutPixel(x, y, colour); }

  // A one-pixel bevel: light top and left, dark bottom and right.
  void Bevel(int x1, int y1, int x2, int y2, int light, int dark) {
    Line(x1, y1, x2 - 1, y1, light);
    Line(x1, y1, x1, y2 - 1, light);
    Line(x1 + 1, y2, x2, y2, dark);
    Line(x2, y1 + 1, x2, y2, dark);
  }
  void Raised(int x1, int y1, int x2, int y2) { Bevel(x1, y1, x2, y2, kWhite, kDarkGrey); }
  void Sunken(int x1, int y1, int x2, int y2) { Bevel(x1, y1, x2, y2, kDarkGrey, kWhite); }
  // An engraved line: dark with a light line below or right of it.
  void GrooveH(int x1, int x2, int y) {
    Line(x1, y, x2, y, kDarkGrey);
    Line(x1, y + 1, x2, y + 1, kWhite);
  }
  void GrooveV(int x, int y1, int y2) {
    Line(x, y1, x, y2, kDarkGrey);
    Line(x + 1, y1, x + 1, y2, kWhite);
  }
  // A panel of the face colour, raised, with a black outline.
  void Panel(int x1, int y1, int x2, int y2) {
    Fill(x1, y1, x2, y2, kFace);
    Frame(x1, y1, x2, y2, kBlack);
    Raised(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  }
  // A push button filling exactly (x1, y1)-(x2, y2): black outline, a face
  // with a two-pixel bevel, the label in the middle.
  void Button(int x1, int y1, int x2, int y2, std::string_view label, int label_colour = kBlack) {
    Fill(x1, y1, x2, y2, kFace);
    Frame(x1, y1, x2, y2, kBlack);
    Raised(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    Bevel(x1 + 2, y1 + 2, x2 - 2, y2 - 2, kWhite, kDarkGrey);
    Pixel(x1 + 2, y2 - 2, kFace);
    Pixel(x2 - 2, y1 + 2, kFace);
    TextIn(x1, y1, x2, y2, label, label_colour);
  }

  void Text(int x, int y, std::string_view text, int colour) {
    g_.SetColor(colour);
    g_.OutTextXY(x, y, text);
  }
  // Text centred in a box (the 8 x 8 font; half pixels go left and up).
  void TextIn(int x1, int y1, int x2, int y2, std::string_view text, int colour) {
    const int w = 8 * static_cast<int>(text.size());
    Text(x1 + (x2 - x1 + 1 - w) / 2, y1 + (y2 - y1 + 1 - 8) / 2, text, colour);
  }
  void TextCentred(int cx, int y, std::string_view text, int colour) {
    Text(cx - 4 * static_cast<int>(text.size()), y, text, colour);
  }
  // The kernel's font enlarged: each glyph pixel a scale x scale square.
  void BigText(int x, int y, std::string_view text, int colour, int scale) {
    const auto& font = g_.font();
    for (size_t i = 0; i < text.size(); ++i) {
      const auto code = static_cast<uint8_t>(text[i]);
      const int cx = x + 8 * scale * static_cast<int>(i);
      for (int row = 0; row < 8; ++row) {
        const uint8_t bits = font[code * 8u + static_cast<unsigned>(row)];
        for (int col = 0; col < 8; ++col) {
          if (bits & (0x80 >> col)) Fill(cx + col * scale, y + row * scale, cx + col * scale + scale - 1, y + row * scale + scale - 1, colour);
        }
      }
    }
  }
  void BigTextCentred(int cx, int y, std::string_view text, int colour, int scale) {
    BigText(cx - 4 * scale * static_cast<int>(text.size()), y, text, colour, scale);
  }
  // Big text with a drop shadow one pixel down and right.
  void Headline(int cx, int y, std::string_view text, int colour, int shadow) {
    BigTextCentred(cx + 1, y + 1, text, shadow, 2);
    BigTextCentred(cx, y, text, colour, 2);
  }

  // Pixel art: one string a row, one character a pixel; a character not in
  // the key is left transparent.
  void Sprite(int x, int y, const std::vector<std::string_view>& rows, std::string_view keys, const std::vector<int>& colours) {
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const size_t k = keys.find(rows[r][c]);
        if (k != std::string_view::npos) Pixel(x + static_cast<int>(c), y + static_cast<int>(r), colours[k]);
      }
    }
  }

 private:
  pc::Graph& g_;
};

// The whole screen as one raised window of the face colour.
void PaintWindow(Painter& p) {
  p.Fill(0, 0, pc::kLastColumn, pc::kLastRow, kFace);
  p.Frame(0, 0, pc::kLastColumn, pc::kLastRow, kBlack);
  p.Raised(1, 1, 638, 348);
}

// A title plate: blue, black outline, white headline with a shadow.
void PaintTitlePlate(Painter& p, int x1, int y1, int x2, int y2, std::string_view line1, std::string_view line2) {
  p.Fill(x1, y1, x2, y2, kBlue);
  p.Frame(x1, y1, x2, y2, kBlack);
  p.Bevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, kLightBlue, kBlack);
  const int cx = (x1 + x2 + 1) / 2;
  const int h = y2 - y1 + 1;
  const int top = y1 + (h - 36) / 2;
  p.Headline(cx, top, line1, kWhite, kBlack);
  p.Headline(cx, top + 20, line2, kYellow, kBlack);
}

// ---- hotcmd.ppp ----

constexpr int RowTextY(int i) { return 20 * i + 22; }

// The flag pictures, 17 x 13: a lamp lit green with a check, and a dark one.
const std::vector<std::string_view> kLampOn = {
    "......kkkkk......",
    "....kkGGGGGkk....",
    "...kGGGGGGGGGk...",
    "..kGWWGGGGGGGGk..",
    "..kGWGGGGGGGkGk..",
    ".kGGGGGGGGGkkGGk.",
    ".kGGGkGGGGkkGGGk.",
    ".kGGGkkGGkkGGGgk.",
    "..kGGGkkkkGGGggk.",
    "..kGGGGkkGGGggk..",
    "...kGGGGGGGggk...",
    "....kkggggggk....",
    "......kkkkk......",
};
const std::vector<std::string_view> kLampOff = {
    "......kkkkk......",
    "....kkdddddkk....",
    "...kdddddddddk...",
    "..kdwdddddddddk..",
    "..kdwddddddddbk..",
    ".kdddddddddddbbk.",
    ".kdddddddddddbbk.",
    ".kdddddddddddbbk.",
    "..kddddddddbbbbk.",
    "..kdddddddbbbbk..",
    "...kdddbbbbbbk...",
    "....kkbbbbbbk....",
    "......kkkkk......",
};
constexpr std::string_view kLampKeys = "kGgWdbw";
const std::vector<int> kLampColours = {kBlack, kLightGreen, kGreen, kWhite, kDarkGrey, kBlack, kLightGrey};

void PaintKeyRow(Painter& p, int i) {
  const int y = RowTextY(i);
  // The key cap: a small raised key, inside the row's click zone.
  char label[16];  // room for any int, though rows are 0..11
  std::snprintf(label, sizeof label, "F%02d", i + 1);
  p.Fill(195, y - 4, 224, y + 11, kFace);
  p.Frame(195, y - 4, 224, y + 11, kBlack);
  p.Raised(196, y - 3, 223, y + 10);
  p.Text(198, y, label, kBlack);
  // The command field: white over x 228..449, y - 4 .. y + 11, which holds
  // the text places (231..446), the block cursor (230..444, y - 3 .. y + 9)
  // and the places the program clears; a black frame and a sunken edge
  // outside it.
  p.Fill(228, y - 4, 449, y + 11, kWhite);
  p.Frame(227, y - 5, 450, y + 12, kBlack);
  p.Line(226, y - 6, 450, y - 6, kDarkGrey);
  p.Line(226, y - 6, 226, y + 12, kDarkGrey);
  // The flag place (453, y - 3)-(469, y + 9): on at row 0, off elsewhere.
  p.Sprite(453, y - 3, i == 0 ? kLampOn : kLampOff, kLampKeys, kLampColours);
}

// A heading bar of a side panel.
void PaintHeading(Painter& p, int x1, int y1, int x2, std::string_view text) {
  p.Fill(x1, y1, x2, y1 + 16, kBlue);
  p.Frame(x1, y1, x2, y1 + 16, kBlack);
  p.TextIn(x1, y1, x2, y1 + 16, text, kWhite);
}

// A small raised key cap with its name.
void PaintKeyCap(Painter& p, int x1, int y1, int x2, int y2, std::string_view name, int colour) {
  p.Fill(x1, y1, x2, y2, kFace);
  p.Frame(x1, y1, x2, y2, kBlack);
  p.Raised(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  p.Bevel(x1 + 2, y1 + 2, x2 - 2, y2 - 2, kWhite, kDarkGrey);
  p.TextIn(x1, y1, x2, y2, name, colour);
}

void PaintHotcmd(Painter& p) {
  PaintWindow(p);

  // Left: the title, the twelve keys and what they do.
  p.Panel(6, 6, 186, 343);
  PaintTitlePlate(p, 14, 14, 178, 70, "F-KEY", "SETUP");
  static constexpr const char* kCaps[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  for (int n = 0; n < 12; ++n) {
    const int x = 22 + 38 * (n % 4), y = 84 + 28 * (n / 4);
    PaintKeyCap(p, x, y, x + 33, y + 22, kCaps[n], kBlack);
  }
  p.GrooveH(14, 178, 178);
  p.Text(18, 192, "Each function key", kBlack);
  p.Text(18, 204, "runs the command", kBlack);
  p.Text(18, 216, "in its field.", kBlack);
  p.Text(18, 238, "Click a lamp to", kBlack);
  p.Text(18, 250, "switch the key's", kBlack);
  p.Text(18, 262, "flag on or off.", kBlack);
  p.GrooveH(14, 178, 284);
  p.Sunken(14, 296, 178, 335);
  p.TextIn(14, 298, 178, 314, "for the MEROK", kBlue);
  p.TextIn(14, 316, 178, 332, "file shell", kBlue);

  // Middle: the twelve rows with their flag lamps, the buttons and what
  // the lamps mean.
  for (int i = 0; i < 12; ++i) PaintKeyRow(p, i);
  p.GrooveH(194, 472, 259);
  p.Button(196, 270, 312, 294, "INFO");
  p.Button(196, 306, 312, 330, "SAVE");
  p.Button(328, 306, 444, 330, "EXIT");
  p.Sunken(328, 270, 444, 294);
  p.Sprite(336, 276, kLampOn, kLampKeys, kLampColours);
  p.Text(357, 279, "on", kBlack);
  p.Sprite(388, 276, kLampOff, kLampKeys, kLampColours);
  p.Text(409, 279, "off", kBlack);

  // Right: how a field is edited.
  p.Panel(478, 6, 633, 343);
  PaintHeading(p, 486, 14, 625, "EDITING");
  p.Text(490, 42, "Click a field,", kBlack);
  p.Text(490, 54, "then type the", kBlack);
  p.Text(490, 66, "command line.", kBlack);
  static constexpr const char* kKeys[][2] = {{"Enter", "keeps it"}, {"Esc", "drops it"}, {"Bksp", "erases"}};
  for (int n = 0; n < 3; ++n) {
    const int y = 88 + 28 * n;
    PaintKeyCap(p, 490, y, 541, y + 21, kKeys[n][0], kBlack);
    p.Text(548, y + 7, kKeys[n][1], kBlack);
  }
  p.Text(490, 180, "A long command", kBlack);
  p.Text(490, 192, "shows its start", kBlack);
  p.Text(490, 204, "and an arrow \x1a.", kBlack);

  PaintHeading(p, 486, 228, 625, "BUTTONS");
  p.Text(490, 254, "INFO explains the", kBlack);
  p.Text(490, 266, "command lines.", kBlack);
  p.Text(490, 286, "SAVE stores the", kBlack);
  p.Text(490, 298, "keys in MEROK.KEY", kBlack);
  p.Text(490, 318, "EXIT leaves but", kBlack);
  p.Text(490, 330, "does not save.", kBlack);
}

// ---- icon_def.ppp ----

// The picture the preview shows (and the canvas, enlarged) before any icon
// is loaded: an artist's palette with paint and a brush.
const std::vector<std::string_view> kStartIcon = {
    "...................................",
    "..............................kk...",
    ".............................kDdk..",
    "............................kDdk...",
    "...........................kDdk....",
    "..........................kDdk.....",
    "...........kkkkkkkkk.....kDdk......",
    "........kkkoooooooookkk.kDdk.......",
    "......kkoooooooooooooookFfk........",
    ".....koooRRoooBBBoooookFfk.........",
    "....kooooRRRooBBBooookttk..........",
    "....koooooRoooooooookBBk...........",
    "...kooYYoooooooooGGGokkkkk.........",
    "...kooYYYooooooooGGGooooook........",
    "...koooYooooookkooGooooooook.......",
    "...koooooooook..kooooooooook.......",
    "...koooooooook..kooMMMooooook......",
    "....kooWWoooookkoooMMMooooook......",
    "....kooWWWooooooooooMoooooook......",
    ".....kooWooooooooooooooooook.......",
    "......kkooooooooooooooooook........",
    "........kkkkoooooooooookkk.........",
    "............kkkkkkkkkkk............",
    "...................................",
    "...................................",
};
constexpr std::string_view kIconKeys = ".koRBYGMWDdFft";
const std::vector<int> kIconColours = {kLightCyan, kBlack,  kBrown,     kLightRed, kLightBlue, kYellow,   kGreen,
                                       kMagenta,   kWhite,  kLightRed,  kRed,      kWhite,     kLightGrey, kDarkGrey};

constexpr int kPreviewX = 442, kPreviewY = 27;  // 35 x 25, top-left

void PaintIconDef(Painter& p, pc::Graph& g) {
  PaintWindow(p);
  p.Panel(404, 6, 633, 343);
  p.Sprite(kPreviewX, kPreviewY, kStartIcon, kIconKeys, kIconColours);

  // The canvas: grid lines at x = 10c + 24 and y = 10r + 21 around 35 x 25
  // cells of 9 x 9 at (10c + 15, 10r + 12); each cell shows its preview pixel.
  p.Sunken(21, 18, 377, 274);
  p.Frame(22, 19, 376, 273, kBlack);
  p.Frame(23, 20, 375, 272, kBlack);
  p.Fill(24, 21, 374, 271, kDarkGrey);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 35; ++c) {
      p.Fill(10 * c + 15, 10 * r + 12, 10 * c + 23, 10 * r + 20, g.GetPixel(441 + c, 26 + r));
    }
  }

  // The colour picker: frames of colour 15 (the program draws the chosen
  // one in colour 0) on a dark well, each around its swatch.
  p.Fill(4, 296, 396, 342, kDarkGrey);
  p.Sunken(3, 295, 397, 343);
  for (int k = 0; k < 16; ++k) {
    const int x0 = 48 * (k % 8) + 9;
    const int top = k < 8 ? 301 : 321, bottom = top + 16;
    p.Fill(x0 + 2, top + 1, x0 + 44, bottom - 1, k);
    p.Frame(x0, top, x0 + 45, bottom, kWhite);
    p.Line(x0 + 1, top, x0 + 1, bottom, kWhite);
    p.Line(x0 + 46, top, x0 + 46, bottom, kWhite);
  }

  // Right: the preview at real size, the title, the numbers and the panel.
  p.Frame(kPreviewX - 1, kPreviewY - 1, kPreviewX + 35, kPreviewY + 25, kBlack);
  p.Sunken(kPreviewX - 2, kPreviewY - 2, kPreviewX + 36, kPreviewY + 26);
  p.TextCentred(kPreviewX + 17, kPreviewY + 33, "ICON", kBlack);
  PaintTitlePlate(p, 494, 14, 625, 70, "ICON", "EDITOR");

  PaintHeading(p, 412, 84, 625, "PAINTING");
  p.Text(418, 110, "Pick a colour below the", kBlack);
  p.Text(418, 122, "canvas, then click or", kBlack);
  p.Text(418, 134, "drag on the cells.", kBlack);
  p.Text(418, 152, "Left button  = colour", kBlack);
  p.Text(418, 164, "Right button = background", kBlack);

  // The numbers: current icon and icon count on colour-6 bars.
  p.Sunken(426, 188, 552, 212);
  p.Text(434, 197, "ICON", kBlack);
  p.Fill(475, 194, 496, 206, kBrown);
  p.Fill(509, 194, 542, 206, kBrown);
  p.Text(499, 197, "/", kBlack);

  // The ten buttons, each inside its band (y) and column (x 412..514,
  // 515..620) of the panel.
  static constexpr const char* kLabels[5][2] = {
      {"Previous", "Next"}, {"Fill", "Paste"}, {"Add", "Delete"}, {"Load", "Save"}, {"Copy", "Quit"}};
  static constexpr int kTops[5] = {217, 242, 268, 294, 320};
  for (int b = 0; b < 5; ++b) {
    p.Button(413, kTops[b], 512, kTops[b] + 18, kLabels[b][0]);
    p.Button(518, kTops[b], 617, kTops[b] + 18, kLabels[b][1]);
  }
}

// ---- Output ----

bool PaintAndWrite(const std::string& driver_dir, const std::string& out_path, void (*paint)(Painter&, pc::Graph&)) {
  pc::Headless headless(driver_dir);
  pc::Machine& m = headless.machine;
  int16_t driver = pc::kDriverVga, mode = pc::kModeVgaMed;
  m.graph.InitGraph(driver, mode, "");
  if (const int16_t result = m.graph.GraphResult(); result != pc::kGrOk) {
    std::fprintf(stderr, "paintscreens: the graphics kernel did not start (%d); is EGAVGA.BGI in %s?\n", result,
                 driver_dir.c_str());
    return false;
  }
  Painter p(m.graph);
  paint(p, m.graph);
  using formats::backdrop::kHeight;
  using formats::backdrop::kWidth;
  std::vector<uint8_t> pixels(formats::backdrop::kPixels);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y * kWidth + x)] = m.graph.GetPixel(x, y);
  }
  std::string reason;
  if (!pc::WriteWholeFile(out_path, formats::backdrop::EncodePicture(pixels, formats::StandardScreenColours()), &reason)) {
    std::fprintf(stderr, "paintscreens: cannot write %s: %s\n", out_path.c_str(), reason.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: paintscreens OUTDIR [DRIVERDIR]\n");
    return 2;
  }
  const std::string out_dir = argv[1];
  const std::string driver_dir = argc == 3 ? argv[2] : out_dir;
  const bool ok = PaintAndWrite(driver_dir, out_dir + "/hotcmd.ppp", [](Painter& p, pc::Graph&) { PaintHotcmd(p); }) &&
                  PaintAndWrite(driver_dir, out_dir + "/icon_def.ppp", PaintIconDef);
  return ok ? 0 : 1;
}
