// The pieces of argdump, called in-process.
#include "argdump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>

namespace {

using argdump::AbsoluteName;
using argdump::TailWord;

// index counts words from 1; word is empty when the tail has fewer words than that.
struct WordCase {
  std::string tail;
  int index;
  std::string word;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing case.
void PrintTo(const WordCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.tail) << " word " << c.index;
}

class ArgdumpTailWord : public testing::TestWithParam<WordCase> {};

TEST_P(ArgdumpTailWord, FindsTheWord) {
  const WordCase& c = GetParam();
  EXPECT_EQ(TailWord(c.tail, c.index).View(), c.word);
}

using namespace std::string_literals;

// Bytes 0 to 32 separate words, and every byte above 32, including 127 to 255, belongs to a word;
// asking past the last word gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgdumpTailWord,
    testing::Values(
        WordCase{"", 1, ""},
        WordCase{"   \t ", 1, ""},
        WordCase{"one", 1, "one"},
        WordCase{"one", 2, ""},
        WordCase{"  one  two  ", 2, "two"},
        WordCase{"  one  two  ", 3, ""},
        WordCase{"a\0b"s, 2, "b"},            // code 0 separates
        WordCase{"a\x20" "b!c", 2, "b!c"},    // 32 separates, 33 does not
        WordCase{"\x7f\x80\xff z", 1, "\x7f\x80\xff"},
        WordCase{"\xa0 \xa0", 2, "\xa0"},
        WordCase{"x\r\ny\x1fz", 3, "z"}));

struct NameCase {
  std::string name;
  std::string cwd;
  std::string path;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.name) << " in " << testing::PrintToString(c.cwd);
}

class ArgdumpAbsoluteName : public testing::TestWithParam<NameCase> {};

TEST_P(ArgdumpAbsoluteName, ResolvesAgainstTheCurrentDirectory) {
  const NameCase& c = GetParam();
  EXPECT_EQ(AbsoluteName(c.name, c.cwd).View(), c.path);
}

// A relative name is joined to cwd with one slash. A leading "./" is dropped but ".." is kept. An
// empty cwd leaves the name unchanged, and the result is cut to 255 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgdumpAbsoluteName,
    testing::Values(
        NameCase{"/usr/bin/argdump", "/home/u", "/usr/bin/argdump"},
        NameCase{"argdump", "/home/u", "/home/u/argdump"},
        NameCase{"bin/argdump", "/home/u", "/home/u/bin/argdump"},
        NameCase{"./argdump", "/home/u", "/home/u/argdump"},
        NameCase{"argdump", "/", "/argdump"},
        NameCase{"../argdump", "/home/u", "/home/u/../argdump"},
        NameCase{"argdump", "", "argdump"},  // no current directory known
        NameCase{"", "/home/u", ""},
        NameCase{"argdump", "/" + std::string(300, 'd'),
                 ("/" + std::string(300, 'd')).substr(0, 255)}));

// Reads everything written to a pipe whose writing end is already closed.
std::string ReadAll(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  // The loop ends on end of file (0) and also on an error (-1).
  while ((n = read(fd, buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return out;
}

// argc is 0 and envp is null. The program line still shows the test binary's own path, followed by
// three empty word lines and only the empty environment string 0.
TEST(ArgdumpMainInProcess, CopesWithNoArgumentsAndNoEnvironment) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  char* argv[] = {nullptr};
  EXPECT_EQ(argdump::ArgdumpMain(0, argv, nullptr, fds[1]), 0);
  // The write end is closed after the call so that ReadAll reaches end of file.
  close(fds[1]);

  const std::string rule(40, '-');
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(ReadAll(fds[0]), "Param and Environment Strings:\r\n" + rule + "\r\n> " + self +
                                 "\r\n> \r\n> \r\n> \r\n" + rule + "\r\n\r\n" + rule + "\r\n");
}

TEST(ArgdumpWriteLine, WritesNothingMoreAfterAFailure) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  argdump::ArgdumpState state;
  state.outFd = -1;  // every write fails
  argdump::WriteLine(state, "lost");
  EXPECT_TRUE(state.outputFailed);

  // outputFailed stays set, so this WriteLine must send nothing.
  state.outFd = fds[1];  // writing would work again now
  argdump::WriteLine(state, "must not appear");
  close(fds[1]);
  EXPECT_EQ(ReadAll(fds[0]), "");
}

TEST(ArgdumpWriteLine, KeepsLinesLongerThan255) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  argdump::ArgdumpState state;
  state.outFd = fds[1];
  // At 257 characters, this is longer than the 255 to which paths and environment entries are cut
  // elsewhere, yet it must come out whole with its CRLF.
  const std::string line = "> " + std::string(255, 'p');
  argdump::WriteLine(state, line);
  close(fds[1]);
  EXPECT_FALSE(state.outputFailed);
  EXPECT_EQ(ReadAll(fds[0]), line + "\r\n");
}

}  // namespace
