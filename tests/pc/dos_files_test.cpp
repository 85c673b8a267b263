// DOS file rules: names without regard to case, the read-only attribute
// checked by us (root would open such files anyway), replacements that never
// leave a half-written file, and failures made on purpose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "pc/dos_files.h"
#include "tests/support/harness.h"

namespace {

using testing_support::TempDir;

std::string ReadAll(pc::DosFile& f) {
  // The buffer is sized to the file and then cut to the count Read returns, so a short or failed
  // read yields a shorter string and not trailing zeros. Reading starts at the file's current
  // position.
  std::string s(static_cast<size_t>(f.Size()), '\0');
  s.resize(f.Read(s.data(), s.size()));
  return s;
}

TEST(DosFiles, NamesMatchWithoutRegardToCase) {
  TempDir dir;
  dir.Write("merok.key", std::string_view("lower"));
  pc::DosFiles files(dir.path());
  // The upper-case name finds the lower-case file on disk.
  pc::DosFile f = files.Open("MEROK.KEY", pc::kAccessReadWrite);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(ReadAll(f), "lower");
  // Writing keeps the existing file's own name; a new file gets the name as spelled.
  EXPECT_EQ(files.PathOf("MEROK.KEY"), dir / "merok.key");
  EXPECT_EQ(files.PathOf("ICONS.DAT"), dir / "ICONS.DAT");
  EXPECT_FALSE(files.Open("ICONS.DAT", pc::kAccessRead).ok());
  // A name found in no spelling gives kDosFileNotFound.
  EXPECT_EQ(files.Open("ICONS.DAT", pc::kAccessRead).error(), pc::kDosFileNotFound);
}

TEST(DosFiles, ExactNameWinsOverOtherCases) {
  TempDir dir;
  // Two files differ only in case, and the exact spelling is preferred over a case-insensitive
  // match.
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
  // The lower-case name still reaches the read-only file and gets kDosAccessDenied. Create and
  // CreateReplacement below are refused too, while a plain read works and leaves the four bytes as
  // they were.
  EXPECT_EQ(files.Open("merok.key", pc::kAccessReadWrite).error(), pc::kDosAccessDenied);
  EXPECT_FALSE(files.Create("MEROK.KEY").ok());
  EXPECT_FALSE(files.CreateReplacement("MEROK.KEY").ok());
  pc::DosFile reader = files.Open("MEROK.KEY", pc::kAccessRead);
  EXPECT_EQ(ReadAll(reader), "keep");
  reader.Close();
  EXPECT_EQ(dir.Read("MEROK.KEY"), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
}

// The files that come with a program are found in the data folders too; the
// files it writes never are.
struct DataPlaces {
  // here is the working folder. share and own are the data folders that OpenData also searches.
  TempDir here, share, own;
  pc::DosFiles files{here.path(), {share.path(), own.path()}};
};

TEST(DosFiles, OnlyDataFilesAreLookedForInTheDataFolders) {
  DataPlaces p;
  p.share.Write("MEROK.KEY", std::string_view("installed"));
  p.own.Write("hotcmd.ppp", std::string_view("beside"));
  // Open, Exists and PathOf look only in here, so the installed copy in share is neither opened
  // nor reported.
  EXPECT_FALSE(p.files.Open("MEROK.KEY", pc::kAccessRead).ok());
  EXPECT_FALSE(p.files.Exists("MEROK.KEY"));
  EXPECT_EQ(p.files.PathOf("MEROK.KEY"), p.here / "MEROK.KEY");
  // OpenData matches the upper-case name against the lower-case copy in own.
  pc::DosFile data = p.files.OpenData("HOTCMD.PPP", pc::kAccessRead);
  EXPECT_EQ(ReadAll(data), "beside");
}

TEST(DosFiles, ADataFileHereThatCannotBeOpenedIsNotLookedForFurther) {
  // A read-only restyled backdrop here fails as it always did, rather than
  // giving way to the installed one.
  DataPlaces p;
  p.here.Write("hotcmd.ppp", std::string_view("restyled"));
  p.here.SetReadOnly("hotcmd.ppp");
  p.share.Write("hotcmd.ppp", std::string_view("installed"));
  // The copy in here fails with access denied, and that error is returned without the installed
  // copy in share being tried.
  pc::DosFile f = p.files.OpenData("hotcmd.ppp", pc::kAccessReadWrite);
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(f.error(), pc::kDosAccessDenied);
}

TEST(DosFiles, ADataFolderCopyIsOpenedForReadingOnly) {
  DataPlaces p;
  p.share.Write("hotcmd.ppp", std::string_view("installed"));
  // A copy from a data folder comes back usable but read-only: Write stores 0 bytes and the
  // installed file is unchanged.
  pc::DosFile f = p.files.OpenData("hotcmd.ppp", pc::kAccessReadWrite);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.Write("x", 1), 0u);
  f.Close();
  EXPECT_EQ(p.share.Read("hotcmd.ppp"), std::vector<uint8_t>({'i', 'n', 's', 't', 'a', 'l', 'l', 'e', 'd'}));
}

TEST(DosFiles, CopiesTurnedDownAreGoneByAndTheFirstComesBackRewoundWhenNoneFits) {
  DataPlaces p;
  p.here.Write("EGAVGA.BGI", std::string_view("theirs"));
  p.share.Write("EGAVGA.BGI", std::string_view("also theirs"));
  // The predicate reads a whole copy to decide, so it leaves that copy at its end. When no copy
  // fits, the copy from here is returned already rewound, which ReadAll shows. A match is rewound
  // with Seek before it is read.
  const auto ours = [](pc::DosFile& f) { return ReadAll(f) == "ours"; };
  pc::DosFile none = p.files.OpenData("EGAVGA.BGI", pc::kAccessRead, ours);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(ReadAll(none), "theirs");
  p.own.Write("EGAVGA.BGI", std::string_view("ours"));
  pc::DosFile found = p.files.OpenData("EGAVGA.BGI", pc::kAccessRead, ours);
  ASSERT_TRUE(found.ok());
  found.Seek(0);
  EXPECT_EQ(ReadAll(found), "ours");
}

TEST(DosFiles, AFaultPlanCountsADataFileLookupAsOneOpen) {
  DataPlaces p;
  p.own.Write("hotcmd.ppp", std::string_view("beside"));
  p.here.Write("MEROK.KEY", std::string_view("keys"));
  // With "open:2" only the second open fails. The first OpenData counts as one open even though it
  // searches several folders, so the second OpenData is the one that fails, and the later Open, as
  // the third, succeeds.
  ASSERT_TRUE(p.files.InjectFaults("open:2"));
  EXPECT_TRUE(p.files.OpenData("hotcmd.ppp", pc::kAccessRead).ok());
  pc::DosFile failed = p.files.OpenData("hotcmd.ppp", pc::kAccessRead);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.reason(), pc::kInjectedFaultReason);
  EXPECT_TRUE(p.files.Open("MEROK.KEY", pc::kAccessRead).ok());
}

