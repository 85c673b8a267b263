// A graphical program's main(): its command line (host/command_line.h)
// answered, then the machine as the MEROK_* settings make it, on the
// scripted backend when MEROK_SCRIPT names a script, else in the window (in
// a browser, on the page), working on the folder the command line names.
#pragma once

#include <string_view>

#include "host/command_line.h"
#include "pc/program.h"

namespace pc {

// In a browser the arguments are not read: the page starts a program
// without any, in the folder it lays out.
int RunFromCommandLine(const ProgramAbout& about, ProgramEntry entry, int argc, const char* const* argv);

// The same for a program without a command line of its own (probes).
int RunFromEnvironment(std::string_view program_name, ProgramEntry entry);

}  // namespace pc
