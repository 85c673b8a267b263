// The icon editor under the monkey. Its own rules:
//   icon-count    CurrentIcon <= IconCount <= 125 at every event, and the two
//                 change only as the last event explains: Add answered SURE
//                 (+1, never past 99, the new icon current), Delete answered
//                 OK (-1, the new last current), Next and Previous (one
//                 step within 1..IconCount), a load at start-up or after
//                 Load answered OK (the whole records of ICONS.DAT, at most
//                 125, icon 1 current), the not-found notice (no current
//                 icon)
//   icon-store    the store stays the one 64000-byte block from start-up
//                 (a write past its end is the sanitizer's to catch)
//   loaded        after a load the slots hold the file's records byte for
//                 byte (with a failing read: the file's bytes or what the
//                 slot held before, nothing else)
//   paste         a paste puts the clipboard's bytes into the current slot,
//                 zeros after a short clipboard
//   paint         a painted cell and its preview pixel show the colour of the
//                 button (left: the chosen colour, any other: colour 2)
//   colour-pick   a picker click chooses the colour of the cell under it
// ICONS.DAT may change only right after "Save icons to disk?" was answered
// OK and then holds slots 1..IconCount; ICON.TMP only right after a Copy
// click with a current icon and then holds the current slot.
#include <algorithm>
#include <optional>

#include "pixsmith/pixsmith.h"
#include "tests/pixsmith/pixsmith_testing.h"
#include "tests/soak/monkey.h"

