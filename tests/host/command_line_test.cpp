// A graphical program's command line: what it asks for, the folder it names,
// where the program and its data folders are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using pc::CommandLine;
using testing_support::TempDir;

// Puts "hotcmd" in front as the program's name, so each case lists only the words after it. The
// argument count passed on is the size after the insert.
CommandLine Read(std::vector<const char*> args) {
  args.insert(args.begin(), "hotcmd");
  return pc::ReadCommandLine(static_cast<int>(args.size()), args.data());
}

// Each row gives the arguments, then the action, folder and error text expected back. When --help
// or --version wins, as with "dir --help", the folder comes back empty. When the action is kUsage,
// the error holds the message and the folder is empty.
TEST(CommandLine, AskedForActionsAndTheFolderArgument) {
  using A = CommandLine::Action;
  struct Case {
    std::vector<const char*> args;
    A action;
    const char* folder;
    const char* error;
  };
  const Case cases[] = {
      {{}, A::kRun, "", ""},
      {{"/home/me/dos/merok"}, A::kRun, "/home/me/dos/merok", ""},
      {{"MEROK.KEY"}, A::kRun, "MEROK.KEY", ""},
      {{"--help"}, A::kHelp, "", ""},
      {{"--version"}, A::kVersion, "", ""},
      // The first answer wins, whatever follows it.
      {{"--version", "--bogus"}, A::kVersion, "", ""},
      {{"dir", "--help"}, A::kHelp, "", ""},
      {{"-h"}, A::kUsage, "", "unknown option -h"},
      {{"--verbose"}, A::kUsage, "", "unknown option --verbose"},
      {{"--help=all"}, A::kUsage, "", "unknown option --help=all"},
      {{"one", "two"}, A::kUsage, "", "one folder at most, not 2 arguments"},
      {{""}, A::kUsage, "", "an empty folder name"},
      // A lone dash is a name; after -- every word is one.
      {{"-"}, A::kRun, "-", ""},
      {{"--", "-odd"}, A::kRun, "-odd", ""},
      {{"--", "--help"}, A::kRun, "--help", ""},
  };
  // Each argument is shown in brackets, so an empty argument still appears in a failure's trace as
  // "[]".
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    SCOPED_TRACE(shown);
    const CommandLine line = Read(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.folder, c.folder);
    EXPECT_EQ(line.error, c.error);
  }
}

