#include "host/script/script_backend.h"

#include <algorithm>
#include <cstdio>

#include "pc/machine.h"

namespace pc {

namespace {
// Each poll moves virtual time on by this much at the most, so a waiting
// program always gets on.
constexpr uint64_t kPollQuantumUs = 1000;
// A step that the program never gives a chance to run ends the run.
constexpr uint64_t kStallLimitUs = 600ull * 1000000;

const char* WaitedFor(PollKind kind) {
  switch (kind) {
    case PollKind::kMouse: return "the mouse";
    case PollKind::kKeyboard: return "a key";
    case PollKind::kClock: return "the clock";
    case PollKind::kRetrace: return "the retrace";
  }
  return "input";
}

bool IsMouseStep(ScriptStep::Kind k) {
  using K = ScriptStep::Kind;
  return k == K::kMove || k == K::kPress || k == K::kRelease || k == K::kClick || k == K::kHold;
}

}  // namespace

ScriptBackend::ScriptBackend(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

const Picture& ScriptBackend::last_picture() const {
  // Until a display was closed, the picture is black (made once: a backend
  // is built for every run, and most runs never need it).
  static const Picture black = [] {
    Picture p;
    p.rgb.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    return p;
  }();
  return last_picture_.rgb.empty() ? black : last_picture_;
}

void ScriptBackend::Exhausted(Machine& m, PollKind kind) {
  if (next_ == steps_.size()) {
    std::fprintf(stderr, "script: the program waits for %s; the script ended\n", WaitedFor(kind));
  } else {
    std::fprintf(stderr, "script: the program waits for %s; the next step is line %d\n", WaitedFor(kind),
                 steps_[next_].line);
  }
  m.Halt(kScriptExhausted);
}

void ScriptBackend::Poll(Machine& m, PollKind kind, uint64_t next_change) {
  ++polls_;
  if (kind == PollKind::kMouse) ++mouse_reads_;
  // A keyboard poll right after another one with nothing to read is a
  // program that waits for a key.
  const bool again = kind == PollKind::kKeyboard && last_kind_ == PollKind::kKeyboard;
  last_kind_ = kind;
  const bool applied = next_ < steps_.size() && Steps(m, kind);
  const bool gated = now_ < gate_us_ || mouse_reads_ < gate_read_;
  const bool key_wait = again && m.keyboard.Empty();
  if (!applied && !m.mouse.click_pending()) {
    if (next_ == steps_.size()) {
      // The program waits for the user and no step is left (a wait at the
      // end still lets its ticks pass first).
      if ((kind == PollKind::kMouse || key_wait) && !gated) Exhausted(m, kind);
    } else if (key_wait && (IsMouseStep(steps_[next_].kind) || mouse_reads_ < gate_read_)) {
      // Only a key step, or a wait on the way to one, can end this wait.
      Exhausted(m, kind);
    }
  }
  // A step that the program never gives a chance to run ends the run.
  if (applied || gated || next_ == steps_.size()) {
    stalled_since_ = now_;
  } else if (now_ - stalled_since_ > kStallLimitUs) {
    Exhausted(m, kind);
  }
  uint64_t advance = kPollQuantumUs;
  if (next_change > now_ && next_change - now_ < advance) advance = next_change - now_;
  now_ += advance;
}

bool ScriptBackend::Steps(Machine& m, PollKind kind) {
  bool applied = false;
  while (next_ < steps_.size()) {
    const ScriptStep& s = steps_[next_];
    if (!Due(m, kind, s)) return applied;
    ++next_;
    applied = true;
    Apply(m, s);
    // An input step is the user's action for this read: what follows it
    // waits for a later one (a wait or reads step starts counting here).
    if (IsMouseStep(s.kind) || s.kind == ScriptStep::Kind::kKey) {
      while (next_ < steps_.size() &&
             (steps_[next_].kind == ScriptStep::Kind::kWait || steps_[next_].kind == ScriptStep::Kind::kReads)) {
        Apply(m, steps_[next_++]);
      }
      return true;
    }
  }
  return applied;
}

bool ScriptBackend::Due(Machine& m, PollKind kind, const ScriptStep& s) {
  using K = ScriptStep::Kind;
  if (s.kind == K::kWait || s.kind == K::kReads) return true;
  if (now_ < gate_us_ || mouse_reads_ < gate_read_) return false;
  const bool user_read = kind == PollKind::kMouse || kind == PollKind::kKeyboard;
  // The read after a click sees the button up again: the user's next mouse
  // action comes after that one.
  if (IsMouseStep(s.kind)) return kind == PollKind::kMouse && !m.mouse.click_pending() && mouse_reads_ >= click_gate_;
  if (s.kind == K::kKey) return kind == PollKind::kKeyboard && m.keyboard.Empty();
  if (s.kind == K::kShot) return user_read || after_wait_;
  return true;  // close
}

void ScriptBackend::Apply(Machine& m, const ScriptStep& s) {
  after_wait_ = s.kind == ScriptStep::Kind::kWait;
  if (s.has_position) m.mouse.HostMove(s.x, s.y);
  switch (s.kind) {
    case ScriptStep::Kind::kMove:
      break;
    case ScriptStep::Kind::kPress:
      m.mouse.HostButtons(m.mouse.held() | s.buttons);
      break;
    case ScriptStep::Kind::kRelease:
      m.mouse.HostButtons(m.mouse.held() & static_cast<uint16_t>(~s.buttons));
      break;
    case ScriptStep::Kind::kHold:
      m.mouse.HostButtons(s.buttons);
      break;
    case ScriptStep::Kind::kClick:
      m.mouse.HostClick(s.buttons);
      click_gate_ = mouse_reads_ + 2;
      break;
    case ScriptStep::Kind::kWait:
      gate_us_ = TickStart(TickOf(now_) + s.ticks);
      break;
    case ScriptStep::Kind::kReads:
      gate_read_ = mouse_reads_ + s.ticks + 1;
      break;
    case ScriptStep::Kind::kKey:
      m.keyboard.Push(s.key);
      break;
    case ScriptStep::Kind::kShot:
      if (shot_store_) {
        (*shot_store_)[s.path] = Shown(m);
      } else if (!WritePng(s.path, Shown(m))) {
        std::fprintf(stderr, "script: line %d: cannot write %s\n", s.line, s.path.c_str());
      }
      break;
    case ScriptStep::Kind::kClose:
      m.Close();
  }
}

Picture ScriptBackend::Shown(Machine& m) const {
  if (!display_open_) return last_picture();
  return ScreenAsSeen(m.adapter, m.mouse);
}

bool ScriptBackend::OpenDisplay(Machine&) {
  display_open_ = display_available_;
  return display_open_;
}

void ScriptBackend::CloseDisplay(Machine& m) {
  last_picture_ = Shown(m);
  display_open_ = false;
}

void ScriptBackend::Tone(Machine&, unsigned hz) {
  // Only changes of the speaker are worth a record.
  const unsigned sounding = tones_.empty() ? 0 : tones_.back().hz;
  if (hz != sounding) tones_.push_back({now_, hz});
}

void ScriptBackend::Finish(Machine& m, int) {
  if (display_open_) last_picture_ = Shown(m);
  if (!final_shot_.empty() && !WritePng(final_shot_, last_picture())) {
    std::fprintf(stderr, "script: cannot write %s\n", final_shot_.c_str());
  }
}

}  // namespace pc
