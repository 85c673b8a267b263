#include "host/polled_backend.h"

#include "pc/machine.h"

namespace pc {

void PolledBackend::Poll(Machine& m, PollKind kind, uint64_t next_change) {
  const HostButtons::PollScope poll(buttons_, *this, kind);
  const bool events = TakeInput(m);

  uint64_t now = Now();
  // Input came, or the program has input waiting that it is about to take.
  const bool input = events || (kind == PollKind::kKeyboard && m.keyboard.Available()) ||
                     (kind == PollKind::kMouse && m.mouse.click_pending());
  const bool changed = pacer_.Changed(kind, now, next_change, ScreenState::Of(m), input);

  if (PictureStale(m) && now - last_present_us_ >= kPresentIntervalUs) Present(m);
  if (changed) {
    Busy(m);
    return;
  }

  // Nothing happened since the last poll of this kind: show what is pending
  // and wait until a polled value changes by itself or input comes. A
  // program that polls several things in turn (the mouse, then the clock)
  // wakes for the change of any of them.
  if (PictureStale(m)) Present(m);
  now = Now();
  const uint64_t wake = pacer_.WakeAt(now, next_change, kMaxWaitUs);
  if (wake <= now) return;
  Wait(m, kind, wake - now);
}

void PolledBackend::SetShown(bool shown) {
  shown_ = shown;
  must_present_ = true;
}

bool PolledBackend::PictureStale(const Machine& m) const {
  if (!shown_) return false;
  return must_present_ || !(presented_ == ScreenState::Of(m));
}

void PolledBackend::Present(Machine& m) {
  presented_ = ScreenState::Of(m);
  must_present_ = false;
  last_present_us_ = Now();
  Show(m);
}

void PolledBackend::HostButton(Machine& m, uint16_t bit, bool down, uint64_t at, bool on_picture) {
  if (down) {
    buttons_.Press(bit, at, on_picture);
  } else {
    m.mouse.HostClick(buttons_.Release(bit));
  }
  m.mouse.HostButtons(buttons_.held());
}

void PolledBackend::FocusLost(Machine& m) {
  buttons_.LetGoAll();
  m.mouse.HostButtons(0);
}

}  // namespace pc
