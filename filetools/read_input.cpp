#include "filetools/read_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace filetools
