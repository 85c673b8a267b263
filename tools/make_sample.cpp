// makesample OUTDIR: writes a small MEROK folder for a first look at the
// programs: OUTDIR/MEROK.KEY with a few typical DOS command lines,
// OUTDIR/ICONS.DAT with a handful of icons drawn here, and OUTDIR/MEROK.PAL
// with the standard EGA colours. The folder is made when missing.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "formats/icon_library.h"
#include "formats/key_file.h"
#include "formats/palette.h"

namespace {

enum Colour : uint8_t {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kLightGrey = 7,
  kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12, kLightMagenta = 13,
  kYellow = 14, kWhite = 15,
};

// The background of a new icon in the editor, so the sample's icons sit in
// the library as the user's own would.
constexpr uint8_t kBackground = kGreen;

// One 35 x 25 icon being drawn; coordinates inclusive, as the kernel's.
class Icon {
 public:
  Icon() { pixels_.fill(kBackground); }
  Icon& Fill(int x1, int y1, int x2, int y2, uint8_t c) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) Dot(x, y, c);
    }
    return *this;
  }
  Icon& Frame(int x1, int y1, int x2, int y2, uint8_t c) {
    Fill(x1, y1, x2, y1, c).Fill(x1, y2, x2, y2, c);
    return Fill(x1, y1, x1, y2, c).Fill(x2, y1, x2, y2, c);
  }
  Icon& Box(int x1, int y1, int x2, int y2, uint8_t face, uint8_t edge) {
    return Fill(x1, y1, x2, y2, face).Frame(x1, y1, x2, y2, edge);
  }
  // Dots given as rows of a small picture: '#' is c, anything else is left.
  Icon& Stamp(int x0, int y0, std::initializer_list<std::string_view> rows, uint8_t c) {
    int y = y0;
    for (std::string_view row : rows) {
      for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '#') Dot(x0 + static_cast<int>(i), y, c);
      }
      ++y;
    }
    return *this;
  }
  Icon& Dot(int x, int y, uint8_t c) {
    if (x >= 0 && x < formats::kIconWidth && y >= 0 && y < formats::kIconHeight) {
      pixels_[static_cast<size_t>(y * formats::kIconWidth + x)] = c;
    }
    return *this;
  }
  formats::IconRecord Record() const { return formats::RecordOf(pixels_); }

 private:
  formats::IconPixels pixels_;
};

Icon Folder() {
  Icon i;
  i.Box(4, 4, 14, 8, kYellow, kBrown);                 // the tab
  i.Box(4, 7, 30, 21, kYellow, kBrown);                // the folder
  i.Fill(5, 8, 29, 8, kWhite);                         // the light on its edge
  return i;
}

Icon Floppy() {
  Icon i;
  i.Box(8, 1, 26, 23, kBlue, kBlack);                  // the jacket
  i.Box(12, 1, 22, 8, kLightGrey, kDarkGrey);          // the shutter
  i.Fill(18, 3, 20, 6, kBlue);                         // its window
  i.Box(11, 12, 23, 22, kWhite, kLightGrey);           // the label
  i.Fill(13, 15, 21, 15, kBlue).Fill(13, 18, 19, 18, kBlue);
  i.Dot(9, 22, kBlack);                                // the cut corner
  return i;
}

Icon TextFile() {
  Icon i;
  i.Box(9, 1, 25, 23, kWhite, kBlack);                 // the page
  i.Fill(21, 1, 25, 5, kBackground);                   // its folded corner
  i.Stamp(20, 1, {"#", "##", "#.#", "#..#", "#####"}, kBlack);
  i.Fill(21, 2, 21, 4, kLightGrey).Fill(22, 3, 22, 4, kLightGrey).Dot(23, 4, kLightGrey);
  for (int y = 8; y <= 20; y += 3) i.Fill(12, y, y % 2 ? 19 : 22, y, kDarkGrey);
  return i;
}

