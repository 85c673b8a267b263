// The setup screen: start-up failures, the click zones and their edges, the flag
// toggle with its cue, held buttons, and the confirmed exit.
#include <gtest/gtest.h>

#include <filesystem>

#include "hotcmd/hotcmd.h"
#include "tests/hotcmd/hotcmd_testing.h"

namespace {

using namespace hotcmd_testing;

// Start-up runs graphics, backdrop, mouse check and key file in that order,
// so without a mouse driver the first other piece missing decides how the
// program ends, and a missing key file is never reached.
TEST(StartUp, WithoutAMouseTheFirstMissingPieceDecidesTheEnd) {
  // Each case lists the staged files removed before the run, then the exit code and console text
  // expected. Graphics start-up fails before the backdrop is read, so the first case ends with
  // code 0 and the graphics error. Without its backdrop the program ends with code 2 and prints
  // nothing.
  struct Case {
    const char* name;
    std::vector<const char*> removed;
    int code;
    std::string text;
  };
  // The lines end in CR LF, as the program prints them. Two cases share this text because the
  // mouse check comes before the key file is read.
  const std::string no_mouse = "\r\n  NO Mouse-Driver was found !\r\n  HOTCMD requires a Mouse.\r\n\r\n";
  const Case cases[] = {
      {"no driver file", {"EGAVGA.BGI", "hotcmd.ppp"}, 0, "Graphics error: -3\r\nFile not found: EGAVGA.BGI\r\n"},
      {"no backdrop", {"hotcmd.ppp"}, 2, ""},
      {"everything there", {}, 0, no_mouse},
      {"no key file", {"MEROK.KEY"}, 0, no_mouse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    // The scene stages the key file as well, which is why the last case can remove it.
    for (const char* name : c.removed) std::filesystem::remove(s.dir / name);
    testing_support::RunOptions options;
    // With no mouse the program never reaches a point where it reads input, so the script is left
    // empty.
    options.mouse_installed = false;
    const RunResult run = testing_support::RunScripted(hotcmd::HotcmdMain, "", s.dir.path(), options);
    EXPECT_EQ(run.exit_code, c.code);
    EXPECT_EQ(run.text, c.text);
    // None of these start-ups sounds a tone, not even the one that ends with code 2.
    EXPECT_TRUE(run.tones.empty());
  }
}

// ---- Click zones and their edges ----

struct ZonePoint {
  // A point to click and a label for the failure trace.
  Point p;
  const char* why;
};

TEST(ClickZones, TheSaveButtonAsksWithinItsEdgesOnly) {
  // Both corners are inside the button. Together with the points one pixel outside in
  // ClicksJustOutsideTheZonesDoNothing, they pin the save button to x 196..312 and y 306..330.
  for (const ZonePoint& z : {ZonePoint{{312, 330}, "bottom right"}, {{196, 306}, "top left"}}) {
    SCOPED_TRACE(z.why);
    Scene s;
    // The last button answers CANCEL, so nothing is saved before the exit steps.
    const RunResult run = RunHotcmd(s.dir, Click(z.p) + Shot(s.out / "box.png") + kLastButton + ExitSteps());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_TRUE(ShowsBox(run.Shot(s.out / "box.png"), kSaveText, "YES^CANCEL"));
  }
}

TEST(ClickZones, TheExitButtonAsksWithinItsEdgesOnly) {
  for (const ZonePoint& z : {ZonePoint{{328, 306}, "top left"}, {{444, 330}, "bottom right"}}) {
    SCOPED_TRACE(z.why);
    Scene s;
    // YES in the exit box ends the program itself, so no ExitSteps follow.
    const RunResult run = RunHotcmd(s.dir, Click(z.p) + Shot(s.out / "box.png") + kFirstButton);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_TRUE(ShowsBox(run.Shot(s.out / "box.png"), kExitText, "YES^NO"));
  }
}

TEST(ClickZones, TheInfoButtonOpensTheHelpWithinItsEdgesOnly) {
  // Together with the outside points 195, 313, 269 and 295, these corners fix the info button at x
  // 196..312 and y 270..294.
  for (const ZonePoint& z : {ZonePoint{{196, 270}, "top left"}, {{312, 294}, "bottom right"}}) {
    SCOPED_TRACE(z.why);
    Scene s;
    // The last button of the opening box is STOP. Two closed boxes, the opening box and the exit
    // box, show that the click opened the help and that no page followed.
    const RunResult run = RunHotcmd(s.dir, Click(z.p) + kLastButton + ExitSteps());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_EQ(BoxesClosed(run), 2u);
  }
}

// The row of a click is (y - 16) div 20: the line typed there lands in that
// row's command line.
TEST(ClickZones, ARowClickEditsTheRowItsYGives) {
  struct RowCase {
    Point p;
    int row;
  };
  // The row is (y - 16) / 20. For example, y 35 gives 19 / 20 = 0, y 36 gives 20 / 20 = 1, y 235
  // gives 10 and y 252 gives 236 / 20 = 11. The x values 195 and 447 are the row area's own edges.
  const RowCase cases[] = {
      {{195, 16}, 0}, {{447, 35}, 0}, {{300, 36}, 1}, {{300, 235}, 10}, {{300, 236}, 11}, {{300, 252}, 11},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    Scene s;
    // Each scene starts with the empty table, so the saved file can differ from it only in the row
    // that was hit.
    const RunResult run = RunHotcmd(s.dir, Click(c.p) + "type x\nkey Enter\n" + SaveSteps() + ExitSteps());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    KeyFixture expected;
    expected.lines[static_cast<size_t>(c.row)] = "x";
    EXPECT_EQ(s.dir.Read("MEROK.KEY"), KeyFileBytes(expected));
  }
}

TEST(ClickZones, AFlagClickTogglesTheRowItsYGives) {
  struct FlagCase {
    Point p;
    int row;
  };
  // The flag column runs from x 452 to 472, and the same row formula applies to y. For example, y
  // 100 gives 84 / 20 = 4.
  const FlagCase cases[] = {{{452, 100}, 4}, {{472, 16}, 0}, {{462, 35}, 0}, {{462, 36}, 1}, {{452, 252}, 11}};
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    Scene s;
    const RunResult run = RunHotcmd(s.dir, Click(c.p) + SaveSteps() + ExitSteps());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    // Exactly one 50 Hz cue means the click toggled the flag once.
    EXPECT_EQ(TonesAt(run, 50).size(), 1u);
    KeyFixture expected;
    expected.flags[static_cast<size_t>(c.row)] = 1;
    EXPECT_EQ(s.dir.Read("MEROK.KEY"), KeyFileBytes(expected));
  }
}

// Just outside every zone, and between the rows and the flags: no box, no
// cue, no editor (which would hold the later clicks back), nothing written.
TEST(ClickZones, ClicksJustOutsideTheZonesDoNothing) {
  // Each point lies one pixel past an edge that the tests above hit from the inside. This includes
  // the gap from x 448 to 451 between the command lines and the flags.
  const ZonePoint cases[] = {
      {{313, 330}, "right of save"},   {{195, 318}, "left of save"},   {{250, 305}, "above save"},
      {{250, 331}, "below save"},      {{327, 306}, "left of exit"},   {{445, 330}, "right of exit"},
      {{380, 305}, "above exit"},      {{380, 331}, "below exit"},     {{194, 16}, "left of row 0"},
      {{300, 15}, "above row 0"},      {{300, 253}, "below row 11"},   {{448, 100}, "right of the rows"},
      {{450, 100}, "between"},         {{451, 100}, "left of flags"},  {{473, 100}, "right of flags"},
      {{462, 15}, "above the flags"},  {{462, 253}, "below the flags"}, {{195, 270}, "left of info"},
      {{196, 295}, "below info"},      {{196, 269}, "above info"},     {{313, 282}, "right of info"},
  };
  for (const ZonePoint& z : cases) {
    SCOPED_TRACE(z.why);
    Scene s;
    const std::vector<uint8_t> before = s.dir.Read("MEROK.KEY");
    const RunResult run = RunHotcmd(s.dir, Click(z.p) + ExitSteps());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    // Only the exit box was closed, so the click opened no box of its own.
    EXPECT_EQ(BoxesClosed(run), 1u) << "only the exit box";
    EXPECT_TRUE(TonesAt(run, 50).empty());
    EXPECT_EQ(s.dir.Read("MEROK.KEY"), before);
  }
}

TEST(ClickZones, EveryMouseButtonClicks) {
  // The box clicks use the same button, so YES in the save box and YES in the exit box must also
  // accept it.
  for (const char* button : {"left", "right", "middle"}) {
    SCOPED_TRACE(button);
    Scene s;
    const RunResult run = RunHotcmd(s.dir, Click(FlagPoint(2), button) + Click(RowPoint(3), button) + "type ab\nkey Enter\n" +
                                               Click(kSaveButton, button) + BoxClick(0, button) +
                                               Click(kExitButton, button) + BoxClick(0, button));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    KeyFixture expected;
    expected.flags[2] = 1;
    expected.lines[3] = "ab";
    EXPECT_EQ(s.dir.Read("MEROK.KEY"), KeyFileBytes(expected));
  }
}

// ---- Flags ----

TEST(Flags, EachClickFlipsTheFlagAndAValueOtherThan0Or1BecomesZeroFirst) {
  struct FlagCase {
    uint8_t initial;
    int clicks;
    uint8_t saved;
    Flag shown;
  };
  // Traced from the cases, a flag of 2 or 255 goes to 0 on the first click and only then
  // alternates. For example, 2 with two clicks gives 0 and then 1. An unclicked 2 is saved
  // unchanged but drawn as off.
  const FlagCase cases[] = {
      {0, 1, 1, Flag::kOn}, {1, 1, 0, Flag::kOff}, {0, 2, 0, Flag::kOff}, {2, 0, 2, Flag::kOff},
      {2, 1, 0, Flag::kOff}, {2, 2, 1, Flag::kOn}, {255, 1, 0, Flag::kOff},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE("flag " + std::to_string(c.initial) + ", " + std::to_string(c.clicks) + " clicks");
    KeyFixture keys;
    keys.flags[7] = c.initial;
    // The scene writes these keys as MEROK.KEY. The same fixture, with flag 7 replaced, is then
    // the expected file.
    Scene s(keys);
    std::string script;
    for (int i = 0; i < c.clicks; ++i) script += Click(FlagPoint(7));
    script += Shot(s.out / "flags.png") + SaveSteps() + ExitSteps();
    const RunResult run = RunHotcmd(s.dir, script);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(FlagShown(run.Shot(s.out / "flags.png"), 7), c.shown);
    keys.flags[7] = c.saved;
    EXPECT_EQ(s.dir.Read("MEROK.KEY"), KeyFileBytes(keys));
  }
}

// The cue is 50 Hz for one clock change, then a pause of four; held down,
// the flag toggles again after each cue and pause.
TEST(Flags, AHeldButtonTogglesAgainAfterEachCueAndPause) {
  Scene s;
  const Point p = FlagPoint(5);
  const RunResult run = RunHotcmd(s.dir, "move " + std::to_string(p.x) + " " + std::to_string(p.y) +
                                             "\npress right\nwait 52\nrelease right\n" + SaveSteps() + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<Tone> cues = TonesAt(run, 50);
  ASSERT_GE(cues.size(), 9u);
  ASSERT_LE(cues.size(), 12u);
  for (size_t i = 0; i < cues.size(); ++i) {
    // A cue lasts at most one tick plus 2 ms of slack.
    EXPECT_LE(cues[i].off_us - cues[i].on_us, TickUs() + 2000) << "cue " << i;
    if (i == 0) continue;
    // The time between the starts of two cues must lie between four ticks and five ticks plus 5
    // ms.
    const double gap = static_cast<double>(cues[i].on_us - cues[i - 1].on_us);
    EXPECT_GT(gap, 4 * TickUs()) << "cue " << i;
    EXPECT_LT(gap, 5 * TickUs() + 5000) << "cue " << i;
    // Silence between the cue and the next toggle.
    EXPECT_GE(static_cast<double>(cues[i].on_us - cues[i - 1].off_us), 4 * TickUs() - 1000) << "cue " << i;
  }
  KeyFixture expected;
  // Each cue marks one toggle from 0, so an odd count leaves the flag at 1. For example, 11 cues
  // give 1 and 10 cues give 0.
  expected.flags[5] = cues.size() % 2;
  EXPECT_EQ(s.dir.Read("MEROK.KEY"), KeyFileBytes(expected));
}

// ---- Leaving ----

TEST(Exit, NoGoesBackAndYesEndsWithCode0WithoutSaving) {
  KeyFixture keys;
  keys.lines[0] = "old";
  Scene s(keys);
  // The last button of the exit box is NO. The pointer is parked before the shot so that it does
  // not cover the row.
  const RunResult run = RunHotcmd(s.dir, EditSteps(0, "changed") + Click(FlagPoint(0)) + Click(kExitButton) + kLastButton +
                                             kParkPointer + Shot(s.out / "after_no.png") + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  // Both closed boxes are the exit box, once answered NO and once answered YES.
  EXPECT_EQ(BoxesClosed(run), 2u);
  // NO left the edits in place.
  const pc::Picture after_no = run.Shot(s.out / "after_no.png");
  // The text typed into the row follows the line's existing "old".
  EXPECT_EQ(RowText(after_no, 0), "oldchanged");
  EXPECT_EQ(FlagShown(after_no, 0), Flag::kOn);
  EXPECT_EQ(s.dir.Read("MEROK.KEY"), KeyFileBytes(keys));
  // The folder holds only the staged files, so leaving created no temporary or extra file.
  EXPECT_EQ(s.dir.Files(), (std::vector<std::string>{"EGAVGA.BGI", "MEROK.KEY", "hotcmd.ppp", "icon_def.ppp"}));
}

TEST(Exit, LeavingWithoutAKeyFileWritesNone) {
  TempDir dir;
  dir.WithStageFiles();
  // The neutral click answers the missing-key-file notice, so the edit that follows reaches only
  // the table in memory.
  const RunResult run = RunHotcmd(dir, kNeutralClick + EditSteps(0, "dir") + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  EXPECT_FALSE(dir.Exists("MEROK.KEY"));
}

}  // namespace
