/*
 * Reads a graphical program's command line into an action, builds its usage, help and version
 * texts, finds the running program's path and data folders, and enters the folder to work in.
 * ReadCommandLine comes first, and a kRun result's folder is what EnterFolderOf takes.
 * DataFoldersOf takes an absolute program path such as ExecutablePath returns, and HelpText prints
 * the list it gives.
 */
#include "host/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#ifndef MEROK_VERSION
#error "MEROK_VERSION is set by the build from the project's version"
#endif
#ifndef MEROK_DATA_FILE_NAMES
#error "MEROK_DATA_FILE_NAMES is set by the build from the list of data files"
#endif

namespace pc {

namespace fs = std::filesystem;

namespace {

// Relative to the program's own folder; DataFoldersOf joins it to that folder and normalises the
// result.
constexpr std::string_view kShareFolder = "../share/merok-tools";

// The settings as --help lists them; README "Settings" tells more.
constexpr std::string_view kSettings =
    "  MEROK_SCALE=N          the window starts N times the picture's size (1..16)\n"
    "  MEROK_ASPECT=on|off    show the 640 x 350 picture at 4:3 (default on)\n"
    "  MEROK_FULLSCREEN=1     start in fullscreen (Alt+Enter toggles it)\n"
    "  MEROK_MUTE=1           no speaker sound\n"
    "  MEROK_SCRIPT=FILE      no window: run under the script FILE with virtual time\n"
    "  MEROK_SHOT=FILE.png    write the last picture shown when the program ends\n"
    "  MEROK_RECORD=FILE      write what the user does as a script\n"
    "  MEROK_NOMOUSE=1        behave as a PC without a mouse driver\n"
    "  MEROK_HEAP=BYTES       DOS memory free for the program's heap\n"
    "  MEROK_FAULT=op:n,...   make the n-th DOS file call of op fail\n";

// True only for a regular file the process may execute. A missing path, a folder or a file without
// execute permission gives false.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool options = true;
  std::vector<std::string> operands;
  // The argv[i] != nullptr check stops at a null entry even when argc counts further.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (options && arg == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      line.action = CommandLine::Action::kUsage;
      line.error = "unknown option " + std::string(arg);
      return line;
    } else {
      operands.emplace_back(arg);
    }
  }
  // Checked after every argument is read: "a b" is a usage error naming 2 arguments.
  if (operands.size() > 1) {
    line.action = CommandLine::Action::kUsage;
    line.error = "one folder at most, not " + std::to_string(operands.size()) + " arguments";
    return line;
  }
  if (!operands.empty()) {
    // Without this check, an empty argument (as from "") would look like no folder given, since an
    // empty folder means none.
    if (operands.front().empty()) {
      line.action = CommandLine::Action::kUsage;
      line.error = "an empty folder name";
      return line;
    }
    line.folder = operands.front();
  }
  return line;
}

std::string UsageText(std::string_view program, std::string_view error) {
  std::ostringstream out;
  out << program << ": " << error << "\n"
      << "Usage: " << program << " [FOLDER|FILE]\n"
      << "Try '" << program << " --help' for more.\n";
  return out.str();
}

std::string HelpText(const ProgramAbout& about, const std::vector<std::string>& data_dirs) {
  std::ostringstream out;
  out << "Usage: " << about.name << " [FOLDER|FILE]\n"
      << about.summary << "\n\n"
      << "It works on the shell's files (" << about.files << ") in FOLDER, as if\n"
      << "started there, or in the folder of FILE (so \"Open with\" on MEROK.KEY or\n"
      << "ICONS.DAT works; one of those files not there yet names its folder too),\n"
      << "else in the current folder.\n\n"
      << "  --help     show this help and end\n"
      << "  --version  show the version and end\n\n"
      << "Settings (environment variables; 1|0, on|off, yes|no for switches):\n"
      << kSettings << "\n"
      << "The data files (" << MEROK_DATA_FILE_NAMES << ") are looked for in the folder\n"
      << "worked on first (a restyled backdrop there is used; a driver file that is not\n"
      << "this program's is passed over), then in:\n";
  for (const std::string& dir : data_dirs) out << "  " << dir << "\n";
  if (data_dirs.empty()) out << "  (no other folder: where the program is could not be found)\n";
  return out.str();
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " (MEROK companion tools) " + MEROK_VERSION + "\n";
}

std::string ExecutablePath(const char* argv0) {
  std::error_code error;
  // On failure, or when the result is not absolute, the argv0 fallbacks below are tried.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error && self.is_absolute()) return self.string();
  if (argv0 == nullptr || *argv0 == '\0') return {};
  const std::string name = argv0;
  // A name with a slash is a path taken against the current folder. Only a bare name is looked up
  // on PATH.
  if (name.find('/') != std::string::npos) {
    const fs::path absolute = fs::absolute(name, error);
    return error ? std::string() : absolute.lexically_normal().string();
  }
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry stands for the current folder, so "/bin::/usr/bin" also tries "./name".
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (IsExecutableFile(candidate)) {
      const fs::path absolute = fs::absolute(candidate, error);
      if (!error) return absolute.lexically_normal().string();
    }
  }
  return {};
}

std::vector<std::string> DataFoldersOf(const std::string& executable) {
  if (executable.empty()) return {};
  const fs::path own = fs::path(executable).parent_path();
  // For /opt/m/bin/hotcmd this gives /opt/m/share/merok-tools, then /opt/m/bin.
  return {(own / kShareFolder).lexically_normal().string(), own.lexically_normal().string()};
}

// Whether `name` is one of the comma-separated `names`, in any case (as DOS
// names are).
bool NamedAmong(std::string_view name, std::string_view names) {
  while (!names.empty()) {
    const size_t comma = names.find(',');
    std::string_view one = names.substr(0, comma);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    if (one.size() == name.size() &&
        std::equal(one.begin(), one.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return true;
    // After the last name, or for an empty list, the loop ends and the result is false.
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
  }
  return false;
}

bool EnterFolderOf(const std::string& argument, std::string_view shell_files, std::string& error) {
  struct stat st {};
  std::string folder = argument;
  // errno is tested only when stat failed, and before any other call in the condition, so ENOENT
  // means the path or a folder on it is missing.
  const bool there = ::stat(argument.c_str(), &st) == 0;
  // A file names its folder; so does one of the program's own files that the
  // folder does not hold yet (hotcmd ~/dos/merok/MEROK.KEY makes it there).
  if ((there && !S_ISDIR(st.st_mode)) ||
      (!there && errno == ENOENT && NamedAmong(fs::path(argument).filename().string(), shell_files))) {
    // A bare file name has no parent, so "." keeps the current folder: "MEROK.KEY" enters ".",
    // while "dos/MEROK.KEY" enters "dos".
    folder = fs::path(argument).parent_path().string();
    if (folder.empty()) folder = ".";
  }
  // A missing folder also ends here: chdir fails, and error carries the system's reason.
  if (::chdir(folder.c_str()) != 0) {
    error = "cannot work in the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace pc
