#include "pc/script_backend.h"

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
}  // namespace

ScriptBackend::ScriptBackend(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {
  last_picture_.rgb.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
}

void ScriptBackend::Exhausted(Machine& m, const std::string& why) {
  std::fprintf(stderr, "script: %s\n", why.c_str());
  m.Halt(kScriptExhausted);
}

void ScriptBackend::Poll(Machine& m, PollKind kind, uint64_t next_change) {
  ++polls_;
  const bool asks_input = kind == PollKind::kMouse || kind == PollKind::kKeyboard;
  if (next_ == steps_.size() && asks_input && !m.mouse.click_pending()) {
    Exhausted(m, kind == PollKind::kMouse ? "the program reads the mouse after the last step"
                                           : "the program waits for a key after the last step");
  }
  Step(m, kind);
  uint64_t advance = kPollQuantumUs;
  if (next_change > now_ && next_change - now_ < advance) advance = next_change - now_;
  now_ += advance;
}

void ScriptBackend::Step(Machine& m, PollKind kind) {
  if (next_ == steps_.size()) return;
  if (TickOf(now_) < gate_tick_) {
    stalled_since_ = now_;
    return;
  }
  const ScriptStep& s = steps_[next_];
  // A click waits until the program has read it; a key waits until the
  // program reads the keyboard and has taken the key before it.
  const bool key_waits = s.kind == ScriptStep::Kind::kKey && (kind != PollKind::kKeyboard || !m.keyboard.Empty());
  if (m.mouse.click_pending() || key_waits) {
    if (now_ - stalled_since_ > kStallLimitUs) {
      Exhausted(m, "line " + std::to_string(s.line) +
                       (key_waits ? ": the program does not read the keyboard" : ": the program does not read the mouse"));
    }
    return;
  }
  stalled_since_ = now_;
  switch (s.kind) {
    case ScriptStep::Kind::kMove:
      m.mouse.HostMove(s.x, s.y);
      break;
    case ScriptStep::Kind::kPress:
      m.mouse.HostButtons(m.mouse.held() | s.buttons);
      break;
    case ScriptStep::Kind::kRelease:
      m.mouse.HostButtons(m.mouse.held() & static_cast<uint16_t>(~s.buttons));
      break;
    case ScriptStep::Kind::kClick:
      if (s.has_position) m.mouse.HostMove(s.x, s.y);
      m.mouse.HostClick(s.buttons);
      break;
    case ScriptStep::Kind::kWait:
      gate_tick_ = TickOf(now_) + s.ticks;
      break;
    case ScriptStep::Kind::kKey:
      m.keyboard.Push(s.key);
      break;
    case ScriptStep::Kind::kShot:
      if (!WritePng(s.path, Shown(m))) std::fprintf(stderr, "script: line %d: cannot write %s\n", s.line, s.path.c_str());
      break;
  }
  ++next_;
}

Picture ScriptBackend::Shown(Machine& m) const {
  if (!display_open_) return last_picture_;
  Picture p = RenderScreen(m.adapter);
  if (m.mouse.visible()) DrawPointer(p, m.mouse.x(), m.mouse.y());
  return p;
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
  if (!final_shot_.empty() && !WritePng(final_shot_, last_picture_)) {
    std::fprintf(stderr, "script: cannot write %s\n", final_shot_.c_str());
  }
}

}  // namespace pc
