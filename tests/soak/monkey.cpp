#include "tests/soak/monkey.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "pc/program.h"
#include "tests/support/harness.h"
#include "tests/support/screen_text.h"
#include "tests/support/shell_files.h"

namespace soak {

namespace fs = std::filesystem;

void Fail(const std::string& rule, const std::string& detail) { throw Violation{rule, detail}; }

// ---- Random numbers ----

uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t Rng::Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }

size_t Rng::Weighted(std::initializer_list<uint32_t> weights) {
  uint32_t total = 0;
  for (uint32_t w : weights) total += w;
  uint32_t pick = Below(total);
  size_t i = 0;
  for (uint32_t w : weights) {
    if (pick < w) return i;
    pick -= w;
    ++i;
  }
  return weights.size() - 1;
}

Point PointIn(Rng& rng, const Rect& r) {
  // Mostly inside; now and then exactly on an edge or one pixel beyond it,
  // where the strict comparisons of the click tests decide.
  switch (rng.Weighted({80, 10, 10})) {
    case 0:
      return {rng.Range(r.left, r.right), rng.Range(r.top, r.bottom)};
    case 1: {
      const int x = rng.Chance(500) ? r.left : r.right;
      return {x + (rng.Chance(500) ? 0 : (x == r.left ? -1 : 1)), rng.Range(r.top, r.bottom)};
    }
    default: {
      const int y = rng.Chance(500) ? r.top : r.bottom;
      return {rng.Range(r.left, r.right), y + (rng.Chance(500) ? 0 : (y == r.top ? -1 : 1))};
    }
  }
}

// ---- Boxes ----

int LineCount(const BoxSpec& box) { return testing_support::LayOutBox(box.text, box.buttons).n(); }
int LabelCount(const BoxSpec& box) { return testing_support::LayOutBox(box.text, box.buttons).m(); }
int ButtonUnder(const BoxSpec& box, int x) { return testing_support::LayOutBox(box.text, box.buttons).ButtonUnder(x); }

const char* CallName(Call c) {
  switch (c) {
    case Call::kMouse: return "mouse read";
    case Call::kClock: return "clock read";
    case Call::kRetrace: return "retrace read";
    case Call::kKeyboard: return "keyboard read";
    case Call::kToneOn: return "speaker on";
    case Call::kToneOff: return "speaker off";
  }
  return "?";
}

// ---- The monkey ----

namespace {

constexpr uint64_t kStallLimitUs = 600ull * 1000000;
constexpr uint64_t kPollQuantumUs = 1000;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The standard EGA colours as the pictures of the test fixtures use them, so
// that their font readers work on any palette the program set.
const std::array<uint32_t, 16>& StandardColours() {
  static const std::array<uint32_t, 16> colours = [] {
    std::array<uint32_t, 16> c{};
    const auto table = testing_support::StandardEgaPalette();
    for (size_t i = 0; i < 16; ++i) c[i] = testing_support::ShownRgb(table, static_cast<int>(i));
    return c;
  }();
  return colours;
}

Subject* g_running = nullptr;
int Entry(pc::Machine& m) { return g_running->Run(m); }

// The step a run's budget ends at, drawn when the run starts.
uint64_t RunBudget(Rng& rng) {
  switch (rng.Weighted({50, 35, 15})) {
    case 0: return static_cast<uint64_t>(rng.Range(100, 2000));
    case 1: return static_cast<uint64_t>(rng.Range(2000, 15000));
    default: return static_cast<uint64_t>(rng.Range(15000, 60000));
  }
}

const char* OpName(pc::FileOp op) {
  static constexpr const char* kNames[] = {"open", "create", "read", "write", "rename", "close"};
  return kNames[static_cast<int>(op)];
}

pc::FileOp AnyOp(Rng& rng) {
  static constexpr pc::FileOp kOps[] = {pc::FileOp::kOpen, pc::FileOp::kCreate, pc::FileOp::kRead,
                                        pc::FileOp::kWrite, pc::FileOp::kRename, pc::FileOp::kClose};
  return kOps[rng.Below(6)];
}

}  // namespace

struct Monkey::Step {
  enum class Kind { kMove, kPress, kRelease, kClick, kWait, kKey } kind = Kind::kWait;
  int x = 0, y = 0;
  bool positioned = false;
  uint16_t buttons = 0;
  uint32_t ticks = 0;
  pc::Key key{};
};

