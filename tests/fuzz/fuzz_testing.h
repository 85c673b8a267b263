// What the fuzz targets share: a private scratch directory for the files a
// program reads, a headless machine driven by a script, and checks that end
// the process loudly so that libFuzzer records the input as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/headless.h"
#include "pc/machine.h"

namespace fuzz {

// Prints what failed and aborts; libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* file, int line, const std::string& what);

#define FUZZ_CHECK(condition, what)                                   \
  do {                                                                \
    if (!(condition)) ::fuzz::Fail(__FILE__, __LINE__, (what));       \
  } while (0)

// The directory the targets' machines use as their current directory: made
// once per process (holding a copy of the build's EGAVGA.BGI) and removed
// when the process exits normally.
const std::string& ScratchDir();
// Puts exactly these bytes into the scratch directory under `name`.
void WriteScratchFile(std::string_view name, std::span<const uint8_t> bytes);
void RemoveScratchFile(std::string_view name);

// A fresh machine without a window in the scratch directory, whose input
// comes from the script.
struct Headless : pc::Headless {
  explicit Headless(std::string_view script = "") : pc::Headless(ScratchDir(), script) {}
};

// The bytes of plane memory that the 640 x 350 screen uses: 80 a row.
constexpr size_t kScreenPlaneBytes = pc::kPlaneBytes;

// Whether every byte of the four planes past the screen is still zero, as a
// mode set leaves them.
bool PlanesBeyondScreenClear(const pc::Adapter& adapter);

// Covers lines first..last of the screen with a pattern of all sixteen
// colours (through the kernel's PutImage, far quicker than pixel by pixel).
void FillScreenPattern(pc::Machine& m, int first = 0, int last = pc::kScreenHeight - 1);

// The screen's words (an offset's four planes, plane p in bits 8p..8p+7),
// 80 a row, into `words` (which a target keeps from one input to the next).
void ScreenWords(const pc::Adapter& adapter, std::vector<pc::PlaneWord>& words);

}  // namespace fuzz
