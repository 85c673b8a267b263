// The host's mouse buttons as the PC lets a program see them. The driver's
// function 3 reports the buttons as they are at the moment of the read, so a
// press and release that both fall between two reads are never seen. One
// exception keeps a quick click from slipping through: while the program is
// busy reading the mouse (a loop of reads, as the main loops and the boxes'
// choice loops are), a press let go before the next read still shows at that
// read, once. A press that comes while the program pauses or reads the
// keyboard, the clock or the retrace status is seen only if still held.
#pragma once

#include <cstdint>

#include "pc/backend.h"

namespace pc {

class HostButtons {
 public:
  // A poll of this kind begins: input taken in from now on arrives during it.
  void BeginPoll(PollKind kind) { reading_ = kind == PollKind::kMouse; }
  // The program read function 3 (every mouse poll ends with one).
  void MouseRead() { unseen_ = 0; }

  void Press(uint16_t bits);
  // The buttons among `bits` that must still show, once, at the next read.
  uint16_t Release(uint16_t bits);
  // The window lost the focus: buttons let go elsewhere are never reported.
  void LetGoAll();

  // For the length of one poll: it begins now, and a mouse poll ends in a
  // read of function 3, which sees every press taken in during the poll.
  class PollScope {
   public:
    PollScope(HostButtons& buttons, PollKind kind) : buttons_(buttons), mouse_(kind == PollKind::kMouse) {
      buttons_.BeginPoll(kind);
    }
    ~PollScope() {
      if (mouse_) buttons_.MouseRead();
    }
    PollScope(const PollScope&) = delete;
    PollScope& operator=(const PollScope&) = delete;

   private:
    HostButtons& buttons_;
    bool mouse_;
  };

  uint16_t held() const { return held_; }

 private:
  bool reading_ = false;
  uint16_t held_ = 0;
  uint16_t unseen_ = 0;  // pressed while reading, not read yet
};

}  // namespace pc
