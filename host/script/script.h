// The script language of the scripted backend: one step a line, '#' starts a
// comment, coordinates are screen pixels. BUTTONS is any of left, right and
// middle (the left button when none is named); X Y moves the pointer first.
//
//   move X Y                   the pointer moves there
//   press [BUTTONS] [X Y]      buttons go down and stay down
//   release [BUTTONS] [X Y]    buttons go up
//   click [BUTTONS] [X Y]      down for exactly the next mouse read
//   hold [BUTTONS] [X Y]       exactly these buttons are down (none if none named)
//   wait N                     the next step waits for N more clock ticks
//   reads N                    the next step waits for N more mouse reads
//   type TEXT                  one key per character of TEXT
//   key NAME                   Enter, Esc, Backspace, Tab, Up, Down, Left,
//                              Right, Home, End, PgUp, PgDn, Ins, Del,
//                              F1..F12, Ctrl+A..Ctrl+Z, code N [M]
//   shot FILE.png              the picture as shown
//   close                      the window is closed: the program ends, code 0
//
// Mouse steps take effect at the program's next mouse read, key steps at its
// next keyboard read, a shot when it next reads the mouse or the keyboard (or
// right after a wait, as soon as the ticks have passed).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace pc {

struct ScriptStep {
  enum class Kind { kMove, kPress, kRelease, kClick, kHold, kWait, kReads, kKey, kShot, kClose };
  Kind kind;
  int line = 0;
  int x = 0, y = 0;
  bool has_position = false;
  uint16_t buttons = 0;
  uint32_t ticks = 0;  // of a wait; mouse reads of a reads step
  Key key{};
  std::string path;
};

struct ScriptParse {
  std::vector<ScriptStep> steps;
  int error_line = 0;          // 0 when the whole script was read
  std::string error_text;      // the line that could not be read
};

ScriptParse ParseScript(std::string_view text);

}  // namespace pc
