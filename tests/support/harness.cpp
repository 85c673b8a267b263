/*
 * Gives tests a throwaway directory and a way to run a program in-process on a scripted headless
 * machine. RunScripted builds the machine from RunOptions, optionally records the session, runs
 * the entry point and gathers the exit code, last picture, tones, end time and shots into a
 * RunResult. The other helpers read that result: shots by path, pixels as standard EGA indices,
 * and tone spans by frequency.
 */
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "host/script/headless.h"
#include "host/script/session_recorder.h"
#include "kit/message_box.h"
#include "tests/support/shell_files.h"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "merok-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX inside the buffer, so afterwards pattern holds the
  // created directory's name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

TempDir& TempDir::WithStageFiles() {
  for (const std::string& name : StageFiles()) {
    const fs::path from = fs::path(MEROK_STAGE_DIR) / name;
    // Names that are listed but absent from the stage folder are skipped rather than treated as an
    // error.
    if (fs::exists(from)) fs::copy_file(from, fs::path(path_) / name, fs::copy_options::overwrite_existing);
  }
  return *this;
}

void TempDir::Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> TempDir::Read(std::string_view name) const {
  std::ifstream in(*this / name, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(std::string_view name) const { return fs::exists(*this / name); }

void TempDir::SetReadOnly(std::string_view name) const { ::chmod((*this / name).c_str(), 0444); }

std::vector<std::string> TempDir::Files() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
  // The names are sorted so the list compares equal to StagePlus, whatever order the directory
  // iterator gives.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> StageFiles(const std::string& stage) {
  std::ifstream list(fs::path(stage) / "data_files.txt");
  if (!list) throw std::runtime_error("no data_files.txt in " + stage);
  std::vector<std::string> names;
  for (std::string name; std::getline(list, name);) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

std::vector<std::string> StagePlus(std::vector<std::string> more) {
  const std::vector<std::string> staged = StageFiles();
  more.insert(more.end(), staged.begin(), staged.end());
  std::sort(more.begin(), more.end());
  return more;
}

pc::Picture NoPicture() {
  pc::Picture none;
  // Every pixel gets the same colour, which per NoPicture's contract matches no standard colour,
  // so EgaIndexAt reads -1 everywhere.
  none.rgb.assign(static_cast<size_t>(none.width) * static_cast<size_t>(none.height), 0x123456);
  return none;
}

pc::Picture RunResult::Shot(const std::string& path) const {
  const auto found = shots.find(path);
  if (found != shots.end()) return found->second;
  // This failure is non-fatal: the test goes on, and its later colour checks fail against
  // NoPicture.
  ADD_FAILURE() << "no shot " << path;
  return NoPicture();
}

RunResult RunScripted(pc::ProgramEntry entry, std::string_view script, const std::string& dir,
                      const RunOptions& options) {
  RunResult result;
  pc::MachineConfig config;
  config.mouse_installed = options.mouse_installed;
  config.heap_bytes = options.heap_bytes;
  config.dir = dir;
  config.text_capture = &result.text;
  std::ostringstream record;
  std::optional<pc::SessionRecorder> recorder;
  if (options.record) {
    // The recorder writes into record, so it lives in this scope and is only built when a record
    // is asked for.
    recorder.emplace(record, "test", "today");
    config.recorder = &*recorder;
  }
  pc::Headless headless(config, script);
  pc::ScriptBackend& backend = headless.backend;
  pc::Machine& machine = headless.machine;
  backend.set_display_available(options.display_available);
  // Without keep_shots, the backend writes each shot as a file instead.
  if (!options.shots_to_files) backend.keep_shots(&result.shots);
  if (!options.faults.empty()) {
    // Faults go in before the program starts; a spec that InjectFaults rejects fails the test, but
    // the run still goes ahead.
    EXPECT_TRUE(machine.files.InjectFaults(options.faults));
  }
  result.exit_code = pc::RunProgram(machine, entry);
  result.picture = backend.last_picture();
  result.tones = backend.tones();
  result.end_us = backend.Now();
  result.script_finished = backend.finished_script();
  if (recorder) {
    recorder->Finish();
    *options.record = record.str();
  }
  return result;
}

std::vector<uint8_t> StandardEgaPalette() {
  std::vector<uint8_t> table;
  constexpr int kAttr[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int c : kAttr) {
    // Bits 2, 1 and 0 of an attribute are red, green and blue worth 42, and bits 5, 4 and 3 are
    // the same colours worth 21; attribute 20 gives (42, 21, 0) and 56 gives (21, 21, 21).
    table.push_back(static_cast<uint8_t>(((c >> 2) & 1) * 42 + ((c >> 5) & 1) * 21));
    table.push_back(static_cast<uint8_t>(((c >> 1) & 1) * 42 + ((c >> 4) & 1) * 21));
    table.push_back(static_cast<uint8_t>((c & 1) * 42 + ((c >> 3) & 1) * 21));
  }
  return table;
}

uint32_t RgbAt(const pc::Picture& picture, int x, int y) {
  return picture.rgb[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
}

int EgaIndexAt(const pc::Picture& picture, int x, int y) {
  const uint32_t c = RgbAt(picture, x, y);
  const auto table = StandardEgaPalette();
  for (int i = 0; i < 16; ++i) {
    // The table is rebuilt on each call, and the first index whose shown colour matches wins.
    if (ShownRgb(table, i) == c) return i;
  }
  return -1;
}

std::vector<Tone> TonesAt(const RunResult& run, unsigned hz) {
  std::vector<Tone> found;
  for (size_t i = 0; i < run.tones.size(); ++i) {
    if (run.tones[i].hz != hz) continue;
    // A tone lasts until the next tone event of any frequency, or until the run's end for the last
    // one; a tone at 1000 us followed by an event at 1500 us gives (1000, 1500).
    const uint64_t off = i + 1 < run.tones.size() ? run.tones[i + 1].at_us : run.end_us;
    found.push_back({run.tones[i].at_us, off});
  }
  return found;
}

size_t BoxesClosed(const RunResult& run) { return TonesAt(run, kit::kBoxClosedHz).size(); }

}  // namespace testing_support
