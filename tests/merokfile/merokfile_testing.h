// Shared by the merokfile tests: runs of the built program in a directory of
// its own, and fixtures of the shell's files built without the code under test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/palette.h"
#include "merokfile/png_file.h"
#include "tests/support/shell_files.h"

namespace merokfile_testing {

struct ProgramRun {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// The tools' exit codes.
constexpr int kDone = 0, kBadInput = 1, kBadUsage = 2;

// What a run printed, for a failure message.
inline std::string Explain(const ProgramRun& run) { return "stdout:\n" + run.out + "\nstderr:\n" + run.err; }

// Starts the built merokfile in `dir` with the arguments; `input` is its
// standard input, `env` ("NAME=value") added to its environment.
ProgramRun RunMerokfile(const std::string& dir, const std::vector<std::string>& args, const std::string& input = "",
                        const std::vector<std::string>& env = {});

// Every file of a directory with its bytes, to prove that nothing changed.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& dir);

// An icon library of `count` records with pseudo-random pixels, written
// straight into the planes: header 34/24, the five unused bits at the end of
// each plane row clear, the six bytes after the image zero.
std::vector<uint8_t> SampleLibrary(int count, uint32_t seed);

// A key file from its parts, written out byte by byte.
using testing_support::KeyFileBytes;

// A non-indexed PNG (RGBA, eight bits a channel).
std::vector<uint8_t> RgbaPng(int width, int height, const std::vector<merokfile::Rgba>& pixels);
// An indexed PNG with the palette in the order given (entries with alpha
// below 255 go into its transparency chunk), as a paint program writes one.
std::vector<uint8_t> IndexedPng(int width, int height, const std::vector<uint8_t>& indices,
                                const std::vector<merokfile::Rgba>& palette);

std::vector<uint8_t> Bytes(const std::string& s);

}  // namespace merokfile_testing
