// Every save path with each DOS call it makes failing: the notice the user
// sees, the earlier file byte for byte as it was (or still no file at all),
// no temporary file left behind, and the program going on.
//
// The whole table, with where each row is proved:
//
//   path       failing call                    earlier file      no earlier file
//   MEROK.KEY  create, write (signature, a     hotcmd/save_test  here
//              line, flags), close, rename
//   ICONS.DAT  create, write, close, rename    pixsmith/icon_files_test
//                                                                write: icon_files_test,
//                                                                the others here
//   ICONS.DAT  write of a library of no icons  here              -
//   ICON.TMP   create, write, close, rename    pixsmith/icon_files_test
//                                                                write: icon_files_test,
//                                                                the others here
//
// No save path opens or reads a file. The notices: "Write Error!" with
// "CANCEL" for MEROK.KEY, "    FATAL ERROR!^DISK FULL?" with "OK" for
// ICONS.DAT, none for ICON.TMP.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "hotcmd/hotcmd.h"
#include "pixsmith/pixsmith.h"
#include "tests/faults/faults_testing.h"
#include "tests/hotcmd/hotcmd_testing.h"
#include "tests/pixsmith/pixsmith_testing.h"

namespace {

using faults_testing::RunWithFaults;
using testing_support::RunResult;
using testing_support::TempDir;

using testing_support::StagePlus;

enum class Path { kKeyFile, kLibrary, kEmptyLibrary, kClipboard };

struct SaveCase {
  const char* name;
  Path path;
  const char* fault;  // counted from the click that sets the save off
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveFault : public testing::TestWithParam<SaveCase> {};

constexpr const char kDiskFull[] = "    FATAL ERROR!^DISK FULL?";

TEST_P(SaveFault, ShowsItsNoticeKeepsTheEarlierFileAndLeavesNoOther) {
  const SaveCase& c = GetParam();
  TempDir dir, out;
  dir.WithStageFiles();
  std::string before, after;
  std::vector<uint8_t> earlier;  // empty: no earlier file
  const char* file = "";
  RunResult run;
  switch (c.path) {
    case Path::kKeyFile: {
      using namespace hotcmd_testing;
      file = "MEROK.KEY";
      // The start-up notice of the missing file, a line typed, the save
      // answered YES: the plan comes in with that click.
      before = kNeutralClick + EditSteps(1, "new") + Click(kSaveButton) + "click left 0 345\n";
      after = Shot(out / "notice.png") + kNeutralClick + ExitSteps();
      run = RunWithFaults(hotcmd::HotcmdMain, dir, before, after, c.fault);
      EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), kWriteErrorText, "CANCEL"));
      break;
    }
    case Path::kLibrary:
    case Path::kEmptyLibrary: {
      using namespace pixsmith_testing;
      file = "ICONS.DAT";
      Script head;
      if (c.path == Path::kLibrary) {
        head.DismissNotFound().AddIcon();
      } else {
        // One icon on disk, deleted in memory: the save writes no bytes.
        earlier = Library(1);
        dir.Write(file, earlier);
        head.Panel(Button::kDelete).Answer("OK^NO WAY!", 1);
      }
      head.Panel(Button::kSave).Click({BoxButtonX("OK^CANCEL", 1), 185});
      run = RunWithFaults(pixsmith::PixsmithMain, dir, head.text(),
                          Script().Wait(3).Shot(out / "notice.png").Answer("OK", 1).Quit().text(), c.fault);
      EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), kDiskFull, "OK"));
      break;
    }
    case Path::kClipboard: {
      using namespace pixsmith_testing;
      file = "ICON.TMP";
      dir.Write("ICONS.DAT", Library(2));
      run = RunWithFaults(pixsmith::PixsmithMain, dir, Script().Panel(Button::kCopy).text(), Script().Quit().text(), c.fault);
      EXPECT_EQ(BoxesClosed(run), 1u) << "no notice, only the Quit box";
      break;
    }
  }
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  if (earlier.empty()) {
    EXPECT_FALSE(dir.Exists(file)) << "a failed save made the file";
  } else {
    EXPECT_EQ(dir.Read(file), earlier);
  }
  std::vector<std::string> files;
  if (!earlier.empty()) files.push_back(file);
  if (c.path == Path::kClipboard) files.push_back("ICONS.DAT");
  EXPECT_EQ(dir.Files(), StagePlus(files)) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFault,
    testing::Values(
        // MEROK.KEY is 26 writes: the signature, length and characters of
        // each line (an empty line's zero characters too), the flags.
        SaveCase{"KeyFileCreate", Path::kKeyFile, "create:1"}, SaveCase{"KeyFileSignature", Path::kKeyFile, "write:1"},
        SaveCase{"KeyFileLine7", Path::kKeyFile, "write:14"}, SaveCase{"KeyFileFlags", Path::kKeyFile, "write:26"},
        SaveCase{"KeyFileClose", Path::kKeyFile, "close:1"}, SaveCase{"KeyFileRename", Path::kKeyFile, "rename:1"},
        SaveCase{"LibraryCreate", Path::kLibrary, "create:1"}, SaveCase{"LibraryClose", Path::kLibrary, "close:1"},
        SaveCase{"LibraryRename", Path::kLibrary, "rename:1"},
        SaveCase{"LibraryOfNoIconsWrite", Path::kEmptyLibrary, "write:1"},
        SaveCase{"ClipboardCreate", Path::kClipboard, "create:1"}, SaveCase{"ClipboardClose", Path::kClipboard, "close:1"},
        SaveCase{"ClipboardRename", Path::kClipboard, "rename:1"}),
    pixsmith_testing::CaseName<SaveCase>);

}  // namespace
