// The script language and the scripted backend's rules: when steps apply,
// how clicks and waits behave, and how a run ends.
#include <gtest/gtest.h>

#include "host/script/script_backend.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "tests/support/harness.h"

namespace {

using pc::ScriptStep;

TEST(Script, ReadsEveryKindOfStep) {
  auto parse = pc::ParseScript(
      "# a comment\n"
      "move 10 20\n"
      "press\npress right\nrelease middle\n"
      "click\nclick left 5 6\nclick right\n"
      "\n"
      "wait 18   # one second\n"
      "type ab c\n"
      "key Enter\nkey Ctrl+C\nkey F12\nkey Left\nkey code 0 75\nkey code 65\n"
      "shot out.png\r\n");
  ASSERT_EQ(parse.error_line, 0) << parse.error_text;
  const auto& s = parse.steps;
  ASSERT_EQ(s.size(), 19u);
  EXPECT_EQ(s[0].kind, ScriptStep::Kind::kMove);
  EXPECT_EQ(s[0].x, 10);
  EXPECT_EQ(s[0].line, 2);
  EXPECT_EQ(s[1].buttons, 1);
  EXPECT_EQ(s[2].buttons, 2);
  EXPECT_EQ(s[3].kind, ScriptStep::Kind::kRelease);
  EXPECT_EQ(s[3].buttons, 4);
  EXPECT_FALSE(s[4].has_position);
  EXPECT_TRUE(s[5].has_position);
  EXPECT_EQ(s[5].y, 6);
  EXPECT_EQ(s[6].buttons, 2);
  EXPECT_EQ(s[7].ticks, 18u);
  // "type ab c": four keys, the blank included.
  std::string typed;
  for (int i = 8; i < 12; ++i) typed.push_back(static_cast<char>(s[static_cast<size_t>(i)].key.code));
  EXPECT_EQ(typed, "ab c");
  const std::pair<int, pc::Key> keys[] = {{12, {13, 0}}, {13, {3, 0}}, {14, {0, 134}},
                                          {15, {0, 75}}, {16, {0, 75}}, {17, {65, 0}}};
  for (auto [i, key] : keys) {
    EXPECT_EQ(s[static_cast<size_t>(i)].key.code, key.code) << i;
    EXPECT_EQ(s[static_cast<size_t>(i)].key.scan, key.scan) << i;
  }
  EXPECT_EQ(s[18].path, "out.png");
}

TEST(Script, ReadsTheStepsARecordingUses) {
  auto parse = pc::ParseScript("press left right 5 6\nrelease right\nhold\nhold middle 7 8\nreads 12\nclose\n");
  ASSERT_EQ(parse.error_line, 0) << parse.error_text;
  const auto& s = parse.steps;
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].kind, ScriptStep::Kind::kPress);
  EXPECT_EQ(s[0].buttons, 3);
  EXPECT_TRUE(s[0].has_position);
  EXPECT_EQ(s[0].x, 5);
  EXPECT_EQ(s[1].buttons, 2);
  EXPECT_FALSE(s[1].has_position);
  EXPECT_EQ(s[2].kind, ScriptStep::Kind::kHold);
  EXPECT_EQ(s[2].buttons, 0);  // hold without a name: none held
  EXPECT_EQ(s[3].buttons, 4);
  EXPECT_EQ(s[3].y, 8);
  EXPECT_EQ(s[4].kind, ScriptStep::Kind::kReads);
  EXPECT_EQ(s[4].ticks, 12u);
  EXPECT_EQ(s[5].kind, ScriptStep::Kind::kClose);
}

TEST(Script, TypeTakesTheRestOfTheLineInCodePage437) {
  auto parse = pc::ParseScript("type C:\\DOS\\EDIT.EXE # not a comment\ntype \xC3\xA9\xE2\x82\xAC!\n");
  std::string typed;
  for (const auto& s : parse.steps) typed.push_back(static_cast<char>(s.key.code));
  EXPECT_EQ(typed, "C:\\DOS\\EDIT.EXE # not a comment\x82!");  // é is 82h; the euro sign has no code
}

