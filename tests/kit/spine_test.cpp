// The kit's spine: graphics start-up, palette, direct pixels, the mouse
// routines, the clock-based pause and the speaker cues.
#include <gtest/gtest.h>

#include <memory>

#include "host/script/headless.h"
#include "kit/graphics.h"
#include "kit/mouse.h"
#include "tests/kit/kit_testing.h"
#include "tests/support/harness.h"

namespace {

using testing_support::EndCode;
using testing_support::TempDir;
using kit_testing::kKernelMode;
using kit_testing::kOwnMode;

// A machine in a directory with the staged driver file, and a kit on it.
struct Bench {
  // Members are built in the order they are declared, so dir and its staged files exist before
  // headless takes dir's path. The machine, backend and text references then bind to headless. The
  // kit is made last, in the body, once the machine is ready. With no arguments the bench uses
  // kKernelMode and an empty script.
  explicit Bench(const kit::Description& program = kKernelMode, std::string_view script = "")
      : headless(dir.WithStageFiles().path(), script) {
    k = std::make_unique<kit::Kit>(machine, program);
  }
  TempDir dir;
  pc::Headless headless;
  pc::Machine& machine = headless.machine;
  pc::ScriptBackend& backend = headless.backend;
  std::string& text = headless.text;
  std::unique_ptr<kit::Kit> k;
};

TEST(StartGraphics, BlacksOutEveryColourToOneDarkBlue) {
  // Both program descriptions must leave the adapter in the same state after start-up.
  for (const auto& program : {kKernelMode, kOwnMode}) {
    Bench b(program);
    kit::StartGraphics(*b.k);
    EXPECT_TRUE(b.machine.graphics_mode());
    // Palette values are six bits on the adapter and show as eight: 18 becomes (18 << 2) | (18 >>
    // 4) = 72 | 1 = 73 in the blue byte, with red and green at zero. Every attribute maps its
    // value to itself, so all sixteen values show this same blue, and nothing is printed.
    const uint32_t blue18 = (18u << 2) | (18u >> 4);
    for (int v = 0; v < 16; ++v) {
      EXPECT_EQ(b.machine.adapter.Attribute(v), v);
      EXPECT_EQ(b.machine.adapter.ShownRgb(static_cast<uint8_t>(v)), blue18) << "value " << v;
    }
    EXPECT_EQ(b.text, "");
  }
}

TEST(StartGraphics, RevealLoadsTheWholePaletteTableInOneStep) {
  Bench b;
  kit::StartGraphics(*b.k);
  // Every entry is cleared to black except 4 and 15. A full 63 widens to (63 << 2) | (63 >> 4) =
  // 252 | 3 = 255, which gives 0xFF0000 for entry 4 and 0xFFFFFF for entry 15.
  b.k->palette = {};
  b.k->palette[4 * 3] = 63;  // entry 4 bright red
  b.k->palette[15 * 3 + 0] = 63;
  b.k->palette[15 * 3 + 1] = 63;
  b.k->palette[15 * 3 + 2] = 63;
  // generation counts register writes on the adapter, so the difference after the call is exactly
  // what SetDacPalette wrote.
  const uint64_t before = b.machine.adapter.generation();
  kit::SetDacPalette(*b.k);
  EXPECT_EQ(b.machine.adapter.ShownRgb(4), 0xFF0000u);
  EXPECT_EQ(b.machine.adapter.ShownRgb(15), 0xFFFFFFu);
  EXPECT_EQ(b.machine.adapter.ShownRgb(0), 0x000000u);
  // One block call: sixteen registers and nothing else.
  EXPECT_EQ(b.machine.adapter.generation() - before, 16u);
}

// One start-up failure: a name for the messages, a step that breaks the bench before start-up, and
// the exact screen text expected.
struct StartFailure {
  const char* name;
  std::function<void(Bench&)> arrange;
  const char* expected;
};

TEST(StartGraphics, ReportsFailuresInTwoLinesAndEndsWithCodeZero) {
  const StartFailure cases[] = {
      {"no driver file", [](Bench& b) { std::filesystem::remove(b.dir / "EGAVGA.BGI"); },
       "Graphics error: -3\r\nFile not found: EGAVGA.BGI\r\n"},
      {"driver file of another kind", [](Bench& b) { b.dir.Write("EGAVGA.BGI", std::string(2272, 'x')); },
       "Graphics error: -4\r\nEGA/VGA REQIRED !!!\r\n"},
      {"driver file cut short", [](Bench& b) {
         // Drops only the last byte, so the file keeps its name and nearly all of its contents.
         auto bytes = b.dir.Read("EGAVGA.BGI");
         bytes.resize(bytes.size() - 1);
         b.dir.Write("EGAVGA.BGI", bytes);
       }, "Graphics error: -4\r\nEGA/VGA REQIRED !!!\r\n"},
      {"no display", [](Bench& b) { b.backend.set_display_available(false); },
       "Graphics error: -2\r\nEGA/VGA REQIRED !!!\r\n"},
  };
  // Every case gets a fresh bench for each program description, so no broken file or display
  // carries over.
  for (const auto& program : {kKernelMode, kOwnMode}) {
    for (const auto& c : cases) {
      Bench b(program);
      c.arrange(b);
      // EndCode runs the call and gives the code the program ended with; a failed start-up must
      // print both lines and end with 0.
      EXPECT_EQ(EndCode([&] { kit::StartGraphics(*b.k); }), 0) << c.name;
      EXPECT_EQ(b.text, c.expected) << c.name;
    }
  }
}

TEST(StartGraphics, FindsTheDriverFileWhateverTheCaseOfItsName) {
  Bench b;
  std::filesystem::rename(b.dir / "EGAVGA.BGI", b.dir / "egavga.bgi");
  // -1 is what these tests get when the call returns without ending the program, as CheckMouse
  // does below when a mouse is present. So a lower-case file name still lets start-up go on.
  EXPECT_EQ(EndCode([&] { kit::StartGraphics(*b.k); }), -1);
}

TEST(PutPixelDirect, SetsOnePixelThroughWriteModeTwoAndKeepsItsNeighbours) {
  Bench b;
  kit::StartGraphics(*b.k);
  pc::Graph& g = b.machine.graph;
  // A byte of eight different colours: pixels 8..15 of row 10.
  for (int i = 0; i < 8; ++i) g.PutPixel(8 + i, 10, i + 3);
  // x = 11 is the fourth pixel of the byte (i == 3). Only the low four bits of 0x1F count, which
  // gives 15.
  kit::PutPixelDirect(*b.k, 11, 10, 0x1F);  // only the low four bits count
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(g.GetPixel(8 + i, 10), i == 3 ? 15 : i + 3) << "pixel " << 8 + i;
  }
  // The controller is back at its defaults.
  EXPECT_EQ(b.machine.adapter.gc(pc::kGcBitMask), 0xFF);
  // The mode register must return to 0 as well as the bit mask to 0xFF.
  EXPECT_EQ(b.machine.adapter.gc(pc::kGcMode), 0);
}

