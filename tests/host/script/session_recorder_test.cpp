// What a recording says for the reads a program made.
#include "host/script/session_recorder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pc {
namespace {

// One thing the program took: a mouse read, a key, or the window closed.
struct Event {
  // Only the fields belonging to its kind are filled; the rest stay value-initialised.
  enum { kMouse, kKey, kClose } what;
  uint64_t tick;
  MouseStatus mouse{};
  Key key{};
  PointerLimits limits{};
};
Event M(int16_t x, int16_t y, uint16_t buttons, uint64_t tick, PointerLimits limits = {}) {
  return {Event::kMouse, tick, {x, y, buttons}, {}, limits};
}
Event K(uint8_t code, uint8_t scan, uint64_t tick) { return {Event::kKey, tick, {}, {code, scan}, {}}; }
Event Closed(uint64_t tick) { return {Event::kClose, tick, {}, {}, {}}; }

// The recording's steps (its first line, the comment, left out).
std::string Recorded(const std::vector<Event>& events) {
  std::ostringstream out;
  // The program name and the time passed here go only into the comment line at the top.
  SessionRecorder recorder(out, "hotcmd", "2026-12-13 05:40");
  for (const Event& e : events) {
    if (e.what == Event::kMouse) recorder.MouseRead(e.mouse, e.limits, e.tick);
    if (e.what == Event::kKey) recorder.KeyRead(e.key, e.tick);
    if (e.what == Event::kClose) recorder.Closed(e.tick);
  }
  // Finish must come last, because it writes what is still pending. For example, a lone press the
  // program ended on comes out as a click.
  recorder.Finish();
  const std::string text = out.str();
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "# hotcmd, recorded 2026-12-13 05:40\n");
  return text.substr(text.find('\n') + 1);
}

// The pointer limits reported with the reads after the box opened in the last case. With them, the
// pointer's jump to 291,185 is not written as a move.
constexpr PointerLimits kBoxRow{291, 185, 349, 185};

struct Case {
  const char* what;
  std::vector<Event> events;
  const char* script;
};

TEST(SessionRecorder, WritesTheReadsAsTheStepsThatGiveThemAgain) {
  // Waits count the ticks from the step written before. In "the window closed", the move at tick 4
  // gives "wait 4" and the close at tick 36 gives "wait 32". Held reads become "reads N", counting
  // the reads after the press. Runs of characters become one "type" line, but a blank at the end
  // of a run becomes "key code 32". Codes with no name, like 127 or scan 200, are written as "key
  // code".
  const Case cases[] = {
      {"moves without a button: only where the click was",
       {M(320, 175, 0, 0), M(100, 100, 0, 1), M(250, 320, 1, 3), M(250, 320, 0, 3)},
       "wait 3\nclick 250 320\n"},
      {"a right click", {M(5, 5, 2, 0), M(5, 5, 0, 0)}, "click right 5 5\n"},
      {"a click in the same place still says where",
       {M(5, 5, 1, 0), M(5, 5, 0, 0), M(5, 5, 1, 2), M(5, 5, 0, 2)},
       "click 5 5\nwait 2\nclick 5 5\n"},
      {"held: the number of reads counts", {M(10, 10, 1, 0), M(10, 10, 1, 1), M(10, 10, 1, 2), M(10, 10, 0, 5)},
       "press 10 10\nreads 2\nrelease\n"},
      {"a drag", {M(10, 10, 1, 0), M(20, 10, 1, 0), M(30, 10, 1, 1), M(30, 10, 0, 1)},
       "press 10 10\nmove 20 10\nmove 30 10\nrelease\n"},
      {"let go somewhere else", {M(10, 10, 1, 0), M(10, 10, 1, 0), M(40, 50, 0, 1)}, "press 10 10\nreads 1\nrelease 40 50\n"},
      {"one button for another between two reads", {M(5, 5, 1, 0), M(5, 5, 1, 0), M(5, 5, 2, 1)},
       "press 5 5\nreads 1\nhold right\n"},
      {"a second button while one is held", {M(5, 5, 1, 0), M(5, 5, 1, 0), M(5, 5, 3, 1), M(5, 5, 3, 1), M(5, 5, 0, 2)},
       "press 5 5\nreads 1\npress right 5 5\nreads 1\nrelease left right\n"},
      {"keys: text, named keys, a blank at the end",
       {K('d', 0, 0), K('i', 0, 0), K('r', 0, 1), K(' ', 0, 1), K(13, 0, 2), K(0, 75, 2), K(0, 60, 3), K(8, 0, 3),
        K(1, 0, 3), K(127, 0, 3), K(0, 200, 3), K('a', 0, 4), K(' ', 0, 4)},
       "type dir\nkey code 32\nwait 2\nkey Enter\nkey Left\nwait 1\nkey F2\nkey Backspace\nkey Ctrl+A\nkey code 127\n"
       "key code 0 200\nwait 1\ntype a\nkey code 32\n"},
      {"time taken before a key", {M(1, 1, 0, 0), K('x', 0, 10)}, "move 1 1\nwait 10\ntype x\n"},
      {"keys read with mouse reads between them are separate lines",
       {K('a', 0, 0), M(1, 1, 0, 0), K('b', 0, 0)}, "type a\nmove 1 1\ntype b\n"},
      {"the window closed", {M(1, 1, 0, 0), M(2, 2, 0, 4), Closed(36)}, "wait 4\nmove 2 2\nwait 32\nclose\n"},
      {"a press the program ended on", {M(3, 4, 1, 0)}, "click 3 4\n"},
      {"a press still held when the window closed", {M(3, 4, 1, 0), Closed(1)}, "press 3 4\nclose\n"},
      {"a click that opened a field, keys typed there",
       {M(200, 66, 1, 0), K('d', 0, 2), K(13, 0, 3), M(200, 66, 0, 3)}, "click 200 66\nwait 2\ntype d\nwait 1\nkey Enter\n"},
      {"a click that opened a box holding the pointer on its row",
       {M(250, 320, 1, 0), M(291, 185, 0, 7, kBoxRow), M(300, 185, 1, 9, kBoxRow), M(300, 185, 0, 9, kBoxRow)},
       "click 250 320\nwait 9\nclick 300 185\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Recorded(c.events), c.script) << c.what;
}

}  // namespace
}  // namespace pc
