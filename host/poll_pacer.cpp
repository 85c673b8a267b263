/*
 * Remembers, for each poll kind, the screen state and the next self-change it last reported, to
 * tell a changed poll from an idle one and to say when an idle one wakes.
 */
#include "host/poll_pacer.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

ScreenState ScreenState::Of(const Machine& m) { return {m.adapter.generation(), m.mouse.generation()}; }

bool PollPacer::Changed(PollKind kind, uint64_t now, uint64_t next_change, const ScreenState& screen, bool input) {
  const size_t k = static_cast<size_t>(kind);
  // The stored next change starts at 0, so the first poll of a kind always counts as changed.
  const bool changed = input || !(screen == seen_[k]) || now >= next_change_[k];
  seen_[k] = screen;
  next_change_[k] = next_change;
  return changed;
}

uint64_t PollPacer::WakeAt(uint64_t now, uint64_t next_change, uint64_t max_wait_us) const {
  uint64_t wake = std::min(next_change, now + max_wait_us);
  for (uint64_t other : next_change_) {
    if (other > now) wake = std::min(wake, other);
  }
  return wake;
}

}  // namespace pc
