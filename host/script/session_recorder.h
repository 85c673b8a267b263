// Takes down a session as a script of the scripted backend: what the program
// read of the mouse and the keyboard, read by read, so that running the
// script gives the program the same input in the same order.
//
// Every mouse read that saw something new becomes a step. Between two steps,
// while a button is held (where the number of reads decides how often a held
// button acts), `reads N` keeps the count exact; while no button is held the
// program is waiting for the user, and `wait N` keeps the time the user took.
// A press seen by one read and gone at the next is a `click` (keys read in
// between come after it); moves without a button held are kept back and only
// the last one is written, when needed. Where the program itself moved the
// pointer by confining it, no step is needed: the script's pointer is
// confined the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/read_observer.h"

namespace pc {

class SessionRecorder final : public ReadObserver {
 public:
  // Starts the script with a comment line naming the program and the date.
  SessionRecorder(std::ostream& out, std::string_view program, std::string_view date);

  void MouseRead(const MouseStatus& s, const PointerLimits& limits, uint64_t tick) override;
  void KeyRead(Key key, uint64_t tick) override;
  void Closed(uint64_t tick) override;
  // Writes what is held back; the session is over.
  void Finish();

 private:
  struct Held {
    uint16_t buttons;
    int16_t x, y;
    uint64_t read;
    uint64_t tick;
  };
  struct KeyTaken {
    Key key;
    uint64_t reads;
    uint64_t tick;
  };
  // Writes the step taken at mouse read `read` (0: not a mouse read) and
  // clock tick `tick`, after what keeps it at its place.
  void Step(const std::string& step, uint64_t read, uint64_t tick);
  void Start(uint64_t tick);
  void TakeKey(const KeyTaken& k);
  // A press waiting for the next read: a click, or a press that stays.
  void FlushPress(bool click);
  void FlushMove();
  void FlushTyped();
  std::string Position(int16_t x, int16_t y) const;

  std::ostream& out_;
  uint64_t reads_ = 0;
  // The mouse as the script gives it so far.
  bool placed_ = false;
  int16_t x_ = 0, y_ = 0;
  uint16_t held_ = 0;
  // Where the last step was taken.
  uint64_t step_read_ = 0;
  uint64_t step_tick_ = 0;
  bool started_ = false;
  std::optional<Held> press_;  // may turn out to be a click
  std::vector<KeyTaken> keys_after_press_;
  std::optional<Held> move_;   // a move without a button held
  std::string typed_;          // printable keys read one after another
  uint64_t typed_reads_ = 0;
};

}  // namespace pc