Icon Program() {
  Icon i;
  i.Box(3, 2, 31, 22, kWhite, kBlack);                 // the window
  i.Fill(4, 3, 30, 6, kBlue);                          // its title bar
  i.Box(27, 3, 30, 6, kLightGrey, kBlack);             // a button in it
  i.Fill(4, 7, 30, 8, kLightGrey);                     // the menu bar
  i.Fill(5, 7, 7, 7, kBlack).Fill(10, 7, 12, 7, kBlack);
  i.Box(7, 12, 15, 19, kLightCyan, kCyan);             // its contents
  i.Box(19, 12, 27, 19, kLightRed, kRed);
  return i;
}

Icon Computer() {
  Icon i;
  i.Box(6, 1, 28, 16, kLightGrey, kBlack);             // the monitor
  i.Box(9, 3, 25, 13, kCyan, kDarkGrey);               // its screen
  i.Fill(11, 5, 17, 5, kWhite).Fill(11, 7, 20, 7, kWhite);
  i.Fill(15, 17, 19, 18, kDarkGrey);                   // the stand
  i.Box(3, 19, 31, 23, kLightGrey, kBlack);            // the case
  i.Fill(22, 21, 28, 21, kBlack);                      // its floppy slot
  i.Dot(6, 21, kLightGreen);                           // the power lamp
  return i;
}

Icon Prompt() {
  Icon i;
  i.Box(2, 2, 32, 22, kBlack, kLightGrey);             // the screen
  i.Stamp(5, 6, {".###.....", "#.....#..", "#........", "#.....#..", ".###....."}, kLightGrey);  // C:
  i.Stamp(15, 6, {"#....", ".#...", "..#..", ".#...", "#...."}, kLightGrey);                    // >
  i.Fill(21, 10, 24, 10, kWhite);                      // the cursor
  return i;
}

Icon Bin() {
  Icon i;
  i.Box(9, 2, 25, 4, kLightGrey, kBlack);              // the lid
  i.Box(15, 0, 19, 2, kLightGrey, kBlack);             // its handle
  i.Box(10, 5, 24, 23, kLightGrey, kBlack);            // the bin
  for (int x = 13; x <= 21; x += 4) i.Fill(x, 7, x, 21, kDarkGrey);
  return i;
}

struct KeyLine {
  std::string_view text;
  bool on;
};

// F1 to F12.
constexpr KeyLine kKeys[formats::kKeyCount] = {
    {"C:\\DOS\\EDIT.EXE", true},  {"DIR /W /P", true},       {"C:\\NC\\NC.EXE", true},
    {"C:\\WINDOWS\\WIN.COM", false}, {"COPY *.TXT A:\\", true}, {"FORMAT A: /Q", false},
    {"MEM /C /P", true},          {"CHKDSK C: /F", false},   {"", false},
    {"C:\\GAMES\\PLAY.BAT", true}, {"", false},              {"EDIT C:\\AUTOEXEC.BAT", true},
};

std::vector<uint8_t> KeyFile() {
  std::vector<uint8_t> out(formats::kKeyFileSignature.begin(), formats::kKeyFileSignature.end());
  for (const KeyLine& k : kKeys) {
    out.push_back(static_cast<uint8_t>(k.text.size()));
    out.insert(out.end(), k.text.begin(), k.text.end());
  }
  for (const KeyLine& k : kKeys) out.push_back(k.on ? formats::kFlagOn : formats::kFlagOff);
  return out;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "makesample: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "makesample: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makesample OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "makesample: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
  const std::vector<formats::IconRecord> icons = {
      Folder().Record(), Floppy().Record(), TextFile().Record(), Program().Record(),
      Computer().Record(), Prompt().Record(), Bin().Record(),
  };
  const bool ok = Write(dir + "/" + formats::kKeyFileName, KeyFile()) &&
                  Write(dir + "/" + formats::kIconLibraryName, formats::JoinLibrary(icons)) &&
                  Write(dir + "/" + formats::kPaletteName, formats::SerializePalette(formats::StandardEgaPalette()));
  return ok ? 0 : 1;
}
