// The F-key setup program under the monkey. Its own rules:
//   loaded       at the first main-loop read the table is the key file's
//                (the last one saved, or the one the user brought), or empty
//                after the not-found notice
//   line-length  every command line has at most 255 characters
//   lines        a command line changes only through the editor, and then
//                holds what the user typed there: the editor takes the keys
//                in order (keys typed before it opened first), appends every
//                code but Backspace and Enter while the line is shorter than
//                254, drops the last character on Backspace (a beep on an
//                empty line), keeps the line on Enter and drops it on Esc
//   editor       the editor waits for the keyboard, beeps or gives the mouse
//                back exactly when those keys say it must
//   flags        a flag changes only right after a main-loop read with a
//                button down in that row's flag zone, 0 to 1 and anything
//                else to 0
// MEROK.KEY may change only right after "Save F-Keys?" was answered YES, and
// then holds the serialized table.
#include <algorithm>
#include <deque>
#include <optional>

#include "hotcmd/hotcmd.h"
#include "tests/hotcmd/hotcmd_testing.h"
#include "tests/soak/monkey.h"

namespace soak {

namespace {

constexpr char kKeyFile[] = "MEROK.KEY";

const std::vector<BoxSpec>& HotcmdBoxes() {
  static const std::vector<BoxSpec> boxes = {
      {"not found", "MEROK.KEY not found or corrupt!^    assuming default.", "OK"},
      {"save", "Save F-Keys?", "YES^CANCEL"},
      {"write error", "Write Error!", "CANCEL"},
      {"exit", "Exit F-key Setup^   utility?", "YES^NO"},
      {"info",
       "    This is an info about the^       F-key setup program.^Use Pg\x18 and Pg\x19 buttons to advance^       or go "
       "back one page.",
       "OK^STOP"},
      {"page 1", "Klick on a Fxx-box to enter^a command line which will^be executed by MEROK when^the proper F-key is pressed",
       "Pg\x18^Pg\x19^STOP"},
      {"page 2",
       "To start a program, one would^first enter the program`s sub-^directory followed by the programs^name. E.g: F02: "
       "C:\\DOS\\EDIT.EXE",
       "Pg\x18^Pg\x19^STOP"},
      {"page 3", "Should the program need to^be followed by specific^parameters, one would simply^add these on the end. -->",
       "Pg\x18^Pg\x19^STOP"},
      {"page 4",
       "Should <F02> start the DOS EDITOR^to edit a readme.doc file^one would enter:^F02: C:\\DOS\\EDIT C:\\DOCS\\README.DOC",
       "Pg\x18^Pg\x19^STOP"},
      {"page 5",
       "This can also be combined with an in MEROK^selected file. The expression MK_select stands^for whichever file is "
       "momentarily selected.->",
       "Pg\x18^Pg\x19^STOP"},
      {"page 6", "F02: C:\\DOS\\EDIT MK_select^edits an in MEROK selected file^when the F2 key is pressed.", "Pg\x18^Pg\x19^STOP"},
  };
  return boxes;
}

bool Is(const BoxSpec* box, std::string_view name) { return box != nullptr && name == box->name; }

// The page (1..6) a page box shows, or 0.
int PageOf(const BoxSpec* box) {
  if (box == nullptr || std::string_view(box->name).substr(0, 5) != "page ") return 0;
  return box->name[5] - '0';
}

enum class Act { kNone, kSave, kEdit, kInfo, kFlag, kExit };

const char* ActName(Act a) {
  static constexpr const char* kNames[] = {"nothing", "save", "edit", "info", "flag", "exit"};
  return kNames[static_cast<int>(a)];
}

// The setup screen's click zones (inclusive), in the order a click is offered
// to them.
constexpr Rect kSaveZone{196, 306, 312, 330};
constexpr Rect kRowZone{195, 16, 447, 252};
constexpr Rect kInfoZone{196, 270, 312, 294};
constexpr Rect kFlagZone{452, 16, 472, 252};
constexpr Rect kExitZone{328, 306, 444, 330};

Act Decode(const pc::MouseStatus& s) {
  if (s.buttons == 0) return Act::kNone;
  if (kSaveZone.Holds(s.x, s.y)) return Act::kSave;
  if (kRowZone.Holds(s.x, s.y)) return Act::kEdit;
  if (kInfoZone.Holds(s.x, s.y)) return Act::kInfo;
  if (kFlagZone.Holds(s.x, s.y)) return Act::kFlag;
  if (kExitZone.Holds(s.x, s.y)) return Act::kExit;
  return Act::kNone;
}

int RowAt(int y) { return (y - 16) / 20; }

std::vector<uint8_t> Serialized(const hotcmd::KeyTable& keys) {
  hotcmd_testing::KeyFixture f;
  f.lines = keys.lines;
  f.flags = keys.flags;
  return hotcmd_testing::KeyFileBytes(f);
}

std::string Shown(const std::string& line) {
  std::string out;
  for (unsigned char c : line) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out.append("\\").append(std::to_string(c));
    }
  }
  return "\"" + out + "\" (" + std::to_string(line.size()) + ")";
}

