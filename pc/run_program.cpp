/*
 * A ProgramEnd thrown from inside the program yields its code like a normal return.
 */
#include "pc/program.h"

namespace pc {

int RunProgram(Machine& m, ProgramEntry entry) {
  int code;
  try {
    code = entry(m);
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  m.SpeakerOff();
  m.backend().Finish(m, code);
  return code;
}

}  // namespace pc
