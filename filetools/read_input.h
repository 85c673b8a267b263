// Whole inputs read into memory up to a bound: files, pipes, devices and
// standard input alike, and the refusals of an input, worded once for both
// tools: one wording for each way it fails, with the system's reason.
//
//   cannot open NAME: No such file or directory    (also Permission denied, ...)
//   cannot read NAME: Is a directory               (also Input/output error, ...)
//   NAME is N bytes, too large for this file
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace filetools {

enum class ReadStatus {
  kRead,
  kCannotOpen,  // error holds errno
  kCannotRead,  // error holds errno; a directory is EISDIR
  kTooLarge,    // more than max_bytes
};

struct WholeInput {
  ReadStatus status = ReadStatus::kRead;
  int error = 0;
  // For kTooLarge: a regular file's size, refused before reading; 0 when
  // the input grew past the bound while it was read.
  uint64_t size = 0;
  std::vector<uint8_t> bytes;  // what was read, also before a failure
};

// Everything from the descriptor, at most max_bytes. The descriptor stays open.
WholeInput ReadAll(int fd, size_t max_bytes);

// Everything from the file at `path` (also a pipe or a device), at most
// max_bytes.
WholeInput ReadPath(const std::string& path, size_t max_bytes);

// The refusals (bad input), `reason` in the system's words (strerror).
[[noreturn]] void CannotOpen(const std::string& name, const std::string& reason);
[[noreturn]] void CannotRead(const std::string& name, const std::string& reason);
// `size` 0: the input grew past max_bytes while it was read.
[[noreturn]] void TooLarge(const std::string& name, uint64_t size, size_t max_bytes);
// A file that is not there.
[[noreturn]] void Missing(const std::string& name);

// The bytes read, or the refusal of what went wrong.
std::vector<uint8_t> Taken(WholeInput in, const std::string& name, size_t max_bytes);

}  // namespace filetools