namespace soak {

namespace {

constexpr char kLibrary[] = "ICONS.DAT";
constexpr char kClipboard[] = "ICON.TMP";
constexpr char kPalette[] = "MEROK.PAL";
// One icon record's size: the library is checked as whole records of this size, and the clipboard
// as a single one.
constexpr size_t kSlot = pixsmith::kSlotBytes;

// Every box the editor can show, found on screen by its text and buttons; BoxOpened,
// CheckBoxDemanded and the checks refer to each one by its first field.
const std::vector<BoxSpec>& PixsmithBoxes() {
  static const std::vector<BoxSpec> boxes = {
      {"fill", "FILL ICON?", "YES^CANCEL"},
      {"max", "MAX. NUMBER OF^ICONS: 99", "SORRY..."},
      {"add", "ADD A NEW ICON?", "SURE^NO"},
      {"no icon", "NO ICON...", "Hmm"},
      {"delete", "DELETE last icon ?!?!", "OK^NO WAY!"},
      {"load", "Load icons from disk?^This will overwrite current^icons in memory.", "OK^CANCEL"},
      {"save", "Save icons to disk?^This will overwrite the file^     ICONS.DAT!", "OK^CANCEL"},
      {"use copy", "Use COPY first.", "OK"},
      {"quit", "QUIT ICON EDITOR?", "YES^NO"},
      {"not found", "    FATAL ERROR!^ICONS.DAT NOT FOUND!", "OK"},
      {"disk full", "    FATAL ERROR!^DISK FULL?", "OK"},
      {"too many", "ICONS.DAT holds more than^125 icons. Only the first^125 were loaded; SAVE^writes only these.", "OK"},
  };
  // A function-local static, so the list is built once and then shared by every call.
  return boxes;
}

// Matches by name and is false for a null box, so it can take monkey_.open_box() directly when no
// box is open.
bool Is(const BoxSpec* box, std::string_view name) { return box != nullptr && name == box->name; }

// What one main-loop click does; the order must match kNames in ActName, which is indexed by the
// enumerator's value.
enum class Act { kNone, kPaint, kPick, kPrevious, kNext, kFill, kPaste, kAdd, kDelete, kLoad, kSave, kCopy, kQuit };

const char* ActName(Act a) {
  static constexpr const char* kNames[] = {"nothing", "paint", "pick", "previous", "next", "fill", "paste",
                                           "add",     "delete", "load", "save",     "copy", "quit"};
  return kNames[static_cast<int>(a)];
}

// The screen's click zones, as the user sees them (inclusive).
constexpr Rect kCanvas{25, 22, 373, 271};
constexpr Rect kPicker{10, 302, 399, 337};
// The two panel columns, 412..514 and 515..620, touch, so no x falls between them; kBandTop and
// kBandBottom split 217..349 into five touching bands in the same way.
constexpr int kColumnLeft[2] = {412, 515};
constexpr int kColumnRight[2] = {514, 620};
constexpr int kBandTop[5] = {217, 237, 266, 291, 317};
constexpr int kBandBottom[5] = {236, 265, 290, 316, 349};
// kPanel[column][band] is the button at that spot: for example, x 500, y 300 lies in column 0 and
// band 3 (291..316), which is Load.
constexpr Act kPanel[2][5] = {{Act::kPrevious, Act::kFill, Act::kAdd, Act::kLoad, Act::kCopy},
                              {Act::kNext, Act::kPaste, Act::kDelete, Act::kSave, Act::kQuit}};

// What a main-loop read with this status does, by the screen's zones and the
// order in which the editor offers a click to them.
Act Decode(const pc::MouseStatus& s, uint16_t current) {
  // With no button down nothing happens, wherever the mouse is.
  if (s.buttons == 0) return Act::kNone;
  // The canvas is tested first and takes any buttons, but only with a current icon; none of the
  // later zones overlap it, so without one a canvas click ends as kNone.
  if (current != 0 && kCanvas.Holds(s.x, s.y)) return Act::kPaint;
  // Only the left button picks a colour; other buttons on the picker fall through to the panel
  // test and find nothing.
  if (kPicker.Holds(s.x, s.y) && s.buttons == pc::kLeftButton) return Act::kPick;
  for (int c = 0; c < 2; ++c) {
    if (s.x < kColumnLeft[c] || s.x > kColumnRight[c]) continue;
    for (int b = 0; b < 5; ++b) {
      if (kBandTop[b] <= s.y && s.y <= kBandBottom[b]) {
        const Act a = kPanel[c][b];
        // Fill, Paste and Copy work on the current icon, so without one the click does nothing and
        // opens no box.
        if ((a == Act::kFill || a == Act::kPaste || a == Act::kCopy) && current == 0) return Act::kNone;
        // Quit reacts only to the left button alone; any other combination on it is ignored.
        if (a == Act::kQuit && s.buttons != pc::kLeftButton) return Act::kNone;
        return a;
      }
    }
  }
  return Act::kNone;
}

// A slot as a user's other tools would leave it: mostly a proper image
// record, now and then any bytes at all.
std::vector<uint8_t> AnySlot(Rng& rng) {
  // 150 in 1000 slots are raw noise, which need not form a proper image record.
  if (rng.Chance(150)) {
    std::vector<uint8_t> bytes(kSlot);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng.Below(256));
    return bytes;
  }
  pixsmith_testing::Pixels pixels;
  // Two colours from the 16-colour range for the patterns below.
  const uint8_t a = static_cast<uint8_t>(rng.Below(16)), b = static_cast<uint8_t>(rng.Below(16));
  // Kind 0 is a flat colour a, 1 a checkerboard of 5-pixel squares in a and b, 2 per-pixel noise,
  // and 3 a diagonal ramp through all 16 colours.
  const int kind = static_cast<int>(rng.Below(4));
  for (int y = 0; y < pixsmith_testing::kH; ++y) {
    for (int x = 0; x < pixsmith_testing::kW; ++x) {
      uint8_t v = a;
      // For example, at x 7, y 2 the sum 1 + 0 is odd, which gives a.
      if (kind == 1) v = (x / 5 + y / 5) % 2 ? a : b;
      if (kind == 2) v = static_cast<uint8_t>(rng.Below(16));
      if (kind == 3) v = static_cast<uint8_t>((x + y) % 16);
      pixels[static_cast<size_t>(y * pixsmith_testing::kW + x)] = v;
    }
  }
  return pixsmith_testing::MakeSlot(pixels, static_cast<uint8_t>(rng.Below(256)));
}

class PixsmithSubject : public Subject {
 public:
  using Subject::Subject;

  const char* name() const override { return "pixsmith"; }
  // Only these two files may change during a run, and FileChanged checks each change against the
  // event before it.
  std::vector<std::string> WrittenFiles() const override { return {kLibrary, kClipboard}; }
  std::vector<std::string> DataFiles() const override { return {kLibrary, kClipboard, kPalette}; }
  const std::vector<BoxSpec>& Boxes() const override { return PixsmithBoxes(); }
  bool Shows(const pc::Picture& picture, const BoxSpec& box) const override {
    return static_cast<bool>(testing_support::ShowsBox(picture, box.text, box.buttons));
  }

  void SeedFiles(bool first) override;
  int Run(pc::Machine& m) override;
  // Both pointers are null between runs, because EndRun drops the record.
  kit::Kit* kit() override { return record_ ? &record_->kit : nullptr; }
  pixsmith::Pixsmith* pixsmith_record() override { return record_ ? &*record_ : nullptr; }
  void EndRun() override { record_.reset(); }

