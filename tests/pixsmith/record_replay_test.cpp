// A pixsmith session taken down as a script and run again gives the same
// files and the same last picture.
#include <gtest/gtest.h>

#include <string>

#include "pixsmith/pixsmith.h"
#include "tests/pixsmith/pixsmith_testing.h"

namespace pixsmith_testing {
namespace {

TEST(RecordReplay, APixsmithSessionRunsAgainTheSame) {
  // Without a library: the notice, a new icon, a colour, a stroke dragged
  // across the canvas, a right-button cell, a held Next, save, quit.
  Script session;
  session.DismissNotFound().AddIcon().Pick(12).Press(CellPoint(3, 3));
  for (int c = 4; c <= 12; ++c) session.Move(CellPoint(c, 3 + c / 3));
  session.Release().Paint(20, 20, "right").AddIcon().Press(ButtonPoint(Button::kPrevious)).Wait(15).Release();
  session.SaveIcons().Quit();
  testing_support::TempDir first, again;
  first.WithStageFiles();
  again.WithStageFiles();
  std::string recording;
  testing_support::RunOptions options;
  options.record = &recording;
  const auto original = RunEditor(session, first, options);
  ASSERT_EQ(original.exit_code, 0);
  ASSERT_TRUE(original.script_finished);
  ASSERT_TRUE(first.Exists("ICONS.DAT"));

  const auto replay = testing_support::RunScripted(pixsmith::PixsmithMain, recording, again.path());
  EXPECT_EQ(replay.exit_code, 0) << recording;
  EXPECT_TRUE(replay.script_finished);
  EXPECT_EQ(again.Files(), first.Files());
  for (const std::string& name : first.Files()) EXPECT_EQ(again.Read(name), first.Read(name)) << name;
  EXPECT_EQ(replay.picture.rgb, original.picture.rgb);
}

}  // namespace
}  // namespace pixsmith_testing
