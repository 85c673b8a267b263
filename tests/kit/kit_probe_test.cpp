// The kit probe run under a script: blacked out first, revealed at the end.
// The probe never waits for the user: a shot after "wait 0" is taken at once.
#include <gtest/gtest.h>

#include "tests/kit/kit_probe.h"
#include "tests/support/harness.h"

namespace {

TEST(KitProbe, ScriptedRunShowsTheBlackoutThenTheRevealedBars) {
  testing_support::TempDir dir;
  dir.WithStageFiles();
  auto r = testing_support::RunScripted(KitProbeMain, "wait 0\nshot " + (dir / "dark.png") + "\n", dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.script_finished);
  const pc::Picture dark = r.Shot(dir / "dark.png");
  for (int bar = 0; bar < 16; ++bar) {
    EXPECT_EQ(testing_support::RgbAt(dark, bar * 40 + 5, 100), 0x000049u) << bar;
    EXPECT_EQ(testing_support::EgaIndexAt(r.picture, bar * 40 + 5, 100), bar) << bar;
  }
  ASSERT_EQ(r.tones.size(), 2u);
  EXPECT_EQ(r.tones[0].hz, 440u);
}

}  // namespace
