#include "pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <strings.h>

#include <cstring>
#include <utility>

namespace pc {

namespace {

bool SameIgnoringCase(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

}  // namespace

// ---- DosFile ----

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Release();
    dos_ = other.dos_;
    fd_ = other.fd_;
    error_ = other.error_;
    write_failed_ = other.write_failed_;
    temp_path_ = std::move(other.temp_path_);
    target_path_ = std::move(other.target_path_);
    other.fd_ = -1;
    other.temp_path_.clear();
  }
  return *this;
}

DosFile::~DosFile() { Release(); }

void DosFile::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    // A replacement never closed properly never takes the old file's place.
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  }
  temp_path_.clear();
}

size_t DosFile::Read(void* buffer, size_t count) {
  if (fd_ < 0) return 0;
  if (dos_->Fails(FileOp::kRead)) return 0;
  size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t got = ::read(fd_, p + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t DosFile::Write(const void* buffer, size_t count) {
  if (fd_ < 0) return 0;
  if (dos_->Fails(FileOp::kWrite)) {
    write_failed_ = true;
    return 0;
  }
  size_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t put = ::write(fd_, p + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  if (done < count) write_failed_ = true;
  return done;
}

bool DosFile::Seek(uint64_t position) {
  return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) >= 0;
}

uint64_t DosFile::Size() {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool DosFile::Close() {
  if (fd_ < 0) return false;
  bool ok = !write_failed_;
  if (!temp_path_.empty() && ok && ::fsync(fd_) != 0) ok = false;
  const bool close_fault = dos_->Fails(FileOp::kClose);
  if (::close(fd_) != 0 || close_fault) ok = false;
  fd_ = -1;
  if (!temp_path_.empty()) {
    if (ok && (dos_->Fails(FileOp::kRename) || ::rename(temp_path_.c_str(), target_path_.c_str()) != 0)) ok = false;
    if (!ok) ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  return ok;
}

// ---- DosFiles ----

std::optional<std::string> DosFiles::Lookup(std::string_view name) const {
  std::string exact = dir_ + "/" + std::string(name);
  struct stat st {};
  if (::stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return exact;
  DIR* d = ::opendir(dir_.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (SameIgnoringCase(name, e->d_name)) {
      std::string path = dir_ + "/" + e->d_name;
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        found = path;
        break;
      }
    }
  }
  ::closedir(d);
  return found;
}

std::string DosFiles::PathOf(std::string_view name) const {
  if (auto found = Lookup(name)) return *found;
  return dir_ + "/" + std::string(name);
}

bool DosFiles::Exists(std::string_view name) const { return Lookup(name).has_value(); }

bool DosFiles::IsReadOnly(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

DosFile DosFiles::Open(std::string_view name, int access) {
  DosFile f;
  f.dos_ = this;
  if (Fails(FileOp::kOpen)) return f;
  auto path = Lookup(name);
  if (!path) return f;
  if (access != kAccessRead && IsReadOnly(*path)) {
    f.error_ = kDosAccessDenied;
    return f;
  }
  f.fd_ = ::open(path->c_str(), (access == kAccessRead ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  f.error_ = f.fd_ >= 0 ? kDosOk : kDosAccessDenied;
  return f;
}

DosFile DosFiles::Create(std::string_view name) {
  DosFile f;
  f.dos_ = this;
  f.error_ = kDosAccessDenied;
  if (Fails(FileOp::kCreate)) return f;
  std::string path = PathOf(name);
  if (IsReadOnly(path)) return f;
  f.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (f.fd_ >= 0) f.error_ = kDosOk;
  return f;
}

DosFile DosFiles::CreateReplacement(std::string_view name) {
  DosFile f;
  f.dos_ = this;
  f.error_ = kDosAccessDenied;
  if (Fails(FileOp::kCreate)) return f;
  std::string target = PathOf(name);
  if (IsReadOnly(target)) return f;
  std::string temp = dir_ + "/." + std::string(name) + ".XXXXXX";
  f.fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
  if (f.fd_ < 0) return f;
  // Keep the old file's permission bits; a new file gets the usual ones.
  struct stat st {};
  ::fchmod(f.fd_, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  f.error_ = kDosOk;
  f.temp_path_ = temp;
  f.target_path_ = target;
  return f;
}

void DosFiles::InjectFault(FileOp op, int nth) {
  faults_.push_back({op, calls_[static_cast<int>(op)] + nth});
}

bool DosFiles::InjectFaults(std::string_view plan) {
  static constexpr std::pair<const char*, FileOp> kOps[] = {
      {"open", FileOp::kOpen}, {"create", FileOp::kCreate}, {"read", FileOp::kRead},
      {"write", FileOp::kWrite}, {"rename", FileOp::kRename}, {"close", FileOp::kClose}};
  while (!plan.empty()) {
    size_t comma = plan.find(',');
    std::string_view item = plan.substr(0, comma);
    if (comma != std::string_view::npos && comma + 1 == plan.size()) return false;
    plan = comma == std::string_view::npos ? std::string_view{} : plan.substr(comma + 1);
    size_t colon = item.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view op_name = item.substr(0, colon);
    std::string count(item.substr(colon + 1));
    char* end = nullptr;
    long nth = std::strtol(count.c_str(), &end, 10);
    if (count.empty() || *end != '\0' || nth < 1) return false;
    bool known = false;
    for (const auto& [n, op] : kOps) {
      if (op_name == n) {
        InjectFault(op, static_cast<int>(nth));
        known = true;
      }
    }
    if (!known) return false;
  }
  return true;
}

bool DosFiles::Fails(FileOp op) {
  int call = ++calls_[static_cast<int>(op)];
  for (const auto& f : faults_) {
    if (f.op == op && f.at == call) return true;
  }
  return false;
}

}  // namespace pc
