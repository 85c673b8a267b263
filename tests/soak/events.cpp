// The events of a run (every poll and every speaker change) and the rules
// checked at them: the pointer, the mouse limits, the DOS memory, the boxes
// on the screen and their answers, the exit code and the stalls.
#include "tests/soak/monkey.h"

#include <algorithm>
#include <array>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/screen_text.h"
#include "tests/support/shell_files.h"

namespace soak {

namespace {

constexpr uint64_t kStallLimitUs = 600ull * 1000000;
constexpr uint64_t kPollQuantumUs = 1000;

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

}  // namespace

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

}  // namespace soak