Monkey::Monkey(Options options) : options_(std::move(options)), rng_(options_.seed) {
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
    const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                              : fs::temp_directory_path();
    std::string pattern = (base / "merok-monkey-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    dir_ = pattern;
    own_dir_ = true;
  } else {
    dir_ = options_.dir;
    fs::create_directories(dir_);
    if (!fs::is_empty(dir_)) throw std::runtime_error("the directory " + dir_ + " is not empty");
  }
  const std::string stage = options_.stage_dir.empty() ? std::string(MEROK_STAGE_DIR) : options_.stage_dir;
  for (const char* name : {"EGAVGA.BGI", "hotcmd.ppp", "icon_def.ppp"}) {
    if (!fs::exists(fs::path(stage) / name)) throw std::runtime_error(std::string("no ") + name + " in " + stage);
    fs::copy_file(fs::path(stage) / name, fs::path(dir_) / name);
    staged_.insert(name);
  }
  for (const std::string& name : subject_->DataFiles()) files_[name] = FileModel{};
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

void Monkey::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes, bool read_only, bool lower_case) {
  RemoveFile(name);
  FileModel& f = files_[name];
  f.exists = true;
  f.disk_name = lower_case ? Lower(name) : name;
  f.bytes = bytes;
  f.read_only = read_only;
  const std::string path = dir_ + "/" + f.disk_name;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ::chmod(path.c_str(), read_only ? 0444 : 0644);
}

void Monkey::RemoveFile(const std::string& name) {
  FileModel& f = files_[name];
  if (f.exists) {
    const std::string path = dir_ + "/" + f.disk_name;
    ::chmod(path.c_str(), 0644);
    ::unlink(path.c_str());
  }
  f = FileModel{};
}