  void Observe(Call call) override;
  void FileChanged(const std::string& name, const std::vector<uint8_t>* bytes) override;
  void MainRead(const pc::MouseStatus& s) override;
  // True from a picker click until a read shows no button held; MainRead skips that stretch.
  bool InsideHandler() const override { return picker_wait_; }
  void BoxOpened(const BoxSpec& box) override;
  void BoxDone(const BoxSpec& box, int answer) override;
  void Finished(int code) override;

  Point Target() override;
  size_t HeldMemory() const override { return pixsmith::kStoreBytes; }
  size_t HeapForRun() override {
    Rng& rng = monkey_.rng();
    // Weights out of 1000: 79% of runs get the default heap, 20% get room for the 64000-byte store
    // plus up to 45000 bytes, and 1% get less than the store needs.
    switch (rng.Weighted({790, 200, 10})) {
      case 0: return pc::kDefaultHeapBytes;
      case 1: return static_cast<size_t>(rng.Range(64000, 64000 + 45000));
      default: return static_cast<size_t>(rng.Range(60000, 63999));  // no room for the store: exit 203
    }
  }

 private:
  // A snapshot of one event the program produced: a start-up, a main-loop read with its decoded
  // act, or a box answer; current and count hold the editor's values when it happened, and colour
  // is filled in only for reads.
  struct Event {
    enum class Kind { kNone, kStart, kRead, kBoxDone } kind = Kind::kNone;
    Act act = Act::kNone;
    pc::MouseStatus read{};
    uint16_t current = 0, count = 0;
    uint8_t colour = 0;
    const BoxSpec* box = nullptr;
    int answer = 0;
  };

  void Write(const char* name, const std::vector<uint8_t>& bytes);
  void SeedLibrary();
  void SeedClipboard();
  void SeedPalette();
  // Needs the file present and writable; a read-only file fails this just like a missing one.
  bool Openable(const char* name) { return monkey_.files()[name].exists && !monkey_.files()[name].read_only; }
  // A read-only file cannot be replaced.
  bool Refused(const char* name) { return monkey_.files()[name].exists && monkey_.files()[name].read_only; }
  // More whole records than the store has slots; bytes left over after the last whole record do
  // not count, because the division drops them.
  bool TooMany() { return Openable(kLibrary) && monkey_.files()[kLibrary].bytes.size() / kSlot > pixsmith::kStoreSlots; }
  uint16_t LoadedCount() {
    // The number of icons a successful load should bring in: whole records only, capped at the
    // store's slots.
    return static_cast<uint16_t>(std::min<size_t>(monkey_.files()[kLibrary].bytes.size() / kSlot, pixsmith::kStoreSlots));
  }
  bool BoxDoneWith(std::string_view box, int answer) const {
    // True only while pending_ is the answer to the named box with that answer; answer 1 is its
    // first button (SURE, OK or YES).
    return pending_.kind == Event::Kind::kBoxDone && Is(pending_.box, box) && pending_.answer == answer;
  }
  bool ReadOf(Act a) const { return pending_.kind == Event::Kind::kRead && pending_.act == a; }
  void CheckCounts();
  void CheckLoaded(const std::vector<uint8_t>* before);
  void CheckPaste();
  void CheckPaint();
  void CheckBoxDemanded();

