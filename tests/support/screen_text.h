// Reading a program's pictures back as a user reads them: the text in the
// kernel's 8 x 8 font, and the message box where the kit lays it out.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture.h"

namespace testing_support {

// The font of the staged driver file, as the kernel draws it.
const std::array<uint8_t, 2048>& StageFont();

// A shot a scripted run wrote. When there is none the test fails and the
// picture shows no standard colour anywhere.
pc::Picture LoadShot(const std::string& path);

// Whether the 8 x 8 cell at (x, y) shows character c: colour `ink` exactly
// where the glyph has a bit, over its first `rows` rows (a held pointer may
// cover the lower ones).
bool GlyphAt(const pc::Picture& p, int x, int y, uint8_t c, int ink = 0, int rows = 8);
// The character a cell shows, printable ASCII first so that a blank cell
// reads as a blank; '?' for a cell that is no character.
char ReadCell(const pc::Picture& p, int x, int y, int ink = 0, int rows = 8);
// `count` cells from (x, y), 8 pixels apart.
std::string ReadText(const pc::Picture& p, int x, int y, int count, int ink = 0, int rows = 8);
// True when `text` is drawn at (x, y), one character every `pitch` pixels;
// else what the screen reads there.
::testing::AssertionResult TextAt(const pc::Picture& p, int x, int y, std::string_view text, int pitch = 8,
                                  int rows = 8, int ink = 0);

// Non-printable characters as \xNN, for messages.
std::string Printable(std::string_view s);
// The parts of a '^'-separated list, as the kit splits a box's lines and labels.
std::vector<std::string> SplitCarets(std::string_view s);

// A message box as the kit lays it out for this text and these buttons.
struct BoxLayout {
  std::vector<std::string> lines, labels;
  int longest_line = 0, longest_label = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // the frame
  int pitch = 0;                                 // from one button to the next
  int first_button = 0;                          // the first button's left edge

  int n() const { return static_cast<int>(lines.size()); }
  int m() const { return static_cast<int>(labels.size()); }
  // Where line i (from 1) and the label of button k (from 1) start.
  int LineX() const { return 320 - 4 * longest_line; }
  int LineY(int i) const { return 152 - 5 * n() + 10 * i; }
  int LabelX(int k) const;
  int LabelY() const { return 174 + 5 * n(); }
  // The middle of button k's frame, where a click picks it.
  int ButtonMiddle(int k) const { return first_button + (k - 1) * pitch + (pitch - 10) / 2; }
  // The button that a pointer held at x on the button row picks.
  int ButtonUnder(int x) const;
};
BoxLayout LayOutBox(std::string_view text, std::string_view buttons);

// True when the picture shows the message box with this text and these
// buttons: its frame and white inside, every line (blanks after a shorter
// one included) and every label where the layout puts them.
::testing::AssertionResult ShowsBox(const pc::Picture& p, std::string_view text, std::string_view buttons);

}  // namespace testing_support