class HotcmdSubject : public Subject {
 public:
  using Subject::Subject;

  const char* name() const override { return "hotcmd"; }
  std::vector<std::string> WrittenFiles() const override { return {kKeyFile}; }
  std::vector<std::string> DataFiles() const override { return {kKeyFile}; }
  const std::vector<BoxSpec>& Boxes() const override { return HotcmdBoxes(); }
  bool Shows(const pc::Picture& picture, const BoxSpec& box) const override {
    return static_cast<bool>(testing_support::ShowsBox(picture, box.text, box.buttons));
  }

  void SeedFiles(bool first) override;
  int Run(pc::Machine& m) override;
  kit::Kit* kit() override { return record_ ? &record_->kit : nullptr; }
  hotcmd::Hotcmd* hotcmd_record() override { return record_ ? &*record_ : nullptr; }
  void EndRun() override { record_.reset(); }

  void Observe(Call call) override;
  void FileChanged(const std::string& name, const std::vector<uint8_t>* bytes) override;
  void MainRead(const pc::MouseStatus& s) override;
  void BoxOpened(const BoxSpec& box) override;
  void BoxDone(const BoxSpec& box, int answer) override;
  void KeyPushed(pc::Key key) override;
  void Finished(int code) override;

  Point Target() override;
  bool WaitsForKeys() const override { return editor_ == Editor::kWaitsForKey; }
  size_t HeapForRun() override {
    Rng& rng = monkey_.rng();
    return rng.Chance(800) ? pc::kDefaultHeapBytes : static_cast<size_t>(rng.Range(0, 45000));
  }
  // The start-up notice comes before the program first shows the pointer.
  int VisibilityBeforeMainLoop() const override { return -1; }

 private:
  struct Event {
    enum class Kind { kNone, kStart, kRead, kBoxDone } kind = Kind::kNone;
    Act act = Act::kNone;
    int row = 0;
    const BoxSpec* box = nullptr;
    int answer = 0;
  };
  // The editor as the keys drive it: taking keys (no event until it stops),
  // waiting for the keyboard, about to beep, beeping, or closed.
  enum class Editor { kClosed, kTakesKeys, kWaitsForKey, kBeeps, kBeeping };
  enum class Stop { kClosed, kBeep, kWaitKey };

  bool Openable() { return monkey_.files()[kKeyFile].exists && !monkey_.files()[kKeyFile].read_only; }
  bool Refused() { return monkey_.files()[kKeyFile].exists && monkey_.files()[kKeyFile].read_only; }
  // What start-up should load: the table of a key file it can open and read.
  bool StartsWithTable() { return Openable() && file_table_.has_value(); }
  const char* DemandedBox();
  Stop TakeKeys();
  void AdvanceEditor(Call call);
  void CheckTable();
  void SeedKeyFile();

  std::optional<hotcmd::Hotcmd> record_;
  Event pending_;
  bool model_ready_ = false;
  hotcmd::KeyTable model_;
  // The table the key file on disk holds, when it is a valid key file.
  std::optional<hotcmd::KeyTable> file_table_;
  Editor editor_ = Editor::kClosed;
  int editor_row_ = 0;
  std::string work_;
  std::deque<pc::Key> typed_;  // keys in the BIOS buffer, as the monkey put them there
  bool wrote_key_file_ = false;
  bool exit_confirmed_ = false;
};

// ---- Files ----

