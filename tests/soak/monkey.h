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
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/picture.h"
#include "kit/kit.h"
#include "pc/backend.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"

namespace pixsmith {
struct Pixsmith;
}
namespace hotcmd {
struct Hotcmd;
}

namespace soak {

// A broken rule; ends the soak.
struct Violation {
  std::string rule;
  std::string detail;
};
[[noreturn]] void Fail(const std::string& rule, const std::string& detail);

// splitmix64: the same numbers from the same seed on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. n - 1 (n >= 1).
  uint32_t Below(uint32_t n);
  int Range(int lo, int hi) { return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1))); }
  // True in `per_mille` of 1000 cases.
  bool Chance(uint32_t per_mille) { return Below(1000) < per_mille; }
  // An index into `weights`, each chosen in proportion to its weight.
  size_t Weighted(std::initializer_list<uint32_t> weights);

 private:
  uint64_t state_;
};

struct Point {
  int x, y;
};

// Inclusive on all sides.
struct Rect {
  int left, top, right, bottom;
  bool Holds(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

// A point inside the rectangle, its edges and the pixels just outside them
// taken more often than their share.
Point PointIn(Rng& rng, const Rect& r);

// One of the program's message boxes: the text and buttons it shows.
struct BoxSpec {
  const char* name;
  const char* text;
  const char* buttons;
};
int LineCount(const BoxSpec& box);
int LabelCount(const BoxSpec& box);
// The button under pointer column x (held to the button row).
int ButtonUnder(const BoxSpec& box, int x);

// What comes back from the machine to the monkey, in the order it happens.
enum class Call { kMouse, kClock, kRetrace, kKeyboard, kToneOn, kToneOff };
const char* CallName(Call c);

struct Options {
  std::string program;        // "hotcmd" or "pixsmith"
  uint64_t steps = 20000;
  uint64_t seed = 1;
  std::string dir;            // empty: a fresh temporary directory, removed at the end
  std::string stage_dir;      // EGAVGA.BGI, hotcmd.ppp, icon_def.ppp
  bool faults = false;        // make DOS file calls fail now and then
  bool trace = false;         // every step on the log
  // Called every 4096 polls and at every run's start (a watchdog's food).
  std::function<void()> heartbeat;
  // Every this many steps a line of figures on the log (0: none).
  uint64_t progress = 0;
  // For the soak's own tests: called at every event before the checks, to
  // break something behind the program's back.
  std::function<void(class Monkey&, Call)> sabotage;
};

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

// One program under the soak: its files, its record, its own rules and the
// places a user clicks.
class Subject {
 public:
  explicit Subject(class Monkey& monkey) : monkey_(monkey) {}
  virtual ~Subject() = default;

  virtual const char* name() const = 0;
  // The data files the program may write, by their DOS names.
  virtual std::vector<std::string> WrittenFiles() const = 0;
  // Every file the program reads or writes besides the staged ones.
  virtual std::vector<std::string> DataFiles() const = 0;
  virtual const std::vector<BoxSpec>& Boxes() const = 0;
  // True when the picture shows this box.
  virtual bool Shows(const pc::Picture& picture, const BoxSpec& box) const = 0;

  // Between runs: the first run's files, and now and then new ones, as if the
  // user copied them in.
  virtual void SeedFiles(bool first) = 0;
  // Makes the record and runs the program on it.
  virtual int Run(pc::Machine& m) = 0;
  virtual kit::Kit* kit() = 0;
  // The record of the run, while it runs.
  virtual pixsmith::Pixsmith* pixsmith_record() { return nullptr; }
  virtual hotcmd::Hotcmd* hotcmd_record() { return nullptr; }
  virtual void EndRun() = 0;

  // Every event, after the file changes were handed over and before a step.
  virtual void Observe(Call call) = 0;
  // A data file that changed, with its bytes (empty when it is gone).
  virtual void FileChanged(const std::string& name, const std::vector<uint8_t>* bytes) = 0;
  // A mouse read outside any box: the status the program gets.
  virtual void MainRead(const pc::MouseStatus& s) = 0;
  // True while the reads outside boxes are not the main loop's (pixsmith's
  // picker waits for the button to come up).
  virtual bool InsideHandler() const { return false; }
  virtual void BoxOpened(const BoxSpec& box) = 0;
  virtual void BoxDone(const BoxSpec& box, int answer) = 0;
  virtual void KeyPushed(pc::Key key) { (void)key; }
  // The run's end: its exit code.
  virtual void Finished(int code) = 0;

  // Step making.
  virtual Point Target() = 0;         // where a click on the main screen goes
  virtual bool WaitsForKeys() const { return false; }
  // Hidden (-1) for the reads before the main loop's first show.
  virtual int VisibilityBeforeMainLoop() const { return 0; }
  // The heap the program keeps for itself while it runs.
  virtual size_t HeldMemory() const { return 0; }
  // DOS memory for a run: mostly plenty, now and then so little that a box
  // cannot keep the screen behind it on the heap.
  virtual size_t HeapForRun() = 0;

 protected:
  class Monkey& monkey_;
};

std::unique_ptr<Subject> MakePixsmith(class Monkey& monkey);
std::unique_ptr<Subject> MakeHotcmd(class Monkey& monkey);

// A data file as the soak knows it should be on disk.
struct FileModel {
  bool exists = false;
  std::string disk_name;       // the case it was given on disk
  std::vector<uint8_t> bytes;
  bool read_only = false;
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
  void BeginRun();
  void Event(Call call);
  void CheckFiles();
  void DetectBox();
  void ApplyStep(pc::PollKind kind);
  Step MakeStep(pc::PollKind kind);
  void Trace(const Step& s);
  void CheckDirectoryMatchesModel();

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

// Reads "--program NAME --steps N --seed S [--dir D] [--faults] [--trace]".
// Returns false with a message for anything else.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace soak