void Monkey::CheckDirectoryMatchesModel() {
  for (const auto& [name, f] : files_) {
    const std::string path = dir_ + "/" + f.disk_name;
    if (f.exists != (!f.disk_name.empty() && fs::exists(path))) Fail("stray-file", name + " came or went between runs");
    if (f.exists && ReadBytes(path) != f.bytes) Fail("file-content", name + " changed between runs");
  }
}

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
    switch (rng_.Weighted({30, 40, 30})) {
      case 0: {
        // A start-up read of the driver, the backdrop or a data file fails.
        static constexpr pc::FileOp kStartOps[] = {pc::FileOp::kOpen, pc::FileOp::kRead, pc::FileOp::kClose};
        const pc::FileOp op = kStartOps[rng_.Below(3)];
        const int nth = rng_.Range(1, 5);
        machine_->files.InjectFault(op, nth);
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
  while (::read(inotify_, buffer, sizeof buffer) > 0) {
  }
  present_.clear();
  for (const auto& e : fs::directory_iterator(dir_)) present_.insert(e.path().filename().string());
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
      pc::Machine m(*this, config);
      machine_ = &m;
      BeginRun();
      ++figures_.runs;
      if (options_.heartbeat) options_.heartbeat();
      g_running = subject_.get();
      const int code = pc::RunProgram(m, Entry);
      ++figures_.exit_codes[code];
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
  outcome.step = figures_.steps;
  outcome.run = figures_.runs;
  outcome.figures = figures_;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  return outcome;
}

// ---- Events ----

void Monkey::Poll(pc::Machine& m, pc::PollKind kind, uint64_t next_change) {
  if ((++figures_.polls & 4095) == 0 && options_.heartbeat) options_.heartbeat();
  const Call call = kind == pc::PollKind::kMouse     ? Call::kMouse
                    : kind == pc::PollKind::kClock   ? Call::kClock
                    : kind == pc::PollKind::kRetrace ? Call::kRetrace
                                                     : Call::kKeyboard;
  const bool input = kind == pc::PollKind::kMouse || kind == pc::PollKind::kKeyboard;
  Event(call);
  if (kind == pc::PollKind::kKeyboard && m.mouse.visibility() != -1) {
    Fail("pointer-visibility", "the keyboard is read with the pointer's counter at " + std::to_string(m.mouse.visibility()));
  }
  // The end of this run's script, or of the whole soak: the program asks
  // for input after the last step.
  if (input && !m.mouse.click_pending() && (run_budget_ == 0 || figures_.steps >= options_.steps)) {
    halting_ = true;
    m.Halt(pc::kScriptExhausted);
  }
  if (input) {
    last_input_us_ = now_;
  } else if (now_ - last_input_us_ > kStallLimitUs) {
    Fail("stalled", "no input read for 600 seconds");
  }
  if (pc::TickOf(now_) >= gate_tick_ && !m.mouse.click_pending() && figures_.steps < options_.steps) ApplyStep(kind);

  if (kind == pc::PollKind::kMouse) {
    // What function 3 answers right after this poll: a click is down for
    // exactly this read, on top of the held buttons.
    last_read_ = {m.mouse.x(), m.mouse.y(), static_cast<uint16_t>(m.mouse.held() | pending_click_)};
    pending_click_ = 0;
    const int v = m.mouse.visibility();
    if (box_ != nullptr) {
      const int want = main_loop_reached_ ? 0 : subject_->VisibilityBeforeMainLoop();
      if (v != want) Fail("pointer-visibility", std::string(box_->name) + " reads the mouse with the pointer's counter at " + std::to_string(v));
    } else {
      if (v != 0) Fail("pointer-visibility", "the mouse is read outside a box with the pointer's counter at " + std::to_string(v));
      if (!subject_->InsideHandler()) {
        main_loop_reached_ = true;
        const size_t heap = m.config().heap_bytes - subject_->HeldMemory();
        if (m.free_memory() != heap) {
          Fail("dos-memory", std::to_string(m.free_memory()) + " bytes free at a main-loop read, " + std::to_string(heap) +
                                 " when the program had its own");
        }
      }
      subject_->MainRead(last_read_);
    }
  }

  uint64_t advance = kPollQuantumUs;
  if (next_change > now_ && next_change - now_ < advance) advance = next_change - now_;
  now_ += advance;
}

void Monkey::Tone(pc::Machine&, unsigned hz) {
  // Silence while silent (the machine's own at the end of every run) is no
  // event for the user.
  if (hz == 0 && !speaker_on_) return;
  speaker_on_ = hz != 0;
  Event(hz != 0 ? Call::kToneOn : Call::kToneOff);
  if (hz != 0 && box_ != nullptr && !box_answered_) {
    // The closing cue: the answer is in MouseState x now.
    const kit::Kit* k = subject_->kit();
    const int answer = k ? k->mouse.x : -1;
    const int expected = ButtonUnder(*box_, last_read_.x);
    if (answer != expected || last_read_.buttons == 0) {
      Fail("box-answer", std::string(box_->name) + " closed with answer " + std::to_string(answer) + " at pointer x " +
                             std::to_string(last_read_.x) + " (button " + std::to_string(expected) + " there), buttons " +
                             std::to_string(last_read_.buttons));
    }
    box_answered_ = true;
    box_answer_ = answer;
  } else if (hz == 0 && box_ != nullptr && box_answered_) {
    const BoxSpec* done = box_;
    box_ = nullptr;
    box_answered_ = false;
    subject_->BoxDone(*done, box_answer_);
  }
}

void Monkey::Finish(pc::Machine&, int exit_code) {
  CheckFiles();
  if (exit_code == pc::kScriptExhausted && halting_) return;
  subject_->Finished(exit_code);
}

void Monkey::Event(Call call) {
  if (options_.sabotage) options_.sabotage(*this, call);
  CheckFiles();
  DetectBox();
  subject_->Observe(call);
  const int v = machine_->mouse.visibility();
  if (v != 0 && v != -1) Fail("pointer-visibility", std::string("the pointer's counter is ") + std::to_string(v) + " at a " + CallName(call));
}

void Monkey::CheckFiles() {
  std::set<std::string> changed;
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->len == 0) continue;
      const std::string name(e->name);
      if (e->mask & (IN_CREATE | IN_MOVED_TO)) present_.insert(name);
      if (e->mask & (IN_DELETE | IN_MOVED_FROM)) present_.erase(name);
      changed.insert(name);
    }
  }
  const auto written = subject_->WrittenFiles();
  for (const std::string& name : changed) {
    const std::string canonical = Upper(name);
    if (std::find(written.begin(), written.end(), canonical) != written.end()) {
      const bool there = present_.count(name) != 0;
      std::vector<uint8_t> bytes;
      if (there) bytes = ReadBytes(dir_ + "/" + name);
      FileModel& f = files_[canonical];
      if (there && f.exists && f.disk_name != name) Fail("stray-file", name + " written beside " + f.disk_name);
      subject_->FileChanged(canonical, there ? &bytes : nullptr);
      f.exists = there;
      f.disk_name = there ? name : "";
      f.bytes = bytes;
      continue;
    }
    // A replacement's temporary file comes and goes between two events.
    const bool temporary = name.size() > 8 && name[0] == '.' &&
                           std::any_of(written.begin(), written.end(), [&](const std::string& w) {
                             return Upper(name.substr(1, name.size() - 8)) == w;
                           });
    if (temporary && present_.count(name) == 0) continue;
    Fail("stray-file", name + (present_.count(name) ? " was made or changed" : " was removed"));
  }
}

