#include "merokfile/shell_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    p.name = path;
  } else {
    p.dir = slash == 0 ? "/" : path.substr(0, slash);
    p.name = path.substr(slash + 1);
  }
  return p;
}

ShellPath ShellPath::Beside(const std::string& other_name) const { return ShellPath{dir, other_name}; }

std::string ShellPath::Shown() const {
  std::string full = FilesIn(dir).PathOf(name);
  if (dir == "." && full.rfind("./", 0) == 0) full.erase(0, 2);
  if (dir == "/" && full.rfind("//", 0) == 0) full.erase(0, 1);
  return full;
}

std::optional<std::vector<uint8_t>> ReadShellFile(const ShellPath& path, size_t max_bytes) {
  pc::DosFiles& files = FilesIn(path.dir);
  if (!files.Exists(path.name)) return std::nullopt;
  pc::DosFile file = files.Open(path.name, pc::kAccessRead);
  if (!file.ok()) BadInput("cannot open " + path.Shown());
  const uint64_t size = file.Size();
  if (size > max_bytes) {
    BadInput(path.Shown() + " is " + std::to_string(size) + " bytes, too large for this file");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file.Read(bytes.data(), bytes.size()) != bytes.size()) BadInput("cannot read " + path.Shown());
  file.Close();
  return bytes;
}

void CheckWritable(const ShellPath& path) {
  pc::DosFiles& files = FilesIn(path.dir);
  if (files.Exists(path.name) && pc::DosFiles::IsReadOnly(files.PathOf(path.name))) {
    BadInput(path.Shown() + " is read-only; nothing written");
  }
}

void WriteShellFile(const ShellPath& path, std::span<const uint8_t> bytes) {
  CheckWritable(path);
  pc::DosFile file = FilesIn(path.dir).CreateReplacement(path.name);
  if (!file.ok()) BadInput("cannot create " + path.Shown() + "; nothing written");
  file.Write(bytes.data(), bytes.size());
  if (!file.Close()) BadInput("cannot write " + path.Shown() + "; it stays as it was before");
}

bool HitsShellFile(const std::string& path, const ShellPath& file) {
  std::error_code ec;
  return std::filesystem::equivalent(ShellPath::Of(path).Shown(), file.Shown(), ec);
}

std::vector<uint8_t> ReadOtherFile(const std::string& path, size_t max_bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) BadInput("cannot open " + path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) BadInput(path + " is not a file");
  if (static_cast<uint64_t>(st.st_size) > max_bytes) BadInput(path + " is too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) BadInput("cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) BadInput("cannot read " + path);
  return bytes;
}

void WriteOtherFile(const std::string& path, std::span<const uint8_t> bytes) {
  if (pc::DosFiles::IsReadOnly(path)) BadInput(path + " is read-only; nothing written");
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) BadInput("cannot write " + path + ": " + std::strerror(errno));
  // The permissions a newly made file gets (mkostemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(put);
  }
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    BadInput("cannot write " + path);
  }
}

}  // namespace merokfile
