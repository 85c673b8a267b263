// Which host clicks a program sees, by where the press and the release fall
// among its polls.
#include "pc/host_buttons.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/mouse_driver.h"

namespace pc {
namespace {

// A session as a string of events:
//   M K C T  a poll of the mouse, keyboard, clock or retrace status begins
//   R        the mouse poll ends in a read of function 3
//   p r      the left button is pressed, released
//   q s      the right button is pressed, released
//   f        the window loses the focus
// The result is what each read returned as buttons: one digit per read.
std::string Session(const std::string& events) {
  HostButtons host;
  MouseDriver driver(true);
  std::string seen;
  for (char e : events) {
    switch (e) {
      case 'M': host.BeginPoll(PollKind::kMouse); break;
      case 'K': host.BeginPoll(PollKind::kKeyboard); break;
      case 'C': host.BeginPoll(PollKind::kClock); break;
      case 'T': host.BeginPoll(PollKind::kRetrace); break;
      case 'R':
        seen += static_cast<char>('0' + driver.Status().buttons);
        host.MouseRead();
        break;
      case 'p': host.Press(kLeftButton); break;
      case 'r': driver.HostClick(host.Release(kLeftButton)); break;
      case 'q': host.Press(kRightButton); break;
      case 's': driver.HostClick(host.Release(kRightButton)); break;
      case 'f': host.LetGoAll(); break;
      default: ADD_FAILURE() << "unknown event " << e;
    }
    driver.HostButtons(host.held());
  }
  return seen;
}

struct Case {
  const char* what;
  const char* events;
  const char* seen;
};

TEST(HostButtons, AClickCountsOnlyWhenTheProgramWasReadingTheMouse) {
  const Case cases[] = {
      {"held across a read", "MpRMRMrRMR", "1100"},
      {"quick click within one mouse poll", "MprRMR", "10"},
      {"counted once, not again at the next read", "MprRMRMR", "100"},
      {"press in a mouse poll, release after the read", "MpRCrMR", "10"},
      {"quick click during a pause", "MRCprCMR", "00"},
      {"quick click while the keyboard is read", "MRKpKrMR", "00"},
      {"quick click while the retrace is polled", "MRTprMR", "00"},
      {"press in a pause, released at the next mouse poll", "MRCpMrR", "00"},
      {"press in a pause, held into the next read", "MRCpMRrMR", "010"},
      {"second click of a double click falls in the pause", "MprRCprCCMR", "10"},
      {"both clicks of a double click before one read", "MprprRMR", "10"},
      {"the right button by the same rule", "MqsRCqsMR", "20"},
      {"both buttons held", "MpqRrsMR", "30"},
      {"quick left while right is held in a pause", "MqRCprMRsMR", "220"},
      {"focus lost while held", "MpRfMR", "10"},
      {"focus lost drops an unseen click", "MpfrR", "0"},
      {"release without a press", "MrR", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Session(c.events), c.seen) << c.what << ": " << c.events;
}

}  // namespace
}  // namespace pc
