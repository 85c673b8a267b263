// What the window and the page share: a backend that takes the host's input
// when the program polls, shows the picture when it has changed (at most
// every kPresentIntervalUs while the program keeps busy, at once before it
// waits), and, when nothing has changed since the last poll of a kind, waits
// until a polled value changes by itself or input comes. The hosts differ
// only in how they take input, show the screen and wait.
#pragma once

#include <cstdint>

#include "host/poll_pacer.h"
#include "pc/backend.h"
#include "pc/host_buttons.h"

namespace pc {

class PolledBackend : public Backend {
 public:
  // A changed picture is shown at most this often while the program keeps
  // busy; before the backend waits it is shown at once.
  static constexpr uint64_t kPresentIntervalUs = 16000;
  // The longest a poll waits, so that a request to end is seen even by a
  // program that waits for nothing in particular.
  static constexpr uint64_t kMaxWaitUs = 250000;

  void Poll(Machine& m, PollKind kind, uint64_t next_change) final;

 protected:
  // Takes the host's pending input into the devices; whether there was any.
  virtual bool TakeInput(Machine& m) = 0;
  // Shows the screen as it is now.
  virtual void Show(Machine& m) = 0;
  // Waits up to wait_us for input (which it then takes) on behalf of a poll
  // of this kind.
  virtual void Wait(Machine& m, PollKind kind, uint64_t wait_us) = 0;
  // A poll that found something changed, after the picture was seen to.
  virtual void Busy(Machine&) {}

  // The screen is shown from now on (the display opened), or no longer.
  void SetShown(bool shown);
  bool shown() const { return shown_; }
  // The host lost what it showed (exposed, resized, a new device): the next
  // poll shows the screen again.
  void ShowAgain() { must_present_ = true; }
  bool PictureStale(const Machine& m) const;
  // Shows the screen now and notes what was shown.
  void Present(Machine& m);

  // A button of the host went down (at `at` on this backend's clock, over
  // the picture or not) or up.
  void HostButton(Machine& m, uint16_t bit, bool down, uint64_t at, bool on_picture = true);
  // The host lost the focus: buttons let go elsewhere are never reported.
  void FocusLost(Machine& m);

 private:
  bool shown_ = false;
  ScreenState presented_;
  bool must_present_ = true;
  uint64_t last_present_us_ = 0;
  // What each kind of poll saw last, and when it said its value changes next.
  PollPacer pacer_;
  // The mouse buttons, as the program's reads can see them.
  HostButtons buttons_;
};

}  // namespace pc
