// A session taken down as a script and run again gives the same files and
// the same last picture.
#include <gtest/gtest.h>

#include <string>

#include "hotcmd/hotcmd.h"
#include "tests/hotcmd/hotcmd_testing.h"

namespace {

using namespace hotcmd_testing;

TEST(RecordReplay, AHotcmdSessionRunsAgainTheSame) {
  // The notice, a line typed with a slip mended by Backspace, a lamp, a lamp
  // held for a while (it toggles after every cue), save, exit.
  const std::string session =
      "click 320 190\n"
      "click 200 66\n"
      "type dir /x\n"
      "key Backspace\n"
      "type w\n"
      "key Enter\n"
      "click 462 26\n"
      "press 462 126\n"
      "wait 30\n"
      "release\n"
      "move 100 200\n"
      "click 250 320\n"
      "click 291 185\n"
      "click 380 318\n"
      "click 300 190\n";
  TempDir first, again;
  first.WithStageFiles();
  again.WithStageFiles();
  std::string recording;
  testing_support::RunOptions options;
  options.record = &recording;
  const RunResult original = testing_support::RunScripted(hotcmd::HotcmdMain, session, first.path(), options);
  ASSERT_EQ(original.exit_code, 0);
  ASSERT_TRUE(original.script_finished);

  const RunResult replay = testing_support::RunScripted(hotcmd::HotcmdMain, recording, again.path());
  EXPECT_EQ(replay.exit_code, 0) << recording;
  EXPECT_TRUE(replay.script_finished);
  EXPECT_EQ(again.Files(), first.Files());
  EXPECT_EQ(again.Read("MEROK.KEY"), first.Read("MEROK.KEY")) << recording;
  EXPECT_EQ(replay.picture.rgb, original.picture.rgb);
  // The held lamp toggled more than once, so the count of reads mattered.
  EXPECT_NE(recording.find("reads "), std::string::npos) << recording;
}

}  // namespace
