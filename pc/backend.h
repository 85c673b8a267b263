// What the machine needs from the world around it: time, input, a place to
// show the screen and the speaker. Three backends exist: a window and a
// browser page for people, and a script for tests and automation.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace pc {

class Machine;

// Which service a program is polling.
enum class PollKind { kMouse, kClock, kRetrace, kKeyboard };

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

class Backend {
 public:
  virtual ~Backend() = default;

  // Microseconds since the machine started.
  virtual uint64_t Now() = 0;

  // Every poll of the mouse, the clock, the retrace status or the keyboard
  // comes here before the service reads its state. The backend feeds pending
  // input into the machine's devices and shows the screen when due. When
  // nothing has changed since the previous poll it may block until
  // next_change (the time the polled value changes by itself) or new input.
  virtual void Poll(Machine& m, PollKind kind, uint64_t next_change) = 0;

  // The graphics screen is entered (InitGraph) or left (CloseGraph). False
  // when no display can be opened.
  virtual bool OpenDisplay(Machine& m) = 0;
  virtual void CloseDisplay(Machine& m) = 0;

  // The speaker: a square wave at hz, or silence for 0.
  virtual void Tone(Machine& m, unsigned hz) = 0;

  // The program has ended with this exit code.
  virtual void Finish(Machine& m, int exit_code) = 0;
};

}  // namespace pc
