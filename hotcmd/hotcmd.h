// hotcmd, the F-key setup program: one DOS command line and one on/off flag
// for each of the function keys F1 to F12, edited on a mouse-driven screen and
// kept for the shell in MEROK.KEY.
//
// The program's state is one Hotcmd record; every procedure takes it by
// reference, so one process can run the program many times.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/key_file.h"
#include "kit/kit.h"
#include "pc/machine.h"

namespace hotcmd {

using formats::kKeyCount;
// A command line is a length-prefixed string: at most 255 characters.
constexpr size_t kMaxLineLength = formats::kMaxCommandLength;
// The editor appends only while a line is shorter than this.
constexpr size_t kMaxTypedLength = 254;

using formats::kKeyFileName;
using formats::kKeyFileSignature;
constexpr const char* kBackdropName = "hotcmd.ppp";

// The display font's right arrow, shown at place 24 of a long line.
constexpr char kArrowRight = 26;

// The twelve command lines (each at most 255 single-byte characters, stored
// as typed or read) and the twelve flags. Index k holds function key F(k+1).
struct KeyTable {
  std::array<std::string, kKeyCount> lines;
  std::array<uint8_t, kKeyCount> flags{};
};

// The kit as hotcmd uses it: the kernel's own mode, the box in the kernel's
// current text style.
constexpr kit::Description kKitDescription{.name = "HOTCMD"};

struct Hotcmd {
  explicit Hotcmd(pc::Machine& m) : kit(m, kKitDescription) {}

  kit::Kit kit;
  KeyTable keys;
  // 17 x 13 image records captured from the backdrop's flag places of rows
  // 0 and 1; held from InitSetup to ShutdownSetup.
  std::vector<uint8_t> flag_on_image;
  std::vector<uint8_t> flag_off_image;
};

// ---- Row geometry ----

// Top of row i's text (i = 0..11).
constexpr int RowTextY(int row) { return 20 * row + 22; }
// Left edge of character place p (p = 1..24) of a row.
constexpr int PlaceX(int place) { return 9 * place + 222; }
// Top-left corner of row i's flag place.
constexpr int kFlagX = 453;
constexpr int FlagY(int row) { return 20 * row + 19; }

// ---- Key file and rows (key_file.cpp) ----

// Reads MEROK.KEY into the table and draws all twelve rows; a missing,
// read-only or wrongly signed file is reported and leaves the table as it is.
void LoadKeyFile(Hotcmd& h);
// Click handler of the save button: asks, then writes the whole table to
// MEROK.KEY, which is replaced only when every write succeeded.
void SaveKeyFile(Hotcmd& h);
// Draws a command line as row i's text, without clearing the row first.
void DrawRowText(Hotcmd& h, int row, std::string_view line);
// Puts the on picture at row i's flag place when its flag is 1, else the off one.
void DrawFlag(Hotcmd& h, int row);

// ---- Setup screen and main loop (setup_screen.cpp) ----

// Start-up: graphics, backdrop, flag pictures, mouse check, reveal, empty table.
void InitSetup(Hotcmd& h);
// Gives back the flag pictures and leaves the graphics screen.
void ShutdownSetup(Hotcmd& h);
// Click handler of the command-line rows: opens the editor on the clicked row.
void HandleRowClick(Hotcmd& h);
// Click handler of the flag column: flips the clicked row's flag, with its cue.
void ToggleFlag(Hotcmd& h);
// Click test of the exit button: true when the user confirmed leaving.
bool ConfirmExit(Hotcmd& h);

// ---- Command-line field (command_line.cpp) ----

// Edits command line row + 1 with the keyboard until Enter (kept) or Esc
// (dropped), then redraws the row.
void EditCommandLine(Hotcmd& h, int row);
// XORs the 8 x 13 block cursor of the character place starting at x + 1 on
// the row whose text stands at y; a second call takes it away again.
void ToggleCursor(Hotcmd& h, int x, int y);
// The short low tone for Backspace on an empty line.
void ErrorBeep(Hotcmd& h);

// ---- Info pages (info_pages.cpp) ----

// Click handler of the info button: the opening box, then the six help pages.
void ShowInfoPages(Hotcmd& h);

// The whole program on a record that the caller made (and may look into
// meanwhile); returns the exit code.
int RunHotcmd(Hotcmd& h);
// The whole program; returns the exit code.
int HotcmdMain(pc::Machine& m);

}  // namespace hotcmd
