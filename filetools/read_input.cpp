/*
 * Reads an input whole into memory, or records why it could not. ReadPath opens the path and
 * refuses a directory or an oversized regular file before reading; otherwise it hands the
 * descriptor to ReadAll. Taken then returns the bytes or throws the matching bad-input Failure.
 */
#include "filetools/read_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "filetools/failure.h"

namespace filetools {

WholeInput ReadAll(int fd, size_t max_bytes) {
  WholeInput in;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      in.status = ReadStatus::kCannotRead;
      in.error = errno;
      return in;
    }
    if (got == 0) return in;
    // An input that passes the bound stops here with size left at 0, keeping the bytes read so
    // far; the chunk that would overflow is not added.
    if (in.bytes.size() + static_cast<size_t>(got) > max_bytes) {
      in.status = ReadStatus::kTooLarge;
      return in;
    }
    in.bytes.insert(in.bytes.end(), chunk, chunk + got);
  }
}

WholeInput ReadPath(const std::string& path, size_t max_bytes) {
  WholeInput in;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    in.status = ReadStatus::kCannotOpen;
    in.error = errno;
    return in;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    in.status = ReadStatus::kCannotRead;
    // st starts zeroed, so when fstat fails the mode is not a directory and errno is reported
    // instead.
    in.error = S_ISDIR(st.st_mode) ? EISDIR : errno;
  } else if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > max_bytes) {
    in.status = ReadStatus::kTooLarge;
    in.size = static_cast<uint64_t>(st.st_size);
  } else {
    in = ReadAll(fd, max_bytes);
  }
  ::close(fd);
  return in;
}

void CannotOpen(const std::string& name, const std::string& reason) { BadInput("cannot open " + name + ": " + reason); }

void CannotRead(const std::string& name, const std::string& reason) { BadInput("cannot read " + name + ": " + reason); }

void TooLarge(const std::string& name, uint64_t size, size_t max_bytes) {
  // A size known from fstat is named; 0 means the read ran past the bound, so the bound is named
  // instead.
  if (size != 0) BadInput(name + " is " + std::to_string(size) + " bytes, too large for this file");
  BadInput(name + " is larger than " + std::to_string(max_bytes) + " bytes, too large for this file");
}

void Missing(const std::string& name) { CannotOpen(name, std::strerror(ENOENT)); }

std::vector<uint8_t> Taken(WholeInput in, const std::string& name, size_t max_bytes) {
  switch (in.status) {
    case ReadStatus::kRead: return std::move(in.bytes);
    case ReadStatus::kCannotOpen: CannotOpen(name, std::strerror(in.error));
    case ReadStatus::kCannotRead: CannotRead(name, std::strerror(in.error));
    case ReadStatus::kTooLarge: break;
  }
  // Only kTooLarge reaches this point, because every other case throws, and TooLarge never
  // returns.
  TooLarge(name, in.size, max_bytes);
}

}  // namespace filetools
