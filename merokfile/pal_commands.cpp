// pal show, pal set and pal export.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>

#include "filetools/failure.h"
#include "formats/palette.h"
#include "merokfile/commands.h"
#include "merokfile/palette_source.h"
#include "merokfile/palette_text.h"
#include "merokfile/shell_files.h"

namespace merokfile {

namespace {

// Lower-cases the extension only, dot included, so "OUT.GPL" yields ".gpl"; a path without an
// extension yields an empty string.
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

void PalShow(const PalShowOptions& options, std::ostream& out, std::ostream& err) {
  // With --standard no file is read at all; otherwise a missing or wrongly sized MEROK.PAL fails
  // inside ReadShellPalette.
  const formats::Palette palette = options.standard ? formats::StandardEgaPalette() : ReadShellPalette(ShellPath::Of(options.file), err);
  out << FormatPaletteLines(palette);
}

void PalSet(const PalSetOptions& options, std::ostream& err) {
  // Exactly one source must be named: giving both --standard and an input file, or neither, makes
  // the two sides equal and is refused.
  if (options.standard == !options.input.empty()) filetools::BadUsage("name either a palette file or --standard");
  const ShellPath path = ShellPath::Of(options.file);
  // Checked before the source is read, so a read-only target fails before any input, standard
  // input included, is consumed.
  CheckWritable(path);
  const formats::Palette palette = options.standard ? formats::StandardEgaPalette() : ReadPaletteFile(options.input, err);
  WriteShellFile(path, formats::SerializePalette(palette), err);
}

void PalExport(const PalExportOptions& options, std::ostream& err) {
  std::string format = options.format;
  // Without --format the output's extension decides; any other extension leaves format empty, and
  // the check below refuses it.
  if (format.empty()) {
    const std::string ext = LowerExtension(options.output);
    if (ext == ".gpl") format = "gpl";
    if (ext == ".pal") format = "jasc";
  }
  if (format != "gpl" && format != "jasc") {
    filetools::BadUsage("name the output FILE.gpl (GIMP) or FILE.pal (JASC), or choose with --format gpl|jasc");
  }
  std::string name = "Standard EGA";
  formats::Palette palette = formats::StandardEgaPalette();
  if (!options.standard) {
    const ShellPath path = ShellPath::Of(options.file);
    const std::string shown = path.Shown();
    // Refused before anything is read, because the export would otherwise replace the shell's
    // palette file with text.
    if (HitsShellFile(options.output, path)) {
      filetools::BadUsage("the exported palette would overwrite " + shown + " itself");
    }
    // The name goes into the GIMP palette: the file's own name, or MEROK.PAL when the palette came
    // from standard input.
    name = path.stdio ? "MEROK.PAL" : std::filesystem::path(shown).filename().string();
    palette = ReadShellPalette(path, err);
  }
  // A JASC palette carries no name, so name is used only for GIMP output.
  const std::string text = format == "gpl" ? FormatGimpPalette(palette, name) : FormatJascPalette(palette);
  WriteOtherFile(options.output, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), err);
}

}  // namespace merokfile