void Monkey::DetectBox() {
  const pc::MouseDriver& mouse = machine_->mouse;
  const bool whole = mouse.min_x() == 0 && mouse.max_x() == 639 && mouse.min_y() == 0 && mouse.max_y() == 349;
  const bool line = mouse.min_y() == mouse.max_y();
  if (box_ != nullptr) {
    if (!line) Fail("mouse-limits", std::string(box_->name) + " let the pointer off its button row before it closed");
    return;
  }
  if (whole) return;
  if (!line) {
    Fail("mouse-limits", "the pointer is held to " + std::to_string(mouse.min_x()) + ".." + std::to_string(mouse.max_x()) +
                             " x " + std::to_string(mouse.min_y()) + ".." + std::to_string(mouse.max_y()));
  }
  const int row = mouse.min_y();
  const int n = (row - 180) / 5;
  if ((row - 180) % 5 != 0 || n < 1 || n > 8) Fail("mouse-limits", "a box holds the pointer to row " + std::to_string(row));
  const pc::Adapter& a = machine_->adapter;
  const int top = 150 - 5 * n, bottom = 195 + 5 * n;
  bool painted = false;
  const BoxSpec* found = nullptr;
  for (const BoxSpec& b : subject_->Boxes()) {
    if (LineCount(b) != n) continue;
    // Boxes whose frame is not where the screen has one are passed over.
    const int h = 320 - testing_support::LayOutBox(b.text, b.buttons).left;
    if (a.Pixel(320 - h, top) != 0 || a.Pixel(320 + h, bottom) != 0 || a.Pixel(321 - h, top + 1) != 15 ||
        a.Pixel(322 - h, top + 2) != 0) {
      continue;
    }
    // A box draws the same pixels every time, so the font is asked only
    // once for each picture of it.
    uint64_t hash = 1469598103934665603ull;
    for (int y = top; y <= bottom; ++y) {
      for (int x = 320 - h; x <= 320 + h; ++x) hash = (hash ^ a.Pixel(x, y)) * 1099511628211ull;
    }
    const auto key = std::make_pair(&b, hash);
    auto known = shown_.find(key);
    if (known == shown_.end()) {
      if (!painted) {
        // Only the rows of the box are painted into the picture.
        std::fill(picture_.rgb.begin(), picture_.rgb.end(), 0);
        const auto& colours = StandardColours();
        for (int y = top; y <= bottom; ++y) {
          for (int x = 0; x < pc::kScreenWidth; ++x) {
            picture_.rgb[static_cast<size_t>(y) * pc::kScreenWidth + static_cast<size_t>(x)] = colours[a.Pixel(x, y) & 15];
          }
        }
        painted = true;
      }
      known = shown_.emplace(key, subject_->Shows(picture_, b)).first;
    }
    if (!known->second) continue;
    if (found) Fail("unknown-box", std::string("the screen reads as both ") + found->name + " and " + b.name);
    found = &b;
  }
  if (!found) {
    const std::string path = dir_ + "/../merok-monkey-unknown-box.png";
    pc::WritePng(path, pc::RenderScreen(machine_->adapter));
    Fail("unknown-box", "a box of " + std::to_string(n) + " lines that is none of the program's (picture: " + path + ")");
  }
  box_ = found;
  box_answered_ = false;
  ++figures_.boxes[found->name];
  subject_->BoxOpened(*found);
}

// ---- Steps ----

