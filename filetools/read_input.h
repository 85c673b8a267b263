// Whole inputs read into memory up to a bound: files, pipes, devices and
// standard input alike. The tools word the refusals themselves.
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

}  // namespace filetools
