/*
 * Support routines for the fuzz targets: a failure report that aborts, a per-process scratch
 * directory, file writes into it, a script-driven headless machine, and helpers that fill and read
 * planar video memory. The first call to ScratchDir creates the directory, copies EGAVGA.BGI into
 * it and registers its removal at exit. Every later call, including those made inside
 * WriteScratchFile, RemoveScratchFile and ConfigFor, returns that same path. Headless parses its
 * script into backend steps and builds a machine that runs in the scratch directory and captures
 * text into its own string.
 */
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

namespace fs = std::filesystem;

void Fail(const char* file, int line, const std::string& what) {
  // stderr is flushed by hand because abort neither runs exit handlers nor flushes streams.
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what.c_str());
  std::fflush(stderr);
  std::abort();
}

namespace {

std::string MakeScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; mkdtemp rewrites the trailing six X's in place, so pattern
  // becomes the created directory's name.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/merok-fuzz-XXXXXX";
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
    // Registered only once, on the call that creates the directory; errors are ignored so exit
    // never fails here.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(*scratch, ignored);
    });
  }
  return *scratch;
}

void WriteScratchFile(std::string_view name, std::span<const uint8_t> bytes) {
  const std::string path = ScratchDir() + "/" + std::string(name);
  // O_TRUNC makes a shorter input fully replace a longer file left by the previous input.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(__FILE__, __LINE__, "cannot write " + path);
  size_t done = 0;
  // write may store fewer bytes than asked, so the loop resumes at done; a return of zero or less
  // aborts rather than spinning.
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) Fail(__FILE__, __LINE__, "cannot write " + path);
    done += static_cast<size_t>(put);
  }
  ::close(fd);
}

// The unlink result is ignored, so removing a file that is not there is silent.
void RemoveScratchFile(std::string_view name) { ::unlink((ScratchDir() + "/" + std::string(name)).c_str()); }

namespace {

std::vector<pc::ScriptStep> StepsOf(std::string_view script) {
  pc::ScriptParse parse = pc::ParseScript(script);
  // An error_line of 0 means the whole script parsed.
  if (parse.error_line != 0) Fail(__FILE__, __LINE__, "bad script line: " + parse.error_text);
  return std::move(parse.steps);
}

pc::MachineConfig ConfigFor(std::string* text) {
  pc::MachineConfig config;
  config.dir = ScratchDir();
  // The machine writes captured text through this pointer, so the string must outlive the machine.
  config.text_capture = text;
  return config;
}

}  // namespace

Headless::Headless(std::string_view script) : backend_(StepsOf(script)), machine_(backend_, ConfigFor(&text_)) {}

bool PlanesBeyondScreenClear(const pc::Adapter& adapter) {
  // Each word holds an offset's four planes.
  const auto& memory = adapter.memory();
  return std::all_of(memory.begin() + kScreenPlaneBytes, memory.end(), [](pc::PlaneWord w) { return w == 0; });
}

void FillScreenPattern(pc::Machine& m, int first, int last) {
  // Write mode 0 without set/reset and all bits: the byte goes to every
  // plane the map mask (sequencer register 2) enables.
  for (int p = 0; p < 4; ++p) {
    // Index 2 goes in the low byte and the mask in the high byte, so each pass enables one plane;
    // for p = 2 the word is 0x0402.
    m.OutW(pc::kSequencerPort, static_cast<uint16_t>(((1 << p) << 8) | 2));
    for (auto i = static_cast<uint16_t>(first * pc::kBytesPerRow); i < (last + 1) * pc::kBytesPerRow; ++i) {
      // A different multiplier and offset per plane makes the planes combine into varied colours;
      // for i = 81 and p = 1, 465 ^ 2 = 467 keeps 211.
      m.WriteVideo(i, static_cast<uint8_t>((i * (2 * p + 3) + i / 80 * 7 + p * 0x35) ^ (i >> 5)));
    }
  }
  // Re-enables all four planes so that later writes are not confined to plane 3.
  m.OutW(pc::kSequencerPort, static_cast<uint16_t>((0x0F << 8) | 2));
}

std::vector<uint8_t> ScreenPlanes(const pc::Adapter& adapter) {
  std::vector<uint8_t> bytes(4 * kScreenPlaneBytes);
  const auto& memory = adapter.memory();
  for (size_t i = 0; i < kScreenPlaneBytes; ++i) {
    // Plane p of offset i sits in bits 8p..8p+7 and is stored at p * kScreenPlaneBytes + i, so
    // each plane's bytes form one run.
    for (size_t p = 0; p < 4; ++p) bytes[p * kScreenPlaneBytes + i] = static_cast<uint8_t>(memory[i] >> (8 * p));
  }
  return bytes;
}

}  // namespace fuzz
