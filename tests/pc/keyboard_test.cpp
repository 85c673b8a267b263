// The BIOS keyboard buffer.
#include <gtest/gtest.h>

#include "pc/keyboard.h"

namespace {

// An extended key is pushed with a zero character. It reads back as 0, and the next Read returns
// its scan code, 75 for left.
TEST(Keyboard, ExtendedKeyReadsAsZeroThenItsScanCode) {
  pc::Keyboard kb;
  kb.Push({'a', 0});
  kb.Push({0, pc::scan::kLeft});
  kb.Push({13, 0});
  EXPECT_EQ(kb.Read(), 'a');
  EXPECT_EQ(kb.Read(), 0);
  EXPECT_TRUE(kb.Available());
  EXPECT_EQ(kb.Read(), 75);
  EXPECT_EQ(kb.Read(), 13);
  EXPECT_FALSE(kb.Available());
}

// Push returns false for the sixteenth key and drops it, and the fifteen kept keys read back in
// order.
TEST(Keyboard, TypeAheadHoldsFifteenKeysAndDropsTheRest) {
  pc::Keyboard kb;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(kb.Push({static_cast<uint8_t>('a' + i), 0}));
  EXPECT_FALSE(kb.Push({'z', 0}));
  std::string got;
  while (kb.Available()) got.push_back(static_cast<char>(kb.Read()));
  EXPECT_EQ(got, "abcdefghijklmno");
}

}  // namespace
