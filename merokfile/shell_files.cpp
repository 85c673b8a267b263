/*
 * Gives the commands one way to read and write files: shell files go through a pc::DosFiles kept
 * for each directory, other files through filetools, and the name kStdio means standard input or
 * standard output. ShellPath splits a path into a directory and a name, and Shown resolves it
 * through that directory's DosFiles. A fault plan set by SetFaultPlan is handed to each DosFiles
 * created after it. Standard input can be read only once while the process runs, and every write
 * goes through filetools::WriteThrough.
 */
#include "merokfile/shell_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>

#include "filetools/failure.h"
#include "filetools/read_input.h"
#include "filetools/write_output.h"
#include "pc/dos_files.h"

namespace merokfile {

namespace {

// Empty means no faults; only SetFaultPlan sets it.
std::string g_fault_plan;

// One set of DOS file rules per directory for the whole run, so a fault plan
// counts every call made there.
pc::DosFiles& FilesIn(const std::string& dir) {
  // The static map keeps each DosFiles for the rest of the process, and std::map nodes do not
  // move, so the returned reference stays valid.
  static std::map<std::string, pc::DosFiles> files;
  auto [it, added] = files.try_emplace(dir, dir);
  // Only a newly created entry gets the plan, so a directory used before SetFaultPlan runs keeps
  // none.
  if (added && !g_fault_plan.empty()) it->second.InjectFaults(g_fault_plan);
  return it->second;
}

}  // namespace

bool SetFaultPlan(const std::string& plan) {
  // The plan is tried on a throwaway DosFiles first, so a rejected plan leaves g_fault_plan
  // unchanged.
  if (!pc::DosFiles(".").InjectFaults(plan)) return false;
  g_fault_plan = plan;
  return true;
}

ShellPath ShellPath::Of(const std::string& path) {
  ShellPath p;
  // The kStdio name is kept whole and never split into a directory and a name.
  if (path == kStdio) {
    p.name = path;
    p.stdio = true;
    return p;
  }
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    p.name = path;
  } else {
    // "/A.PAL" gives dir "/" and name "A.PAL", "a/b/" gives dir "a/b" and an empty name, and a
    // path without a slash leaves dir at its default.
    p.dir = slash == 0 ? "/" : path.substr(0, slash);
    p.name = path.substr(slash + 1);
  }
  return p;
}

// The new path is never stdio, even when this one is.
ShellPath ShellPath::Beside(const std::string& other_name) const { return ShellPath{dir, other_name, false}; }

std::string ShellPath::Shown() const {
  if (stdio) return "standard input";
  std::string full = FilesIn(dir).PathOf(name);
  // Drops a leading "./" in the current directory, or a doubled slash at the root, so
  // "./MEROK.PAL" is shown as "MEROK.PAL".
  if (dir == "." && full.rfind("./", 0) == 0) full.erase(0, 2);
  if (dir == "/" && full.rfind("//", 0) == 0) full.erase(0, 1);
  return full;
}

namespace {

bool g_stdin_read = false;

std::vector<uint8_t> ReadStandardInput(size_t max_bytes) {
  // A second read fails as bad usage rather than returning empty input.
  if (g_stdin_read) filetools::BadUsage("standard input (-) can be read only once in a command");
  g_stdin_read = true;
  return filetools::Taken(filetools::ReadAll(STDIN_FILENO, max_bytes), "standard input", max_bytes);
}

// Writes the bytes through a file of the shared writer.
void Finish(pc::DosFile file, const std::string& shown, std::span<const uint8_t> bytes, std::ostream& err) {
  filetools::WriteThrough(std::move(file), shown, bytes, err, "note: ");
}

void WriteStandardOutput(std::span<const uint8_t> bytes, std::ostream& err) {
  // Flushed first, so text already streamed to std::cout comes out before the bytes written
  // straight to the descriptor.
  std::cout.flush();
  Finish(FilesIn(".").WriteDescriptor(STDOUT_FILENO), "standard output", bytes, err);
}

std::string DirOf(const std::string& path) { return ShellPath::Of(path).dir; }

}  // namespace

std::string InputName(const std::string& path) { return path == kStdio ? "standard input" : path; }

std::optional<std::vector<uint8_t>> ReadShellFile(const ShellPath& path, size_t max_bytes) {
  if (path.stdio) return ReadStandardInput(max_bytes);
  pc::DosFiles& files = FilesIn(path.dir);
  if (!files.Exists(path.name)) {
    // Not a file by the DOS rules, but maybe a pipe or a device named as it is.
    const std::string exact = path.dir == "." ? path.name : path.dir + "/" + path.name;
    struct stat st {};
    // A directory fails as unreadable with EISDIR instead of being reported as missing.
    if (::stat(exact.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) filetools::CannotRead(exact, std::strerror(EISDIR));
    // Pipes and devices are read at their exact path through filetools; a regular file that the
    // DOS rules do not find counts as missing.
    if (::stat(exact.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return ReadOtherFile(exact, max_bytes);
    return std::nullopt;
  }
  pc::DosFile file = files.Open(path.name, pc::kAccessRead);
  if (!file.ok()) filetools::CannotOpen(path.Shown(), file.reason());
  const uint64_t size = file.Size();
  // The size is checked before allocating, so an oversized file is refused without being read.
  if (size > max_bytes) filetools::TooLarge(path.Shown(), size, max_bytes);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file.Read(bytes.data(), bytes.size()) != bytes.size()) {
    // A short read that leaves no reason is reported as ending early.
    filetools::CannotRead(path.Shown(), file.reason().empty() ? "it ends early" : file.reason());
  }
  file.Close();
  return bytes;
}

bool ShellFileExists(const ShellPath& path) { return !path.stdio && FilesIn(path.dir).Exists(path.name); }

void CheckWritable(const ShellPath& path) {
  if (path.stdio) return;
  pc::DosFiles& files = FilesIn(path.dir);
  // Only an existing file can be read-only; a missing one passes.
  if (files.Exists(path.name) && pc::DosFiles::IsReadOnly(files.PathOf(path.name))) {
    filetools::BadInput(path.Shown() + " is read-only; nothing written");
  }
}

void WriteShellFile(const ShellPath& path, std::span<const uint8_t> bytes, std::ostream& err) {
  if (path.stdio) return WriteStandardOutput(bytes, err);
  // Checked again here, so a write is refused even when the caller did not check first.
  CheckWritable(path);
  Finish(FilesIn(path.dir).CreateReplacement(path.name), path.Shown(), bytes, err);
}

bool HitsShellFile(const std::string& path, const ShellPath& file) {
  if (path == kStdio || file.stdio) return false;
  std::error_code ec;
  // Both sides are compared as Shown resolves them; errors go into ec, so an output that does not
  // exist yet gives false.
  return std::filesystem::equivalent(ShellPath::Of(path).Shown(), file.Shown(), ec);
}

std::vector<uint8_t> ReadOtherFile(const std::string& path, size_t max_bytes) {
  if (path == kStdio) return ReadStandardInput(max_bytes);
  return filetools::Taken(filetools::ReadPath(path, max_bytes), path, max_bytes);
}

void WriteOtherFile(const std::string& path, std::span<const uint8_t> bytes, std::ostream& err) {
  if (path == kStdio) return WriteStandardOutput(bytes, err);
  // The output directory's DosFiles is used, so a fault plan applies here too; CreateReplacementAt
  // is given the whole path.
  Finish(FilesIn(DirOf(path)).CreateReplacementAt(path), path, bytes, err);
}

}  // namespace merokfile
