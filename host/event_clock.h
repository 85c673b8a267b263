// When a host's input events happened, on a clock of ours. A window system
// stamps each event with a millisecond clock of its own (X: the server's,
// possibly on another machine); both clocks wrap at 32 bits. An event reaches
// us only after it happened, so the host's clock leads ours by at least its
// stamp minus our clock at the event's arrival; the event that came quickest
// tells the lead best. Pure: tested without a display.
#pragma once

#include <cstdint>

namespace pc {

class EventClock {
 public:
  // Two clocks drift apart by less than a millisecond in this many: a lead
  // learned that long ago counts for a millisecond less, so that a drift
  // never leaves events dated too early.
  static constexpr uint32_t kDriftMs = 10000;

  // An event the host stamped host_ms arrives when our clock reads now_ms.
  // Returns when it happened on our clock: never after now_ms.
  uint32_t Arrived(uint32_t host_ms, uint32_t now_ms);

 private:
  bool known_ = false;
  int64_t lead_ = 0;      // the host's clock minus ours, as best known
  uint32_t learned_ = 0;  // our clock when the lead was learned
};

}  // namespace pc