TEST(Script, AnUnreadableStepNamesItsLine) {
  const std::pair<const char*, int> cases[] = {
      {"move 1\n", 1},        {"move 1 2\njump\n", 2}, {"press both\n", 1},   {"wait\n", 1},
      {"wait -1\n", 1},       {"key Foo\n", 1},        {"key code 0\n", 1},   {"key code 1 2\n", 1},
      {"key F13\n", 1},       {"click 1\n", 1},        {"shot\n", 1},         {"\n\nclick left 1 2 3\n", 3},
      {"reads\n", 1},         {"reads -2\n", 1},      {"close now\n", 1},   {"hold left 5\n", 1},
      {"press 1 2 left\n", 1},
  };
  for (auto [text, line] : cases) {
    auto parse = pc::ParseScript(text);
    EXPECT_EQ(parse.error_line, line) << text;
    EXPECT_TRUE(parse.steps.empty());
  }
}

// A program that logs every mouse read until the right button, then reads
// the keyboard until Enter.
int MouseThenKeys(pc::Machine& m) {
  m.MouseReset();
  std::string log;
  for (;;) {
    const pc::MouseStatus s = m.MouseRead();
    if (s.buttons != 0) log += std::to_string(s.x) + "," + std::to_string(s.y) + ":" + std::to_string(s.buttons) + " ";
    if (s.buttons & pc::kRightButton) break;
  }
  for (uint8_t c = m.ReadKey(); c != 13; c = m.ReadKey()) log.append("k").append(std::to_string(c)).append(" ");
  m.WriteText(log);
  return 7;
}

TEST(ScriptBackend, AClickIsDownForExactlyOneReadAndStepsWaitForIt) {
  testing_support::TempDir dir;
  auto r = testing_support::RunScripted(MouseThenKeys, "click 10 20\nclick 30 40\nclick right\ntype a\nkey Left\nkey Enter\n", dir.path());
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.text, "10,20:1 30,40:1 30,40:2 k97 k0 k75 ");
}

TEST(ScriptBackend, PressedButtonsStayDownUntilReleased) {
  testing_support::TempDir dir;
  // Held left: every read sees it until the right button ends the loop.
  auto r = testing_support::RunScripted(MouseThenKeys, "press\nwait 1\npress right\nkey Enter\n", dir.path());
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_GT(r.text.size(), 40u);
  EXPECT_NE(r.text.find("320,100:3"), std::string::npos);
}

// The steps a recording uses: a press with its position, a count of reads
// with the button held, one button for another at one read, a closed window.
TEST(ScriptBackend, ReadsCountHeldReadsHoldSetsTheButtonsAndCloseEndsWithZero) {
  testing_support::TempDir dir;
  auto r = testing_support::RunScripted(MouseThenKeys, "press 10 20\nreads 2\nhold right 30 40\nkey Enter\n", dir.path());
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.text, "10,20:1 10,20:1 10,20:1 30,40:2 ");
  auto closed = testing_support::RunScripted(MouseThenKeys, "click 1 1\nclose\n", dir.path());
  EXPECT_EQ(closed.exit_code, 0);
  EXPECT_TRUE(closed.script_finished);
}

TEST(ScriptBackend, ReadingInputAfterTheLastStepEndsWith124) {
  testing_support::TempDir dir;
  auto mouse = testing_support::RunScripted(MouseThenKeys, "click 1 1\n", dir.path());
  EXPECT_EQ(mouse.exit_code, pc::kScriptExhausted);
  auto keys = testing_support::RunScripted(MouseThenKeys, "click right\ntype x\n", dir.path());
  EXPECT_EQ(keys.exit_code, pc::kScriptExhausted);
}

int WaitsAndReads(pc::Machine& m) {
  // Reads the mouse until a button, and reports the clock tick it came at.
  m.MouseReset();
  while (m.MouseRead().buttons == 0) {
  }
  return static_cast<int>(pc::TickOf(m.backend().Now()));
}

