// Starts the built argdump with chosen arguments and environment and compares
// what it writes with the expected bytes.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The dashed line that the program writes between the sections of its frame.
const std::string kRule(40, '-');

// kCapture reads stdout through a pipe. kClosedPipe closes that pipe's read end so the child's
// writes fail. kDevFull points stdout at /dev/full, where every write fails with ENOSPC.
enum class Sink { kCapture, kClosedPipe, kDevFull };

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // as reported by waitpid
};

// The pointers point into strings, so the vector of strings must stay alive and unresized until
// execve.
std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes to their end.
void Drain(int outFd, int errFd, RunResult& result) {
  // Both pipes are read together so that the child never blocks on one full pipe while the parent
  // waits on the other.
  std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
  std::array<std::string*, 2> into{&result.out, &result.err};
  // poll ignores entries whose fd is negative, so with kClosedPipe only stderr is counted and
  // drained.
  int open = 0;
  for (const pollfd& p : fds) {
    open += p.fd >= 0 ? 1 : 0;
  }
  while (open > 0) {
    // A timeout of -1 waits with no limit; an interrupted poll is simply retried.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << "poll failed";
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // revents can report a hangup without data; the read then returns 0 and the pipe is closed
      // below.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Runs the program file with exactly this argv and environment.
RunResult RunProgram(std::vector<std::string> argv, std::vector<std::string> env,
              Sink sink = Sink::kCapture, const std::string& program = ARGDUMP_PATH) {
  std::vector<char*> argvPtrs = NullTerminated(argv);
  std::vector<char*> envPtrs = NullTerminated(env);

  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  int childOut = outPipe[1];
  // With the read end closed before the child starts, any write to stdout hits a broken pipe.
  if (sink == Sink::kClosedPipe) {
    close(outPipe[0]);  // nobody will ever read
    outPipe[0] = -1;
  } else if (sink == Sink::kDevFull) {
    childOut = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (childOut < 0) {
      ADD_FAILURE() << "cannot open /dev/full";
      return {};
    }
  }

  // The child inherits the signal disposition and mask through execve, which is why both are reset
  // below before running the program.
  const pid_t pid = fork();
  if (pid == 0) {
    // The test runner may ignore SIGPIPE; the program must cope on its own.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // dup2 clears close-on-exec on descriptors 1 and 2, while the O_CLOEXEC originals close at
    // exec.
    dup2(childOut, STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    execve(program.c_str(), argvPtrs.data(), envPtrs.data());
    // If execve fails, the child leaves with 127 and runs none of the test framework's exit
    // handlers.
    _exit(127);
  }
  // The parent drops the write ends so that Drain sees end of file once the child exits.
  close(outPipe[1]);
  close(errPipe[1]);
  // With kDevFull the /dev/full descriptor is closed here. With kCapture, childOut was outPipe[1]
  // and is already closed.
  if (childOut != outPipe[1]) {
    close(childOut);
  }

  RunResult result;
  Drain(outPipe[0], errPipe[0], result);
  // waitpid comes only after both pipes are drained, and it fills in the raw status.
  waitpid(pid, &result.status, 0);
  return result;
}

// Where the system says the program file is.
std::string ProgramFile() {
  // canonical resolves symlinks, giving the path the system reports for the running program.
  return fs::canonical(ARGDUMP_PATH).string();
}

std::string Expected(const std::string& path, const std::array<std::string, 3>& params,
                     const std::vector<std::string>& envLines) {
  std::string out = "Param and Environment Strings:\r\n" + kRule + "\r\n";
  out += "> " + path + "\r\n";
  for (const std::string& p : params) {
    out += "> " + p + "\r\n";
  }
  out += kRule + "\r\n";
  out += "\r\n";  // environment string 0
  for (const std::string& e : envLines) {
    out += e + "\r\n";
  }
  out += kRule + "\r\n";
  return out;
}

void ExpectCleanExit(const RunResult& result) {
  // The exit code is read only when the program exited; otherwise the assertion stops the test and
  // reports the signal.
  ASSERT_TRUE(WIFEXITED(result.status))
      << "killed by signal " << (WIFSIGNALED(result.status) ? WTERMSIG(result.status) : 0);
  EXPECT_EQ(WEXITSTATUS(result.status), 0);
  EXPECT_EQ(result.err, "");
}

TEST(ArgdumpProgram, WritesTheWholeFrameByteForByte) {
  const RunResult result = RunProgram({ARGDUMP_PATH, "first"}, {"A=1", "B=two words"});
  ExpectCleanExit(result);
  EXPECT_EQ(result.out,
            "Param and Environment Strings:\r\n"
            "----------------------------------------\r\n"
            "> " + ProgramFile() + "\r\n"
            "> first\r\n"
            "> \r\n"
            "> \r\n"
            "----------------------------------------\r\n"
            "\r\n"
            "A=1\r\n"
            "B=two words\r\n"
            "----------------------------------------\r\n");
}

TEST(ArgdumpProgram, PathComesFromTheSystemNotFromTheStartName) {
  // argv[0] differs from the file name, and the first line must still show the canonical path.
  const RunResult result = RunProgram({"started-under-another-name"}, {"K=v"});
  ExpectCleanExit(result);
  const std::string path = ProgramFile();
  ASSERT_TRUE(fs::path(path).is_absolute());
  EXPECT_EQ(result.out, Expected(path, {"", "", ""}, {"K=v"}));
}

// A folder under /tmp that is removed with everything in it.
struct ScratchDir {
  fs::path root;
  ScratchDir() {
    char pattern[] = "/tmp/argdump_test_XXXXXX";
    if (mkdtemp(pattern) != nullptr) root = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps remove_all from throwing out of the destructor.
    if (!root.empty()) fs::remove_all(root, ignored);
  }
};

TEST(ArgdumpProgram, PathLongerThan255IsCut) {
  ScratchDir scratch;
  ASSERT_FALSE(scratch.root.empty());
  fs::path dir = scratch.root;
  // Five components of 60 characters each add over 300 characters, so the canonical path exceeds
  // 255.
  for (int i = 0; i < 5; ++i) {
    dir /= std::string(60, static_cast<char>('a' + i));
  }
  fs::create_directories(dir);
  const fs::path copy = dir / "argdump";
  fs::copy_file(ARGDUMP_PATH, copy);
  const std::string full = fs::canonical(copy).string();
  ASSERT_GT(full.size(), 255u);

  // The copy is executed, while argv[0] is just "argdump".
  const RunResult result = RunProgram({"argdump"}, {}, Sink::kCapture, copy.string());

  ExpectCleanExit(result);
  EXPECT_EQ(result.out, Expected(full.substr(0, 255), {"", "", ""}, {}));
}

struct ParamCase {
  const char* name;
  std::vector<std::string> args;  // argv[1..]
  std::array<std::string, 3> shown;
};

class ArgdumpParams : public testing::TestWithParam<ParamCase> {};

TEST_P(ArgdumpParams, ShowsTheFirstThreeWordsOfTheTail) {
  const ParamCase& c = GetParam();
  std::vector<std::string> argv{ARGDUMP_PATH};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const RunResult result = RunProgram(argv, {"K=v"});
  ExpectCleanExit(result);
  EXPECT_EQ(result.out, Expected(ProgramFile(), c.shown, {"K=v"}));
}

const std::string k120(120, 'q');

// The words come from the arguments joined into a tail of at most 127 characters. In
// TailCutInsideThirdWord, "p", a blank, 120 q's and a blank make 123, so the third word keeps 4
// characters, "rstu". With 125 a's, "b" ends at 127; with 126 a's it would start at 128 and is
// lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgdumpParams,
    testing::Values(
        ParamCase{"None", {}, {"", "", ""}},
        ParamCase{"One", {"alpha"}, {"alpha", "", ""}},
        ParamCase{"Five", {"one", "two", "three", "four", "five"}, {"one", "two", "three"}},
        ParamCase{"TabsAndSeveralBlanks", {"  a\t\tb   ", "\t c  "}, {"a", "b", "c"}},
        ParamCase{"ControlCodesSeparate", {"a\x01" "b\x1f" "c\nd"}, {"a", "b", "c"}},
        ParamCase{"CodesAbove32AreWordCharacters", {"!\x7f", "~"}, {"!\x7f", "~", ""}},
        ParamCase{"EmptyArguments", {"", "", "x", ""}, {"x", "", ""}},
        ParamCase{"BlankInsideOneArgumentSplits", {"a b"}, {"a", "b", ""}},
        ParamCase{"DoubleQuotesAreOrdinary", {"\"x y\"", "\"\""}, {"\"x", "y\"", "\"\""}},
        ParamCase{"SingleQuotesAreOrdinary", {"'p q'"}, {"'p", "q'", ""}},
        ParamCase{"BytesAbove127", {"\xe9t\xe9", "\xff\x80\xa0z", "\xc3\x28"},
                  {"\xe9t\xe9", "\xff\x80\xa0z", "\xc3\x28"}},
        ParamCase{"TailCutInsideThirdWord", {"p", k120, "rstuvwxyz"}, {"p", k120, "rstu"}},
        ParamCase{"WordEndsExactlyAt127", {std::string(125, 'a'), "b"},
                  {std::string(125, 'a'), "b", ""}},
        ParamCase{"WordStartsAfter127", {std::string(126, 'a'), "b"},
                  {std::string(126, 'a'), "", ""}},
        ParamCase{"LongArgumentKeeps127", {std::string(300, 'w'), "x"},
                  {std::string(127, 'w'), "", ""}}),
    [](const testing::TestParamInfo<ParamCase>& named) { return named.param.name; });

struct EnvCase {
  const char* name;
  std::vector<std::string> env;
  std::vector<std::string> shown;  // after the empty string 0
};

class ArgdumpEnv : public testing::TestWithParam<EnvCase> {};

TEST_P(ArgdumpEnv, ShowsEveryEntryInOrder) {
  const EnvCase& c = GetParam();
  const RunResult result = RunProgram({ARGDUMP_PATH}, c.env);
  ExpectCleanExit(result);
  EXPECT_EQ(result.out, Expected(ProgramFile(), {"", "", ""}, c.shown));
}

// Entry i is "V" i "=" i*7, so i = 3 gives "V3=21".
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> env;
  for (int i = 0; i < count; ++i) {
    env.push_back(std::string("V").append(std::to_string(i)).append("=").append(std::to_string(i * 7)));
  }
  return env;
}

const std::string k300 = "LONG=" + std::string(295, 'v');

// Each entry is cut to 255 characters on its own, so the entry after a long one is unaffected.
// Entries without "=" or with tabs are copied as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgdumpEnv,
    testing::Values(
        EnvCase{"Empty", {}, {}},
        EnvCase{"OrderIsKept", {"Z=1", "A=2", "M=3"}, {"Z=1", "A=2", "M=3"}},
        EnvCase{"Entry300IsCutTo255", {k300, "AFTER=1"}, {k300.substr(0, 255), "AFTER=1"}},
        EnvCase{"Entry255IsWhole", {std::string(255, 'e')}, {std::string(255, 'e')}},
        EnvCase{"Entry256LosesOne", {std::string(256, 'e')}, {std::string(255, 'e')}},
        EnvCase{"OddEntriesPassThrough", {"plain", "", "=x", "T=a\tb  c"},
                {"plain", "", "=x", "T=a\tb  c"}},
        EnvCase{"BytesAbove127", {"N=\xe9\xff\x80", "\xc3\x28=\x01"},
                {"N=\xe9\xff\x80", "\xc3\x28=\x01"}},
        EnvCase{"ManyEntries", Numbered(500), Numbered(500)}),
    [](const testing::TestParamInfo<EnvCase>& named) { return named.param.name; });

class ArgdumpFailingOutput : public testing::TestWithParam<Sink> {};

// Only a zero exit, no signal and an empty stderr are checked, since stdout cannot be read in
// either sink.
TEST_P(ArgdumpFailingOutput, ExitsWithZeroAndNoSignal) {
  // The 200 environment entries leave many more lines to write after the first write fails.
  const RunResult result = RunProgram({ARGDUMP_PATH, "a", "b"}, Numbered(200), GetParam());
  ExpectCleanExit(result);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArgdumpFailingOutput,
                         testing::Values(Sink::kClosedPipe, Sink::kDevFull),
                         [](const testing::TestParamInfo<Sink>& named) {
                           // These names become the test-case suffixes, since a Sink value has no
                           // printable name.
                           return named.param == Sink::kClosedPipe ? "ClosedPipe" : "DevFull";
                         });

}  // namespace