TEST(DosFiles, CreateEmptiesAnExistingFile) {
  TempDir dir;
  dir.Write("A.DAT", std::string_view("old contents"));
  pc::DosFiles files(dir.path());
  // Create with the lower-case name empties the existing A.DAT and keeps its spelling, so no
  // second file appears and the size becomes 3.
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
    // Writes go to a separate file until Close, so the old 3 bytes stay visible. Close then puts
    // the 9 new bytes under the old name icons.dat, and dir.Files() shows no temporary left beside
    // it.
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

// A new file follows the umask, but its owner can always read and write it:
// otherwise the next save would take it for read-only (a browser's file
// system starts with a umask of 0777).
TEST(DosWriter, ANewFileIsTheOwnersToReadAndWriteWhateverTheUmask) {
  // Expected bits are (0666 & ~mask) | 0600. For example, 022 gives 0644, 077 gives 0600, and 0777
  // gives 0 | 0600 = 0600.
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0777}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    pc::DosFiles files(dir.path());
    // The umask is process-wide, so it is put back before ASSERT_TRUE, which would otherwise
    // return early and leave 0777 in place for later tests.
    const mode_t old_mask = ::umask(mask);
    pc::DosFile f = files.CreateReplacement("MEROK.KEY");
    const bool written = f.ok() && f.Write("keys", 4) == 4 && f.Close();
    ::umask(old_mask);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "MEROK.KEY").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, (0666 & ~mask) | 0600);
    EXPECT_FALSE(pc::DosFiles::IsReadOnly(dir / "MEROK.KEY"));
  }
}