  std::optional<pixsmith::Pixsmith> record_;
  Event pending_;          // the event right before the coming one
  Event pass_;             // the main-loop read whose pass is under way
  bool picker_wait_ = false;
  // The count and current icon seen at the last Observe, the baseline that CheckCounts compares
  // against.
  uint16_t prev_count_ = 0, prev_current_ = 0;
  // Set by FileChanged, then read and cleared by the next Observe.
  bool wrote_library_ = false, wrote_clipboard_ = false;
  // Set when QUIT is answered YES; Finished accepts exit code 0 only after that.
  bool quit_confirmed_ = false;
  // The store's address when it was first seen; every later Observe requires the same block.
  const uint8_t* store_ = nullptr;
  // The store as it was when Load was answered OK, which is what a failing read may leave behind.
  std::vector<uint8_t> store_before_load_;
};

// ---- Files ----

// Now and then read-only (so it counts as missing and cannot be replaced),
// now and then in lower case.
void PixsmithSubject::Write(const char* name, const std::vector<uint8_t>& bytes) {
  Rng& rng = monkey_.rng();
  // 80 in 1000 files are written read-only, and 100 in 1000 under a lower-case name.
  const bool read_only = rng.Chance(80);
  const bool lower_case = rng.Chance(100);
  monkey_.WriteFile(name, bytes, read_only, lower_case);
}

void PixsmithSubject::SeedLibrary() {
  Rng& rng = monkey_.rng();
  int records;
  // Weights out of 100: 5% empty, 50% a few records, 10% many, and 20% and 15% around the two
  // limits.
  switch (rng.Weighted({5, 50, 10, 20, 15})) {
    case 0: records = 0; break;
    case 1: records = rng.Range(1, 12); break;
    case 2: records = rng.Range(13, 94); break;
    case 3: records = rng.Range(95, 110); break;       // around the 99 of Add
    default: records = rng.Range(120, 140); break;     // around the store's 125
  }
  std::vector<uint8_t> bytes;
  for (int i = 0; i < records; ++i) {
    const auto slot = AnySlot(rng);
    bytes.insert(bytes.end(), slot.begin(), slot.end());
  }
  // One library in five gets a tail of 1..511 bytes of a single value after its whole records,
  // which LoadedCount and TooMany leave out.
  if (rng.Chance(200)) {
    const size_t more = static_cast<size_t>(rng.Range(1, 511));
    bytes.resize(bytes.size() + more, static_cast<uint8_t>(rng.Below(256)));
  }
  Write(kLibrary, bytes);
}

void PixsmithSubject::SeedClipboard() {
  Rng& rng = monkey_.rng();
  std::vector<uint8_t> bytes = AnySlot(rng);
  // 80% are left whole, 10% cut to 0..511 bytes, and 10% lengthened to 513..1200 bytes with 0x5A;
  // CheckPaste pads short ones with zeros and cuts long ones to a slot.
  switch (rng.Weighted({80, 10, 10})) {
    case 1: bytes.resize(static_cast<size_t>(rng.Range(0, 511))); break;
    case 2: bytes.resize(static_cast<size_t>(rng.Range(513, 1200)), 0x5A); break;
    default: break;
  }
  Write(kClipboard, bytes);
}

void PixsmithSubject::SeedPalette() {
  Rng& rng = monkey_.rng();
  // 48 bytes in 80% of palettes, otherwise 47 or 49 with equal odds; values stay below 64 in 90%
  // of them and may be any byte otherwise.
  const size_t size = rng.Chance(800) ? 48 : (rng.Chance(500) ? 47 : 49);
  const uint32_t top = rng.Chance(900) ? 64 : 256;
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng.Below(top));
  Write(kPalette, bytes);
}

void PixsmithSubject::SeedFiles(bool first) {
  Rng& rng = monkey_.rng();
  // At the first run each file exists with its own chance: the library 65%, the clipboard and the
  // palette 50% each.
  if (first) {
    if (rng.Chance(650)) SeedLibrary();
    if (rng.Chance(500)) SeedClipboard();
    if (rng.Chance(500)) SeedPalette();
    return;
  }
  // Between runs, a change happens only 35% of the time.
  if (!rng.Chance(350)) return;
  // The user brings other files, or takes one away.
  const char* names[] = {kLibrary, kClipboard, kPalette};
  const char* which = names[rng.Below(3)];
  // A quarter of the changes remove the chosen file; the rest write it again with fresh content
  // through Write.
  if (rng.Chance(250)) {
    monkey_.RemoveFile(which);
  } else if (which == kLibrary) {
    SeedLibrary();
  } else if (which == kClipboard) {
    SeedClipboard();
  } else {
    SeedPalette();
  }
}

void PixsmithSubject::FileChanged(const std::string& name, const std::vector<uint8_t>* bytes) {
  pixsmith::Pixsmith& p = *record_;
  if (name == kLibrary) {
    // The library may change only while pending_ is Save answered OK.
    if (!BoxDoneWith("save", 1)) Fail("unconfirmed-write", "ICONS.DAT changed without a save answered OK");
    // The expected content: the first icon_count slots of the store, in order, with nothing after
    // them.
    const std::vector<uint8_t> want(p.icon_store.begin(), p.icon_store.begin() + static_cast<ptrdiff_t>(kSlot * p.icon_count));
    // A removed file (null bytes) also fails, and is reported as 0 bytes.
    if (!bytes || *bytes != want) {
      Fail("file-content", "ICONS.DAT holds " + std::to_string(bytes ? bytes->size() : 0) + " bytes that are not slots 1.." +
                               std::to_string(p.icon_count));
    }
    wrote_library_ = true;
    monkey_.Count("library saves");
    return;
  }
  // Any other written file is the clipboard, which may change only while pending_ is a Copy read.
  if (!ReadOf(Act::kCopy)) Fail("unconfirmed-write", "ICON.TMP changed without a Copy click");
  const auto slot = pixsmith::Slot(p, p.current_icon);
  // The four-iterator std::equal also compares lengths, so the file must be exactly the current
  // slot.
  if (!bytes || !std::equal(bytes->begin(), bytes->end(), slot.begin(), slot.end())) {
    Fail("file-content", "ICON.TMP does not hold slot " + std::to_string(p.current_icon));
  }
  wrote_clipboard_ = true;
  monkey_.Count("copies");
}

