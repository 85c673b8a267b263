/*
 * Each query lays the box out afresh with the screen-text support and reads one answer from that
 * layout.
 */
#include "tests/soak/boxes.h"

#include "tests/support/screen_text.h"

namespace soak {

int LineCount(const BoxSpec& box) { return testing_support::LayOutBox(box.text, box.buttons).n(); }
int LabelCount(const BoxSpec& box) { return testing_support::LayOutBox(box.text, box.buttons).m(); }
int ButtonUnder(const BoxSpec& box, int x) { return testing_support::LayOutBox(box.text, box.buttons).ButtonUnder(x); }

}  // namespace soak
