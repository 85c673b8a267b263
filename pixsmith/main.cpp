/*
 * Hands pixsmith's entry and its description to the command-line launcher, returning its exit
 * code.
 */
#include "host/launch.h"
#include "pixsmith/pixsmith.h"

int main(int argc, char** argv) {
  const pc::ProgramAbout about{"pixsmith", "The 16-colour icon editor of the DOS file shell MEROK.",
                               "ICONS.DAT, ICON.TMP, MEROK.PAL"};
  return pc::RunFromCommandLine(about, pixsmith::PixsmithMain, argc, argv);
}
