// Where the commands take their colours from: MEROK.PAL, a palette file of
// another program, or the standard EGA colours.
#pragma once

#include <iosfwd>
#include <string>

#include "formats/palette.h"
#include "merokfile/shell_files.h"

namespace merokfile {

// A GIMP or JASC palette, or a copy of a MEROK.PAL (48 bytes of six-bit
// values). Throws a Failure (bad input) for anything else. Notes ignored
// colours to err.
formats::Palette ReadPaletteFile(const std::string& path, std::ostream& err);

// The shell's MEROK.PAL; throws a Failure (bad input) when it is missing or
// not 48 bytes long.
formats::Palette ReadShellPalette(const ShellPath& path, std::ostream& err);

// The colours the shell shows the icons of a library in: the palette file if
// one is named, else MEROK.PAL beside the library when it is valid, else the
// standard EGA colours.
formats::Palette ColoursForLibrary(const ShellPath& library, const std::string& palette_file, bool standard,
                          std::ostream& err);

}  // namespace merokfile