TEST(PutPixelDirect, DrawsNothingOffTheScreen) {
  Bench b;
  kit::StartGraphics(*b.k);
  const pc::Picture before = pc::RenderScreen(b.machine.adapter);
  const uint64_t generation = b.machine.adapter.generation();
  // 640 and 350 are one past the last column and row, and the negative values fall before the
  // first. None of them may touch a register, so the generation and the rendered picture stay as
  // they were.
  for (auto [x, y] : {std::pair{640, 0}, {0, 350}, {1000, 1000}, {-1, 5}, {5, -1}}) {
    kit::PutPixelDirect(*b.k, static_cast<int16_t>(x), static_cast<int16_t>(y), 9);
  }
  EXPECT_EQ(b.machine.adapter.generation(), generation);
  EXPECT_EQ(pc::RenderScreen(b.machine.adapter).rgb, before.rgb);
  // The bound includes its last pixel: (639, 349) is drawn.
  kit::PutPixelDirect(*b.k, 639, 349, 9);
  EXPECT_EQ(b.machine.graph.GetPixel(639, 349), 9);
}

TEST(WaitTicks, WaitsForNDiv32ClockChangesAndAtLeastOne) {
  // Each pair gives n and the clock changes it must take: n / 32 rounded down, but at least one.
  // For example 140 / 32 = 4, 250 / 32 = 7 and 65535 / 32 = 2047, while 0 to 32 all give 1.
  const std::pair<uint16_t, uint64_t> cases[] = {{0, 1},   {10, 1},  {20, 1},  {31, 1},    {32, 1},
                                                 {64, 2},  {80, 2},  {140, 4}, {200, 6},   {250, 7},
                                                 {65535, 2047}};
  for (auto [n, changes] : cases) {
    Bench b;
    // Start somewhere inside a tick, as a program would.
    b.machine.DosTime();
    const uint64_t start = pc::TickOf(b.backend.Now());
    kit::WaitTicks(*b.k, n);
    EXPECT_EQ(pc::TickOf(b.backend.Now()) - start, changes) << "WaitTicks(" << n << ")";
  }
}