namespace {

uint16_t AnyButtons(Rng& rng) {
  static constexpr uint16_t kCombos[] = {1, 2, 4, 3, 5, 6, 7};
  return kCombos[rng.Weighted({50, 18, 10, 8, 5, 4, 5})];
}

// A key of any kind; `end_weight` out of 1000 for Enter and for Esc each.
pc::Key AnyKey(Rng& rng, uint32_t end_weight) {
  switch (rng.Weighted({600, 90, end_weight, end_weight / 2 + 1, 50, 50, 80, 30})) {
    case 0: return {static_cast<uint8_t>(rng.Range(32, 126)), 0};
    case 1: return {8, 0};
    case 2: return {13, 0};
    case 3: return {27, 0};
    case 4: {
      // Control codes other than Backspace, Enter and Esc (Tab among them).
      int c;
      do c = rng.Range(1, 31);
      while (c == 8 || c == 13 || c == 27);
      return {static_cast<uint8_t>(c), 0};
    }
    case 5: return {static_cast<uint8_t>(rng.Range(128, 255)), 0};
    case 6: {
      static constexpr uint8_t kScans[] = {pc::scan::kHome, pc::scan::kUp,  pc::scan::kPgUp, pc::scan::kLeft,
                                           pc::scan::kRight, pc::scan::kEnd, pc::scan::kDown, pc::scan::kPgDn,
                                           pc::scan::kIns,  pc::scan::kDel, pc::scan::kF11,  pc::scan::kF12};
      if (rng.Chance(500)) return {0, kScans[rng.Below(sizeof kScans)]};
      return {0, static_cast<uint8_t>(rng.Range(pc::scan::kF1, pc::scan::kAltF1 + 9))};  // F-keys with shifts
    }
    default:
      // Any scan code at all, those that read as Backspace, Enter or Esc too.
      return {0, static_cast<uint8_t>(rng.Range(1, 255))};
  }
}

}  // namespace

Monkey::Step Monkey::MakeStep(pc::PollKind kind) {
  using Kind = Step::Kind;
  Step s;
  pc::MouseDriver& mouse = machine_->mouse;
  const bool keys_wanted = kind == pc::PollKind::kKeyboard && subject_->WaitsForKeys();
  const bool in_box = box_ != nullptr;
  // Clicks only where the program reads them at once: a click left pending
  // while the program waits for keys would hold back every later step.
  const bool may_click = kind == pc::PollKind::kMouse;
  size_t choice;
  if (keys_wanted) {
    choice = rng_.Weighted({3, 0, 2, 2, 6, 87});
  } else if (in_box) {
    choice = rng_.Weighted({15, may_click ? 40u : 0u, 10, 12, 15, 8});
  } else {
    choice = rng_.Weighted({16, may_click ? 32u : 0u, 9, 10, 28, 5});
  }
  if (keys_wanted && editor_mood_ == 0) editor_mood_ = static_cast<uint32_t>(rng_.Weighted({50, 40, 10}) + 1);
  if (!keys_wanted && kind == pc::PollKind::kMouse) editor_mood_ = 0;
  auto where = [&](Step& st) {
    Point p;
    if (in_box) {
      p = {rng_.Chance(700) ? rng_.Range(mouse.min_x() - 20, mouse.max_x() + 20) : rng_.Range(0, 639), rng_.Range(0, 349)};
    } else if (rng_.Chance(800)) {
      p = subject_->Target();
    } else {
      p = {rng_.Range(-20, 660), rng_.Range(-20, 370)};
    }
    st.x = p.x;
    st.y = p.y;
    st.positioned = true;
  };
  switch (choice) {
    case 0:
      s.kind = Kind::kMove;
      where(s);
      break;
    case 1:
      s.kind = Kind::kClick;
      s.buttons = AnyButtons(rng_);
      if (rng_.Chance(900)) where(s);
      break;
    case 2:
      s.kind = Kind::kPress;
      s.buttons = AnyButtons(rng_);
      break;
    case 3:
      s.kind = Kind::kRelease;
      s.buttons = rng_.Chance(600) || mouse.held() == 0 ? 7 : static_cast<uint16_t>(mouse.held() & AnyButtons(rng_));
      break;
    case 4:
      s.kind = Kind::kWait;
      switch (rng_.Weighted({70, 25, 5})) {
        case 0: s.ticks = static_cast<uint32_t>(rng_.Range(1, 3)); break;
        case 1: s.ticks = static_cast<uint32_t>(rng_.Range(4, 10)); break;
        default: s.ticks = static_cast<uint32_t>(rng_.Range(11, 40)); break;
      }
      break;
    default: {
      s.kind = Kind::kKey;
      // Per editing session the monkey is chatty (short lines), ordinary,
      // or types on and on towards the length limit.
      static constexpr uint32_t kEnd[] = {40, 60, 15, 3};
      s.key = AnyKey(rng_, kEnd[keys_wanted ? editor_mood_ : 0]);
      break;
    }
  }
  return s;
}

