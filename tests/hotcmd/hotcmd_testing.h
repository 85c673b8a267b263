// What the hotcmd tests share: key file fixtures, the places to click, the
// scripted run of the whole program, and readers of the screen (text by the
// font, the block cursor, the flag pictures, message boxes).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture.h"
#include "tests/support/harness.h"
#include "tests/support/screen_text.h"

namespace hotcmd_testing {

using testing_support::RunResult;
using testing_support::TempDir;
// Reading the screen: shots, text in the font, the message box.
using testing_support::LoadShot;
using testing_support::ReadCell;
using testing_support::ShowsBox;
using testing_support::TextAt;

// ---- Key files ----

struct KeyFixture {
  std::array<std::string, 12> lines;
  std::array<uint8_t, 12> flags{};
};

// The bytes of MEROK.KEY for these lines and flags: 6, "MK-KEY", each line
// as a length byte and its characters, then the twelve flags.
std::vector<uint8_t> KeyFileBytes(const KeyFixture& keys);
// The bytes of a file written for the empty table: 31 bytes.
std::vector<uint8_t> EmptyKeyFileBytes();
// A string of `n` characters that differ from place to place ("abc...").
std::string Letters(size_t n, char first = 'a');

// ---- Places on the setup screen ----

struct Point {
  int x, y;
};
constexpr Point kSaveButton{250, 318};
constexpr Point kInfoButton{250, 282};
constexpr Point kExitButton{380, 318};
// In row i's part of the row zone (0..11), left of its text, so that the
// pointer, shown again after editing, covers no character place.
constexpr Point RowPoint(int row) { return {200, 20 * row + 26}; }
// In row i's part of the flag column, right of the flag picture.
constexpr Point FlagPoint(int row) { return {472, 20 * row + 30}; }

std::string Click(Point p, std::string_view button = "left");

// Script pieces, one user action a step. Inside a box the pointer is held on
// the button row, so a click far left picks the first button and far right
// the last.
std::string BoxClick(int x, std::string_view button = "left");
const std::string kFirstButton = BoxClick(0);
const std::string kLastButton = BoxClick(639);
// Closes a one-button box if one is open; on the bare screen it hits no zone.
const std::string kNeutralClick = BoxClick(600);
// Moves the pointer off everything a test reads.
constexpr const char* kParkPointer = "move 600 345\n";
// Save, answered YES.
std::string SaveSteps();
// Exit, answered YES: the program ends with exit code 0.
std::string ExitSteps();
// Opens row `row` for editing, types the text and presses Enter.
std::string EditSteps(int row, std::string_view typed);
// A picture of the screen as it is now, into `path`.
std::string Shot(const std::string& path);

// A directory with the staged files and a key file holding `keys`, and one
// for the run's shots.
struct Scene {
  explicit Scene(const KeyFixture& with = {}) : keys(with) {
    dir.WithStageFiles();
    dir.Write("MEROK.KEY", KeyFileBytes(keys));
  }
  // The step that takes a shot named `name` into `out`.
  std::string ShotStep(const std::string& name) const { return Shot(out / (name + ".png")); }
  TempDir dir;
  TempDir out;
  KeyFixture keys;
};

// Runs the program in the directory.
RunResult RunHotcmd(const TempDir& dir, const std::string& script, const std::string& faults = "");

using testing_support::BoxesClosed;
using testing_support::Tone;
using testing_support::TonesAt;
// The length of one clock tick in microseconds.
double TickUs();

// ---- Reading the screen ----

// The colour index at (x, y) by the standard EGA colours.
int IndexAt(const pc::Picture& p, int x, int y);

// The text of places 1..24 of a row as the font reads it, blanks at the end
// dropped ('?' for a cell that is no character).
std::string RowText(const pc::Picture& p, int row);
// The place (1..24) of a row that shows the block cursor over an empty place,
// or 0.
int CursorPlace(const pc::Picture& p, int row);

enum class Flag { kOn, kOff, kOther };
// What row i's flag place shows, against the two pictures of the backdrop.
Flag FlagShown(const pc::Picture& p, int row);


// ---- The texts the program shows ----

constexpr const char* kNoKeyFileText = "MEROK.KEY not found or corrupt!^    assuming default.";
constexpr const char* kSaveText = "Save F-Keys?";
constexpr const char* kWriteErrorText = "Write Error!";
constexpr const char* kExitText = "Exit F-key Setup^   utility?";

}  // namespace hotcmd_testing
