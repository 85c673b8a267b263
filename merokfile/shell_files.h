// The shell's own files (MEROK.KEY, ICONS.DAT, ICON.TMP, MEROK.PAL) under
// the DOS file rules: found in their directory without regard to case, never
// written when read-only, and replaced only by a completely written new file.
// Every file is written through the one writer of pc::DosFiles, so links,
// devices and pipes are treated alike everywhere. "-" stands for standard
// input where a file is read and for standard output where one is written.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace merokfile {

// The name that stands for standard input or output.
inline constexpr const char* kStdio = "-";

// A file of the shell named by a path: the directory it is looked up in and
// the name looked up there.
struct ShellPath {
  std::string dir = ".";
  std::string name;
  bool stdio = false;  // "-": standard input or output

  // "ICONS.DAT" is "./ICONS.DAT"; "a/b/icons.dat" is "icons.dat" in "a/b".
  static ShellPath Of(const std::string& path);
  // Another file of the shell in the same directory.
  ShellPath Beside(const std::string& other_name) const;
  // The path of the file that is meant (the existing one's own spelling).
  std::string Shown() const;
};

// Makes the calls on the shell's files fail as the plan says ("write:1,rename:1",
// the form of MEROK_FAULT), to try the error paths. Calls are counted per
// directory. False for a plan that cannot be read.
bool SetFaultPlan(const std::string& plan);

// The file's bytes; nullopt when there is no such file. Throws a Failure
// (bad input) when it exists but cannot be read, or is larger than max_bytes.
// A name that the DOS rules do not find but that names something readable
// (a pipe, /dev/stdin) is read as it is.
std::optional<std::vector<uint8_t>> ReadShellFile(const ShellPath& path, size_t max_bytes);

// Whether the DOS rules find the file (a regular file).
bool ShellFileExists(const ShellPath& path);

// Throws a Failure (bad input) when the file exists and is read-only, so a
// command can refuse before it does any work.
void CheckWritable(const ShellPath& path);

// Writes the file through the shared writer. Throws a Failure (bad input) on
// a read-only file or a failed write. Notes to err when the file had to be
// written in place.
void WriteShellFile(const ShellPath& path, std::span<const uint8_t> bytes, std::ostream& err);

// Whether writing `path` would hit the shell's file, by the DOS rules: the
// same file, or its name in another case in the same directory.
bool HitsShellFile(const std::string& path, const ShellPath& file);

// Any other file (pictures, palettes of other programs, text), also a pipe
// or a device; "-" is standard input, which can be read once in a run.
std::vector<uint8_t> ReadOtherFile(const std::string& path, size_t max_bytes);
// Written through the shared writer; "-" is standard output.
void WriteOtherFile(const std::string& path, std::span<const uint8_t> bytes, std::ostream& err);

// "standard input" for "-", else the path.
std::string InputName(const std::string& path);

}  // namespace merokfile
