// A graphical program's command line, the same for each of them:
//
//   PROGRAM [FOLDER|FILE]   work on FOLDER (a file: the folder it is in)
//   PROGRAM --help          what the program is, its settings, its data files
//   PROGRAM --version
//
// and where the files that come with the programs (driver file, backdrops)
// are found when the folder worked on has none: the installation's
// ../share/merok-tools/ beside the program's folder (so a moved or unpacked
// installation works), then the program's own folder (the flat layout).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Exit status of a command line that cannot be taken, and of a folder that
// cannot be worked on.
constexpr int kBadCommandLine = 2;

// What a program tells about itself in --help.
struct ProgramAbout {
  std::string_view name;     // "hotcmd"
  std::string_view summary;  // one line: what the program is
  std::string_view files;    // the shell's files it works on: "MEROK.KEY"
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsage };
  Action action = Action::kRun;
  std::string folder;  // kRun: the FOLDER|FILE argument, empty when none
  std::string error;   // kUsage: what is wrong with the command line
};

// Reads argv[1..argc-1]. `--` ends the options, so `-- -odd-folder` names a
// folder whose name starts with a dash.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The usage lines for standard error, after `error`.
std::string UsageText(std::string_view program, std::string_view error);
// --help, for standard output. `data_dirs` are the folders the data files
// are looked for in after the current one (DataFoldersOf).
std::string HelpText(const ProgramAbout& about, const std::vector<std::string>& data_dirs);
std::string VersionText(std::string_view program);

// The path of the running program: /proc/self/exe, else argv0 taken against
// the current folder (or looked up on PATH when it has no slash). Empty when
// neither tells.
std::string ExecutablePath(const char* argv0);

// The data folders of the program at `executable` (an absolute path), in
// the order they are searched: ../share/merok-tools beside its folder, then
// its folder. Empty for an empty path.
std::vector<std::string> DataFoldersOf(const std::string& executable);

// Makes the folder `argument` names (itself, or a file's folder) the current
// one; a name that is not there yet names its folder too when it is one of
// `shell_files` (ProgramAbout::files), in any case. False, with `error` set
// to a line naming the folder and the system's reason, when it does not
// exist or cannot be entered.
bool EnterFolderOf(const std::string& argument, std::string_view shell_files, std::string& error);

}  // namespace pc
