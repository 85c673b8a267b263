// The host's mouse buttons as the PC lets a program see them. The driver's
// function 3 reports the buttons as they are at the moment of the read, so a
// press and release that both fall between two reads are never seen. One
// exception keeps a quick click from slipping through: a press made while the
// program was reading the mouse (inside a mouse poll, or between two reads of
// a loop of reads, as the main loops and the boxes' choice loops are) still
// shows at the next read, once, when it is let go before. A press made while
// the program did anything else (paused, read the keyboard, the clock or the
// retrace status, wrote a file, drew) is seen only if still held at a read.
//
// Presses are judged by when they happened, not by when the backend took them
// in: a host keeps input queued while the program is busy and hands it over
// at the next poll, whatever that poll is. Times are the backend's clock
// (Backend::Now), in microseconds.
#pragma once

#include <cstdint>

#include "pc/backend.h"

namespace pc {

class HostButtons {
 public:
  // Two mouse reads this close together are one loop of reads: the program
  // reads the mouse in between too. Anything that keeps it away longer (a
  // write, a pause, a drawing) is not reading.
  static constexpr uint64_t kLoopGapUs = 10000;
  // Hosts give event times in whole milliseconds, known to a millisecond more
  // or less on the backend's clock: a press that close to a read counts as
  // made while reading, so a genuine click at a poll's edge is never lost.
  static constexpr uint64_t kSlackUs = 2000;

  // A poll of this kind begins at `now`.
  void BeginPoll(PollKind kind, uint64_t now);
  // The program read function 3 at `now` (every mouse poll ends with one).
  void MouseRead(uint64_t now);

  // A press made at `at`. One made off the picture (on the black border
  // around it) is none of the program's, and neither is its release.
  void Press(uint16_t bits, uint64_t at, bool on_picture = true);
  // The buttons among `bits` that must still show, once, at the next read.
  uint16_t Release(uint16_t bits);
  // The window lost the focus: buttons let go elsewhere are never reported.
  void LetGoAll();

  // Whether the program was reading the mouse at `at`.
  bool ReadingAt(uint64_t at) const;

  // For the length of one poll: it begins now, and a mouse poll ends in a
  // read of function 3, which sees every press taken in during the poll.
  class PollScope {
   public:
    PollScope(HostButtons& buttons, Backend& clock, PollKind kind)
        : buttons_(buttons), clock_(clock), mouse_(kind == PollKind::kMouse) {
      buttons_.BeginPoll(kind, clock_.Now());
    }
    ~PollScope() {
      if (mouse_) buttons_.MouseRead(clock_.Now());
    }
    PollScope(const PollScope&) = delete;
    PollScope& operator=(const PollScope&) = delete;

   private:
    HostButtons& buttons_;
    Backend& clock_;
    bool mouse_;
  };

  uint16_t held() const { return held_; }

 private:
  // A stretch of time in which the program read the mouse: from the start of
  // a mouse poll to the last read of the loop of reads it began (kNever while
  // still reading).
  struct Span {
    uint64_t from = kNever;
    uint64_t to = kNever;
    bool Covers(uint64_t at) const;
  };

  // The latest span and the one before: input taken in at a poll may have
  // been made before a long gap, at the end of the span before it.
  Span span_;
  Span previous_span_;
  bool after_read_ = false;  // no poll has begun since the last read

  uint16_t held_ = 0;
  uint16_t unseen_ = 0;  // pressed while reading, not read yet
};

}  // namespace pc
