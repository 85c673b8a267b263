// The monkey soak: a program runs again and again in one directory while a
// seeded random user works it with the mouse and the keyboard, and after
// every step of that user the rules below are checked against the program's
// own record, the screen, the mouse driver and the files on disk.
//
// The monkey is a backend of the machine, like the scripted one: time is
// virtual and moves only as the program polls, and at most one step is
// applied per poll (a click waits until the program has read it, a wait
// holds the later steps back). The steps are made up as they are needed.
//
// Rules of both programs (the rule names are what a failure reports):
//   pointer-visibility  at every poll the pointer's counter is 0 or -1; at
//                       every mouse read it is 0 (shown), in hotcmd -1 for
//                       the start-up notice read before the first show; at
//                       every keyboard read -1 (the editor hides it)
//   mouse-limits        the pointer is held to the whole screen, or to one
//                       line while a message box is open
//   dos-memory          at every read of the main loop the heap holds what
//                       it held at the start (the box gives its block back)
//   unknown-box         every box on the screen reads, by the font, as one
//                       of the program's own texts and button rows
//   unexpected-box, missing-box
//                       a box opens exactly when the last click or answer
//                       calls for it (the dialog flow of the program)
//   box-answer          the answer left in MouseState x is the button under
//                       the pointer at the closing read
//   unconfirmed-write   a data file changes only right after its
//                       confirmation (see below)
//   file-content        a data file that changed holds exactly the program's
//                       table or slot
//   save-lost           a confirmed save either wrote the file or showed the
//                       failure notice, and the notice only when the file
//                       really could not be written
//   stray-file          no other file appears or changes in the directory
//                       (a temporary file of a save never outlives it)
//   exit                a run ends with 0 only after the exit question was
//                       answered with its first button, with 124 when the
//                       monkey's script for that run is used up, or during
//                       start-up as documented: 203 when the heap has no
//                       room for pixsmith's store, 0 or 2 when a planned
//                       fault broke the driver file or the backdrop
//   stalled             the program reads input at least every 600 seconds
//                       of virtual time
//   crash, hang         a signal, a sanitizer finding, or no poll for two
//                       minutes of real time (reported by monkey_main.cpp)
// and those of each program (pixsmith_subject.cpp, hotcmd_subject.cpp).
// Where they are checked: events.cpp (at every event of the machine) and
// directory.cpp (the files on disk); the steps are made in steps.cpp, the
// runs driven in monkey.cpp.
//
// With faults on, a DOS file call fails now and then: at a run's start (an
// open, read or close of the driver, the backdrop or a data file) or once
// during it (any call). From then on in that run the rules also allow what
// a failing disk explains (a not-found or failure notice, a save or copy
// that wrote nothing, an exit during start-up), and nothing more: a file
// still changes only after its confirmation and then holds the table.
//
// How a confirmed save is known: every callback of the backend (each poll
// and each speaker change) is an event, and a file write can only happen in
// the program's code between two events. The monkey watches the directory
// with inotify and drains it at every event, so a write is always seen at
// the first event after it, and the event before it is what allowed it: the
// end of the closing tone of the save question answered with its first
// button ("Save F-Keys?" YES, "Save icons to disk?^..." OK), or, for
// ICON.TMP, a main-loop mouse read inside the Copy button with a button down
// and a current icon. Which box was open is read from the screen by the
// font at the box's known text positions (its line count follows from the
// row the pointer is held to); its answer is the x it leaves in the
// program's MouseState when its closing tone starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/picture.h"
#include "pc/backend.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "tests/soak/boxes.h"
#include "tests/soak/options.h"
#include "tests/soak/random.h"
#include "tests/soak/subject.h"

