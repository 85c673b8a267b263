// Which host clicks a program sees, by when the press was made among the
// program's polls, whenever the backend takes it in.
#include "pc/host_buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/mouse_driver.h"

namespace pc {
namespace {

// A session as a string of events:
//   M K C T  a poll of the mouse, keyboard, clock or retrace status begins
//   R        the mouse poll ends in a read of function 3
//   p r      the left button is pressed, released
//   q s      the right button is pressed, released
//   o        the left button is pressed on the border around the picture
//   f        the window loses the focus
//   .        a millisecond passes (each other event takes 10 microseconds)
//   _        a second passes: the program is busy (writing, drawing, pausing)
//   < >      the next press is stamped a millisecond early, late: hosts stamp
//            events in whole milliseconds
// As a host does, the backend takes in presses and releases only at a poll:
// when the next poll begins, or within a mouse poll just before its read.
// The result is what each read returned as buttons: one digit per read.
std::string Session(const std::string& events) {
  HostButtons host;
  MouseDriver driver(true);
  std::string seen;
  uint64_t now = 5'000'000;
  int64_t stamp_error = 0;
  struct Input {
    char what;
    uint64_t at;
  };
  std::vector<Input> queued;
  const auto take_in = [&] {
    for (const Input& in : queued) {
      switch (in.what) {
        case 'p': host.Press(kLeftButton, in.at); break;
        case 'q': host.Press(kRightButton, in.at); break;
        case 'o': host.Press(kLeftButton, in.at, false); break;
        case 'r': driver.HostClick(host.Release(kLeftButton)); break;
        case 's': driver.HostClick(host.Release(kRightButton)); break;
      }
      driver.HostButtons(host.held());
    }
    queued.clear();
  };
  for (char e : events) {
    switch (e) {
      case 'M': host.BeginPoll(PollKind::kMouse, now); take_in(); break;
      case 'K': host.BeginPoll(PollKind::kKeyboard, now); take_in(); break;
      case 'C': host.BeginPoll(PollKind::kClock, now); take_in(); break;
      case 'T': host.BeginPoll(PollKind::kRetrace, now); take_in(); break;
      case 'R':
        take_in();
        seen += static_cast<char>('0' + driver.Status().buttons);
        host.MouseRead(now);
        break;
      case 'p':
      case 'q':
      case 'o':
        queued.push_back({e, static_cast<uint64_t>(static_cast<int64_t>(now) + stamp_error)});
        stamp_error = 0;
        break;
      case 'r':
      case 's': queued.push_back({e, now}); break;
      case 'f':
        take_in();
        host.LetGoAll();
        driver.HostButtons(host.held());
        break;
      case '.': now += 1000; break;
      case '_': now += 1'000'000; break;
      case '<': stamp_error = -1000; break;
      case '>': stamp_error = 1000; break;
      default: ADD_FAILURE() << "unknown event " << e;
    }
    now += 10;
  }
  return seen;
}

struct Case {
  const char* what;
  const char* events;
  const char* seen;
};

template <size_t N>
void Check(const Case (&cases)[N]) {
  for (const Case& c : cases) EXPECT_EQ(Session(c.events), c.seen) << c.what << ": " << c.events;
}

TEST(HostButtons, AClickCountsOnlyWhenTheProgramWasReadingTheMouse) {
  const Case cases[] = {
      {"held across a read", "MpRMRMrRMR", "1100"},
      {"quick click within one mouse poll", "MprRMR", "10"},
      {"counted once, not again at the next read", "MprRMRMR", "100"},
      {"press in a mouse poll, release after the read", "MpR_CrMR", "10"},
      {"quick click during a pause", "MR_Cpr_CMR", "00"},
      {"quick click while the keyboard is read", "MR_Kp_KrMR", "00"},
      {"quick click while the retrace is polled", "MR_Tpr_MR", "00"},
      {"press in a pause, released at the next mouse poll", "MR_Cp_MrR", "00"},
      {"press in a pause, held into the next read", "MR_Cp_MRrMR", "010"},
      {"second click of a double click falls in the pause", "MprR_Cpr_C_MR", "10"},
      {"both clicks of a double click before one read", "MprprRMR", "10"},
      {"the right button by the same rule", "MqsR_Cqs_MR", "20"},
      {"both buttons held", "MpqRrsMR", "30"},
      {"quick left while right is held in a pause", "MqR_Cpr_MRsMR", "220"},
      {"focus lost while held", "MpRfMR", "10"},
      {"focus lost drops an unseen click", "MpfrR", "0"},
      {"release without a press", "MrR", "0"},
  };
  Check(cases);
}

// The host hands over what came while the program was busy only at the next
// poll, whatever that poll is: the press's own time decides.
TEST(HostButtons, APressIsJudgedByWhenItWasMadeNotWhenItIsTakenIn) {
  const Case cases[] = {
      {"quick click during a long write between two mouse reads", "MR_pr_MR", "00"},
      {"quick click during a write after a pause", "MR_C_pr_MR", "00"},
      {"pressed during a write, still held at the read", "MR_p_MRrMR", "010"},
      {"quick click in a tight loop of mouse reads", "MRMRMRprMRMR", "00010"},
      {"between reads a few milliseconds apart", "MRMR....pr....MRMR", "0010"},
      {"between reads too far apart for a loop (a drawing)", "MRMR.......pr........MRMR", "0000"},
      {"made as a read ended, taken in after a write", "MRpr_MRMR", "010"},
  };
  Check(cases);
}

TEST(HostButtons, MillisecondStampsLoseNoClickAtAPollsEdge) {
  const Case cases[] = {
      {"made as a mouse poll began, stamped a millisecond early", "_C_M<prR", "1"},
      {"made as a read ended, stamped a millisecond late", "MR>pr_MR", "01"},
      {"a few milliseconds before the mouse poll began", "_C_pr...MR", "0"},
      {"a few milliseconds after the read, before a write", "MR...pr_MR", "00"},
  };
  Check(cases);
}
TEST(HostButtons, APressOnTheBorderAroundThePictureIsNoClick) {
  const Case cases[] = {
      {"quick click on the border", "MorRMR", "00"},
      {"held on the border across reads", "MoRMRMrR", "000"},
      {"on the border, released over the picture", "MoRrMR", "00"},
      {"a click over the picture after one on the border", "MorRMprRMR", "010"},
      {"the right button over the picture while the left is on the border", "MoqRsrMR", "20"},
  };
  Check(cases);
}

}  // namespace
}  // namespace pc
