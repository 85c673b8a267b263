// When a host backend's poll may sleep. A program polls the mouse, the clock,
// the retrace status or the keyboard in a loop; a poll that finds nothing
// changed since the last poll of its kind can sleep until a polled value
// changes by itself or input comes, so that an idle program costs nothing.
// Pure: tested without a display, shared by the window and the page.
#pragma once

#include <array>
#include <cstdint>

#include "pc/backend.h"

namespace pc {

class Machine;

// What can make the picture differ: the adapter's and the pointer's changes.
struct ScreenState {
  uint64_t adapter = ~uint64_t{0};
  uint64_t pointer = ~uint64_t{0};
  bool operator==(const ScreenState&) const = default;
  static ScreenState Of(const Machine& m);
};

class PollPacer {
 public:
  // A poll of `kind` at `now`, whose value next changes by itself at
  // `next_change`, sees `screen`; `input` tells whether input came or the
  // program has input waiting that this poll is about to take. True when
  // something changed since the last poll of this kind.
  bool Changed(PollKind kind, uint64_t now, uint64_t next_change, const ScreenState& screen, bool input);
  // When a poll that found nothing changed wakes at the latest: the soonest
  // change of any kind of poll (a program that polls the mouse and the clock
  // in turn must see every tick), and max_wait_us from now at the most.
  uint64_t WakeAt(uint64_t now, uint64_t next_change, uint64_t max_wait_us) const;

 private:
  std::array<ScreenState, 4> seen_{};
  std::array<uint64_t, 4> next_change_{};
};

}  // namespace pc