TEST(DosFiles, ReplacementOnAFullDeviceFailsAndKeepsTheOldFile) {
  // A write that cannot complete, as on a full disk.
  TempDir dir;
  dir.Write("MEROK.KEY", std::string_view("before"));
  pc::DosFiles files(dir.path());
  // Each plan fails one step of the replacement: the first write, the second write, the close or
  // the rename. In every case Close reports failure, and the old six-byte file stays with no
  // temporary beside it.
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

// ---- The one writer: in place, links, devices ----

std::string WriteThrough(pc::DosFile f, std::string_view bytes) {
  // The file is taken by value, so callers move it in. Returning one string that names the failed
  // stage and its reason lets each case compare a single expectation.
  if (!f.ok()) return "not made: " + f.reason();
  f.Write(bytes.data(), bytes.size());
  return f.Close() ? "ok" : "failed: " + f.reason();
}

TEST(DosWriter, WithoutANewFileTheOldOneIsWrittenInPlaceAsDosDid) {
  // The plan's create:1 fails the first create call, so CreateReplacement can make no new file. It
  // then falls back to opening the old file and writing it in place, and with no old file nothing
  // is made.
  const struct {
    const char* plan;
    bool earlier;           // an old file is there
    const char* outcome;    // of the write
    const char* contents;   // afterwards; nullptr: no file
  } cases[] = {
      {"create:1", true, "ok", "brand new"},
      {"create:1", false, "not made: failed on purpose (fault plan)", nullptr},
      // The old file is emptied first: a failed write leaves it cut short.
      {"create:1,write:1", true, "failed: failed on purpose (fault plan)", ""},
      {"create:1,close:1", true, "failed: failed on purpose (fault plan)", "brand new"},
      // The old file cannot be opened either: nothing happens to it.
      {"create:1,open:1", true, "not made: failed on purpose (fault plan)", "old contents"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    TempDir dir;
    // The old file is spelt in lower case and reached through the upper-case name, so the in-place
    // write must keep the existing spelling.
    if (c.earlier) dir.Write("merok.key", std::string_view("old contents"));
    pc::DosFiles files(dir.path());
    ASSERT_TRUE(files.InjectFaults(c.plan));
    pc::DosFile f = files.CreateReplacement("MEROK.KEY");
    // The way is checked only when the file was made.
    if (f.ok()) {
      EXPECT_EQ(f.way(), pc::WriteWay::kInPlace);
    }
    EXPECT_EQ(WriteThrough(std::move(f), "brand new"), c.outcome);
    // A null contents means the case expects no file at all in the folder.
    if (c.contents) {
      EXPECT_EQ(dir.Files(), std::vector<std::string>{"merok.key"});
      const std::vector<uint8_t> bytes = dir.Read("merok.key");
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.contents);
    } else {
      EXPECT_TRUE(dir.Files().empty());
    }
  }
}

TEST(DosWriter, ALinkIsFollowedAndStaysALink) {
  namespace fs = std::filesystem;
  TempDir dir, elsewhere;
  elsewhere.Write("keys.real", std::string_view("old"));
  ::chmod((elsewhere / "keys.real").c_str(), 0640);
  // MEROK.KEY -> chain -> the real file in another directory.
  fs::create_symlink(elsewhere / "keys.real", dir / "chain");
  // MEROK.KEY points to chain, and chain points to the real file in the other folder. The writer
  // follows both links to the final target and replaces that file, so both links survive.
  fs::create_symlink("chain", dir / "MEROK.KEY");
  pc::DosFiles files(dir.path());
  pc::DosFile f = files.CreateReplacement("merok.key");
  ASSERT_TRUE(f.ok()) << f.reason();
  EXPECT_EQ(f.way(), pc::WriteWay::kReplace);
  EXPECT_EQ(f.target(), elsewhere / "keys.real");
  EXPECT_EQ(WriteThrough(std::move(f), "new table"), "ok");
  EXPECT_TRUE(fs::is_symlink(dir / "MEROK.KEY"));
  EXPECT_TRUE(fs::is_symlink(dir / "chain"));
  EXPECT_EQ(fs::read_symlink(dir / "MEROK.KEY"), "chain");
  EXPECT_EQ(elsewhere.Read("keys.real").size(), 9u);
  EXPECT_EQ(elsewhere.Files(), std::vector<std::string>{"keys.real"});
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"MEROK.KEY", "chain"}));
  struct stat st {};
  ASSERT_EQ(::stat((elsewhere / "keys.real").c_str(), &st), 0);
  // The replaced file keeps 0640, not the umask-based mode a new file would get.
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the target's permission bits are kept";

  // A link to nothing makes its target; a read-only target is refused; a
  // loop of links is no file.
  fs::create_symlink("made.dat", dir / "dangling");
  EXPECT_EQ(WriteThrough(files.CreateReplacementAt(dir / "dangling"), "x"), "ok");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(dir.Read("made.dat").size(), 1u);
  ::chmod((elsewhere / "keys.real").c_str(), 0444);
  EXPECT_EQ(WriteThrough(files.CreateReplacement("MEROK.KEY"), "x"), "not made: read-only");
  EXPECT_EQ(elsewhere.Read("keys.real").size(), 9u);
  // Two links pointing at each other cannot be resolved and yield the ELOOP message.
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  EXPECT_EQ(WriteThrough(files.CreateReplacementAt(dir / "loop1"), "x"),
            std::string("not made: ") + std::strerror(ELOOP));
}