TEST(WaitTicks, TwoHundredLastsSixTicksOfAboutFiftyFiveMilliseconds) {
  Bench b;
  b.machine.DosTime();
  // start is the beginning of the next tick, which is where the aligning WaitTicks(0) returns.
  const uint64_t start = pc::TickStart(pc::TickOf(b.backend.Now()) + 1);
  kit::WaitTicks(*b.k, 0);  // align to a tick change
  kit::WaitTicks(*b.k, 200);
  const uint64_t waited = b.backend.Now() - start;
  // 200 / 32 = 6 whole ticks of about 54925 µs each, allowing 1.5 ms either way.
  EXPECT_NEAR(static_cast<double>(waited), 6 * 54925.0, 1500.0);
}

TEST(DosTime, ChangesOncePerTimerTick) {
  Bench b;
  uint16_t last = b.machine.DosTime();
  int changes = 0;
  // Each DosTime call moves virtual time forward, so the loop ends. Counting value changes over
  // 1000000 µs at one tick every 54925 µs or so gives 18.
  const uint64_t until = 1000000;  // one virtual second
  while (b.backend.Now() < until) {
    const uint16_t t = b.machine.DosTime();
    if (t != last) ++changes;
    last = t;
  }
  EXPECT_EQ(changes, 18);  // 18.2 ticks a second
}

TEST(Mouse, VisibilityCounterShowsOnlyAtZero) {
  Bench b;
  kit::Kit& k = *b.k;
  // A reset with a driver present returns 0xFFFF and leaves the pointer hidden, with the counter
  // at -1.
  ASSERT_EQ(b.machine.MouseReset(), 0xFFFF);
  EXPECT_EQ(b.machine.mouse.visibility(), -1);
  kit::ShowMouse(k);
  EXPECT_TRUE(b.machine.mouse.visible());
  kit::ShowMouse(k);  // a show at 0 does nothing
  EXPECT_EQ(b.machine.mouse.visibility(), 0);
  // Two hides bring the counter to -2. One show then leaves it at -1 and still hidden, and only
  // the second show reaches 0.
  kit::HideMouse(k);
  kit::HideMouse(k);
  kit::ShowMouse(k);
  EXPECT_FALSE(b.machine.mouse.visible());
  kit::ShowMouse(k);
  EXPECT_TRUE(b.machine.mouse.visible());
}

TEST(Mouse, ResetCentresThePointerAndTakesTheWholeScreenOfTheMode) {
  Bench b;
  // In text mode the range is 640 by 200. A reset after graphics start-up takes the 640 by 350
  // screen and centres the pointer at (320, 175).
  b.machine.MouseReset();  // text mode: 640 x 200
  EXPECT_EQ(b.machine.mouse.max_y(), 199);
  kit::StartGraphics(*b.k);
  b.machine.MouseReset();
  EXPECT_EQ(b.machine.mouse.max_x(), 639);
  EXPECT_EQ(b.machine.mouse.max_y(), 349);
  EXPECT_EQ(b.machine.mouse.x(), 320);
  EXPECT_EQ(b.machine.mouse.y(), 175);
}

TEST(Mouse, ConfineWithAReversedPairHoldsThePointerInTheSameRange) {
  Bench b;
  kit::StartGraphics(*b.k);
  b.machine.MouseReset();
  // Puts the pointer outside the range that is about to be set, at (100, 300).
  b.machine.mouse.HostMove(100, 300);
  // The x pair is given high first: 325 then 315 still gives the range 315..325, and 185..185 pins
  // the row. The pointer is moved inside, to (315, 185).
  kit::ConfineMouse(*b.k, 325, 185, 315, 185);
  EXPECT_EQ(b.machine.mouse.min_x(), 315);
  EXPECT_EQ(b.machine.mouse.max_x(), 325);
  EXPECT_EQ(b.machine.mouse.x(), 315);  // moved inside
  EXPECT_EQ(b.machine.mouse.y(), 185);
  // Host moves are clamped too: x 400 becomes 325 and y 0 becomes 185.
  b.machine.mouse.HostMove(400, 0);
  EXPECT_EQ(b.machine.mouse.x(), 325);
  EXPECT_EQ(b.machine.mouse.y(), 185);
  // Called while hidden, the pointer stays hidden.
  EXPECT_FALSE(b.machine.mouse.visible());
  // Setting the whole screen again must leave the visibility counter where it was.
  kit::ConfineMouse(*b.k, 0, 0, 639, 349);
  EXPECT_EQ(b.machine.mouse.visibility(), -1);
}

