/*
 * Prints a report of the program path, parameters 1 to 3 and every environment string between rule
 * lines. ArgdumpMain fills one ArgdumpState, counting the environment and joining argv into the
 * 127-character tail once. Each line then goes through WriteLine, which writes nothing more after
 * a failed write. Parameters are words read back from that tail, so an argument holding blanks
 * comes out as several.
 */
#include "argdump.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

namespace argdump {
namespace {

constexpr std::string_view kRule = "----------------------------------------";
constexpr int kShownParams = 3;

// Characters with codes 0 to 32 separate words; everything above is part of one.
bool IsWordChar(char c) {
  return static_cast<unsigned char>(c) > 32;
}

// Appends as much of text as fits while out stays within limit characters.
void AppendCut(std::string& out, std::string_view text, std::size_t limit) {
  if (out.size() < limit) {
    // The check keeps limit - out.size() from going below zero; with out at 125 characters and
    // limit 127, only the first two characters of text are added.
    out.append(text.substr(0, limit - out.size()));
  }
}

std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::string_view(buffer.c_str()).size());
      return buffer;
    }
    if (errno != ERANGE) {
      return {};
    }
    // A working directory longer than the buffer gives ERANGE, so the buffer doubles (256, 512,
    // ...) and getcwd tries again; any other error gives an empty directory.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

ShortString ToShort(std::string_view text) {
  ShortString result;
  result.length = static_cast<unsigned char>(std::min(text.size(), ShortString::kCapacity));
  std::copy_n(text.data(), result.length, result.chars.data());
  return result;
}

ShortString CommandTail(int argc, char** argv) {
  std::string tail;
  // The loop stops once the tail is full, so later arguments are never looked at; arguments "ab"
  // and "cd" give "ab cd".
  for (int i = 1; i < argc && argv[i] != nullptr && tail.size() < kMaxTailLength; ++i) {
    if (i > 1) {
      AppendCut(tail, " ", kMaxTailLength);
    }
    AppendCut(tail, argv[i], kMaxTailLength);
  }
  return ToShort(tail);
}

ShortString TailWord(std::string_view tail, int index) {
  std::size_t pos = 0;
  // Words count from 1, so index 0 or below never matches and yields the empty string; for the
  // tail " a  bc", index 2 skips the blanks and returns "bc".
  for (int word = 1; pos < tail.size(); ++word) {
    while (pos < tail.size() && !IsWordChar(tail[pos])) {
      ++pos;
    }
    const std::size_t start = pos;
    while (pos < tail.size() && IsWordChar(tail[pos])) {
      ++pos;
    }
    if (start == pos) {
      break;  // only separators were left
    }
    if (word == index) {
      return ToShort(tail.substr(start, pos - start));
    }
  }
  return {};
}

ShortString AbsoluteName(std::string_view name, std::string_view cwd) {
  if (name.empty() || name.front() == '/' || cwd.empty()) {
    return ToShort(name);
  }
  while (name.size() > 2 && name.substr(0, 2) == "./") {
    name.remove_prefix(2);
  }
  std::string path(cwd);
  if (path.back() != '/') {
    path += '/';
  }
  path += name;
  return ToShort(path);
}

ShortString ProgramPath(const char* argv0) {
  std::array<char, 4096> buffer{};
  // readlink writes no terminating zero, so the returned length bounds the text; when it fails,
  // argv[0] is joined to the working directory instead.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length > 0) {
    return ToShort(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
  }
  return AbsoluteName(argv0 != nullptr ? argv0 : "", CurrentDirectory());
}

ShortString ParamStr(const ArgdumpState& state, int index) {
  if (index == 0) {
    return ProgramPath(state.argc > 0 && state.argv != nullptr ? state.argv[0] : nullptr);
  }
  return TailWord(state.tail.View(), index);
}

int EnvCount(const ArgdumpState& state) {
  int count = 0;
  while (state.envp != nullptr && state.envp[count] != nullptr) {
    ++count;
  }
  return count;
}

ShortString EnvStr(const ArgdumpState& state, int index) {
  if (index < 1 || index > state.envCount) {
    return {};
  }
  return ToShort(state.envp[index - 1]);
}

void WriteLine(ArgdumpState& state, std::string_view text) {
  if (state.outputFailed) {
    return;
  }
  // The whole line goes out in one write where possible.
  std::string line(text);
  line += "\r\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = write(state.outFd, line.data() + done, line.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A write of zero bytes also counts as a failure, which keeps the loop from spinning without
    // progress.
    if (written <= 0) {
      state.outputFailed = true;
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

int ArgdumpMain(int argc, char** argv, char** envp, int outFd) {
  // A reader that goes away must not end the program; the write just fails.
  std::signal(SIGPIPE, SIG_IGN);

  ArgdumpState state;
  state.argc = argc;
  state.argv = argv;
  state.envp = envp;
  state.envCount = EnvCount(state);
  state.tail = CommandTail(argc, argv);
  state.outFd = outFd;

  WriteLine(state, "Param and Environment Strings:");
  WriteLine(state, kRule);
  for (int i = 0; i <= kShownParams; ++i) {
    WriteLine(state, std::string("> ").append(ParamStr(state, i).View()));
  }
  WriteLine(state, kRule);
  // Starting at 0 prints the empty string that EnvStr gives for index 0, so an empty line comes
  // before the entries.
  for (int i = 0; i <= state.envCount; ++i) {
    WriteLine(state, EnvStr(state, i).View());
  }
  WriteLine(state, kRule);
  return 0;
}

}  // namespace argdump
