/*
 * Turns the three sources of colours into a formats::Palette: palette files of other programs
 * (GIMP or JASC text, or raw bytes), the shell's MEROK.PAL, and the choice of colours for a
 * library. Every file is read with a cap of kMaxPaletteFile through the shell_files readers.
 * ReadPaletteFile and ReadShellPalette throw on unusable input, while ColoursForLibrary falls back
 * to the standard EGA colours and writes a note. Six-bit values are enforced only for raw files of
 * other programs; a MEROK.PAL with larger values is still used.
 */
#include "merokfile/palette_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "filetools/failure.h"
#include "filetools/read_input.h"
#include "merokfile/palette_text.h"

namespace merokfile {

namespace {

// 1 << 20 bytes, passed to the readers as their size limit.
constexpr size_t kMaxPaletteFile = 1 << 20;

bool SixBitValues(const formats::Palette& palette) {
  return std::all_of(palette.begin(), palette.end(), [](formats::Rgb c) { return c.r < 64 && c.g < 64 && c.b < 64; });
}

}  // namespace

formats::Palette ReadPaletteFile(const std::string& path, std::ostream& err) {
  const std::vector<uint8_t> bytes = ReadOtherFile(path, kMaxPaletteFile);
  const std::string name = InputName(path);
  // Text detection comes first, so a text palette that happens to be 48 bytes long is still parsed
  // as text.
  if (LooksLikePaletteText(bytes)) {
    const PaletteTextRead read = ParsePaletteText(bytes);
    if (!read.palette) filetools::BadInput(name + ": " + read.error);
    // read.colours counts every colour line, including those past the sixteenth that the parser
    // dropped.
    if (read.colours > formats::kColours) {
      err << "note: " << name << " holds " << read.colours << " colours; the first 16 are taken\n";
    }
    return *read.palette;
  }
  const auto palette = formats::ParsePalette(bytes);
  // Unlike MEROK.PAL below, a raw file here with any value above 63 is refused outright.
  if (!palette || !SixBitValues(*palette)) {
    filetools::BadInput(name + " is no palette: not a GIMP palette, not a JASC palette, and not 48 bytes of six-bit values");
  }
  return *palette;
}

formats::Palette ReadShellPalette(const ShellPath& path, std::ostream& err) {
  const auto bytes = ReadShellFile(path, kMaxPaletteFile);
  if (!bytes) {
    // ReadShellFile gives nullopt without a reason, so the missing file is reported with the text
    // of ENOENT.
    filetools::BadInput("cannot open " + path.Shown() + ": " + std::strerror(ENOENT) +
                        " (the shell then shows the standard EGA colours)");
  }
  const auto palette = formats::ParsePalette(*bytes);
  if (!palette) {
    filetools::BadInput(path.Shown() + " is " + std::to_string(bytes->size()) +
             " bytes long, a palette 48 (the shell shows the standard EGA colours instead)");
  }
  // Only a note: the palette is still returned as read.
  if (!SixBitValues(*palette)) {
    err << "note: " << path.Shown() << " holds values above 63; the screen takes their low six bits\n";
  }
  return *palette;
}

formats::Palette ColoursForLibrary(const ShellPath& library, const std::string& palette_file, bool standard,
                          std::ostream& err) {
  if (standard) return formats::StandardEgaPalette();
  if (!palette_file.empty()) return ReadPaletteFile(palette_file, err);
  // With neither option set, MEROK.PAL is looked for in the library's own directory.
  const ShellPath beside = library.Beside("MEROK.PAL");
  const auto bytes = ReadShellFile(beside, kMaxPaletteFile);
  if (!bytes) return formats::StandardEgaPalette();
  const auto palette = formats::ParsePalette(*bytes);
  // A wrongly sized file is not an error here, unlike in ReadShellPalette, and values above 63
  // pass without any note.
  if (!palette) {
    err << "note: " << beside.Shown() << " is no palette (" << bytes->size()
        << " bytes, not 48); using the standard EGA colours\n";
    return formats::StandardEgaPalette();
  }
  return *palette;
}

}  // namespace merokfile
