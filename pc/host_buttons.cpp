/*
 * Keeps the spans of time in which the program was reading the mouse. A press made inside one is
 * marked unseen, so Release still reports it once even when it is let go before the next read, and
 * MouseRead clears that mark.
 */
#include "pc/host_buttons.h"

namespace pc {

bool HostButtons::Span::Covers(uint64_t at) const {
  if (from == kNever) return false;
  return from <= at + kSlackUs && (to == kNever || at <= to + kSlackUs);
}

void HostButtons::BeginPoll(PollKind kind, uint64_t now) {
  // A poll that begins within kLoopGapUs of the last read continues the same span by reopening its
  // end. Otherwise a new span starts and the old one is kept.
  const bool loop = after_read_ && now - span_.to <= kLoopGapUs;
  after_read_ = false;
  if (kind != PollKind::kMouse) return;
  if (loop) {
    span_.to = kNever;
  } else {
    previous_span_ = span_;
    span_ = Span{now, kNever};
  }
}

void HostButtons::MouseRead(uint64_t now) {
  span_.to = now;
  after_read_ = true;
  unseen_ = 0;
}

bool HostButtons::ReadingAt(uint64_t at) const { return span_.Covers(at) || previous_span_.Covers(at); }

void HostButtons::Press(uint16_t bits, uint64_t at, bool on_picture) {
  // Not held, its release is no click either.
  if (!on_picture) return;
  held_ |= bits;
  if (ReadingAt(at)) {
    unseen_ |= bits;
  } else {
    unseen_ &= static_cast<uint16_t>(~bits);
  }
}

uint16_t HostButtons::Release(uint16_t bits) {
  bits &= held_;
  held_ &= static_cast<uint16_t>(~bits);
  const uint16_t click = bits & unseen_;
  unseen_ &= static_cast<uint16_t>(~bits);
  return click;
}

void HostButtons::LetGoAll() {
  held_ = 0;
  unseen_ = 0;
}

}  // namespace pc