namespace soak {

struct Figures {
  uint64_t steps = 0;
  uint64_t runs = 0;
  uint64_t polls = 0;
  uint64_t virtual_us = 0;
  std::map<int, uint64_t> exit_codes;
  std::map<std::string, uint64_t> boxes;   // boxes opened, by name
  std::map<std::string, uint64_t> counts;  // what the program did: saves, copies, ...
};

struct Outcome {
  bool ok = true;
  Violation violation;
  uint64_t step = 0;  // the step after which the rule broke
  uint64_t run = 0;   // the run it broke in (from 1)
  Figures figures;
  double seconds = 0;
};

// The backend and the driver of the runs.
class Monkey : public pc::Backend {
 public:
  explicit Monkey(Options options);
  ~Monkey() override;

  // Runs until the steps are done or a rule breaks.
  Outcome Soak(std::ostream& log);

  // ---- Backend ----
  uint64_t Now() override { return now_; }
  void Poll(pc::Machine& m, pc::PollKind kind, uint64_t next_change) override;
  bool OpenDisplay(pc::Machine&) override { return true; }
  void CloseDisplay(pc::Machine&) override {}
  void Tone(pc::Machine& m, unsigned hz) override;
  void Finish(pc::Machine& m, int exit_code) override;

  // ---- For the subjects ----
  Rng& rng() { return rng_; }
  pc::Machine& machine() { return *machine_; }
  bool has_machine() const { return machine_ != nullptr; }
  const Options& options() const { return options_; }
  Figures& figures() { return figures_; }
  void Count(const std::string& what) { ++figures_.counts[what]; }
  // The soak's picture of the data files; subjects keep it up to date.
  std::map<std::string, FileModel>& files() { return files_; }
  const std::string& dir() const { return dir_; }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes, bool read_only, bool lower_case);
  void RemoveFile(const std::string& name);
  // True when a fault was planned in this run (the file rules then allow
  // failures that a healthy disk never gives).
  bool faults_planned() const { return faults_planned_; }
  bool start_faults() const { return start_faults_; }
  // The box now open, if any.
  const BoxSpec* open_box() const { return box_; }
  uint64_t step() const { return figures_.steps; }
  bool main_loop_reached() const { return main_loop_reached_; }
  Subject& subject() { return *subject_; }
  // The pointer column of the last mouse read.
  const pc::MouseStatus& last_read() const { return last_read_; }

 private:
  struct Step;
  // The runs (monkey.cpp).
  void BeginRun();
  // The fault planned for a step of this run, once its step has come.
  void InjectDueFault();
  // The directory (directory.cpp).
  void CheckDirectoryMatchesModel();
  void CheckFiles();
  // The events and the rules checked at them (events.cpp).
  void Event(Call call);
  void DetectBox();
  // The steps (steps.cpp).
  Step MakeStep(pc::PollKind kind);
  void ApplyStep(pc::PollKind kind);
  void Trace(const Step& s);

  Options options_;
  Rng rng_;
  std::unique_ptr<Subject> subject_;
  std::string dir_;
  bool own_dir_ = false;
  int inotify_ = -1;
  std::set<std::string> present_;  // names in the directory
  std::set<std::string> staged_;
  std::map<std::string, FileModel> files_;
  std::ostream* log_ = nullptr;
  std::chrono::steady_clock::time_point started_;
  pc::Picture picture_;
  // Whether a box's picture (by its hash) reads as the box's texts.
  std::map<std::pair<const BoxSpec*, uint64_t>, bool> shown_;

  // The run.
  pc::Machine* machine_ = nullptr;
  uint64_t now_ = 0;
  uint64_t gate_tick_ = 0;
  uint64_t last_input_us_ = 0;
  uint64_t run_budget_ = 0;        // steps left in this run's script
  bool halting_ = false;
  bool speaker_on_ = false;
  bool faults_planned_ = false;
  bool start_faults_ = false;
  bool main_loop_reached_ = false;
  const BoxSpec* box_ = nullptr;
  bool box_answered_ = false;
  int box_answer_ = 0;
  pc::MouseStatus last_read_{};
  uint64_t fault_at_step_ = 0;     // a fault planned for this step (0: none)
  uint16_t pending_click_ = 0;     // the buttons of a click not yet read
  uint32_t editor_mood_ = 0;       // how readily the monkey ends a line (0: not typing)

  Figures figures_;
};

}  // namespace soak