// The help text opens with the usage line and must contain every part listed. That includes the
// data folders given to HelpText, each on its own line and indented by two blanks.
TEST(CommandLine, AnswersStartWithTheirOwnFirstLines) {
  const pc::ProgramAbout about{"pixsmith", "The icon editor.", "ICONS.DAT"};
  const std::string help = pc::HelpText(about, {"/opt/m/share/merok-tools", "/opt/m/bin"});
  EXPECT_EQ(help.substr(0, help.find('\n')), "Usage: pixsmith [FOLDER|FILE]");
  for (const char* part : {"The icon editor.", "ICONS.DAT", "MEROK_SCRIPT", "MEROK_FAULT", "EGAVGA.BGI",
                           "hotcmd.ppp", "  /opt/m/share/merok-tools\n  /opt/m/bin\n"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // The version text is the name, the suite in parentheses and the build's MEROK_VERSION, ending
  // in a newline.
  EXPECT_EQ(pc::VersionText("pixsmith"), std::string("pixsmith (MEROK companion tools) ") + MEROK_VERSION + "\n");
  // The usage text has three lines: the program name with the error, the usage line, and a pointer
  // to --help.
  const std::string usage = pc::UsageText("pixsmith", "unknown option -x");
  EXPECT_EQ(usage, "pixsmith: unknown option -x\nUsage: pixsmith [FOLDER|FILE]\nTry 'pixsmith --help' for more.\n");
}

// For an executable in folder D, the folders are D's parent joined with share/merok-tools, then D
// itself. For example, /src/work/hotcmd gives /src/share/merok-tools and then /src/work. At the
// root the parent of "/" is "/" again, which gives /share/merok-tools. An empty path gives no
// folders.
TEST(CommandLine, DataFoldersAreTheInstallationsShareThenTheProgramsOwnFolder) {
  struct Case {
    const char* executable;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {"/usr/bin/hotcmd", {"/usr/share/merok-tools", "/usr/bin"}},
      {"/home/me/.local/bin/pixsmith", {"/home/me/.local/share/merok-tools", "/home/me/.local/bin"}},
      // An unpacked prefix anywhere; the flat layout of scripts/run.
      {"/tmp/x/merok-1.0/bin/hotcmd", {"/tmp/x/merok-1.0/share/merok-tools", "/tmp/x/merok-1.0/bin"}},
      {"/src/work/hotcmd", {"/src/share/merok-tools", "/src/work"}},
      {"/hotcmd", {"/share/merok-tools", "/"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable);
    EXPECT_EQ(pc::DataFoldersOf(c.executable), c.folders);
  }
}

TEST(CommandLine, TheProgramIsFoundWhereverItRuns) {
  // This test program itself, however it was started.
  const std::string self = pc::ExecutablePath(nullptr);
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::path(self).is_absolute());
  // fs::equivalent compares the files themselves rather than the spelling of their paths. This
  // makes the test depend on Linux's /proc.
  EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}

// Runs f in `dir` and comes back to where the test was.
class InFolder : public testing::Test {
 protected:
  // Recording the working folder here and restoring it in TearDown keeps the chdir done by
  // EnterFolderOf from leaking into later tests. The failure test also uses start_ as its
  // baseline.
  void SetUp() override { start_ = fs::current_path(); }
  void TearDown() override { fs::current_path(start_); }
  fs::path start_;
};

// These are the program's file names. An argument whose last part matches one of them is taken as
// a file even when it does not exist, and its folder is entered; icon.tmp shows the match ignores
// case.
constexpr std::string_view kPixsmithFiles = "ICONS.DAT, ICON.TMP, MEROK.PAL";

TEST_F(InFolder, TheArgumentNamesAFolderOrTheFolderOfAFile) {
  TempDir dir;
  fs::create_directory(dir / "merok");
  std::string error;
  struct Case {
    std::string argument;
    std::string lands;
  };
  TempDir empty;
  const std::vector<Case> cases = {
      {dir / "merok", dir / "merok"},
      {dir / "merok/", dir / "merok"},
      {dir / "merok/MEROK.KEY", dir / "merok"},
      {dir / "merok/ICONS.DAT", dir / "merok"},
      // One of the program's files, not there yet, in any case.
      {dir / "merok/icon.tmp", dir / "merok"},
      {dir / "merok/MEROK.PAL", dir / "merok"},
  };
  // These files exist, so they lead to their folder. MEROK.KEY does so even though it is not among
  // kPixsmithFiles.
  dir.Write("merok/MEROK.KEY", std::string_view("\x06MK-KEY"));
  dir.Write("merok/ICONS.DAT", std::string_view(""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // Starting each case from an unrelated empty folder means the later check proves that
    // EnterFolderOf moved there.
    fs::current_path(empty.path());
    ASSERT_TRUE(pc::EnterFolderOf(c.argument, kPixsmithFiles, error)) << error;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), c.lands));
  }
  // A file named by its bare name is in the current folder.
  fs::current_path(dir / "merok");
  // A bare name has no folder part, so the current folder stays.
  ASSERT_TRUE(pc::EnterFolderOf("MEROK.KEY", "MEROK.KEY", error)) << error;
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir / "merok"));
}

// A failure leaves the working folder where it was. The error names the folder that was tried and
// ends with the system's reason.
TEST_F(InFolder, AFolderThatCannotBeEnteredIsNamedWithTheReason) {
  TempDir dir;
  dir.Write("file", std::string_view("x"));
  fs::create_directory(dir / "locked");
  struct Case {
    std::string argument;
    std::string error;
    bool needs_permissions;  // root enters any folder
  };
  const std::vector<Case> cases = {
      {dir / "missing", "cannot work in the folder " + (dir / "missing") + ": No such file or directory", false},
      {dir / "missing/MEROK.KEY", "cannot work in the folder " + (dir / "missing") + ": No such file or directory", false},
      // A name that is none of the program's files is taken for a folder.
      {dir / "NOTES.TXT", "cannot work in the folder " + (dir / "NOTES.TXT") + ": No such file or directory", false},
      {dir / "file/inside", "cannot work in the folder " + (dir / "file/inside") + ": Not a directory", false},
      {dir / "locked", "cannot work in the folder " + (dir / "locked") + ": Permission denied", true},
  };
  // Access is removed only after the cases are built. The failed EXPECTs do not stop the test, so
  // the restore at its end always runs.
  fs::permissions(dir / "locked", fs::perms::none);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    if (c.needs_permissions && ::geteuid() == 0) continue;
    // Resetting to start_ before each case lets the last check confirm that the failed call
    // changed nothing.
    fs::current_path(start_);
    std::string error;
    EXPECT_FALSE(pc::EnterFolderOf(c.argument, "MEROK.KEY", error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(fs::current_path(), start_);
  }
  // Gives the owner access again, so the locked folder can be removed afterwards.
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

}  // namespace
