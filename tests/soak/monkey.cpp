// The runs of a soak: the directory they share, the faults planned for each,
// and the loop that runs the program again and again until the steps are
// done or a rule breaks.
#include "tests/soak/monkey.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "pc/program.h"
#include "tests/support/harness.h"

namespace soak {

namespace fs = std::filesystem;

namespace {

// Entry is a plain function handed to pc::RunProgram, so the subject to run reaches it through
// this pointer, which Soak sets just before each run.
Subject* g_running = nullptr;
int Entry(pc::Machine& m) { return g_running->Run(m); }

// The step a run's budget ends at, drawn when the run starts.
uint64_t RunBudget(Rng& rng) {
  // Picks one of three bands of budget by the weights 50, 35 and 15: short runs of 100 to 2000
  // steps, medium ones up to 15000, and long ones up to 60000.
  switch (rng.Weighted({50, 35, 15})) {
    case 0: return static_cast<uint64_t>(rng.Range(100, 2000));
    case 1: return static_cast<uint64_t>(rng.Range(2000, 15000));
    default: return static_cast<uint64_t>(rng.Range(15000, 60000));
  }
}

// Indexed by the enum's value, so the names must stay in the order of pc::FileOp's enumerators.
const char* OpName(pc::FileOp op) {
  static constexpr const char* kNames[] = {"open", "create", "read", "write", "rename", "close"};
  return kNames[static_cast<int>(op)];
}

// rng.Below(6) indexes the six operations, so the count and the array must change together.
pc::FileOp AnyOp(Rng& rng) {
  static constexpr pc::FileOp kOps[] = {pc::FileOp::kOpen, pc::FileOp::kCreate, pc::FileOp::kRead,
                                        pc::FileOp::kWrite, pc::FileOp::kRename, pc::FileOp::kClose};
  return kOps[rng.Below(6)];
}

}  // namespace

Monkey::Monkey(Options options) : options_(std::move(options)), rng_(options_.seed) {
  // The subject is made first because DataFiles() is needed further down to fill the file model.
  if (options_.program == "pixsmith") {
    subject_ = MakePixsmith(*this);
  } else if (options_.program == "hotcmd") {
    subject_ = MakeHotcmd(*this);
  } else {
    throw std::runtime_error("unknown program " + options_.program);
  }
  if (options_.dir.empty()) {
    // Every save ends with an fsync; in memory that costs nothing.
    std::error_code ec;
    // A writable /dev/shm is preferred; otherwise the system's temporary directory is used.
    const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                              : fs::temp_directory_path();
    std::string pattern = (base / "merok-monkey-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why the pattern lives in a mutable string.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    dir_ = pattern;
    // Only a directory made here is removed by the destructor; one given with dir is left in
    // place.
    own_dir_ = true;
  } else {
    dir_ = options_.dir;
    fs::create_directories(dir_);
    // A given directory must be empty, so it starts with nothing but the staged files and the
    // subject's seeding.
    if (!fs::is_empty(dir_)) throw std::runtime_error("the directory " + dir_ + " is not empty");
  }
  const std::string stage = options_.stage_dir.empty() ? std::string(MEROK_STAGE_DIR) : options_.stage_dir;
  for (const std::string& name : testing_support::StageFiles(stage)) {
    // Every staged name must exist. copy_file with default options fails if the target exists,
    // which the empty-directory rule rules out.
    if (!fs::exists(fs::path(stage) / name)) throw std::runtime_error("no " + name + " in " + stage);
    fs::copy_file(fs::path(stage) / name, fs::path(dir_) / name);
    staged_.insert(name);
  }
  for (const std::string& name : subject_->DataFiles()) files_[name] = FileModel{};
  // IN_NONBLOCK lets BeginRun drain the queue with read until it returns nothing, instead of
  // blocking once it is empty.
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0 || ::inotify_add_watch(inotify_, dir_.c_str(),
                                          IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
    throw std::runtime_error(std::string("inotify: ") + std::strerror(errno));
  }
  picture_.rgb.assign(static_cast<size_t>(pc::kScreenWidth) * pc::kScreenHeight, 0);
}

Monkey::~Monkey() {
  if (inotify_ >= 0) ::close(inotify_);
  if (own_dir_) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

// Must run after machine_ points at the new machine, because a start fault is injected into
// machine_->files.
void Monkey::BeginRun() {
  now_ = 0;
  gate_tick_ = 0;
  last_input_us_ = 0;
  halting_ = false;
  main_loop_reached_ = false;
  box_ = nullptr;
  box_answered_ = false;
  box_answer_ = 0;
  last_read_ = {};
  speaker_on_ = false;
  run_budget_ = RunBudget(rng_);
  faults_planned_ = false;
  start_faults_ = false;
  fault_at_step_ = 0;
  if (options_.faults) {
    // 30: a fault at start-up, 40: one fault at a later step, 30: no fault in this run.
    switch (rng_.Weighted({30, 40, 30})) {
      case 0: {
        // A start-up read of the driver, the backdrop or a data file fails.
        static constexpr pc::FileOp kStartOps[] = {pc::FileOp::kOpen, pc::FileOp::kRead, pc::FileOp::kClose};
        const pc::FileOp op = kStartOps[rng_.Below(3)];
        const int nth = rng_.Range(1, 5);
        machine_->files.InjectFault(op, nth);
        // runs + 1 because Soak increments figures_.runs only after BeginRun returns.
        if (options_.trace) *log_ << "run " << figures_.runs + 1 << ": " << OpName(op) << ":" << nth << " fails\n";
        faults_planned_ = start_faults_ = true;
        break;
      }
      case 1:
        // One call fails somewhere in the run (planned at a step below).
        fault_at_step_ = figures_.steps + rng_.Below(static_cast<uint32_t>(std::min<uint64_t>(run_budget_, 4000)));
        break;
      default:
        break;
    }
  }
  // What the seeding did to the directory is not the program's doing.
  char buffer[4096];
  // Drains the events caused by SeedFiles and the copying, so the checks that follow see only what
  // the program writes.
  while (::read(inotify_, buffer, sizeof buffer) > 0) {
  }
  present_.clear();
  for (const auto& e : fs::directory_iterator(dir_)) present_.insert(e.path().filename().string());
}

void Monkey::InjectDueFault() {
  if (fault_at_step_ != 0 && figures_.steps >= fault_at_step_) {
    const pc::FileOp op = AnyOp(rng_);
    const int nth = rng_.Range(1, 3);
    machine_->files.InjectFault(op, nth);
    if (options_.trace) *log_ << "step " << figures_.steps << ": " << OpName(op) << ":" << nth << " from now fails\n";
    faults_planned_ = true;
    // Cleared so the planned fault fires only once in the run.
    fault_at_step_ = 0;
  }
}

Outcome Monkey::Soak(std::ostream& log) {
  log_ = &log;
  Outcome outcome;
  started_ = std::chrono::steady_clock::now();
  log << "monkey: " << subject_->name() << ", seed " << options_.seed << ", " << options_.steps << " steps"
      << (options_.faults ? ", with file faults" : "") << ", in " << dir_ << std::endl;
  bool first = true;
  uint64_t idle_runs = 0;
  while (figures_.steps < options_.steps) {
    const uint64_t steps_before = figures_.steps;
    try {
      // first is true only for the very first run.
      subject_->SeedFiles(first);
      first = false;
      CheckDirectoryMatchesModel();
      pc::MachineConfig config;
      config.dir = dir_;
      config.heap_bytes = subject_->HeapForRun();
      // Any time of day: the DOS clock's seconds and hundredths wrap.
      config.clock_origin_us = static_cast<uint64_t>(rng_.Below(86400)) * 1000000 + rng_.Below(1000000);
      std::string text;
      config.text_capture = &text;
      // The machine lives only inside this block, so machine_ is reset on both the normal path and
      // the violation path; otherwise has_machine() would report a destroyed machine.
      pc::Machine m(*this, config);
      machine_ = &m;
      BeginRun();
      ++figures_.runs;
      if (options_.heartbeat) options_.heartbeat();
      g_running = subject_.get();
      const int code = pc::RunProgram(m, Entry);
      ++figures_.exit_codes[code];
      // now_ is the virtual time reached in this run; BeginRun reset it to 0.
      figures_.virtual_us += now_;
      subject_->EndRun();
      machine_ = nullptr;
    } catch (const Violation& v) {
      machine_ = nullptr;
      subject_->EndRun();
      outcome.ok = false;
      outcome.violation = v;
      break;
    }
    // Runs that never get to a step (a start-up that fails every time) would
    // never end the soak.
    idle_runs = figures_.steps == steps_before ? idle_runs + 1 : 0;
    if (idle_runs == 1000) {
      outcome.ok = false;
      outcome.violation = {"stalled", "1000 runs in a row ended before the first step"};
      break;
    }
  }
  // Filled on every exit from the loop, including a broken rule, so the step reported is the last
  // one taken.
  outcome.step = figures_.steps;
  outcome.run = figures_.runs;
  outcome.figures = figures_;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  return outcome;
}

}  // namespace soak
