/*
 * Dates host input events on our clock from the smallest lead seen, decayed for drift.
 */
#include "host/event_clock.h"

namespace pc {

uint32_t EventClock::Arrived(uint32_t host_ms, uint32_t now_ms) {
  const int64_t seen = static_cast<int32_t>(host_ms - now_ms);
  // A lead of 500 learned 20000 ms ago counts as 498.
  const int64_t lead = known_ ? lead_ - (now_ms - learned_) / kDriftMs : seen;
  if (!known_ || seen >= lead) {
    known_ = true;
    lead_ = seen;
    learned_ = now_ms;
    return now_ms;
  }
  return now_ms - static_cast<uint32_t>(lead - seen);
}

}  // namespace pc
