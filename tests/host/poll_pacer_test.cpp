// When a host backend's poll may sleep, and until when.
#include "host/poll_pacer.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

constexpr ScreenState kQuiet{1, 1};

TEST(PollPacer, APollSeesAChangeOnlyWhenSomethingChangedSinceTheLastOfItsKind) {
  PollPacer pacer;
  // The first poll of a kind always counts as a change.
  EXPECT_TRUE(pacer.Changed(PollKind::kMouse, 0, kNever, kQuiet, false));
  EXPECT_FALSE(pacer.Changed(PollKind::kMouse, 10, kNever, kQuiet, false));
  EXPECT_TRUE(pacer.Changed(PollKind::kMouse, 20, kNever, kQuiet, true)) << "input came";
  EXPECT_TRUE(pacer.Changed(PollKind::kMouse, 30, kNever, {2, 1}, false)) << "the picture changed";
  EXPECT_TRUE(pacer.Changed(PollKind::kMouse, 40, kNever, {2, 2}, false)) << "the pointer changed";
  EXPECT_FALSE(pacer.Changed(PollKind::kMouse, 50, kNever, {2, 2}, false));
  // The clock's value changes by itself at 100: a poll at or after it counts.
  EXPECT_TRUE(pacer.Changed(PollKind::kClock, 50, 100, {2, 2}, false));
  EXPECT_FALSE(pacer.Changed(PollKind::kClock, 99, 100, {2, 2}, false));
  EXPECT_TRUE(pacer.Changed(PollKind::kClock, 100, 200, {2, 2}, false));
  // Each kind keeps its own record: the picture changed since the last
  // mouse poll, though the clock poll already saw it.
  EXPECT_TRUE(pacer.Changed(PollKind::kClock, 120, 200, {3, 2}, false));
  EXPECT_TRUE(pacer.Changed(PollKind::kMouse, 130, kNever, {3, 2}, false));
}

TEST(PollPacer, AnIdlePollWakesForTheSoonestChangeOfAnyKind) {
  PollPacer pacer;
  pacer.Changed(PollKind::kClock, 0, 5000, kQuiet, false);
  pacer.Changed(PollKind::kMouse, 10, kNever, kQuiet, false);
  // The mouse never changes by itself, but the clock's tick comes at 5000.
  EXPECT_EQ(pacer.WakeAt(10, kNever, 100000), 5000u);
  // At most max_wait from now.
  EXPECT_EQ(pacer.WakeAt(10, kNever, 1000), 1010u);
  // A change already passed is not waited for.
  EXPECT_EQ(pacer.WakeAt(6000, kNever, 100000), 106000u);
  EXPECT_EQ(pacer.WakeAt(10, 300, 100000), 300u);
}

}  // namespace
}  // namespace pc
