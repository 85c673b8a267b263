#include "tests/fuzz/fuzz_testing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

// ASan's settings for every fuzz program (ASAN_OPTIONS still overrides):
// freed memory is held back 16 MB deep before reuse instead of 256 MB. That
// is still many inputs' worth, so a use after free within an input is
// caught as before; but the blocks an input frees come back warm to the
// next one, where a deep quarantine hands out fresh pages to fault in and
// clear on every input.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace fuzz {

namespace fs = std::filesystem;

void Fail(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what.c_str());
  std::fflush(stderr);
  std::abort();
}

namespace {

std::string MakeScratchDir() {
  // Every input is written there and read back: a folder in memory where
  // the system has one, unless TMPDIR names another.
  const char* tmp = std::getenv("TMPDIR");
  const char* base = tmp && *tmp ? tmp : ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/merok-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) Fail(__FILE__, __LINE__, "cannot make a scratch directory");
  std::error_code ec;
  fs::copy_file(fs::path(MEROK_STAGE_DIR) / "EGAVGA.BGI", fs::path(pattern) / "EGAVGA.BGI", ec);
  if (ec) Fail(__FILE__, __LINE__, "cannot copy EGAVGA.BGI from " MEROK_STAGE_DIR ": " + ec.message());
  return pattern;
}

// Never destroyed, so the exit handler can still use it.
const std::string* scratch = nullptr;

}  // namespace

const std::string& ScratchDir() {
  if (!scratch) {
    scratch = new std::string(MakeScratchDir());
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(*scratch, ignored);
    });
  }
  return *scratch;
}

void WriteScratchFile(std::string_view name, std::span<const uint8_t> bytes) {
  const std::string path = ScratchDir() + "/" + std::string(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(__FILE__, __LINE__, "cannot write " + path);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) Fail(__FILE__, __LINE__, "cannot write " + path);
    done += static_cast<size_t>(put);
  }
  ::close(fd);
}

void RemoveScratchFile(std::string_view name) { ::unlink((ScratchDir() + "/" + std::string(name)).c_str()); }

bool PlanesBeyondScreenClear(const pc::Adapter& adapter) {
  // Each word holds an offset's four planes.
  const auto& memory = adapter.memory();
  pc::PlaneWord any = 0;
  for (size_t i = kScreenPlaneBytes; i < memory.size(); ++i) any |= memory[i];
  return any == 0;
}

void FillScreenPattern(pc::Machine& m, int first, int last) {
  // The pattern of lines first..last as an image record, made once for each
  // band the targets use and put with the kernel on every input.
  static std::map<std::pair<int, int>, std::vector<uint8_t>> records;
  std::vector<uint8_t>& record = records[{first, last}];
  if (record.empty()) {
    const int lines = last - first + 1;
    record.assign(pc::Graph::ImageSize(0, 0, pc::kScreenWidth - 1, lines - 1), 0);
    record[0] = (pc::kScreenWidth - 1) & 0xFF;
    record[1] = (pc::kScreenWidth - 1) >> 8;
    record[2] = static_cast<uint8_t>((lines - 1) & 0xFF);
    record[3] = static_cast<uint8_t>((lines - 1) >> 8);
    for (int line = 0; line < lines; ++line) {
      for (int b = 0; b < pc::kBytesPerRow; ++b) {
        const auto i = static_cast<unsigned>((first + line) * pc::kBytesPerRow + b);
        for (unsigned p = 0; p < 4; ++p) {
          // Plane 3 comes first in each row of a record.
          record[4 + (static_cast<size_t>(line) * 4 + (3 - p)) * pc::kBytesPerRow + static_cast<size_t>(b)] =
              static_cast<uint8_t>((i * (2 * p + 3) + i / 80 * 7 + p * 0x35) ^ (i >> 5));
        }
      }
    }
  }
  m.graph.PutImage(0, first, record, pc::kCopyPut);
}

void ScreenWords(const pc::Adapter& adapter, std::vector<pc::PlaneWord>& words) {
  const auto& memory = adapter.memory();
  words.assign(memory.begin(), memory.begin() + kScreenPlaneBytes);
}

}  // namespace fuzz