// ---- Runs ----

int PixsmithSubject::Run(pc::Machine& m) {
  // Each run starts with a new record on this machine and with all tracked state reset; pending_
  // is start-up, so the first Observe checks the initial load.
  record_.emplace(m);
  pending_ = {};
  pending_.kind = Event::Kind::kStart;
  pass_ = {};
  picker_wait_ = false;
  prev_count_ = prev_current_ = 0;
  quit_confirmed_ = false;
  store_ = nullptr;
  return pixsmith::RunPixsmith(*record_);
}

// Accepted endings are a confirmed quit, a start-up on a heap too small for the store, or a
// start-up ended by a planned fault; anything else fails.
void PixsmithSubject::Finished(int code) {
  if (code == 0 && quit_confirmed_) {
    monkey_.Count("quits");
    return;
  }
  // The no-store exit counts only if the heap really was smaller than the store and the main loop
  // was never reached.
  if (code == pixsmith::kNoStoreExitCode && monkey_.machine().config().heap_bytes < pixsmith::kStoreBytes &&
      !monkey_.main_loop_reached()) {
    monkey_.Count("start-ups without room for the store");
    return;
  }
  // A start-up that cannot read its driver or backdrop ends the program;
  // with planned faults that is what a failing disk does.
  if (monkey_.faults_planned() && !monkey_.main_loop_reached() && (code == 0 || code == 2)) {
    monkey_.Count("start-ups ended by a fault");
    return;
  }
  Fail("exit", "the program ended with " + std::to_string(code) + (quit_confirmed_ ? "" : " without QUIT answered YES"));
}

// ---- Reads, boxes and what follows them ----

void PixsmithSubject::MainRead(const pc::MouseStatus& s) {
  pixsmith::Pixsmith& p = *record_;
  // After a picker click the button is still down; reads are skipped until one shows no buttons,
  // and that release read is skipped as well.
  if (picker_wait_) {
    if (s.buttons == 0) picker_wait_ = false;
    return;
  }
  // The pass before this read is over.
  if (pass_.act == Act::kPaint) CheckPaint();
  pending_ = {};
  pending_.kind = Event::Kind::kRead;
  pending_.read = s;
  pending_.current = p.current_icon;
  pending_.count = p.icon_count;
  pending_.colour = p.current_colour;
  // Decoded with the current icon of this moment, since the editor decides with it.
  pending_.act = Decode(s, p.current_icon);
  // pass_ keeps this read for CheckPaint at the next read, after Observe has already cleared
  // pending_.
  pass_ = pending_;
  if (pending_.act == Act::kPick) picker_wait_ = true;
  // ActName gives each act its own tally.
  if (pending_.act != Act::kNone) monkey_.Count(std::string("clicks: ") + ActName(pending_.act));
}

void PixsmithSubject::BoxOpened(const BoxSpec& box) {
  // The boxes allowed right after pending_; with planned faults more are allowed, since a failed
  // read or write may bring them up.
  std::vector<std::string_view> allowed;
  const bool faults = monkey_.faults_planned();
  auto load_notices = [&] {
    // The not-found notice is allowed when the library is missing or read-only, or whenever faults
    // are planned.
    if (!Openable(kLibrary) || faults) allowed.push_back("not found");
    if (TooMany()) allowed.push_back("too many");
  };
  switch (pending_.kind) {
    case Event::Kind::kStart:
      load_notices();
      break;
    case Event::Kind::kRead:
      switch (pending_.act) {
        case Act::kFill: allowed.push_back("fill"); break;
        // At kMaxIcons icons Add shows the limit notice instead of the question.
        case Act::kAdd: allowed.push_back(pending_.count >= pixsmith::kMaxIcons ? "max" : "add"); break;
        case Act::kDelete: allowed.push_back(pending_.current == 0 ? "no icon" : "delete"); break;
        case Act::kLoad: allowed.push_back("load"); break;
        case Act::kSave: allowed.push_back("save"); break;
        case Act::kQuit: allowed.push_back("quit"); break;
        case Act::kPaste:
          // Paste opens a box only when the clipboard cannot be opened; otherwise it pastes
          // without one.
          if (!Openable(kClipboard) || faults) allowed.push_back("use copy");
          break;
        default: break;
      }
      break;
    case Event::Kind::kBoxDone:
      if (BoxDoneWith("load", 1)) load_notices();
      // Disk full after a confirmed save needs a read-only library or planned faults.
      if (BoxDoneWith("save", 1) && (Refused(kLibrary) || faults)) allowed.push_back("disk full");
      break;
    case Event::Kind::kNone:
      break;
  }
  // A box outside the list fails, and the message names the event that came before it.
  if (std::find(allowed.begin(), allowed.end(), box.name) == allowed.end()) {
    std::string after = pending_.kind == Event::Kind::kRead      ? std::string("a click on ") + ActName(pending_.act)
                        : pending_.kind == Event::Kind::kBoxDone ? std::string(pending_.box->name) + " answered " + std::to_string(pending_.answer)
                        : pending_.kind == Event::Kind::kStart   ? std::string("start-up")
                                                                 : std::string("no click");
    Fail("unexpected-box", std::string(box.name) + " after " + after);
  }
}

