// argdump: prints the program's own path, its first three parameters and
// every environment string, one to a line, each line ending in CR LF.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include <unistd.h>

namespace argdump {

// Text as this program handles it: a length byte and at most 255 characters.
struct ShortString {
  static constexpr std::size_t kCapacity = 255;

  unsigned char length = 0;
  std::array<char, kCapacity> chars{};

  std::string_view View() const { return {chars.data(), length}; }
};

// The command tail keeps at most this many characters.
constexpr std::size_t kMaxTailLength = 127;

// Everything one run works with.
struct ArgdumpState {
  int argc = 0;
  char** argv = nullptr;
  char** envp = nullptr;
  int envCount = 0;
  ShortString tail;
  int outFd = STDOUT_FILENO;
  bool outputFailed = false;  // once set, nothing more is written
};

// The first 255 characters of text.
ShortString ToShort(std::string_view text);

// The arguments argv[1..] joined by single blanks, cut to 127 characters.
ShortString CommandTail(int argc, char** argv);

// Word `index` (counting from 1) of the tail; a word is a run of characters
// with codes above 32. A word that does not exist is the empty string.
ShortString TailWord(std::string_view tail, int index);

// The program name made absolute against the directory cwd.
ShortString AbsoluteName(std::string_view name, std::string_view cwd);

// The absolute path of the running program file.
ShortString ProgramPath(const char* argv0);

// Parameter 0 is the program path, 1 and up are words of the command tail.
ShortString ParamStr(const ArgdumpState& state, int index);

// Number of environment entries.
int EnvCount(const ArgdumpState& state);

// Environment string 0 is empty; string i (1..envCount) is entry i-1.
ShortString EnvStr(const ArgdumpState& state, int index);

// Writes text followed by CR LF, unless an earlier write has failed.
void WriteLine(ArgdumpState& state, std::string_view text);

// Runs the whole program, writing to outFd. Always returns 0.
int ArgdumpMain(int argc, char** argv, char** envp, int outFd = STDOUT_FILENO);

}  // namespace argdump