void HotcmdSubject::SeedKeyFile() {
  Rng& rng = monkey_.rng();
  if (rng.Chance(100)) {
    monkey_.RemoveFile(kKeyFile);
    file_table_.reset();
    return;
  }
  hotcmd::KeyTable table;
  for (std::string& line : table.lines) {
    int length;
    switch (rng.Weighted({40, 35, 15, 10})) {
      case 0: length = 0; break;
      case 1: length = rng.Range(1, 30); break;
      case 2: length = rng.Range(31, 200); break;
      default: length = rng.Range(230, 255); break;
    }
    const bool any_bytes = rng.Chance(200);
    for (int i = 0; i < length; ++i) {
      line += static_cast<char>(any_bytes ? rng.Below(256) : static_cast<uint32_t>(rng.Range(32, 126)));
    }
  }
  for (uint8_t& flag : table.flags) {
    const size_t kind = rng.Weighted({45, 45, 10});
    flag = static_cast<uint8_t>(kind == 2 ? rng.Range(2, 255) : static_cast<int>(kind));
  }
  std::vector<uint8_t> bytes = Serialized(table);
  file_table_ = table;
  switch (rng.Weighted({75, 10, 15})) {
    case 1: {
      // Bytes after the flags are no part of the table.
      const size_t more = static_cast<size_t>(rng.Range(1, 40));
      bytes.resize(bytes.size() + more, 0x77);
      break;
    }
    case 2: {
      // Not a key file: too short, or the signature spelled otherwise.
      file_table_.reset();
      if (rng.Chance(500)) {
        bytes.resize(static_cast<size_t>(rng.Range(0, 6)));
      } else {
        bytes[static_cast<size_t>(rng.Range(0, 6))] ^= static_cast<uint8_t>(rng.Range(1, 255));
      }
      break;
    }
    default:
      break;
  }
  const bool read_only = rng.Chance(80);
  const bool lower_case = rng.Chance(100);
  monkey_.WriteFile(kKeyFile, bytes, read_only, lower_case);
}

void HotcmdSubject::SeedFiles(bool first) {
  Rng& rng = monkey_.rng();
  if (first ? rng.Chance(700) : rng.Chance(250)) SeedKeyFile();
}

void HotcmdSubject::FileChanged(const std::string&, const std::vector<uint8_t>* bytes) {
  if (!(pending_.kind == Event::Kind::kBoxDone && Is(pending_.box, "save") && pending_.answer == 1)) {
    Fail("unconfirmed-write", "MEROK.KEY changed without Save F-Keys? answered YES");
  }
  const hotcmd::KeyTable& keys = record_->keys;
  if (!bytes || *bytes != Serialized(keys)) Fail("file-content", "MEROK.KEY does not hold the table");
  file_table_ = keys;
  wrote_key_file_ = true;
  monkey_.Count("key file saves");
}

// ---- Runs ----

int HotcmdSubject::Run(pc::Machine& m) {
  record_.emplace(m);
  pending_ = {};
  pending_.kind = Event::Kind::kStart;
  model_ready_ = false;
  editor_ = Editor::kClosed;
  typed_.clear();
  exit_confirmed_ = false;
  return hotcmd::RunHotcmd(*record_);
}

void HotcmdSubject::Finished(int code) {
  if (code == 0 && exit_confirmed_) {
    monkey_.Count("exits");
    return;
  }
  if (monkey_.faults_planned() && !monkey_.main_loop_reached() && (code == 0 || code == 2)) {
    monkey_.Count("start-ups ended by a fault");
    return;
  }
  Fail("exit", "the program ended with " + std::to_string(code) + (exit_confirmed_ ? "" : " without Exit answered YES"));
}

// ---- The editor ----

void HotcmdSubject::KeyPushed(pc::Key key) {
  typed_.push_back(key);
  if (editor_ == Editor::kWaitsForKey) editor_ = Editor::kTakesKeys;
}

// Takes keys from the buffer as the editor does, until it has to stop.
HotcmdSubject::Stop HotcmdSubject::TakeKeys() {
  while (!typed_.empty()) {
    const pc::Key key = typed_.front();
    typed_.pop_front();
    // An extended key reads as 0 and then its scan code.
    const uint8_t codes[2] = {key.code, key.scan};
    const int n = key.code == 0 ? 2 : 1;
    for (int i = 0; i < n; ++i) {
      const uint8_t c = codes[i];
      if (c == 8) {
        if (work_.empty()) return Stop::kBeep;
        work_.pop_back();
        continue;
      }
      if (c == 13) {
        model_.lines[static_cast<size_t>(editor_row_)] = work_;
        return Stop::kClosed;
      }
      if (work_.size() < hotcmd::kMaxTypedLength) {
        work_ += static_cast<char>(c);
        if (work_.size() == hotcmd::kMaxTypedLength) monkey_.Count("lines typed to the limit");
      }
      if (c == 27) return Stop::kClosed;
    }
  }
  return Stop::kWaitKey;
}

