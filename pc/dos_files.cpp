/*
 * Opens, creates and replaces files under DOS rules: a name is matched in its directory without
 * regard to case, and a file is read-only when its owner write bit is clear. DosFiles hands out
 * DosFile objects, each owning one descriptor. A replacement is written to a hidden file beside
 * the target, and Close syncs, closes and renames it over the target only when every step
 * succeeded; otherwise the hidden file is removed. When no hidden file can be made, the old file
 * is emptied and written in place; devices, pipes and descriptors are written directly. A fault
 * plan counts each kind of call and fails chosen ones.
 */
#include "pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pc {

namespace {

bool SameIgnoringCase(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/x" gives "/", "a/b" gives "a", a bare name gives ".".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor a path of /proc/self/fd, /proc/<our pid>/fd or /dev/fd
// stands for (what /dev/stdout leads to); nullopt for any other path.
std::optional<int> DescriptorOf(const std::string& path) {
  const std::string base = BaseOf(path);
  // One to nine digits only, so atoi cannot overflow an int (999999999 fits).
  if (base.empty() || base.size() > 9 || base.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  char resolved[PATH_MAX];
  // realpath resolves the directory itself, so /dev/fd leading to /proc/self/fd, or to
  // /proc/<pid>/fd, is recognised.
  if (!::realpath(DirOf(path).c_str(), resolved)) return std::nullopt;
  const std::string dir = resolved;
  if (dir != "/proc/self/fd" && dir != "/dev/fd" && dir != std::string("/proc/").append(std::to_string(::getpid())).append("/fd")) {
    return std::nullopt;
  }
  return std::atoi(base.c_str());
}

// Where a write to `path` lands: the path with every symbolic link followed,
// or the open descriptor it names.
struct Landing {
  std::string path;
  std::optional<int> fd;
  int error = 0;  // ELOOP, or readlink's error
};

Landing FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    // Checked before lstat at each hop, so a link into a descriptor directory stops there instead
    // of being followed to what the descriptor names.
    if (auto fd = DescriptorOf(path)) return {path, fd, 0};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path, std::nullopt, 0};
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    // An empty link target is reported as ENOENT.
    if (n <= 0) return {path, std::nullopt, n < 0 ? errno : ENOENT};
    std::string next(target, static_cast<size_t>(n));
    // A relative target is taken from the link's directory: link "a/l" pointing to "x" becomes
    // "a/x".
    if (next[0] != '/') {
      const size_t slash = path.find_last_of('/');
      if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    }
    path = std::move(next);
  }
  // Forty hops without reaching a non-link end as ELOOP.
  return {path, std::nullopt, ELOOP};
}

// A new file's permission bits: the usual ones by the umask, but always
// readable and writable by its owner, or the DOS rules would take it for
// read-only (a browser's file system starts with a umask of 0777).
mode_t NewFileMode() {
  // The umask can only be read by setting it, so it is put straight back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A umask of 022 gives 0644; a umask of 0777 gives 0600.
  return (0666 & ~mask) | S_IRUSR | S_IWUSR;
}

}  // namespace

// ---- DosFile ----

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    // This object's own descriptor is closed first, and its unfinished replacement removed.
    Release();
    dos_ = other.dos_;
    fd_ = other.fd_;
    error_ = other.error_;
    write_failed_ = other.write_failed_;
    way_ = other.way_;
    reason_ = std::move(other.reason_);
    temp_path_ = std::move(other.temp_path_);
    target_path_ = std::move(other.target_path_);
    // The source is left without a descriptor or hidden file, so its destructor neither closes nor
    // unlinks what this object now owns.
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

void DosFile::Failed(int system_error) {
  // Only the first reason is kept; a system error of 0 marks an injected fault.
  if (reason_.empty()) reason_ = system_error == 0 ? kInjectedFaultReason : std::strerror(system_error);
}