void PixsmithSubject::BoxDone(const BoxSpec& box, int answer) {
  pixsmith::Pixsmith& p = *record_;
  // The answer replaces pending_, so the checks at the next Observe see this box and this answer.
  pending_ = {};
  pending_.kind = Event::Kind::kBoxDone;
  pending_.box = &box;
  pending_.answer = answer;
  pending_.current = p.current_icon;
  pending_.count = p.icon_count;
  // The store is copied before the load begins, so CheckLoaded can accept bytes that a failing
  // read left alone.
  if (Is(&box, "load") && answer == 1) store_before_load_ = p.icon_store;
  if (Is(&box, "quit") && answer == 1) quit_confirmed_ = true;
}

// The box the last event calls for is open now (checked at the first event
// after it).
void PixsmithSubject::CheckBoxDemanded() {
  const BoxSpec* open = monkey_.open_box();
  const char* demanded = nullptr;
  const bool faults = monkey_.faults_planned();
  if (pending_.kind == Event::Kind::kRead) {
    switch (pending_.act) {
      case Act::kFill: demanded = "fill"; break;
      case Act::kAdd: demanded = pending_.count >= pixsmith::kMaxIcons ? "max" : "add"; break;
      case Act::kDelete: demanded = pending_.current == 0 ? "no icon" : "delete"; break;
      case Act::kLoad: demanded = "load"; break;
      case Act::kSave: demanded = "save"; break;
      case Act::kQuit: demanded = "quit"; break;
      case Act::kPaste:
        // Unlike BoxOpened, this demands the notice only from the file's state; planned faults do
        // not add to it.
        if (!Openable(kClipboard)) demanded = "use copy";
        break;
      default: break;
    }
  } else if ((pending_.kind == Event::Kind::kStart || BoxDoneWith("load", 1)) && !faults) {
    if (!Openable(kLibrary)) {
      demanded = "not found";
    } else if (TooMany()) {
      demanded = "too many";
    }
  } else if (BoxDoneWith("save", 1) && !faults && Refused(kLibrary)) {
    demanded = "disk full";
  }
  // Only the demanded box satisfies this; no open box at all also fails.
  if (demanded && !Is(open, demanded)) {
    Fail("missing-box", std::string(demanded) + " did not open" + (open ? std::string(", ") + open->name + " did" : ""));
  }
}

