// Saving when the disk fails: the notice, the old key file byte for byte as
// it was, no partial file left behind, and the program going on.
#include <gtest/gtest.h>

#include "tests/hotcmd/hotcmd_testing.h"

namespace {

using namespace hotcmd_testing;

// The folder of a save test: the staged files and the key file.
const std::vector<std::string> kFolderFiles = testing_support::StagePlus({"MEROK.KEY"});

KeyFixture OldKeys() {
  KeyFixture keys;
  keys.lines[0] = "C:\\DOS\\EDIT.EXE";
  keys.lines[6] = Letters(200);
  keys.flags[0] = 1;
  return keys;
}

struct Fault {
  const char* plan;
  const char* what;
};

// Faults are counted from the machine's start. The driver file, the backdrop
// and the key file are each opened, read and closed at start-up, so the
// save's own close is the fourth; nothing but the save creates, writes or
// renames.
const Fault kSaveFaults[] = {
    // The key file is the fourth open: no new file, and the old one cannot be
    // opened for writing in its place either.
    {"create:1,open:4", "neither a new file nor the old one can be written"},
    {"write:1", "the signature is not written"},
    {"write:6", "a line in the middle is not written"},
    {"write:26", "the flags are not written"},
    {"close:4", "the close fails"},
    {"rename:1", "the new file cannot take the old one's place"},
};

TEST(SaveFault, EveryFailureShowsWriteErrorAndKeepsTheOldFile) {
  for (const Fault& f : kSaveFaults) {
    SCOPED_TRACE(std::string(f.plan) + ": " + f.what);
    TempDir dir;
    dir.WithStageFiles();
    const std::vector<uint8_t> old = KeyFileBytes(OldKeys());
    dir.Write("MEROK.KEY", old);
    TempDir out;
    const RunResult run = RunHotcmd(dir,
                                    EditSteps(1, "new") + Click(kSaveButton) + kFirstButton +
                                        Shot(out / "error.png") + kNeutralClick + ExitSteps(),
                                    f.plan);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_TRUE(ShowsBox(run.Shot(out / "error.png"), kWriteErrorText, "CANCEL"));
    EXPECT_EQ(dir.Read("MEROK.KEY"), old);
    EXPECT_EQ(dir.Files(), kFolderFiles) << "a partial file was left";
  }
}

// After a failed save the table is still there, and the next save writes it.
TEST(SaveFault, TheNextSaveAfterAFailureWritesTheTable) {
  for (const Fault& f : kSaveFaults) {
    SCOPED_TRACE(f.plan);
    TempDir dir;
    dir.WithStageFiles();
    dir.Write("MEROK.KEY", KeyFileBytes(OldKeys()));
    const RunResult run =
        RunHotcmd(dir, EditSteps(1, "new") + SaveSteps() + kNeutralClick + SaveSteps() + ExitSteps(), f.plan);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    KeyFixture saved = OldKeys();
    saved.lines[1] = "new";
    EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(saved));
    EXPECT_EQ(dir.Files(), kFolderFiles);
  }
}

// No new file beside the old one (a directory we may not write to): the old
// file is emptied and written in place, as the DOS program did, and a failure
// of that write is the same "Write Error!".
TEST(SaveFault, WithoutANewFileTheKeyFileIsWrittenInPlace) {
  KeyFixture saved = OldKeys();
  saved.lines[1] = "new";
  const struct {
    const char* plan;
    bool write_error;
  } cases[] = {{"create:1", false}, {"create:1,write:3", true}, {"create:1,close:4", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    TempDir dir, out;
    dir.WithStageFiles();
    dir.Write("MEROK.KEY", KeyFileBytes(OldKeys()));
    const RunResult run = RunHotcmd(dir,
                                    EditSteps(1, "new") + Click(kSaveButton) + kFirstButton + "wait 2\n" +
                                        Shot(out / "after.png") + kNeutralClick + ExitSteps(),
                                    c.plan);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_EQ(ShowsBox(run.Shot(out / "after.png"), kWriteErrorText, "CANCEL"), c.write_error);
    EXPECT_EQ(dir.Files(), kFolderFiles) << "no other file";
    if (c.write_error) {
      EXPECT_NE(dir.Read("MEROK.KEY"), KeyFileBytes(OldKeys())) << "written in place, cut short";
    } else {
      EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(saved));
    }
  }
}

// YES to "Save F-Keys?" and CANCEL to "Write Error!" are both button 1 in x;
// the program must not take that for the exit box's YES.
TEST(SaveFault, ReadOnlyKeyFileGivesWriteErrorAndTheProgramGoesOn) {
  TempDir dir;
  dir.WithStageFiles();
  const std::vector<uint8_t> old = KeyFileBytes(OldKeys());
  dir.Write("MEROK.KEY", old);
  dir.SetReadOnly("MEROK.KEY");
  TempDir out;
  const RunResult run = RunHotcmd(dir, kNeutralClick + Click(kSaveButton) + kFirstButton +
                                           Shot(out / "error.png") + kNeutralClick +
                                           Shot(out / "after.png") + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "error.png"), kWriteErrorText, "CANCEL"));
  // Back on the setup screen, with no box.
  EXPECT_FALSE(ShowsBox(run.Shot(out / "after.png"), kWriteErrorText, "CANCEL"));
  EXPECT_FALSE(ShowsBox(run.Shot(out / "after.png"), kExitText, "YES^NO"));
  EXPECT_EQ(dir.Read("MEROK.KEY"), old);
  EXPECT_EQ(dir.Files(), kFolderFiles);
}

}  // namespace
