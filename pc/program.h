// Running a program on the machine: its entry returns the exit code, and an
// end from deep inside (Machine::Halt) comes back the same way, so a process
// can run programs many times.
#pragma once

#include "pc/machine.h"

namespace pc {

using ProgramEntry = int (*)(Machine&);

// Runs the program to its end and tells the backend; returns the exit code.
int RunProgram(Machine& m, ProgramEntry entry);

}  // namespace pc