void PixsmithSubject::Observe(Call) {
  pixsmith::Pixsmith& p = *record_;
  // The check starts once the store has been allocated; until then the store is empty and store_
  // is null.
  if (p.icon_store.size() != 0 || store_ != nullptr) {
    if (store_ == nullptr) store_ = p.icon_store.data();
    // Both size and address must match, so a reallocation or a resize fails.
    if (p.icon_store.size() != pixsmith::kStoreBytes || p.icon_store.data() != store_) {
      Fail("icon-store", "the store is no longer the block of 64000 bytes taken at start-up");
    }
  }
  // The checks run once, at the first Observe after an event, against that event and the counts
  // seen before it.
  if (pending_.kind != Event::Kind::kNone) {
    CheckBoxDemanded();
    CheckCounts();
    if (pending_.kind == Event::Kind::kStart || BoxDoneWith("load", 1)) {
      // Start-up has no earlier store to fall back on, while a load after Load OK may keep bytes
      // of the snapshot.
      CheckLoaded(pending_.kind == Event::Kind::kStart ? nullptr : &store_before_load_);
    }
    if (ReadOf(Act::kPaste)) CheckPaste();
    if (ReadOf(Act::kPick)) {
      // Picker cells are 48 by 16 pixels from 10,302, eight to a row, and the min folds edge
      // pixels into the last cell: x 399, y 337 gives column 389/48 = 8 -> 7 and row 35/16 = 2 ->
      // 1, colour 15.
      const int row = std::min((pending_.read.y - 302) / 16, 1), column = std::min((pending_.read.x - 10) / 48, 7);
      // Both the chosen colour and the framed one must be that cell's colour.
      if (p.current_colour != column + 8 * row || p.framed_colour != p.current_colour) {
        Fail("colour-pick", "a click on picker cell " + std::to_string(column + 8 * row) + " chose colour " +
                                std::to_string(p.current_colour) + " (frame at " + std::to_string(p.framed_colour) + ")");
      }
    }
    // A confirmed save wrote the library or said why it could not.
    if (BoxDoneWith("save", 1)) {
      const bool notice = Is(monkey_.open_box(), "disk full");
      // Exactly one of the two, the file write or the disk-full notice, must follow a confirmed
      // save.
      if (wrote_library_ == notice) {
        Fail("save-lost", wrote_library_ ? "DISK FULL? after the library was written" : "the save wrote nothing and said nothing");
      }
      if (notice && !Refused(kLibrary) && !monkey_.faults_planned()) Fail("save-lost", "DISK FULL? on a writable disk");
    }
    // A Copy read implies a current icon, because Decode drops Copy without one; unless the
    // clipboard is read-only or faults are planned, it must have written ICON.TMP.
    if (ReadOf(Act::kCopy) && !wrote_clipboard_ && !Refused(kClipboard) && !monkey_.faults_planned()) {
      Fail("save-lost", "a Copy with a current icon wrote no ICON.TMP");
    }
  }
  // Clearing pending_ and the write flags means each event is checked only once; the current
  // counts become the next baseline.
  pending_ = {};
  wrote_library_ = wrote_clipboard_ = false;
  prev_count_ = p.icon_count;
  prev_current_ = p.current_icon;
}

void PixsmithSubject::CheckCounts() {
  const pixsmith::Pixsmith& p = *record_;
  const uint16_t count = p.icon_count, current = p.current_icon;
  const std::string now = "count " + std::to_string(prev_count_) + " -> " + std::to_string(count) + ", current " +
                          std::to_string(prev_current_) + " -> " + std::to_string(current);
  // At every check the count stays within the store's slots and the current icon within the count.
  if (count > pixsmith::kStoreSlots || current > count) Fail("icon-count", now);
  const bool loads = pending_.kind == Event::Kind::kStart || BoxDoneWith("load", 1);
  if (loads) {
    // The open succeeded exactly when no not-found notice came.
    if (Is(monkey_.open_box(), "not found")) {
      // While the notice is up the load has changed nothing, so the count and current icon must
      // stay as before.
      if (count != prev_count_ || current != prev_current_) Fail("icon-count", "before the not-found notice: " + now);
    } else if (count != LoadedCount() || current != (count ? 1 : 0)) {
      Fail("icon-count", "after a load of " + std::to_string(monkey_.files()[kLibrary].bytes.size()) + " bytes: " + now);
    }
    // Counted only when the load changed the count or the current icon.
    if (count != prev_count_ || current != prev_current_) monkey_.Count("loads");
    return;
  }
  uint16_t want_count = prev_count_, want_current = prev_current_;
  // Add answered SURE adds one icon and makes it current; going past kMaxIcons fails even when the
  // count matches.
  if (BoxDoneWith("add", 1)) {
    want_count = static_cast<uint16_t>(prev_count_ + 1);
    want_current = want_count;
    if (want_count > pixsmith::kMaxIcons) Fail("icon-count", "Add went past 99: " + now);
  } else if (BoxDoneWith("delete", 1)) {
    // Delete answered OK drops one icon and makes the new last icon current: 3 icons give count 2,
    // current 2.
    want_count = static_cast<uint16_t>(prev_count_ - 1);
    want_current = want_count;
  } else if (pending_.kind == Event::Kind::kBoxDone && Is(pending_.box, "not found")) {
    want_current = 0;
  } else if (ReadOf(Act::kNext) && prev_current_ < prev_count_) {
    want_current = static_cast<uint16_t>(prev_current_ + 1);
  } else if (ReadOf(Act::kPrevious) && prev_current_ > 1) {
    want_current = static_cast<uint16_t>(prev_current_ - 1);
  }
  // Any other event must leave both values unchanged.
  if (count != want_count || current != want_current) {
    Fail("icon-count", now + " after " +
                           (pending_.kind == Event::Kind::kRead ? std::string("a click on ") + ActName(pending_.act)
                            : pending_.box                      ? std::string(pending_.box->name) + " answered " + std::to_string(pending_.answer)
                                                                : std::string("nothing")));
  }
}

