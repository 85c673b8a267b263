// Scripts written as a user acts, one action a line, through the whole of
// hotcmd: when each step happens, and how a run that can get no further ends.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "hotcmd/hotcmd.h"
#include "tests/hotcmd/hotcmd_testing.h"

namespace {

using namespace hotcmd_testing;

struct Session {
  explicit Session(bool with_key_file = true) {
    dir.WithStageFiles();
    if (with_key_file) dir.Write("MEROK.KEY", EmptyKeyFileBytes());
  }
  RunResult Run(const std::string& script) {
    ::testing::internal::CaptureStderr();
    testing_support::RunOptions options;
    options.shots_to_files = shots_to_files;
    RunResult run = testing_support::RunScripted(hotcmd::HotcmdMain, script, dir.path(), options);
    errors = ::testing::internal::GetCapturedStderr();
    return run;
  }
  TempDir dir;
  TempDir out;
  std::string errors;
  bool shots_to_files = false;
};

KeyFixture FlagsOn(std::initializer_list<int> rows) {
  KeyFixture keys;
  for (int row : rows) keys.flags[static_cast<size_t>(row)] = 1;
  return keys;
}

// Each step comes at the moment the program next reads what the step gives:
// a click after a box's answer or a cue's pause lands on the screen that
// follows, never in the pause.
TEST(ScriptSteps, EachClickGoesWhereTheProgramNextReadsTheMouse) {
  const std::string lamp0 = "click 462 26\n", lamp1 = "click 462 46\n";
  const std::string save = "click 250 320\nclick 291 185\n", exit = "click 380 318\nclick 300 190\n";
  struct Case {
    const char* what;
    bool key_file;
    std::string script;
    std::optional<KeyFixture> saved;  // nullopt: no key file written
  };
  const Case cases[] = {
      {"the notice answered, EXIT, YES", false, "click 320 190\n" + exit, std::nullopt},
      {"a lamp right after the save box's answer", true, save + lamp0 + save + exit, FlagsOn({0})},
      {"a lamp right after another lamp's cue", true, lamp0 + lamp1 + save + exit, FlagsOn({0, 1})},
      {"the same lamp twice", true, lamp0 + lamp0 + lamp1 + save + exit, FlagsOn({1})},
      {"a line typed, then a lamp", true, "click 200 66\ntype dir\nkey Enter\n" + lamp0 + save + exit,
       [] {
         KeyFixture k = FlagsOn({0});
         k.lines[2] = "dir";
         return k;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(c.key_file);
    const RunResult run = s.Run(c.script);
    EXPECT_EQ(run.exit_code, 0) << s.errors;
    EXPECT_TRUE(run.script_finished);
    if (c.saved) {
      EXPECT_EQ(s.dir.Read("MEROK.KEY"), KeyFileBytes(*c.saved));
    } else {
      EXPECT_FALSE(s.dir.Exists("MEROK.KEY"));
    }
  }
}

// A shot is taken when the program next waits for the user: after a click
// that opens a box, the box; after the click that closes it, the screen. The
// shots are PNG files here, as a user's script writes them.
TEST(ScriptSteps, AShotShowsWhatTheUserSeesBeforeTheNextAction) {
  Session s;
  s.shots_to_files = true;
  const RunResult run = s.Run("click 250 320\n" + Shot(s.out / "box.png") + "click 291 185\n" + Shot(s.out / "after.png") +
                              "click 380 318\n" + Shot(s.out / "exit.png") + "click 300 190\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(LoadShot(s.out / "box.png"), kSaveText, "YES^CANCEL"));
  EXPECT_FALSE(ShowsBox(LoadShot(s.out / "after.png"), kSaveText, "YES^CANCEL"));
  EXPECT_TRUE(ShowsBox(LoadShot(s.out / "exit.png"), kExitText, "YES^NO"));
  EXPECT_EQ(s.dir.Read("MEROK.KEY"), EmptyKeyFileBytes());
}

// A run that no remaining step can move on ends at once, saying what the
// program waited for and which step was next.
TEST(ScriptEnd, WaitingForInputNoStepCanGiveEndsWith124AtOnce) {
  struct Case {
    const char* what;
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"a field waits for a key, the next step is a click", "click 200 66\nclick 462 26\n",
       "script: the program waits for a key; the next step is line 2\n"},
      {"the script ends in a field", "click 200 66\ntype dir\n", "script: the program waits for a key; the script ended\n"},
      {"the script ends in a box", "click 250 320\n", "script: the program waits for the mouse; the script ended\n"},
      {"the script ends on the screen", "click 462 26\n", "script: the program waits for the mouse; the script ended\n"},
      {"a wait at the end passes first", "wait 40\n", "script: the program waits for the mouse; the script ended\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    const RunResult run = s.Run(c.script);
    EXPECT_EQ(run.exit_code, pc::kScriptExhausted);
    EXPECT_EQ(s.errors, c.message);
    // No spinning: a few seconds of the machine's time at the most (a poll
    // moves it on by a millisecond at the most).
    EXPECT_LT(run.end_us, 5'000'000u);
  }
  Session s;
  const RunResult run = s.Run("wait 40\n");
  EXPECT_GE(run.end_us, static_cast<uint64_t>(40 * TickUs()));
}

// A key step that the program's mouse loop never reaches waits ten minutes
// of the machine's time, then ends the run.
TEST(ScriptEnd, AKeyNoKeyboardReadTakesEndsTheRunAfterTenMinutes) {
  Session s;
  const RunResult run = s.Run("click 462 26\ntype x\n");
  EXPECT_EQ(run.exit_code, pc::kScriptExhausted);
  EXPECT_EQ(s.errors, "script: the program waits for the mouse; the next step is line 2\n");
  EXPECT_GE(run.end_us, 600'000'000u);
  EXPECT_LT(run.end_us, 700'000'000u);
}

// The built program: a script or a setting it cannot read ends the run
// before the program starts, with 125 and a line that names it.
TEST(ScriptEnd, AScriptOrSettingThatCannotBeReadEnds125BeforeTheStart) {
  struct Case {
    const char* what;
    std::string settings;
    std::string message;
  };
  TempDir dir;
  dir.WithStageFiles();
  dir.Write("bad.txt", std::string_view("click 1 2\njump\n"));
  dir.Write("ok.txt", std::string_view("click 320 190\n"));
  const Case cases[] = {
      {"no such script", "MEROK_SCRIPT=missing.txt", "hotcmd: cannot read the script missing.txt\n"},
      {"a step that cannot be read", "MEROK_SCRIPT=bad.txt", "bad.txt:2: cannot read this step: jump\n"},
      {"a fault plan that cannot be read", "MEROK_SCRIPT=ok.txt MEROK_FAULT=write", "MEROK_FAULT: cannot read the plan write\n"},
      {"a setting that cannot be read", "MEROK_SCRIPT=ok.txt MEROK_SCALE=99",
       "hotcmd: MEROK_SCALE: cannot read 99 (a whole number from 1 to 16, or 0 to fit the screen)\n"},
      {"a recording that cannot be written", "MEROK_SCRIPT=ok.txt MEROK_RECORD=no/such/folder/r.txt",
       "MEROK_RECORD: cannot write no/such/folder/r.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string command = "cd '" + dir.path() + "' && env " + c.settings + " '" + MEROK_STAGE_DIR +
                                "/hotcmd' 2>errors.txt >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), pc::kScriptUnreadable);
    const std::vector<uint8_t> errors = dir.Read("errors.txt");
    EXPECT_EQ(std::string(errors.begin(), errors.end()), c.message);
    EXPECT_FALSE(dir.Exists("MEROK.KEY"));
  }
}

}  // namespace
