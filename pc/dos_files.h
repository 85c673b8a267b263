// DOS file rules for the programs' data files: names are looked up in the
// current directory without regard to case, a read-only file (owner-write bit
// off) cannot be opened for writing or created over, and failures are result
// codes. Any call can be made to fail on purpose, to prove the callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

  DosFiles* dos_ = nullptr;
  int fd_ = -1;
  int error_ = kDosFileNotFound;
  bool write_failed_ = false;
  std::string temp_path_;    // set for a replacement
  std::string target_path_;  // where a replacement goes
};

class DosFiles {
 public:
  explicit DosFiles(std::string dir = ".") : dir_(std::move(dir)) {}

  // An existing file, for reading (kAccessRead) or reading and writing
  // (kAccessReadWrite, which a read-only file refuses).
  DosFile Open(std::string_view name, int access);
  // A file emptied or made anew, as DOS creates it.
  DosFile Create(std::string_view name);
  // A new file that replaces `name` when it is closed successfully.
  DosFile CreateReplacement(std::string_view name);

  // The path of the file that `name` means here: an existing file whose name
  // matches without regard to case (an exact match first), else the name as
  // spelled.
  std::string PathOf(std::string_view name) const;
  bool Exists(std::string_view name) const;
  static bool IsReadOnly(const std::string& path);
  const std::string& dir() const { return dir_; }

  // Makes the nth call (from 1) of op from now on fail.
  void InjectFault(FileOp op, int nth);
  // Parses "write:1,rename:2"; false on a malformed plan.
  bool InjectFaults(std::string_view plan);

 private:
  friend class DosFile;
  bool Fails(FileOp op);
  std::optional<std::string> Lookup(std::string_view name) const;

  struct Fault {
    FileOp op;
    int at;
  };
  std::string dir_;
  std::vector<Fault> faults_;
  int calls_[6] = {};
};

}  // namespace pc
