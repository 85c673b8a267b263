// SDL stamps an event with its own clock when it takes the event from the
// window system, and a program takes events only when it polls: a click made
// while the program was busy would look as if it was made at the next poll.
// On X the server's time of each button event comes in the window-system
// message that SDL hands over just before the event (SDL_SYSWMEVENT). This
// puts that time, on SDL's clock, into the button event's timestamp, and keeps
// those messages out of the event queue. Elsewhere timestamps stay SDL's own.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>

#include "host/event_clock.h"

namespace pc {

class XEventTimes {
 public:
  XEventTimes() = default;
  ~XEventTimes() { Stop(); }
  XEventTimes(const XEventTimes&) = delete;
  XEventTimes& operator=(const XEventTimes&) = delete;

  // With SDL's video up, before its window is made (SDL's event filter is one
  // per process, and setting it drops the events queued so far).
  void Start();
  void Stop();

 private:
  static int Filter(void* self, SDL_Event* e);

  bool started_ = false;
  EventClock clock_;
  // The time of the last message, on SDL's clock, when it was of a button.
  std::optional<uint32_t> button_time_;
};

}  // namespace pc
