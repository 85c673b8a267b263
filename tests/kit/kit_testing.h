// The two ways a program can ask the kit to work, under a name of the tests'
// own: with the graphics kernel's mode and text style as they are, or with
// mode 10h set at start-up and the default text style set before each box.
#pragma once

#include "kit/kit.h"

namespace kit_testing {

inline constexpr kit::Description kKernelMode{.name = "TESTER"};
inline constexpr kit::Description kOwnMode{.name = "TESTER", .sets_mode_10h = true, .box_sets_text_style = true};

}  // namespace kit_testing