TEST(DosWriter, DevicesPipesAndDescriptorsAreWrittenDirectly) {
  namespace fs = std::filesystem;
  TempDir dir;
  pc::DosFiles files(dir.path());

  // /dev/null is written straight through and stays a character device.
  pc::DosFile null = files.CreateReplacementAt("/dev/null");
  EXPECT_EQ(null.way(), pc::WriteWay::kDirect);
  EXPECT_EQ(WriteThrough(std::move(null), "gone"), "ok");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A named pipe, and a pipe reached through /dev/fd/N and a link to it (as
  // /dev/stdout leads to the program's standard output).
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string fd_path = std::string("/dev/fd/").append(std::to_string(ends[1]));
  fs::create_symlink(fd_path, dir / "out");
  for (const std::string& path : {dir / "fifo", fd_path, dir / "out",
                                  std::string("/proc/self/fd/").append(std::to_string(ends[1]))}) {
    SCOPED_TRACE(path);
    const bool fifo = path == dir / "fifo";
    std::string got;
    // The reader runs on its own thread because opening a FIFO blocks until the other end is
    // opened. For the FIFO the thread opens and closes its own read end; for the pipe it reads
    // ends[0], which stays open across iterations.
    std::thread reader([&] {
      const int fd = fifo ? ::open(path.c_str(), O_RDONLY) : ends[0];
      char buffer[64];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) got.assign(buffer, static_cast<size_t>(n));
      if (fifo) ::close(fd);
    });
    pc::DosFile f = files.CreateReplacementAt(path);
    EXPECT_EQ(f.way(), pc::WriteWay::kDirect);
    EXPECT_EQ(WriteThrough(std::move(f), "through"), "ok");
    reader.join();
    EXPECT_EQ(got, "through");
  }
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_symlink(dir / "out"));
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"fifo", "out"})) << "no new file beside a device";

  // The folder itself is refused with the EISDIR message.
  EXPECT_EQ(WriteThrough(files.CreateReplacementAt(dir.path()), "x"), std::string("not made: ") + std::strerror(EISDIR));
}

TEST(DosFiles, InjectedFaultsHitTheNthCallOfTheirKind) {
  TempDir dir;
  dir.Write("A", std::string_view("abc"));
  pc::DosFiles files(dir.path());
  // Each kind counts its own calls. The second open fails while the third succeeds, the first read
  // on that file returns 0 and the next returns 3, and the first create fails while the second
  // works.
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
  // Refused forms are a missing count, an empty count, a count of 0, a count that is not a number,
  // an unknown kind, a trailing comma and a missing kind.
  for (const char* plan : {"write", "write:", "write:0", "write:x", "seek:1", "write:1,", ":1"}) {
    EXPECT_FALSE(files.InjectFaults(plan)) << plan;
  }
}

}  // namespace
