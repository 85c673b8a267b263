// DOS file rules: names without regard to case, the read-only attribute
// checked by us (root would open such files anyway), replacements that never
// leave a half-written file, and failures made on purpose.
#include <gtest/gtest.h>

#include "pc/dos_files.h"
#include "tests/support/harness.h"

namespace {

using testing_support::TempDir;

std::string ReadAll(pc::DosFile& f) {
  std::string s(static_cast<size_t>(f.Size()), '\0');
  s.resize(f.Read(s.data(), s.size()));
  return s;
}

TEST(DosFiles, NamesMatchWithoutRegardToCase) {
  TempDir dir;
  dir.Write("merok.key", std::string_view("lower"));
  pc::DosFiles files(dir.path());
  pc::DosFile f = files.Open("MEROK.KEY", pc::kAccessReadWrite);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(ReadAll(f), "lower");
  // Writing keeps the existing file's own name; a new file gets the name as spelled.
  EXPECT_EQ(files.PathOf("MEROK.KEY"), dir / "merok.key");
  EXPECT_EQ(files.PathOf("ICONS.DAT"), dir / "ICONS.DAT");
  EXPECT_FALSE(files.Open("ICONS.DAT", pc::kAccessRead).ok());
  EXPECT_EQ(files.Open("ICONS.DAT", pc::kAccessRead).error(), pc::kDosFileNotFound);
}

TEST(DosFiles, ExactNameWinsOverOtherCases) {
  TempDir dir;
  dir.Write("Icon.Tmp", std::string_view("mixed"));
  dir.Write("ICON.TMP", std::string_view("upper"));
  pc::DosFiles files(dir.path());
  pc::DosFile f = files.Open("ICON.TMP", pc::kAccessRead);
  EXPECT_EQ(ReadAll(f), "upper");
}

TEST(DosFiles, ReadOnlyFileRefusesReadWriteOpenAndCreateButReads) {
  TempDir dir;
  dir.Write("MEROK.KEY", std::string_view("keep"));
  dir.SetReadOnly("MEROK.KEY");
  pc::DosFiles files(dir.path());
  EXPECT_EQ(files.Open("merok.key", pc::kAccessReadWrite).error(), pc::kDosAccessDenied);
  EXPECT_FALSE(files.Create("MEROK.KEY").ok());
  EXPECT_FALSE(files.CreateReplacement("MEROK.KEY").ok());
  pc::DosFile reader = files.Open("MEROK.KEY", pc::kAccessRead);
  EXPECT_EQ(ReadAll(reader), "keep");
  reader.Close();
  EXPECT_EQ(dir.Read("MEROK.KEY"), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
}

TEST(DosFiles, CreateEmptiesAnExistingFile) {
  TempDir dir;
  dir.Write("A.DAT", std::string_view("old contents"));
  pc::DosFiles files(dir.path());
  pc::DosFile f = files.Create("a.dat");
  ASSERT_TRUE(f.ok());
  f.Write("new", 3);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"A.DAT"});
  EXPECT_EQ(dir.Read("A.DAT").size(), 3u);
}

TEST(DosFiles, ReplacementTakesTheOldFilesPlaceOnlyOnASuccessfulClose) {
  TempDir dir;
  dir.Write("icons.dat", std::string_view("old"));
  pc::DosFiles files(dir.path());
  {
    pc::DosFile f = files.CreateReplacement("ICONS.DAT");
    ASSERT_TRUE(f.ok());
    f.Write("brand new", 9);
    EXPECT_EQ(dir.Read("icons.dat").size(), 3u);  // nothing replaced yet
    EXPECT_TRUE(f.Close());
  }
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"icons.dat"});
  EXPECT_EQ(dir.Read("icons.dat").size(), 9u);
  {
    // Dropped without a close: the old file stays and no temporary is left.
    pc::DosFile f = files.CreateReplacement("ICONS.DAT");
    f.Write("x", 1);
  }
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"icons.dat"});
  EXPECT_EQ(dir.Read("icons.dat").size(), 9u);
}

TEST(DosFiles, ReplacementOnAFullDeviceFailsAndKeepsTheOldFile) {
  // A write that cannot complete, as on a full disk.
  TempDir dir;
  dir.Write("MEROK.KEY", std::string_view("before"));
  pc::DosFiles files(dir.path());
  for (const char* plan : {"write:1", "write:2", "close:1", "rename:1"}) {
    ASSERT_TRUE(files.InjectFaults(plan));
    pc::DosFile f = files.CreateReplacement("MEROK.KEY");
    ASSERT_TRUE(f.ok()) << plan;
    f.Write("after", 5);
    f.Write("!", 1);
    EXPECT_FALSE(f.Close()) << plan;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"MEROK.KEY"}) << plan;
    EXPECT_EQ(dir.Read("MEROK.KEY").size(), 6u) << plan;
  }
}

TEST(DosFiles, InjectedFaultsHitTheNthCallOfTheirKind) {
  TempDir dir;
  dir.Write("A", std::string_view("abc"));
  pc::DosFiles files(dir.path());
  ASSERT_TRUE(files.InjectFaults("open:2,read:1,create:1"));
  EXPECT_TRUE(files.Open("A", pc::kAccessRead).ok());
  EXPECT_FALSE(files.Open("A", pc::kAccessRead).ok());
  pc::DosFile f = files.Open("A", pc::kAccessRead);
  char buf[3];
  EXPECT_EQ(f.Read(buf, 3), 0u);
  EXPECT_EQ(f.Read(buf, 3), 3u);
  EXPECT_FALSE(files.Create("B").ok());
  EXPECT_TRUE(files.Create("B").ok());
}

TEST(DosFiles, MalformedFaultPlansAreRefused) {
  pc::DosFiles files(".");
  for (const char* plan : {"write", "write:", "write:0", "write:x", "seek:1", "write:1,", ":1"}) {
    EXPECT_FALSE(files.InjectFaults(plan)) << plan;
  }
}

}  // namespace
