// The message box: its geometry, the button under the held pointer, the tone,
// and the screen behind it restored exactly.
#include <gtest/gtest.h>

#include <memory>

#include "host/script/headless.h"
#include "kit/graphics.h"
#include "kit/message_box.h"
#include "kit/mouse.h"
#include "tests/kit/kit_testing.h"
#include "tests/support/harness.h"

namespace {

using testing_support::TempDir;
using kit_testing::kKernelMode;
using kit_testing::kOwnMode;

// A graphics screen filled with a pattern, the pointer shown, and a script.
struct Screen {
  // Builds the machine over the staged directory with the given script, starts graphics, shows the
  // pointer and paints a pattern whose colour at (x, y) is always (x / 3 + y * 7) % 16, so any
  // test can recompute what lies behind the box. dir is declared before headless, so it already
  // exists when the initializer list calls WithStageFiles on it. The plane snapshot is taken last,
  // after the pattern.
  explicit Screen(const std::string& script, const kit::Description& program = kKernelMode)
      : headless(dir.WithStageFiles().path(), script) {
    k = std::make_unique<kit::Kit>(machine, program);
    kit::StartGraphics(*k);
    machine.MouseReset();
    kit::ShowMouse(*k);
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) machine.graph.PutPixel(x, y, (x / 3 + y * 7) % 16);
    }
    planes_before = Planes();
  }
  // Joins the first kBytesPerRow * kScreenHeight bytes of each of the four planes, the visible
  // screen only, so two snapshots can be compared byte for byte.
  std::vector<uint8_t> Planes() const {
    std::vector<uint8_t> all;
    for (int p = 0; p < 4; ++p) {
      const auto& plane = machine.adapter.Plane(p);
      all.insert(all.end(), plane.begin(), plane.begin() + pc::kBytesPerRow * pc::kScreenHeight);
    }
    return all;
  }
  TempDir dir;
  pc::Headless headless;
  pc::Machine& machine = headless.machine;
  std::unique_ptr<kit::Kit> k;
  std::vector<uint8_t> planes_before;
};

// Colour index of a pixel in a picture shown with the blacked-out palette is
// useless, so the tests reveal the standard colours first.
void RevealStandardColours(kit::Kit& k) {
  const auto table = testing_support::StandardEgaPalette();
  std::copy(table.begin(), table.end(), k.palette.begin());
  kit::SetDacPalette(k);
}

// Each character has eight font bytes, one per row, with column 0 in the top bit; the result is 1
// where the glyph is set.
int GlyphBit(const pc::Graph& g, char c, int col, int row) {
  return (g.font()[static_cast<uint8_t>(c) * 8u + static_cast<unsigned>(row)] >> (7 - col)) & 1;
}

// True when the text's first character is drawn at (x, y) in colour 0 on white.
bool FirstGlyphAt(const pc::Picture& p, const pc::Graph& g, char c, int x, int y) {
  // Set glyph bits must show colour 0 and clear bits colour 15. The first mismatch in the 8x8 cell
  // returns false.
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      const int want = GlyphBit(g, c, col, row) ? 0 : 15;
      if (testing_support::EgaIndexAt(p, x + col, y + row) != want) return false;
    }
  }
  return true;
}