size_t DosFile::Read(void* buffer, size_t count) {
  if (fd_ < 0) return 0;
  if (dos_->Fails(FileOp::kRead)) {
    Failed(0);
    return 0;
  }
  size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t got = ::read(fd_, p + done, count - done);
    // Interrupted reads are retried; end of file or an error ends the loop with what was read so
    // far.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Failed(errno);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t DosFile::Write(const void* buffer, size_t count) {
  if (fd_ < 0) return 0;
  if (dos_->Fails(FileOp::kWrite)) {
    write_failed_ = true;
    Failed(0);
    return 0;
  }
  size_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t put = ::write(fd_, p + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that takes no bytes counts as a full disk.
      Failed(put < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<size_t>(put);
  }
  // Any short write marks the file, so Close will not let it count as saved.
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
  // Even when ok is already false, the steps below still close the descriptor and remove the
  // hidden file.
  bool ok = !write_failed_;
  // Whatever is written to a file must be on the disk before it counts as
  // saved; devices and pipes have nothing to flush.
  if (ok && way_ != WriteWay::kDirect && way_ != WriteWay::kNone && ::fsync(fd_) != 0 && errno != EINVAL) {
    Failed(errno);
    ok = false;
  }
  // The fault is decided before the real close so the descriptor is closed either way.
  const bool close_fault = dos_->Fails(FileOp::kClose);
  if (::close(fd_) != 0) {
    Failed(errno);
    ok = false;
  }
  if (close_fault) {
    Failed(0);
    ok = false;
  }
  fd_ = -1;
  if (!temp_path_.empty()) {
    // The hidden file is renamed over the target only when writing, syncing and closing all
    // succeeded; on any failure it is unlinked and the old file stays as it was.
    if (ok && dos_->Fails(FileOp::kRename)) {
      Failed(0);
      ok = false;
    } else if (ok && ::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
      Failed(errno);
      ok = false;
    }
    if (!ok) ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  return ok;
}

// ---- DosFiles ----

std::optional<std::string> DosFiles::LookupIn(const std::string& dir, std::string_view name) {
  // The exact spelling is tried first; only a regular file counts, and otherwise the first
  // case-insensitive match in directory order wins.
  std::string exact = dir + "/" + std::string(name);
  struct stat st {};
  if (::stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return exact;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (SameIgnoringCase(name, e->d_name)) {
      std::string path = dir + "/" + e->d_name;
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
  // A name not found keeps the caller's spelling for a new file.
  if (auto found = Lookup(name)) return *found;
  return dir_ + "/" + std::string(name);
}

bool DosFiles::Exists(std::string_view name) const { return Lookup(name).has_value(); }

bool DosFiles::IsReadOnly(const std::string& path) {
  struct stat st {};
  // A file that does not exist is not read-only.
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

DosFile DosFiles::Open(std::string_view name, int access) {
  DosFile f;
  f.dos_ = this;
  if (Fails(FileOp::kOpen)) {
    f.Failed(0);
    return f;
  }
  auto path = Lookup(name);
  if (!path) {
    f.Failed(ENOENT);
    return f;
  }
  return OpenFound(*path, access);
}

DosFile DosFiles::OpenFound(const std::string& path, int access) {
  DosFile f;
  f.dos_ = this;
  // Write access to a read-only file is refused without opening it, as DOS access denied.
  if (access != kAccessRead && IsReadOnly(path)) {
    f.error_ = kDosAccessDenied;
    f.reason_ = "read-only";
    return f;
  }
  f.fd_ = ::open(path.c_str(), (access == kAccessRead ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  f.error_ = f.fd_ >= 0 ? kDosOk : kDosAccessDenied;
  if (f.fd_ < 0) f.Failed(errno);
  return f;
}

// Looks in dir_ first, then in each data directory, opening the others for reading only. The first
// copy that fits wins; if none fits, the first copy found comes back rewound. An open failure is
// returned only when no earlier copy opened.
DosFile DosFiles::OpenData(std::string_view name, int access, const Fits& fits) {
  DosFile first;  // the first copy found, kept for when every copy is turned down
  first.dos_ = this;
  if (Fails(FileOp::kOpen)) {
    first.Failed(0);
    return first;
  }
  // Preset so that finding no copy anywhere reports ENOENT.
  first.Failed(ENOENT);
  bool found = false;
  for (size_t place = 0; place <= data_dirs_.size(); ++place) {
    const bool here = place == 0;
    const std::optional<std::string> path = LookupIn(here ? dir_ : data_dirs_[place - 1], name);
    if (!path) continue;
    DosFile f = OpenFound(*path, here ? access : kAccessRead);
    if (!f.ok() && !found) return f;
    if (!f.ok()) continue;
    if (!fits || fits(f)) return f;
    if (!found) {
      // Rewound because fits may have read from it.
      f.Seek(0);
      first = std::move(f);
      found = true;
    }
  }
  return first;
}

DosFile DosFiles::Create(std::string_view name) {
  DosFile f;
  f.dos_ = this;
  f.error_ = kDosAccessDenied;
  if (Fails(FileOp::kCreate)) return f;
  std::string path = PathOf(name);
  if (IsReadOnly(path)) return f;
  // Unlike Replace, this truncates the existing file directly, with no hidden file.
  f.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (f.fd_ >= 0) f.error_ = kDosOk;
  return f;
}

DosFile DosFiles::CreateReplacement(std::string_view name) { return Replace(PathOf(name)); }

DosFile DosFiles::CreateReplacementAt(const std::string& path) { return Replace(path); }

DosFile DosFiles::WriteDescriptor(int fd) {
  DosFile f;
  f.dos_ = this;
  f.error_ = kDosAccessDenied;
  f.way_ = WriteWay::kDirect;
  f.target_path_ = std::string("/dev/fd/").append(std::to_string(fd));
  // A duplicate at descriptor 3 or above, so closing this file leaves the original descriptor
  // open.
  f.fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (f.fd_ < 0) {
    f.Failed(errno);
    return f;
  }
  f.error_ = kDosOk;
  return f;
}

DosFile DosFiles::Replace(const std::string& path) {
  DosFile f;
  f.dos_ = this;
  f.error_ = kDosAccessDenied;
  // Links are followed so that the new file takes the link target's place and the link itself
  // survives.
  const Landing landing = FollowLinks(path);
  if (landing.fd) {
    if (Fails(FileOp::kCreate)) {
      f.Failed(0);
      return f;
    }
    return WriteDescriptor(*landing.fd);
  }
  f.target_path_ = landing.path;
  if (landing.error != 0) {
    f.Failed(landing.error);
    return f;
  }
  const std::string& target = landing.path;
  // The create fault is counted once here, whichever branch is taken below.
  const bool create_fault = Fails(FileOp::kCreate);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    f.Failed(EISDIR);
    return f;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device, a pipe or a terminal takes the bytes as they come.
    if (create_fault) {
      f.Failed(0);
      return f;
    }
    f.fd_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (f.fd_ < 0) {
      f.Failed(errno);
      return f;
    }
    f.way_ = WriteWay::kDirect;
    f.error_ = kDosOk;
    return f;
  }
  // Read-only is refused with a reason but no system error.
  if (exists && (st.st_mode & S_IWUSR) == 0) {
    f.reason_ = "read-only";
    return f;
  }
  int create_error = 0;
  if (!create_fault) {
    // The new file's name stays within the system's limit for a name.
    std::string temp = DirOf(target) + "/." + BaseOf(target).substr(0, 200) + ".XXXXXX";
    f.fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
    if (f.fd_ >= 0) {
      // The old file's owner and permission bits; a new file gets the usual ones.
      if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
        [[maybe_unused]] const int ignored = ::fchown(f.fd_, st.st_uid, st.st_gid);
      }
      ::fchmod(f.fd_, exists ? (st.st_mode & 07777) : NewFileMode());
      f.temp_path_ = std::move(temp);
      f.way_ = WriteWay::kReplace;
      f.error_ = kDosOk;
      return f;
    }
    create_error = errno;
  }
  // No new file beside the old one: empty the old one and write it in place.
  if (exists && !Fails(FileOp::kOpen)) {
    f.fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (f.fd_ >= 0) {
      f.way_ = WriteWay::kInPlace;
      f.error_ = kDosOk;
      return f;
    }
  }
  // create_error is 0 when the create was faulted, which reports the injected-fault reason.
  f.Failed(create_error);
  return f;
}

void DosFiles::InjectFault(FileOp op, int nth) {
  // The fault is placed relative to calls already made: after two writes, nth 1 fails the third.
  faults_.push_back({op, calls_[static_cast<int>(op)] + nth});
}

bool DosFiles::InjectFaults(std::string_view plan) {
  static constexpr std::pair<const char*, FileOp> kOps[] = {
      {"open", FileOp::kOpen}, {"create", FileOp::kCreate}, {"read", FileOp::kRead},
      {"write", FileOp::kWrite}, {"rename", FileOp::kRename}, {"close", FileOp::kClose}};
  while (!plan.empty()) {
    size_t comma = plan.find(',');
    std::string_view item = plan.substr(0, comma);
    // A trailing comma makes the whole plan unreadable; an empty plan is accepted.
    if (comma != std::string_view::npos && comma + 1 == plan.size()) return false;
    plan = comma == std::string_view::npos ? std::string_view{} : plan.substr(comma + 1);
    size_t colon = item.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view op_name = item.substr(0, colon);
    std::string count(item.substr(colon + 1));
    char* end = nullptr;
    long nth = std::strtol(count.c_str(), &end, 10);
    // "write:0", "write:x" and "write:" are all rejected.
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
  // Every call is counted, faulted or not, and the counts are shared by all files from this
  // DosFiles.
  int call = ++calls_[static_cast<int>(op)];
  for (const auto& f : faults_) {
    if (f.op == op && f.at == call) return true;
  }
  return false;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string* reason) {
  DosFiles files(".");
  DosFile file = files.CreateReplacementAt(path);
  bool ok = file.ok();
  if (ok) {
    // The count written is not checked here because a short write makes Close return false.
    file.Write(bytes.data(), bytes.size());
    ok = file.Close();
  }
  if (!ok && reason) *reason = file.reason();
  return ok;
}

}  // namespace pc
