// The script language of the scripted backend: one step a line, '#' starts a
// comment, coordinates are screen pixels.
//
//   move X Y                        the pointer moves there
//   press [left|right|middle]       a button goes down and stays down
//   release [left|right|middle]     a button goes up
//   click [left|right|middle] [X Y] down for exactly the next mouse read
//   wait N                          later steps wait for N more clock ticks
//   type TEXT                       one key per character of TEXT
//   key NAME                        Enter, Esc, Backspace, Tab, Up, Down, Left,
//                                   Right, Home, End, PgUp, PgDn, Ins, Del,
//                                   F1..F12, Ctrl+A..Ctrl+Z, code N [M]
//   shot FILE.png                   the picture as shown now
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace pc {

struct ScriptStep {
  enum class Kind { kMove, kPress, kRelease, kClick, kWait, kKey, kShot };
  Kind kind;
  int line = 0;
  int x = 0, y = 0;
  bool has_position = false;
  uint16_t buttons = 0;
  uint32_t ticks = 0;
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