void Monkey::ApplyStep(pc::PollKind kind) {
  if (fault_at_step_ != 0 && figures_.steps >= fault_at_step_) {
    const pc::FileOp op = AnyOp(rng_);
    const int nth = rng_.Range(1, 3);
    machine_->files.InjectFault(op, nth);
    if (options_.trace) *log_ << "step " << figures_.steps << ": " << OpName(op) << ":" << nth << " from now fails\n";
    faults_planned_ = true;
    fault_at_step_ = 0;
  }
  const Step s = MakeStep(kind);
  ++figures_.steps;
  if (options_.progress != 0 && figures_.steps % options_.progress == 0) {
    *log_ << "monkey: " << figures_.steps << " steps, " << figures_.runs << " runs, "
          << std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count() << " s" << std::endl;
  }
  if (run_budget_ > 0) --run_budget_;
  if (options_.trace) Trace(s);
  pc::MouseDriver& mouse = machine_->mouse;
  using Kind = Step::Kind;
  switch (s.kind) {
    case Kind::kMove:
      mouse.HostMove(s.x, s.y);
      break;
    case Kind::kPress:
      mouse.HostButtons(static_cast<uint16_t>(mouse.held() | s.buttons));
      break;
    case Kind::kRelease:
      mouse.HostButtons(static_cast<uint16_t>(mouse.held() & ~s.buttons));
      break;
    case Kind::kClick:
      if (s.positioned) mouse.HostMove(s.x, s.y);
      mouse.HostClick(s.buttons);
      pending_click_ = s.buttons;
      break;
    case Kind::kWait:
      gate_tick_ = pc::TickOf(now_) + s.ticks;
      break;
    case Kind::kKey:
      if (machine_->keyboard.Push(s.key)) {
        subject_->KeyPushed(s.key);
        Count("keys");
      } else {
        Count("keys lost (buffer full)");
      }
      break;
  }
}

void Monkey::Trace(const Step& s) {
  std::ostringstream line;
  line << "step " << figures_.steps << " run " << figures_.runs << " t " << now_ / 1000 << "ms: ";
  using Kind = Step::Kind;
  switch (s.kind) {
    case Kind::kMove: line << "move " << s.x << " " << s.y; break;
    case Kind::kPress: line << "press " << s.buttons; break;
    case Kind::kRelease: line << "release " << s.buttons; break;
    case Kind::kClick:
      line << "click " << s.buttons;
      if (s.positioned) line << " " << s.x << " " << s.y;
      break;
    case Kind::kWait: line << "wait " << s.ticks; break;
    case Kind::kKey: line << "key code " << int(s.key.code) << " " << int(s.key.scan); break;
  }
  *log_ << line.str() << "\n";
}

// ---- Options ----

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  bool seeded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto number = [&](uint64_t& out) {
      std::string v;
      if (!value(v)) return false;
      char* end = nullptr;
      errno = 0;
      out = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || errno != 0 || v[0] == '-') {
        error = a + ": not a number: " + v;
        return false;
      }
      return true;
    };
    if (a == "--program") {
      if (!value(options.program)) return false;
    } else if (a == "--steps") {
      if (!number(options.steps)) return false;
    } else if (a == "--seed") {
      if (!number(options.seed)) return false;
      seeded = true;
    } else if (a == "--dir") {
      if (!value(options.dir)) return false;
    } else if (a == "--stage") {
      if (!value(options.stage_dir)) return false;
    } else if (a == "--faults") {
      options.faults = true;
    } else if (a == "--trace") {
      options.trace = true;
    } else {
      error = "unknown argument " + a;
      return false;
    }
  }
  if (options.program != "hotcmd" && options.program != "pixsmith") {
    error = "--program hotcmd|pixsmith is needed";
    return false;
  }
  if (!seeded) {
    options.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                   (static_cast<uint64_t>(::getpid()) << 32);
  }
  return true;
}

}  // namespace soak