void HotcmdSubject::AdvanceEditor(Call call) {
  if (editor_ == Editor::kTakesKeys) {
    const Stop stop = TakeKeys();
    const Call want = stop == Stop::kClosed ? Call::kMouse : stop == Stop::kBeep ? Call::kToneOn : Call::kKeyboard;
    if (call != want) {
      Fail("editor", std::string("the keys call for a ") + CallName(want) + ", the program made a " + CallName(call) +
                         " (row " + std::to_string(editor_row_) + ", work line " + Shown(work_) + ")");
    }
    editor_ = stop == Stop::kClosed ? Editor::kClosed : stop == Stop::kBeep ? Editor::kBeeping : Editor::kWaitsForKey;
    if (stop == Stop::kClosed) monkey_.Count("lines edited");
    if (stop == Stop::kBeep) monkey_.Count("beeps");
    return;
  }
  if (editor_ == Editor::kWaitsForKey && call != Call::kKeyboard) {
    Fail("editor", std::string("the editor waits for a key, the program made a ") + CallName(call));
  }
  if (editor_ == Editor::kBeeping) {
    if (call == Call::kToneOff) editor_ = Editor::kTakesKeys;  // it reads on at once
    else if (call != Call::kClock) Fail("editor", std::string("a ") + CallName(call) + " during the beep");
  }
  if (call == Call::kKeyboard && editor_ != Editor::kWaitsForKey) {
    Fail("editor", "the keyboard is read with " + std::to_string(typed_.size()) + " keys in the buffer or no editor open");
  }
}

// ---- Reads, boxes and what follows them ----

void HotcmdSubject::MainRead(const pc::MouseStatus& s) {
  hotcmd::Hotcmd& h = *record_;
  if (!model_ready_) {
    // The table as start-up left it.
    const hotcmd::KeyTable want = StartsWithTable() ? *file_table_ : hotcmd::KeyTable{};
    if (!monkey_.start_faults() && (h.keys.lines != want.lines || h.keys.flags != want.flags)) {
      Fail("loaded", "the table at the first main-loop read is not the key file's");
    }
    model_ = h.keys;
    model_ready_ = true;
  }
  pending_ = {};
  pending_.kind = Event::Kind::kRead;
  pending_.act = Decode(s);
  pending_.row = RowAt(s.y);
  if (pending_.act != Act::kNone) monkey_.Count(std::string("clicks: ") + ActName(pending_.act));
}

const char* HotcmdSubject::DemandedBox() {
  const bool faults = monkey_.faults_planned();
  switch (pending_.kind) {
    case Event::Kind::kStart:
      return !StartsWithTable() && !faults ? "not found" : nullptr;
    case Event::Kind::kRead:
      return pending_.act == Act::kSave ? "save" : pending_.act == Act::kInfo ? "info" : pending_.act == Act::kExit ? "exit" : nullptr;
    case Event::Kind::kBoxDone: {
      if (Is(pending_.box, "save") && pending_.answer == 1) return Refused() && !faults ? "write error" : nullptr;
      if (Is(pending_.box, "info") && pending_.answer == 1) return "page 1";
      const int page = PageOf(pending_.box);
      if (page == 0 || pending_.answer == 3) return nullptr;
      static constexpr const char* kPages[] = {"page 1", "page 2", "page 3", "page 4", "page 5", "page 6"};
      const int next = std::clamp(page + (pending_.answer == 1 ? -1 : 1), 1, 6);
      return kPages[next - 1];
    }
    case Event::Kind::kNone:
      break;
  }
  return nullptr;
}