TEST(Mouse, ReadMouseTakesPositionAndButtonsAndAClickLastsOneRead) {
  // The script gives a right click at (200, 100), then a move and two presses, and each step is
  // taken at a read.
  Bench b(kKernelMode, "click right 200 100\nmove 10 20\npress\npress middle\n");
  kit::StartGraphics(*b.k);
  b.machine.MouseReset();
  kit::ReadMouse(*b.k);
  EXPECT_EQ(b.k->mouse.x, 200);
  EXPECT_EQ(b.k->mouse.y, 100);
  // Buttons are bits: right is 2, and later left is 1 and middle is 4.
  EXPECT_EQ(b.k->mouse.buttons, 2);
  // The next read sees the button up again; then each step comes at a read.
  kit::ReadMouse(*b.k);
  EXPECT_EQ(b.k->mouse.buttons, 0);
  // The three reads take the move, the plain (left) press and the middle press, and the buttons
  // add up to 1 | 4 = 5.
  for (int i = 0; i < 3; ++i) kit::ReadMouse(*b.k);
  EXPECT_EQ(b.k->mouse.x, 10);
  EXPECT_EQ(b.k->mouse.y, 20);
  EXPECT_EQ(b.k->mouse.buttons, 1 | 4);
}

TEST(CheckMouse, WithoutADriverSaysSoAndEndsWithCodeZero) {
  const std::pair<kit::Description, const char*> cases[] = {
      {{.name = "HOTCMD"}, "\r\n  NO Mouse-Driver was found !\r\n  HOTCMD requires a Mouse.\r\n\r\n"},
      {{.name = "PIXSMITH"}, "\r\n  NO Mouse-Driver was found !\r\n  PIXSMITH requires a Mouse.\r\n\r\n"},
  };
  for (auto [program, expected] : cases) {
    Bench b(program);
    // A second machine on the same backend has no mouse driver, so its messages land in b.text.
    // The kit under test is built on this machine, not on b.k.
    pc::MachineConfig config = b.machine.config();
    config.mouse_installed = false;
    pc::Machine machine(b.backend, config);
    kit::Kit k(machine, program);
    EXPECT_EQ(EndCode([&] { kit::CheckMouse(k); }), 0);
    EXPECT_EQ(b.text, expected);
  }
  Bench with_mouse;
  // With a driver, CheckMouse returns normally (-1) and prints nothing.
  EXPECT_EQ(EndCode([&] { kit::CheckMouse(*with_mouse.k); }), -1);
  EXPECT_EQ(with_mouse.text, "");
}

TEST(PlayTone, SoundsForTheLengthOfItsPause) {
  Bench b;
  b.machine.DosTime();
  // 50 Hz for 10: 10 / 32 rounds down to 0, but the pause always waits at least one tick, so the
  // silence (0 Hz) comes exactly one tick after the tone.
  kit::PlayTone(*b.k, 50, 10);
  const auto& tones = b.backend.tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].hz, 50u);
  EXPECT_EQ(tones[1].hz, 0u);
  EXPECT_EQ(pc::TickOf(tones[1].at_us) - pc::TickOf(tones[0].at_us), 1u);
}

TEST(WaitRetrace, ReturnsAtTheStartOfTheNextRetrace) {
  Bench b;
  for (int i = 0; i < 3; ++i) {
    const uint64_t before = b.backend.Now();
    kit::WaitRetrace(*b.k);
    const uint64_t now = b.backend.Now();
    // Each call returns on a frame boundary, strictly later than it was called and at most one
    // frame plus one retrace after.
    EXPECT_EQ(now % pc::kFrameMicros, 0u);
    EXPECT_GT(now, before);
    EXPECT_LE(now - before, pc::kFrameMicros + pc::kRetraceMicros);
  }
}

}  // namespace
