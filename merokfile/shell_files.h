// The shell's own files (MEROK.KEY, ICONS.DAT, ICON.TMP, MEROK.PAL) under
// the DOS file rules: found in their directory without regard to case, never
// written when read-only, and replaced only by a completely written new file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace merokfile {

// A file of the shell named by a path: the directory it is looked up in and
// the name looked up there.
struct ShellPath {
  std::string dir = ".";
  std::string name;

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
std::optional<std::vector<uint8_t>> ReadShellFile(const ShellPath& path, size_t max_bytes);

// Throws a Failure (bad input) when the file exists and is read-only, so a
// command can refuse before it does any work.
void CheckWritable(const ShellPath& path);

// Writes the file the safe way: a new file beside the old one that takes its
// place only when every write and the close succeeded. Throws a Failure (bad
// input) on a read-only file or a failed write; the old file then stays.
void WriteShellFile(const ShellPath& path, std::span<const uint8_t> bytes);

// Whether writing `path` would hit the shell's file, by the DOS rules: the
// same file, or its name in another case in the same directory.
bool HitsShellFile(const std::string& path, const ShellPath& file);

// Any other file (pictures, palettes of other programs, text).
std::vector<uint8_t> ReadOtherFile(const std::string& path, size_t max_bytes);
// Written under a temporary name and renamed into place when complete.
void WriteOtherFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace merokfile