// The script shoots the box while it waits, then clicks at (300, 185) on YES to close it.
TEST(MessageBox, SaveQuestionIsDrawnWhereItsGeometrySays) {
  TempDir out;
  Screen s("shot " + (out / "box.png") + "\nclick 300 185\n");
  RevealStandardColours(*s.k);
  kit::MessageBox(*s.k, "Save F-Keys?", "YES^CANCEL");
  auto shot = pc::ReadPng(out / "box.png");
  ASSERT_TRUE(shot);
  auto at = [&](int x, int y) { return testing_support::EgaIndexAt(*shot, x, y); };
  // Outer frame (242,145)-(398,200) and inner frame (244,147)-(396,198) in colour 0.
  for (auto [x, y] : {std::pair{242, 145}, {398, 145}, {242, 200}, {398, 200}, {320, 145}, {242, 172},
                      {244, 147}, {396, 147}, {244, 198}, {396, 198}, {320, 198}}) {
    EXPECT_EQ(at(x, y), 0) << x << "," << y;
  }
  // White between the frames and inside; the pattern just outside.
  EXPECT_EQ(at(243, 146), 15);
  EXPECT_EQ(at(397, 199), 15);
  EXPECT_EQ(at(250, 160), 15);
  // Just outside the frame the pattern remains: (241 / 3 + 172 * 7) % 16 = (80 + 1204) % 16 = 4.
  EXPECT_EQ(at(241, 172), (241 / 3 + 172 * 7) % 16);
  // Buttons (257,175)-(315,190) and (325,175)-(383,190).
  for (auto [x, y] : {std::pair{257, 175}, {315, 175}, {257, 190}, {315, 190}, {325, 175}, {383, 190}}) {
    EXPECT_EQ(at(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(at(316, 182), 15);
  EXPECT_EQ(at(324, 182), 15);
  // Text and labels at their origins.
  const pc::Graph& g = s.machine.graph;
  EXPECT_TRUE(FirstGlyphAt(*shot, g, 'S', 272, 157));
  EXPECT_TRUE(FirstGlyphAt(*shot, g, 'Y', 274, 179));
  EXPECT_TRUE(FirstGlyphAt(*shot, g, 'C', 330, 179));
}

struct Choice {
  const char* text;
  const char* buttons;
  int x;          // where the pointer is sent
  int expected;   // button number
  int line;       // the row the pointer is held on
};

// Every click is sent to row 0, yet each case expects the pointer on its button row, and x is held
// to the buttons' stretch. For YES^CANCEL, x 0 counts as button 1 and x 639 as button 2, and the
// change comes between 324 and 325. After the box, mouse.x holds the button number and mouse.y the
// row.
TEST(MessageBox, TheButtonUnderThePointerAlongTheStretch) {
  const Choice cases[] = {
      {"Save F-Keys?", "YES^CANCEL", 291, 1, 185}, {"Save F-Keys?", "YES^CANCEL", 324, 1, 185},
      {"Save F-Keys?", "YES^CANCEL", 325, 2, 185}, {"Save F-Keys?", "YES^CANCEL", 349, 2, 185},
      {"Save F-Keys?", "YES^CANCEL", 0, 1, 185},   {"Save F-Keys?", "YES^CANCEL", 639, 2, 185},
      {"page", "Pg\x18^Pg\x19^STOP", 273, 1, 185}, {"page", "Pg\x18^Pg\x19^STOP", 298, 1, 185},
      {"page", "Pg\x18^Pg\x19^STOP", 299, 2, 185}, {"page", "Pg\x18^Pg\x19^STOP", 350, 2, 185},
      {"page", "Pg\x18^Pg\x19^STOP", 351, 3, 185}, {"page", "Pg\x18^Pg\x19^STOP", 367, 3, 185},
      {"page", "Pg\x18^Pg\x19^STOP", 600, 3, 185}, {"Write Error!", "CANCEL", 0, 1, 185},
      {"Write Error!", "CANCEL", 639, 1, 185},     {"", "", 320, 1, 185},
      {"two^lines", "OK^NO", 0, 1, 190},           {"a^b^c^d^e^f^g^h", "A^B^C", 639, 3, 220},
  };
  for (const auto& c : cases) {
    Screen s("click " + std::to_string(c.x) + " 0\n");
    kit::MessageBox(*s.k, c.text, c.buttons);
    EXPECT_EQ(s.k->mouse.x, c.expected) << c.text << " at x " << c.x;
    EXPECT_EQ(s.k->mouse.y, c.line) << c.text;
    EXPECT_EQ(s.k->mouse.buttons, 0);
  }
}

// Moving to the screen's corners must leave the pointer at the stretch's ends: 291 and 349 for two
// buttons, 273 and 367 for three, and 315 and 325 for one.
TEST(MessageBox, HoldsThePointerOnTheButtonRowBetweenTheStretchEnds) {
  struct Case {
    const char* buttons;
    int min_x, max_x;
  };
  for (const auto& c : {Case{"YES^CANCEL", 291, 349}, Case{"Pg\x18^Pg\x19^STOP", 273, 367}, Case{"CANCEL", 315, 325}}) {
    TempDir out;
    Screen s("move 0 0\nshot " + (out / "left.png") + "\nmove 639 349\nshot " + (out / "right.png") + "\nclick\n");
    kit::MessageBox(*s.k, "x", c.buttons);
    // The pointer was drawn at the ends of the stretch: find its tip.
    for (auto [file, x] : {std::pair{"left.png", c.min_x}, {"right.png", c.max_x}}) {
      auto shot = pc::ReadPng(out / file);
      ASSERT_TRUE(shot);
      // The pointer image is black at its tip and white one pixel right and two down. Finding both
      // at the stretch end shows that the pointer was drawn there.
      EXPECT_EQ(testing_support::RgbAt(*shot, x, 185), 0x000000u) << c.buttons << " " << file;
      EXPECT_EQ(testing_support::RgbAt(*shot, x + 1, 187), 0xFFFFFFu) << c.buttons << " " << file;
    }
  }
}

// The click at (330, 185) lands on NO, so button 2 is reported. The two-line text lowers the
// button row to 190. The colour and fill set beforehand are not kept: the box leaves drawing
// colour 0 and a solid fill of 15. The mouse range is reset to the full screen.
TEST(MessageBox, RestoresTheScreenAndTheMouseAndLeavesColourAndFill) {
  Screen s("click 330 185\n");
  s.machine.graph.SetColor(9);
  s.machine.graph.SetFillStyle(pc::kSolidFill, 3);
  kit::MessageBox(*s.k, "Exit F-key Setup^   utility?", "YES^NO");
  EXPECT_EQ(s.Planes(), s.planes_before);
  EXPECT_EQ(s.machine.graph.GetColor(), 0);
  EXPECT_EQ(s.machine.graph.fill_colour(), 15);
  EXPECT_EQ(s.machine.graph.fill_pattern(), pc::kSolidFill);
  EXPECT_EQ(s.machine.mouse.min_x(), 0);
  EXPECT_EQ(s.machine.mouse.max_x(), 639);
  EXPECT_EQ(s.machine.mouse.min_y(), 0);
  EXPECT_EQ(s.machine.mouse.max_y(), 349);
  EXPECT_TRUE(s.machine.mouse.visible());
  EXPECT_EQ(s.k->mouse.x, 2);
  EXPECT_EQ(s.k->mouse.y, 190);
  EXPECT_EQ(s.machine.free_memory(), s.machine.config().heap_bytes);  // the block was given back
}

// The first tone, at 100 Hz, must come at least seven ticks after the box opens. The silence at 0
// Hz must follow exactly two ticks later.
TEST(MessageBox, PausesBeforeItsFirstPollAndSoundsTheClickTone) {
  Screen s("click 300 185\n");
  s.machine.DosTime();
  const uint64_t opened = pc::TickOf(s.headless.backend.Now());
  kit::MessageBox(*s.k, "Save F-Keys?", "YES^CANCEL");
  const auto& tones = s.headless.backend.tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].hz, 100u);
  EXPECT_EQ(tones[1].hz, 0u);
  EXPECT_GE(pc::TickOf(tones[0].at_us) - opened, 7u);            // WaitTicks(250)
  EXPECT_EQ(pc::TickOf(tones[1].at_us) - pc::TickOf(tones[0].at_us), 2u);  // WaitTicks(80)
}

struct Box {
  const char* text;
  const char* buttons;
  int left, top, right, bottom;
};

// Each case centres the box on column 320. Twelve characters of "Write Error!" take 96 px, and 10
// more on each side give 262..378. Seventy-seven characters take 616 px and give 2..638. The
// trailing '^' adds an empty line, which widens the box by 5 px above and below, from 140 to 205.
TEST(MessageBox, BoxRectangleForTextsAtAndAroundTheLimits) {
  const std::string line77(77, 'W');
  const Box cases[] = {
      {"Write Error!", "CANCEL", 262, 145, 378, 200},
      {"", "OK", 297, 145, 343, 200},
      {"", "", 310, 145, 330, 200},
      {"Save F-Keys?^", "YES^CANCEL", 242, 140, 398, 205},
      {line77.c_str(), "OK", 2, 145, 638, 200},
  };
  for (const auto& c : cases) {
    TempDir out;
    Screen s("shot " + (out / "b.png") + "\nclick\n");
    RevealStandardColours(*s.k);
    kit::MessageBox(*s.k, c.text, c.buttons);
    auto shot = pc::ReadPng(out / "b.png");
    ASSERT_TRUE(shot);
    auto at = [&](int x, int y) { return testing_support::EgaIndexAt(*shot, x, y); };
    EXPECT_EQ(at(c.left, c.top), 0) << c.text;
    EXPECT_EQ(at(c.right, c.bottom), 0) << c.text;
    EXPECT_EQ(at(c.left + 1, c.top + 1), 15) << c.text;
    // The pixel diagonally outside the bottom-left corner must still show the pattern.
    EXPECT_EQ(at(c.left - 1, c.bottom + 1), ((c.left - 1) / 3 + (c.bottom + 1) * 7) % 16) << c.text;
    EXPECT_EQ(s.Planes(), s.planes_before) << c.text;
  }
}

// With no labels there is still one button, framed from 315 to 325, and choosing it reports button
// 1.
TEST(MessageBox, EmptyButtonListGivesOneNarrowButton) {
  TempDir out;
  Screen s("shot " + (out / "b.png") + "\nclick\n");
  RevealStandardColours(*s.k);
  kit::MessageBox(*s.k, "", "");
  auto shot = pc::ReadPng(out / "b.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(testing_support::EgaIndexAt(*shot, 315, 175), 0);
  EXPECT_EQ(testing_support::EgaIndexAt(*shot, 325, 190), 0);
  EXPECT_EQ(testing_support::EgaIndexAt(*shot, 320, 182), 15);
  EXPECT_EQ(s.k->mouse.x, 1);
}

// For texts past the width and line limits, and for 600 separators, the test only checks two
// things. The screen behind the box must come back byte for byte, and no button may be reported
// held.
TEST(MessageBox, TextsBeyondTheLimitsStayInTheirSlotsAndTheScreenComesBack) {
  const std::string wide(300, 'M');
  const std::string many_lines = "1^2^3^4^5^6^7^8^9^10^11";
  const std::pair<std::string, std::string> cases[] = {
      {many_lines, "A^B^C^D^E"}, {wide, "OK"}, {"x", std::string(100, 'L') + "^" + std::string(100, 'R')},
      {std::string(600, '^'), std::string(600, '^')},
  };
  for (const auto& [text, buttons] : cases) {
    Screen s("click 0 0\n");
    kit::MessageBox(*s.k, text, buttons);
    EXPECT_EQ(s.Planes(), s.planes_before);
    EXPECT_EQ(s.k->mouse.buttons, 0);
  }
}

// kOwnMode resets the text font to 0 before drawing. kKernelMode keeps font 3, which was set
// beforehand.
TEST(MessageBox, IconEditorCopySetsTheTextStyleFirst) {
  Screen s("click\n", kOwnMode);
  s.machine.graph.SetTextStyle(3, 1, 4);
  kit::MessageBox(*s.k, "QUIT ICON EDITOR?", "YES^NO");
  EXPECT_EQ(s.machine.graph.text_font(), 0);
  Screen h("click\n", kKernelMode);
  h.machine.graph.SetTextStyle(3, 1, 4);
  kit::MessageBox(*h.k, "Save F-Keys?", "YES^CANCEL");
  EXPECT_EQ(h.machine.graph.text_font(), 3);
}

// The button is pressed over NO before the box opens and stays held through the pause. The first
// poll therefore closes the box at once with button 2.
TEST(MessageBox, AButtonStillHeldWhenThePauseEndsClosesTheBoxAtOnce) {
  Screen s("move 330 185\npress\nwait 20\nrelease\n");
  s.machine.DosTime();
  const uint64_t start = s.headless.backend.Now();
  kit::MessageBox(*s.k, "Save F-Keys?", "YES^CANCEL");
  EXPECT_EQ(s.k->mouse.x, 2);
  // Seven ticks of pause and two of tone, no more.
  EXPECT_LT(s.headless.backend.Now() - start, 10 * 54925u);
}

}  // namespace
