// The help behind the info button: the opening box, the six pages with their
// exact texts, paging to both ends and STOP.
#include <gtest/gtest.h>

#include "tests/hotcmd/hotcmd_testing.h"

namespace {

using namespace hotcmd_testing;

constexpr const char* kOpening =
    "    This is an info about the^       F-key setup program.^Use Pg\x18 and Pg\x19 buttons to advance^"
    "       or go back one page.";
constexpr const char* kPageButtons = "Pg\x18^Pg\x19^STOP";
const char* const kPages[6] = {
    "Klick on a Fxx-box to enter^a command line which will^be executed by MEROK when^the proper F-key is pressed",
    "To start a program, one would^first enter the program`s sub-^directory followed by the programs^name. E.g: F02: "
    "C:\\DOS\\EDIT.EXE",
    "Should the program need to^be followed by specific^parameters, one would simply^add these on the end. -->",
    "Should <F02> start the DOS EDITOR^to edit a readme.doc file^one would enter:^F02: C:\\DOS\\EDIT "
    "C:\\DOCS\\README.DOC",
    "This can also be combined with an in MEROK^selected file. The expression MK_select stands^for whichever file is "
    "momentarily selected.->",
    "F02: C:\\DOS\\EDIT MK_select^edits an in MEROK selected file^when the F2 key is pressed.",
};

// Buttons of a page box, where the held pointer picks them.
const std::string kPageUp = BoxClick(0);
const std::string kPageDown = BoxClick(320);
const std::string kStop = BoxClick(639);

TEST(InfoPages, StopInTheOpeningBoxShowsNoPageAndReachesNoOtherZone) {
  Scene s;
  const RunResult run = RunHotcmd(s.dir, Click(kInfoButton) + s.ShotStep("opening") + kStop + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  EXPECT_TRUE(ShowsBox(run.Shot(s.out / "opening.png"), kOpening, "OK^STOP"));
  // The opening box and the exit box, no page, no flag cue.
  EXPECT_EQ(BoxesClosed(run), 2u);
  EXPECT_TRUE(TonesAt(run, 50).empty());
  EXPECT_EQ(s.dir.Read("MEROK.KEY"), EmptyKeyFileBytes());
}

TEST(InfoPages, PagingStopsAtBothEndsAndEveryPageReadsAsWritten) {
  Scene s;
  // Each step and the page (1..6) it leads to.
  const std::pair<std::string, int> steps[] = {
      {kPageUp, 1},   {kPageDown, 2}, {kPageDown, 3}, {kPageDown, 4}, {kPageDown, 5},
      {kPageDown, 6}, {kPageDown, 6}, {kPageUp, 5},   {kPageUp, 4},
  };
  std::string script = Click(kInfoButton) + kFirstButton + s.ShotStep("start");
  for (size_t i = 0; i < std::size(steps); ++i) script += steps[i].first + s.ShotStep("step" + std::to_string(i));
  script += kStop + ExitSteps();
  const RunResult run = RunHotcmd(s.dir, script);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);

  EXPECT_TRUE(ShowsBox(run.Shot(s.out / "start.png"), kPages[0], kPageButtons));
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i) + ", page " + std::to_string(steps[i].second));
    EXPECT_TRUE(ShowsBox(run.Shot(s.out / ("step" + std::to_string(i) + ".png")), kPages[steps[i].second - 1], kPageButtons));
  }
  // The opening box, a page box closed by each step and one by STOP, and
  // the exit box.
  EXPECT_EQ(BoxesClosed(run), 1 + std::size(steps) + 1 + 1);
}

TEST(InfoPages, EveryOpeningStartsAtTheFirstPage) {
  Scene s;
  const RunResult run = RunHotcmd(s.dir, Click(kInfoButton) + kFirstButton + kPageDown + kPageDown + kStop +
                                             Click(kInfoButton) + kFirstButton + s.ShotStep("again") + kStop +
                                             ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  EXPECT_TRUE(ShowsBox(run.Shot(s.out / "again.png"), kPages[0], kPageButtons));
}

}  // namespace
