/*
 * Runs hotcmd from the command line: the launcher gets the program's name, a description and
 * MEROK.KEY, and main returns HotcmdMain's exit code.
 */
#include "hotcmd/hotcmd.h"
#include "host/launch.h"

int main(int argc, char** argv) {
  const pc::ProgramAbout about{"hotcmd",
                               "The F-key setup program of the DOS file shell MEROK: twelve DOS command\n"
                               "lines and their on/off flags for F1 to F12.",
                               "MEROK.KEY"};
  return pc::RunFromCommandLine(about, hotcmd::HotcmdMain, argc, argv);
}