TEST(ScriptBackend, WaitHoldsLaterStepsForThatManyClockTicks) {
  testing_support::TempDir dir;
  for (int n : {0, 1, 18, 100}) {
    auto r = testing_support::RunScripted(WaitsAndReads, "wait " + std::to_string(n) + "\nclick\n", dir.path());
    EXPECT_EQ(r.exit_code, n) << n;
  }
}

int NeverReadsKeys(pc::Machine& m) {
  for (;;) m.MouseRead();
}

TEST(ScriptBackend, AKeyThatIsNeverReadEndsTheRunInsteadOfHanging) {
  testing_support::TempDir dir;
  auto r = testing_support::RunScripted(NeverReadsKeys, "key Enter\n", dir.path());
  EXPECT_EQ(r.exit_code, pc::kScriptExhausted);
}

// Draws a bar as long as the clock has ticked, ten pixels a tick, and polls
// nothing but the clock.
int ClockBar(pc::Machine& m) {
  int16_t d = pc::kDriverVga, mode = pc::kModeVgaMed;
  m.graph.InitGraph(d, mode, "");
  m.graph.SetFillStyle(pc::kSolidFill, 4);
  for (uint16_t last = m.DosTime(); pc::TickOf(m.backend().Now()) < 20;) {
    const uint16_t now = m.DosTime();
    if (now == last) continue;
    last = now;
    m.graph.Bar(0, 0, static_cast<int>(10 * pc::TickOf(m.backend().Now())) - 1, 9);
  }
  return 0;
}

TEST(ScriptBackend, AShotRightAfterAWaitIsTakenAsSoonAsTheTicksHavePassed) {
  testing_support::TempDir dir;
  dir.WithStageFiles();
  // The picture once five ticks have passed: the program has drawn the
  // fifth and not yet the sixth.
  auto r = testing_support::RunScripted(ClockBar, "wait 5\nshot " + (dir / "a.png") + "\n", dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.script_finished);
  const pc::Picture shot = r.Shot(dir / "a.png");
  EXPECT_EQ(testing_support::RgbAt(shot, 49, 5), 0xAA0000u);
  EXPECT_EQ(testing_support::RgbAt(shot, 50, 5), 0x000000u);
  // Without the wait the shot waits for a mouse or keyboard read, which
  // this program never makes.
  auto never = testing_support::RunScripted(ClockBar, "shot " + (dir / "b.png") + "\n", dir.path());
  EXPECT_EQ(never.exit_code, 0);
  EXPECT_FALSE(never.script_finished);
  EXPECT_TRUE(never.shots.empty());
}

int Draws(pc::Machine& m) {
  int16_t d = pc::kDriverVga, mode = pc::kModeVgaMed;
  m.graph.InitGraph(d, mode, "");
  m.graph.SetFillStyle(pc::kSolidFill, 4);
  m.graph.Bar(0, 0, 9, 9);
  m.MouseReset();
  m.mouse.Show();
  while (m.MouseRead().buttons == 0) {
  }
  m.graph.CloseGraph();
  return 0;
}

TEST(ScriptBackend, ShotsShowThePaletteAppliedAndThePointerWhereItIsVisible) {
  testing_support::TempDir dir;
  dir.WithStageFiles();
  auto r = testing_support::RunScripted(Draws, "move 100 100\nshot " + (dir / "a.png") + "\nclick\n", dir.path());
  EXPECT_EQ(r.exit_code, 0);
  const pc::Picture shot = r.Shot(dir / "a.png");
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 350);
  EXPECT_EQ(testing_support::RgbAt(shot, 5, 5), 0xAA0000u);
  EXPECT_EQ(testing_support::RgbAt(shot, 100, 100), 0x000000u);  // the pointer's tip outline
  EXPECT_EQ(testing_support::RgbAt(shot, 101, 102), 0xFFFFFFu);  // its white inside
  // The picture as last shown in graphics mode survives CloseGraph.
  EXPECT_EQ(testing_support::RgbAt(r.picture, 5, 5), 0xAA0000u);
}

}  // namespace
