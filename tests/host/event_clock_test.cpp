// When a host's stamped events happened on our clock: learned from the
// events that came quickest, whichever clock wraps, never after arrival.
#include "host/event_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pc {
namespace {

struct Arrival {
  uint32_t host_ms;
  uint32_t now_ms;
  uint32_t happened;  // on our clock
};

struct Case {
  const char* what;
  std::vector<Arrival> arrivals;
};

TEST(EventClock, DatesEachEventByTheQuickestArrivalSeen) {
  const Case cases[] = {
      {"the first event is dated at its arrival", {{11000, 10000, 10000}}},
      {"held up by a long write",
       {{11000, 10000, 10000}, {11200, 10200, 10200}, {12000, 12500, 11000}, {12010, 12500, 11010}}},
      {"a quicker event teaches a larger lead",
       {{11000, 10300, 10300}, {12000, 11000, 11000}, {13000, 14000, 12000}}},
      {"the host's clock wraps",
       {{0xFFFFFF00u, 100, 100}, {0x100, 1000, 612}, {0x200, 868, 868}}},
      {"our clock wraps", {{500, 0xFFFFFF00u, 0xFFFFFF00u}, {900, 0x200, 0x90}}},
      {"the host's clock far behind ours", {{5, 3'000'000'000u, 3'000'000'000u}, {105, 3'000'000'900u, 3'000'000'100u}}},
      // Learned long ago, a lead counts for less: a millisecond every ten
      // seconds, so a drift between two machines never dates events too early.
      {"an old lead fades", {{1000, 0, 0}, {101'000, 100'005, 100'005}, {101'300, 100'400, 100'305}}},
      {"a lead a second old still holds", {{1000, 0, 0}, {1995, 1000, 995}}},
  };
  for (const Case& c : cases) {
    EventClock clock;
    for (size_t i = 0; i < c.arrivals.size(); ++i) {
      const Arrival& a = c.arrivals[i];
      EXPECT_EQ(clock.Arrived(a.host_ms, a.now_ms), a.happened) << c.what << ", event " << i;
    }
  }
}

}  // namespace
}  // namespace pc