void PixsmithSubject::CheckLoaded(const std::vector<uint8_t>* before) {
  pixsmith::Pixsmith& p = *record_;
  // There is nothing to compare when the file was not found or when start-up faults struck.
  if (Is(monkey_.open_box(), "not found") || (pending_.kind == Event::Kind::kStart && monkey_.start_faults())) return;
  const std::vector<uint8_t>& file = monkey_.files()[kLibrary].bytes;
  // Only the slots counted as loaded are compared, byte by byte against the file.
  const size_t n = kSlot * p.icon_count;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t got = p.icon_store[i];
    if (got == file[i]) continue;
    // A read that fails leaves the slots as they were.
    if (monkey_.faults_planned() && before && before->size() > i && (*before)[i] == got) continue;
    Fail("loaded", "slot " + std::to_string(i / kSlot + 1) + " byte " + std::to_string(i % kSlot) + " is " + std::to_string(got) +
                       ", the file has " + std::to_string(file[i]));
  }
}

void PixsmithSubject::CheckPaste() {
  pixsmith::Pixsmith& p = *record_;
  if (monkey_.open_box() != nullptr) return;  // "Use COPY first."
  // With no box up the paste went ahead, which needs the clipboard file to exist.
  if (!monkey_.files()[kClipboard].exists) Fail("paste", "a paste without a clipboard file");
  std::vector<uint8_t> want = monkey_.files()[kClipboard].bytes;
  // A short clipboard is padded with zeros to one slot, and a long one is cut to it.
  want.resize(kSlot, 0);
  const auto slot = pixsmith::Slot(p, p.current_icon);
  for (size_t i = 0; i < kSlot; ++i) {
    // With planned faults a zero byte is accepted, since a read may have stopped early.
    if (slot[i] == want[i] || (monkey_.faults_planned() && slot[i] == 0)) continue;
    Fail("paste", "slot " + std::to_string(p.current_icon) + " byte " + std::to_string(i) + " is " + std::to_string(slot[i]) +
                      ", the clipboard gives " + std::to_string(want[i]));
  }
  monkey_.Count("pastes");
}

void PixsmithSubject::CheckPaint() {
  const pc::MouseStatus& s = pass_.read;
  // The cell under the click, 10 pixels square from 15,12: x 47, y 35 gives column 3, row 2.
  const int c = (s.x - 15) / 10, r = (s.y - 12) / 10;
  // The left button alone paints the colour chosen at that read; any other combination paints
  // kBlankColour.
  const int colour = s.buttons == pc::kLeftButton ? pass_.colour : pixsmith::kBlankColour;
  const pc::Adapter& a = monkey_.machine().adapter;
  // Each cell has one preview pixel, offset from the preview's corner by its column and row.
  const int preview = a.Pixel(pixsmith::kPreviewLeft - 1 + c, pixsmith::kPreviewTop - 1 + r);
  // A pixel inside the cell, 4 right of and 4 below its corner at 10c+15, 10r+12.
  const int cell = a.Pixel(10 * c + 19, 10 * r + 16);
  if (preview != colour || cell != colour) {
    Fail("paint", "cell " + std::to_string(c) + "," + std::to_string(r) + " painted with buttons " + std::to_string(s.buttons) +
                      " shows " + std::to_string(cell) + ", its preview pixel " + std::to_string(preview) + ", not " +
                      std::to_string(colour));
  }
  monkey_.Count("cells painted");
}

// ---- Where the monkey clicks ----

Point PixsmithSubject::Target() {
  Rng& rng = monkey_.rng();
  // Weights out of 924: cells 250, the picker 120, panel buttons other than Quit 450, Quit 4, and
  // anywhere on screen 100.
  switch (rng.Weighted({250, 120, 450, 4, 100})) {
    case 0: {
      // A cell, often on its grid lines.
      const int c = rng.Range(1, 35), r = rng.Range(1, 25);
      return {10 * c + 15 + rng.Range(-1, 9), 10 * r + 12 + rng.Range(-1, 9)};
    }
    case 1: return PointIn(rng, kPicker);
    case 2: {
      int column, band;
      do {
        column = static_cast<int>(rng.Below(2));
        band = static_cast<int>(rng.Below(5));
      } while (column == 1 && band == 4);  // Quit has its own, small share
      return PointIn(rng, {kColumnLeft[column], kBandTop[band], kColumnRight[column], kBandBottom[band]});
    }
    case 3: return PointIn(rng, {kColumnLeft[1], kBandTop[4], kColumnRight[1], kBandBottom[4]});
    default: return {rng.Range(0, 639), rng.Range(0, 349)};
  }
}

}  // namespace

// The monkey's factory for this subject.
std::unique_ptr<Subject> MakePixsmith(Monkey& monkey) { return std::make_unique<PixsmithSubject>(monkey); }

}  // namespace soak
