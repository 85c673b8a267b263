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

#include "merokfile/failure.h"
#include "pc/dos_files.h"

namespace merokfile {

namespace {

std::string g_fault_plan;

// One set of DOS file rules per directory for the whole run, so a fault plan
// counts every call made there.
pc::DosFiles& FilesIn(const std::string& dir) {
  static std::map<std::string, pc::DosFiles> files;
  auto [it, added] = files.try_emplace(dir, dir);
  if (added && !g_fault_plan.empty()) it->second.InjectFaults(g_fault_plan);
  return it->second;
}

}  // namespace

bool SetFaultPlan(const std::string& plan) {
  if (!pc::DosFiles(".").InjectFaults(plan)) return false;
  g_fault_plan = plan;
  return true;
}

ShellPath ShellPath::Of(const std::string& path) {
  ShellPath p;
  if (path == kStdio) {
    p.name = path;
    p.stdio = true;
    return p;
  }
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    p.name = path;
  } else {
    p.dir = slash == 0 ? "/" : path.substr(0, slash);
    p.name = path.substr(slash + 1);
  }
  return p;
}

ShellPath ShellPath::Beside(const std::string& other_name) const { return ShellPath{dir, other_name, false}; }

std::string ShellPath::Shown() const {
  if (stdio) return "standard input";
  std::string full = FilesIn(dir).PathOf(name);
  if (dir == "." && full.rfind("./", 0) == 0) full.erase(0, 2);
  if (dir == "/" && full.rfind("//", 0) == 0) full.erase(0, 1);
  return full;
}

namespace {

bool g_stdin_read = false;

// Everything from the descriptor, at most max_bytes.
std::vector<uint8_t> ReadAll(int fd, const std::string& name, size_t max_bytes) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) BadInput("cannot read " + name + ": " + std::strerror(errno));
    if (got == 0) break;
    if (bytes.size() + static_cast<size_t>(got) > max_bytes) {
      BadInput(name + " is larger than " + std::to_string(max_bytes) + " bytes, too large for this file");
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

std::vector<uint8_t> ReadStandardInput(size_t max_bytes) {
  if (g_stdin_read) BadUsage("standard input (-) can be read only once in a command");
  g_stdin_read = true;
  return ReadAll(STDIN_FILENO, "standard input", max_bytes);
}

// Writes the bytes through a file of the shared writer and reports a failure
// in the way the file was written.
void Finish(pc::DosFile file, const std::string& shown, std::span<const uint8_t> bytes, std::ostream& err) {
  if (!file.ok()) {
    if (file.reason() == "read-only") BadInput(shown + " is read-only; nothing written");
    BadInput("cannot create " + shown + ": " + file.reason() + "; nothing written");
  }
  if (file.way() == pc::WriteWay::kInPlace) {
    err << "note: no new file can be made beside " << shown << "; it is emptied and written in place\n";
  }
  file.Write(bytes.data(), bytes.size());
  if (file.Close()) return;
  switch (file.way()) {
    case pc::WriteWay::kReplace:
      BadInput("cannot write " + shown + ": " + file.reason() + "; it stays as it was before");
    case pc::WriteWay::kInPlace:
      BadInput("cannot write " + shown + ": " + file.reason() + "; written in place, it may be cut short");
    default:
      BadInput("cannot write " + shown + ": " + file.reason());
  }
}

void WriteStandardOutput(std::span<const uint8_t> bytes, std::ostream& err) {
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
    if (::stat(exact.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
      return ReadOtherFile(exact, max_bytes);
    }
    return std::nullopt;
  }
  pc::DosFile file = files.Open(path.name, pc::kAccessRead);
  if (!file.ok()) BadInput("cannot open " + path.Shown() + ": " + file.reason());
  const uint64_t size = file.Size();
  if (size > max_bytes) {
    BadInput(path.Shown() + " is " + std::to_string(size) + " bytes, too large for this file");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file.Read(bytes.data(), bytes.size()) != bytes.size()) {
    BadInput("cannot read " + path.Shown() + ": " + (file.reason().empty() ? "it ends early" : file.reason()));
  }
  file.Close();
  return bytes;
}

bool ShellFileExists(const ShellPath& path) { return !path.stdio && FilesIn(path.dir).Exists(path.name); }

void CheckWritable(const ShellPath& path) {
  if (path.stdio) return;
  pc::DosFiles& files = FilesIn(path.dir);
  if (files.Exists(path.name) && pc::DosFiles::IsReadOnly(files.PathOf(path.name))) {
    BadInput(path.Shown() + " is read-only; nothing written");
  }
}

void WriteShellFile(const ShellPath& path, std::span<const uint8_t> bytes, std::ostream& err) {
  if (path.stdio) return WriteStandardOutput(bytes, err);
  CheckWritable(path);
  Finish(FilesIn(path.dir).CreateReplacement(path.name), path.Shown(), bytes, err);
}

bool HitsShellFile(const std::string& path, const ShellPath& file) {
  if (path == kStdio || file.stdio) return false;
  std::error_code ec;
  return std::filesystem::equivalent(ShellPath::Of(path).Shown(), file.Shown(), ec);
}

std::vector<uint8_t> ReadOtherFile(const std::string& path, size_t max_bytes) {
  if (path == kStdio) return ReadStandardInput(max_bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) BadInput("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  std::string refusal;
  if (::fstat(fd, &st) != 0) {
    refusal = "cannot read " + path + ": " + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    refusal = "cannot read " + path + ": " + std::strerror(EISDIR);
  } else if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > max_bytes) {
    refusal = path + " is " + std::to_string(st.st_size) + " bytes, too large for this file";
  }
  if (!refusal.empty()) {
    ::close(fd);
    BadInput(refusal);
  }
  try {
    std::vector<uint8_t> bytes = ReadAll(fd, path, max_bytes);
    ::close(fd);
    return bytes;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

void WriteOtherFile(const std::string& path, std::span<const uint8_t> bytes, std::ostream& err) {
  if (path == kStdio) return WriteStandardOutput(bytes, err);
  Finish(FilesIn(DirOf(path)).CreateReplacementAt(path), path, bytes, err);
}

}  // namespace merokfile
