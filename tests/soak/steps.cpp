// The monkey's steps: a seeded random user's moves, clicks, presses, waits
// and keys, made up as the program polls and applied to the machine.
#include "tests/soak/monkey.h"

#include <chrono>
#include <ostream>
#include <sstream>

namespace soak {

// One user action, made up by MakeStep and carried out by ApplyStep; x and y count only when
// positioned, buttons for clicks, presses and releases, ticks for waits, and key for keys.
struct Monkey::Step {
  enum class Kind { kMove, kPress, kRelease, kClick, kWait, kKey } kind = Kind::kWait;
  int x = 0, y = 0;
  bool positioned = false;
  uint16_t buttons = 0;
  uint32_t ticks = 0;
  pc::Key key{};
};

namespace {

uint16_t AnyButtons(Rng& rng) {
  // Bit sets of buttons, single buttons first; with weights out of 100, the first button alone is
  // half of all choices.
  static constexpr uint16_t kCombos[] = {1, 2, 4, 3, 5, 6, 7};
  return kCombos[rng.Weighted({50, 18, 10, 8, 5, 4, 5})];
}

// A key of any kind; `end_weight` out of 1000 for Enter and for Esc each.
pc::Key AnyKey(Rng& rng, uint32_t end_weight) {
  // The other weights: printable 600, Backspace 90, other control codes 50, high codes 50, named
  // and function keys 80, any scan code 30, and Esc end_weight / 2 + 1.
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
      // Half of these are one of the twelve named keys; sizeof works as the count because each
      // entry is one byte.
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
  // Keys are wanted only at a keyboard poll while the subject waits for typing.
  const bool keys_wanted = kind == pc::PollKind::kKeyboard && subject_->WaitsForKeys();
  const bool in_box = box_ != nullptr;
  // Clicks only where the program reads them at once: a click left pending
  // while the program waits for keys would hold back every later step.
  const bool may_click = kind == pc::PollKind::kMouse;
  size_t choice;
  if (keys_wanted) {
    // The index order is move, click, press, release, wait, key; while typing there are no clicks
    // and 87% of steps are keys.
    choice = rng_.Weighted({3, 0, 2, 2, 6, 87});
  } else if (in_box) {
    choice = rng_.Weighted({15, may_click ? 40u : 0u, 10, 12, 15, 8});
  } else {
    choice = rng_.Weighted({16, may_click ? 32u : 0u, 9, 10, 28, 5});
  }
  // The mood, 1..3, is picked once when a typing session starts and is held until a mouse poll
  // outside typing resets it to 0.
  if (keys_wanted && editor_mood_ == 0) editor_mood_ = static_cast<uint32_t>(rng_.Weighted({50, 40, 10}) + 1);
  if (!keys_wanted && kind == pc::PollKind::kMouse) editor_mood_ = 0;
  auto where = [&](Step& st) {
    Point p;
    if (in_box) {
      // Inside a box, 70% of x values lie in the mouse's range widened by 20 pixels on each side.
      p = {rng_.Chance(700) ? rng_.Range(mouse.min_x() - 20, mouse.max_x() + 20) : rng_.Range(0, 639), rng_.Range(0, 349)};
    } else if (rng_.Chance(800)) {
      p = subject_->Target();
    } else {
      // The rest may fall up to 20 pixels off the screen on any side.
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
      // One click in ten happens wherever the mouse already is.
      if (rng_.Chance(900)) where(s);
      break;
    case 2:
      s.kind = Kind::kPress;
      s.buttons = AnyButtons(rng_);
      break;
    case 3:
      s.kind = Kind::kRelease;
      // Releases all three buttons when nothing is held or in 60% of cases; otherwise it releases
      // a random subset of the held buttons, which may be empty.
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
      // kEnd[0] serves keys outside a session, while moods 1, 2 and 3 give Enter the weights 60,
      // 15 and 3.
      s.key = AnyKey(rng_, kEnd[keys_wanted ? editor_mood_ : 0]);
      break;
    }
  }
  return s;
}

void Monkey::ApplyStep(pc::PollKind kind) {
  // A fault that is due goes in before the step is made.
  InjectDueFault();
  const Step s = MakeStep(kind);
  ++figures_.steps;
  if (options_.progress != 0 && figures_.steps % options_.progress == 0) {
    *log_ << "monkey: " << figures_.steps << " steps, " << figures_.runs << " runs, "
          << std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count() << " s" << std::endl;
  }
  // Each step uses up one unit of the run's budget while any is left.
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
      // A full keyboard buffer drops the key, and the subject is told only of keys that went in.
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

}  // namespace soak
