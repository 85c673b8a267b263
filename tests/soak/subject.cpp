/*
 * Throws a broken rule as a Violation to end the soak, and names each Call for messages, with "?"
 * for a value outside the enum.
 */
#include "tests/soak/subject.h"

namespace soak {

void Fail(const std::string& rule, const std::string& detail) { throw Violation{rule, detail}; }

const char* CallName(Call c) {
  switch (c) {
    case Call::kMouse: return "mouse read";
    case Call::kClock: return "clock read";
    case Call::kRetrace: return "retrace read";
    case Call::kKeyboard: return "keyboard read";
    case Call::kToneOn: return "speaker on";
    case Call::kToneOff: return "speaker off";
  }
  return "?";
}

}  // namespace soak