void HotcmdSubject::BoxOpened(const BoxSpec& box) {
  const char* demanded = DemandedBox();
  const bool faults = monkey_.faults_planned();
  // Failures that only a failing disk gives.
  const bool may = (pending_.kind == Event::Kind::kStart && faults && Is(&box, "not found")) ||
                   (pending_.kind == Event::Kind::kBoxDone && Is(pending_.box, "save") && pending_.answer == 1 &&
                    (faults || Refused()) && Is(&box, "write error"));
  if (!may && !(demanded && Is(&box, demanded))) {
    const std::string after = pending_.kind == Event::Kind::kRead ? std::string("a click on ") + ActName(pending_.act)
                              : pending_.kind == Event::Kind::kBoxDone
                                  ? std::string(pending_.box->name) + " answered " + std::to_string(pending_.answer)
                              : pending_.kind == Event::Kind::kStart ? std::string("start-up")
                                                                     : std::string("no click");
    Fail("unexpected-box", std::string(box.name) + " after " + after);
  }
}

void HotcmdSubject::BoxDone(const BoxSpec& box, int answer) {
  pending_ = {};
  pending_.kind = Event::Kind::kBoxDone;
  pending_.box = &box;
  pending_.answer = answer;
  if (Is(&box, "exit") && answer == 1) exit_confirmed_ = true;
}

void HotcmdSubject::Observe(Call call) {
  if (pending_.kind != Event::Kind::kNone) {
    const char* demanded = DemandedBox();
    const BoxSpec* open = monkey_.open_box();
    if (demanded && !Is(open, demanded)) {
      Fail("missing-box", std::string(demanded) + " did not open" + (open ? std::string(", ") + open->name + " did" : ""));
    }
    if (pending_.kind == Event::Kind::kRead && pending_.act == Act::kFlag) {
      uint8_t& flag = model_.flags[static_cast<size_t>(pending_.row)];
      flag = flag == 0 ? 1 : 0;
      monkey_.Count("flags toggled");
    }
    if (pending_.kind == Event::Kind::kRead && pending_.act == Act::kEdit) {
      editor_ = Editor::kTakesKeys;
      editor_row_ = pending_.row;
      work_ = model_.lines[static_cast<size_t>(editor_row_)];
    }
    if (pending_.kind == Event::Kind::kBoxDone && Is(pending_.box, "save") && pending_.answer == 1) {
      const bool notice = Is(open, "write error");
      if (wrote_key_file_ == notice) {
        Fail("save-lost", wrote_key_file_ ? "Write Error! after the file was written" : "the save wrote nothing and said nothing");
      }
      if (notice && !Refused() && !monkey_.faults_planned()) Fail("save-lost", "Write Error! on a writable disk");
    }
  }
  AdvanceEditor(call);
  CheckTable();
  pending_ = {};
  wrote_key_file_ = false;
}

void HotcmdSubject::CheckTable() {
  const hotcmd::KeyTable& keys = record_->keys;
  for (size_t i = 0; i < keys.lines.size(); ++i) {
    if (keys.lines[i].size() > hotcmd::kMaxLineLength) {
      Fail("line-length", "line " + std::to_string(i + 1) + " has " + std::to_string(keys.lines[i].size()) + " characters");
    }
  }
  if (!model_ready_) return;
  for (size_t i = 0; i < keys.lines.size(); ++i) {
    if (keys.lines[i] != model_.lines[i]) {
      Fail("lines", "line " + std::to_string(i + 1) + " is " + Shown(keys.lines[i]) + ", the keys typed give " + Shown(model_.lines[i]));
    }
  }
  for (size_t i = 0; i < keys.flags.size(); ++i) {
    if (keys.flags[i] != model_.flags[i]) {
      Fail("flags", "flag " + std::to_string(i + 1) + " is " + std::to_string(keys.flags[i]) + ", the clicks give " +
                        std::to_string(model_.flags[i]));
    }
  }
}

// ---- Where the monkey clicks ----

Point HotcmdSubject::Target() {
  Rng& rng = monkey_.rng();
  const int row = rng.Range(0, 11);
  const int top = 16 + 20 * row, bottom = row == 11 ? 252 : top + 19;
  switch (rng.Weighted({250, 250, 120, 100, 12, 150})) {
    case 0: return PointIn(rng, {kRowZone.left, top, kRowZone.right, bottom});
    case 1: return PointIn(rng, {kFlagZone.left, top, kFlagZone.right, bottom});
    case 2: return PointIn(rng, kSaveZone);
    case 3: return PointIn(rng, kInfoZone);
    case 4: return PointIn(rng, kExitZone);
    default: return {rng.Range(0, 639), rng.Range(0, 349)};
  }
}

}  // namespace

std::unique_ptr<Subject> MakeHotcmd(Monkey& monkey) { return std::make_unique<HotcmdSubject>(monkey); }

}  // namespace soak
