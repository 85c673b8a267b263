// DOS file rules for the programs' data files: names are looked up in the
// current directory without regard to case, a read-only file (owner-write bit
// off) cannot be opened for writing or created over, and failures are result
// codes. Any call can be made to fail on purpose, to prove the callers.
//
// The files that come with the programs (the driver file, the backdrops) may
// also be found in read-only data folders the host names, after the current
// directory (OpenData). The files the programs write are never looked for
// there.
//
// Every file the programs and tools write goes through one writer,
// CreateReplacement (or CreateReplacementAt for a path taken as it is):
// - A regular file is written as a new file beside it that takes its place
//   only when every write and the close succeeded, keeping its permission
//   bits (and owner, where the system lets us).
// - A symbolic link is followed to its final target; the new file goes beside
//   the target and the link stays as it is.
// - When the new file cannot be made (a directory we may not write to) but
//   the old file can be opened for writing, the old file is emptied and
//   written in place, as DOS did it; a failure then leaves it cut short.
// - A target that is no regular file (a device, a pipe, a terminal,
//   /dev/stdout) is written directly, never renamed over.
// - A read-only file (owner-write bit off) is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class FileOp { kOpen, kCreate, kRead, kWrite, kRename, kClose };

// DOS error codes as the file functions return them.
constexpr int kDosOk = 0;
constexpr int kDosFileNotFound = 2;
constexpr int kDosAccessDenied = 5;
constexpr int kDosWriteFault = 29;

// DOS access modes of an open.
constexpr int kAccessRead = 0;
constexpr int kAccessReadWrite = 2;

class DosFiles;

// How the bytes of a written file reach their place.
enum class WriteWay {
  kNone,     // not a file made by the writer
  kReplace,  // a new file renamed over the target on a successful close
  kInPlace,  // the target itself, emptied (the new file could not be made)
  kDirect,   // a device, pipe, terminal or open descriptor, written as it is
};

// One open file handle. A handle made by CreateReplacement writes a new file
// beside the old one and puts it in the old one's place only when Close finds
// that every write and the close succeeded.
class DosFile {
 public:
  DosFile() = default;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();

  bool ok() const { return fd_ >= 0; }
  int error() const { return error_; }  // result of the open or create
  // Why the open, the create, a write or the close failed, in the system's
  // words ("Permission denied"); empty while nothing failed.
  const std::string& reason() const { return reason_; }
  WriteWay way() const { return way_; }
  // For a written file: the file the bytes go to, links followed.
  const std::string& target() const { return target_path_; }

  // Bytes transferred; fewer than asked on an error or at the end of the file.
  size_t Read(void* buffer, size_t count);
  size_t Write(const void* buffer, size_t count);
  bool Seek(uint64_t position);
  uint64_t Size();
  // False when the close, or for a replacement any earlier write, failed;
  // a failed replacement is removed and the old file stays as it was.
  bool Close();

 private:
  friend class DosFiles;
  void Release();
  void Failed(int system_error);

  DosFiles* dos_ = nullptr;
  int fd_ = -1;
  int error_ = kDosFileNotFound;
  bool write_failed_ = false;
  WriteWay way_ = WriteWay::kNone;
  std::string reason_;
  std::string temp_path_;    // set for a replacement
  std::string target_path_;  // where a written file goes
};

class DosFiles {
 public:
  explicit DosFiles(std::string dir = ".", std::vector<std::string> data_dirs = {})
      : dir_(std::move(dir)), data_dirs_(std::move(data_dirs)) {}

  // An existing file, for reading (kAccessRead) or reading and writing
  // (kAccessReadWrite, which a read-only file refuses).
  DosFile Open(std::string_view name, int access);
  // A file that comes with the program: the current directory's as Open
  // gives it, else the first copy in the data folders, in their order, opened
  // for reading whatever the access (nothing there is written). The first
  // place that holds the file answers, a failure to open it included, unless
  // `fits` (when given) turns its copy down: then the next place holding one
  // is tried. When every copy is turned down, the first one is returned,
  // rewound. One call, as a fault plan counts it.
  using Fits = std::function<bool(DosFile&)>;
  DosFile OpenData(std::string_view name, int access, const Fits& fits = nullptr);
  // A file emptied or made anew, as DOS creates it.
  DosFile Create(std::string_view name);
  // The one writer (see the top of this file) for the file `name` means
  // here by the DOS rules.
  DosFile CreateReplacement(std::string_view name);
  // The same for a file named by a path taken as it is, relative to the
  // current directory, not looked up: the files of other programs.
  DosFile CreateReplacementAt(const std::string& path);
  // Writes to an open descriptor (standard output) directly; the descriptor
  // itself stays open.
  DosFile WriteDescriptor(int fd);

  // The path of the file that `name` means here: an existing file whose name
  // matches without regard to case (an exact match first), else the name as
  // spelled.
  std::string PathOf(std::string_view name) const;
  bool Exists(std::string_view name) const;
  static bool IsReadOnly(const std::string& path);
  const std::string& dir() const { return dir_; }
  const std::vector<std::string>& data_dirs() const { return data_dirs_; }

  // Makes the nth call (from 1) of op from now on fail.
  void InjectFault(FileOp op, int nth);
  // Parses "write:1,rename:2"; false on a malformed plan.
  bool InjectFaults(std::string_view plan);

 private:
  friend class DosFile;
  bool Fails(FileOp op);
  std::optional<std::string> Lookup(std::string_view name) const { return LookupIn(dir_, name); }
  static std::optional<std::string> LookupIn(const std::string& dir, std::string_view name);
  // Open without the fault plan, of the file found at `path`.
  DosFile OpenFound(const std::string& path, int access);
  DosFile Replace(const std::string& path);

  struct Fault {
    FileOp op;
    int at;
  };
  std::string dir_;
  std::vector<std::string> data_dirs_;
  std::vector<Fault> faults_;
  int calls_[6] = {};
};

// A whole file written by the writer above, without any fault plan. False on
// a failure, with the system's reason in *reason when given.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string* reason = nullptr);

// The reason a failure made on purpose gives.
inline constexpr const char* kInjectedFaultReason = "failed on purpose (fault plan)";

}  // namespace pc
