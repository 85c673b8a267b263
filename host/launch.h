// A graphical program's main(): the machine as the MEROK_* settings make it,
// on the scripted backend when MEROK_SCRIPT names a script, else in the
// window (in a browser, on the page).
#pragma once

#include <string_view>

#include "pc/program.h"

namespace pc {

int RunFromEnvironment(std::string_view program_name, ProgramEntry entry);

}  // namespace pc
