#include "host/script/session_recorder.h"

#include <algorithm>
#include <utility>

#include "host/script/script_names.h"

namespace pc {

namespace {

// The buttons by name; none for the left one alone where a step means the
// left button when none is named.
std::string Buttons(uint16_t bits, bool left_is_default) {
  if (left_is_default && bits == kLeftButton) return "";
  return ScriptButtonNames(bits);
}

}  // namespace

SessionRecorder::SessionRecorder(std::ostream& out, std::string_view program, std::string_view date) : out_(out) {
  out_ << "# " << program << ", recorded " << date << "\n";
  out_.flush();
}

std::string SessionRecorder::Position(int16_t x, int16_t y) const {
  if (placed_ && x == x_ && y == y_) return "";
  return " " + std::to_string(x) + " " + std::to_string(y);
}

void SessionRecorder::Step(const std::string& step, uint64_t read, uint64_t tick) {
  if (held_ != 0) {
    // A button is held: every read counts, so the next step waits for as
    // many reads as the program made in between.
    if (read > step_read_ + 1) out_ << "reads " << read - step_read_ - 1 << "\n";
  } else if (tick > step_tick_) {
    out_ << "wait " << tick - step_tick_ << "\n";
  }
  step_read_ = read;
  step_tick_ = tick;
  if (!step.empty()) out_ << step << "\n";
  out_.flush();
}

void SessionRecorder::Start(uint64_t tick) {
  if (started_) return;
  started_ = true;
  step_tick_ = tick;
}

void SessionRecorder::MouseRead(const MouseStatus& s, const PointerLimits& limits, uint64_t tick) {
  ++reads_;
  Start(tick);
  FlushTyped();
  // Limits the program set since have moved the script's pointer too.
  if (placed_) {
    x_ = std::clamp(x_, limits.min_x, limits.max_x);
    y_ = std::clamp(y_, limits.min_y, limits.max_y);
  }
  if (press_) {
    const int16_t px = std::clamp(press_->x, limits.min_x, limits.max_x);
    const int16_t py = std::clamp(press_->y, limits.min_y, limits.max_y);
    const bool click = s.buttons == held_ && s.x == px && s.y == py;
    FlushPress(click);
    if (placed_) {
      x_ = std::clamp(x_, limits.min_x, limits.max_x);
      y_ = std::clamp(y_, limits.min_y, limits.max_y);
    }
    if (click) return;  // this read saw the button up, as the click gives it
  }
  const bool moved = !placed_ || s.x != (move_ ? move_->x : x_) || s.y != (move_ ? move_->y : y_);
  if (s.buttons == held_) {
    if (!moved) return;
    if (held_ == 0) {
      move_ = Held{0, s.x, s.y, reads_, tick};
      return;
    }
    Step("move " + std::to_string(s.x) + " " + std::to_string(s.y), reads_, tick);
    x_ = s.x, y_ = s.y;
    return;
  }
  move_.reset();  // the step takes the pointer there itself
  const uint16_t added = s.buttons & static_cast<uint16_t>(~held_);
  const uint16_t removed = held_ & static_cast<uint16_t>(~s.buttons);
  if (removed == 0) {
    press_ = Held{added, s.x, s.y, reads_, tick};
    return;
  }
  Step((added == 0 ? "release" + Buttons(removed, true) : "hold" + Buttons(s.buttons, false)) + Position(s.x, s.y),
       reads_, tick);
  held_ = s.buttons;
  x_ = s.x, y_ = s.y, placed_ = true;
}

void SessionRecorder::KeyRead(Key key, uint64_t tick) {
  Start(tick);
  if (press_) {
    keys_after_press_.push_back({key, reads_, tick});
    return;
  }
  TakeKey({key, reads_, tick});
}

void SessionRecorder::TakeKey(const KeyTaken& k) {
  FlushMove();
  const bool printable = k.key.code >= 32 && k.key.code <= 126;
  if (printable && !typed_.empty() && typed_reads_ == k.reads) {
    typed_ += static_cast<char>(k.key.code);
    return;
  }
  FlushTyped();
  if (printable) {
    Step("", k.reads, k.tick);
    typed_ = static_cast<char>(k.key.code);
    typed_reads_ = k.reads;
    return;
  }
  Step("key " + ScriptKeyName(k.key), k.reads, k.tick);
}

void SessionRecorder::Closed(uint64_t tick) {
  FlushPress(false);
  FlushTyped();
  FlushMove();
  Step("close", reads_, tick);
}

void SessionRecorder::Finish() {
  // The program ended after the read that saw the press: no read sees it
  // held any more, so it was a click.
  FlushPress(true);
  FlushTyped();
  FlushMove();
  out_.flush();
}

void SessionRecorder::FlushPress(bool click) {
  if (!press_) return;
  const Held p = *press_;
  press_.reset();
  // Presses and clicks always say where: that is what a reader looks for.
  Step((click ? "click" : "press") + Buttons(p.buttons, true) + " " + std::to_string(p.x) + " " + std::to_string(p.y),
       p.read, p.tick);
  if (!click) held_ |= p.buttons;
  x_ = p.x, y_ = p.y, placed_ = true;
  std::vector<KeyTaken> keys;
  keys.swap(keys_after_press_);
  for (const KeyTaken& k : keys) TakeKey(k);
}

void SessionRecorder::FlushMove() {
  if (!move_) return;
  const Held m = *move_;
  move_.reset();
  if (placed_ && m.x == x_ && m.y == y_) return;
  Step("move " + std::to_string(m.x) + " " + std::to_string(m.y), m.read, m.tick);
  x_ = m.x, y_ = m.y, placed_ = true;
}

void SessionRecorder::FlushTyped() {
  if (typed_.empty()) return;
  // A blank at the end of a line is easily lost: those go as key codes.
  size_t end = typed_.size();
  while (end > 0 && typed_[end - 1] == ' ') --end;
  if (end > 0) out_ << "type " << typed_.substr(0, end) << "\n";
  for (size_t i = end; i < typed_.size(); ++i) out_ << "key code 32\n";
  typed_.clear();
  out_.flush();
}

}  // namespace pc
