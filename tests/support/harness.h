// Running programs in-process under the scripted backend, in a directory of
// their own, the way the tests drive them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture.h"
#include "host/script/script_backend.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace testing_support {

// Runs f and gives the exit code the program ended with (pc::ProgramEnd), or
// -1 when f returned without the program ending.
template <typename F>
int EndCode(F&& f) {
  try {
    f();
  } catch (const pc::ProgramEnd& end) {
    return end.code;
  }
  return -1;
}

// A fresh directory that is removed again; optionally holding the driver
// file and the backdrops from the build.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Copies the staged files (StageFiles) from the build's stage folder.
  TempDir& WithStageFiles();
  void Write(std::string_view name, const std::vector<uint8_t>& bytes) const;
  void Write(std::string_view name, std::string_view bytes) const;
  std::vector<uint8_t> Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  void SetReadOnly(std::string_view name) const;
  // Names of the files in the directory, sorted.
  std::vector<std::string> Files() const;

 private:
  std::string path_;
};

struct RunResult {
  int exit_code = -1;
  std::string text;                   // text output
  pc::Picture picture;                // as last shown in graphics mode
  std::vector<pc::ToneEvent> tones;
  uint64_t end_us = 0;                // virtual time at the end
  bool script_finished = false;       // every step was applied
  // The script's shots by their paths, unless they went to files.
  std::map<std::string, pc::Picture> shots;

  // The shot taken for this path; a failure, and a picture that shows no
  // standard colour anywhere, when there is none.
  pc::Picture Shot(const std::string& path) const;
};

// The tones at this frequency, as (on, off) times in microseconds.
struct Tone {
  uint64_t on_us, off_us;
};
std::vector<Tone> TonesAt(const RunResult& run, unsigned hz);
// The message boxes the run closed: each closes with its button's cue.
size_t BoxesClosed(const RunResult& run);

struct RunOptions {
  bool mouse_installed = true;
  bool display_available = true;
  size_t heap_bytes = pc::kDefaultHeapBytes;
  std::string faults;                 // e.g. "write:1"
  std::string* record = nullptr;      // the session as MEROK_RECORD writes it
  bool shots_to_files = false;        // shots written as PNG files, as a user gets them
};

// Runs the program on a fresh machine with the script; `dir` is its current
// directory. A script that cannot be read fails the test.
RunResult RunScripted(pc::ProgramEntry entry, std::string_view script, const std::string& dir,
                      const RunOptions& options = {});

// The data files a stage folder holds, as the build listed them there
// (data_files.txt); the build's own stage when none is named.
std::vector<std::string> StageFiles(const std::string& stage = MEROK_STAGE_DIR);
// The names a directory with the staged files and `more` holds, sorted as
// TempDir::Files lists them.
std::vector<std::string> StagePlus(std::vector<std::string> more);

// A picture that shows no standard colour anywhere, for a shot that is missing.
pc::Picture NoPicture();

// The colour index (0..15) a picture shows at (x, y), by the standard EGA
// colours; -1 when the colour is none of them.
int EgaIndexAt(const pc::Picture& picture, int x, int y);
uint32_t RgbAt(const pc::Picture& picture, int x, int y);

// The standard EGA colours as a 16-entry, 6-bit palette table.
std::vector<uint8_t> StandardEgaPalette();

}  // namespace testing_support
