/*
 * Runs a program under a script with a plan of failing DOS calls put in part way through, and
 * counts the reads a backdrop file takes. FaultingBackend passes every backend call on to its
 * ScriptBackend, and after each Poll checks whether enough script steps are done to put the plan
 * in through the machine's files, doing so at most once. RunWithFaults parses `before` only to
 * learn its step count and runs the steps of `before + after` as one script. It arms once before
 * the program starts, then collects the text, pictures, tones and end time.
 */
#include "tests/faults/faults_testing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/script/script.h"
#include "host/script/script_backend.h"
#include "kit/backdrop.h"

namespace faults_testing {

namespace {

// The scripted backend, with the plan put in once `arm_after` steps are done.
class FaultingBackend : public pc::Backend {
 public:
  FaultingBackend(std::vector<pc::ScriptStep> steps, size_t arm_after, std::string plan)
      : script_(std::move(steps)), arm_after_(arm_after), plan_(std::move(plan)) {}

  void Arm(pc::Machine& m) {
    // With `arm_after_` zero this arms on the first call, which RunWithFaults makes before the
    // program runs.
    if (armed_ || script_.steps_done() < arm_after_) return;
    armed_ = true;
    // A plan that InjectFaults refuses fails the test, and the plan's text is shown.
    EXPECT_TRUE(m.files.InjectFaults(plan_)) << plan_;
  }
  bool armed() const { return armed_; }
  const pc::ScriptBackend& script() const { return script_; }
  pc::ScriptBackend& script() { return script_; }

  uint64_t Now() override { return script_.Now(); }
  void Poll(pc::Machine& m, pc::PollKind kind, uint64_t next_change) override {
    script_.Poll(m, kind, next_change);
    Arm(m);
  }
  bool OpenDisplay(pc::Machine& m) override { return script_.OpenDisplay(m); }
  void CloseDisplay(pc::Machine& m) override { script_.CloseDisplay(m); }
  void Tone(pc::Machine& m, unsigned hz) override { script_.Tone(m, hz); }
  void Finish(pc::Machine& m, int exit_code) override { script_.Finish(m, exit_code); }

 private:
  pc::ScriptBackend script_;
  size_t arm_after_;
  std::string plan_;
  bool armed_ = false;
};

}  // namespace

RunResult RunWithFaults(pc::ProgramEntry entry, const TempDir& dir, const std::string& before, const std::string& after,
                        const std::string& plan) {
  pc::ScriptParse head = pc::ParseScript(before);
  // The first `head.steps.size()` steps of this parse are taken as those of `before`; only the
  // joined script's errors are checked.
  pc::ScriptParse all = pc::ParseScript(before + after);
  EXPECT_EQ(all.error_line, 0) << "script line: " << all.error_text;
  RunResult result;
  FaultingBackend backend(std::move(all.steps), head.steps.size(), plan);
  backend.script().keep_shots(&result.shots);
  pc::MachineConfig config;
  config.dir = dir.path();
  config.text_capture = &result.text;
  pc::Machine machine(backend, config);
  // Arming before RunProgram puts the plan in ahead of the first DOS call when `before` has no
  // steps.
  backend.Arm(machine);
  result.exit_code = pc::RunProgram(machine, entry);
  // Still unarmed means the program ended before the script reached the end of `before`.
  EXPECT_TRUE(backend.armed()) << "the run ended before the step that puts in " << plan;
  result.picture = backend.script().last_picture();
  result.tones = backend.script().tones();
  result.end_us = backend.Now();
  result.script_finished = backend.script().finished_script();
  return result;
}

int BackdropReads(const TempDir& dir, const char* name) {
  const auto size = static_cast<size_t>(std::filesystem::file_size(dir / name));
  // Only the bytes ahead of the trailer are picture blocks.
  const size_t picture = size - formats::backdrop::kTrailerBytes;
  // Rounds up to whole blocks and adds one read for the trailer: a picture part of two and a half
  // blocks gives 3 + 1 = 4 reads.
  return static_cast<int>((picture + kit::kBackdropBlockBytes - 1) / kit::kBackdropBlockBytes) + 1;
}

}  // namespace faults_testing
