// The subcommands of merokfile. Each throws a Failure with the exit code
// when it refuses; a refusal writes nothing. Notes that do not stop a command
// go to `err`.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "formats/icon_library.h"
#include "formats/key_file.h"
#include "formats/palette.h"

namespace merokfile {

struct IconsExportOptions {
  std::string library = formats::kIconLibraryName;
  std::string output;    // the sheet, unless each_dir is set
  std::string each_dir;  // one picture per icon here
  int scale = 1;
  std::string palette;   // a palette file instead of MEROK.PAL beside the library
  bool standard = false; // the standard EGA colours instead of MEROK.PAL
};
void IconsExport(const IconsExportOptions& options, std::ostream& err);

struct IconsImportOptions {
  std::vector<std::string> inputs;
  std::string library = formats::kIconLibraryName;
  bool append = false;
  std::string palette;
  bool standard = false;
};
void IconsImport(const IconsImportOptions& options, std::ostream& err);

struct KeysShowOptions {
  std::string file = formats::kKeyFileName;
  bool json = false;
};
void KeysShow(const KeysShowOptions& options, std::ostream& out, std::ostream& err);

struct KeysSetOptions {
  std::string file = formats::kKeyFileName;
  std::string key;
  std::optional<std::string> text;
  std::optional<bool> on;
};
void KeysSet(const KeysSetOptions& options, std::ostream& err);

struct KeysClearOptions {
  std::string file = formats::kKeyFileName;
  std::string key;
};
void KeysClear(const KeysClearOptions& options, std::ostream& err);

struct KeysLoadOptions {
  std::string file = formats::kKeyFileName;
  std::string input;  // "-" for standard input
};
void KeysLoad(const KeysLoadOptions& options, std::ostream& err);

struct PalShowOptions {
  std::string file = formats::kPaletteName;
  bool standard = false;
};
void PalShow(const PalShowOptions& options, std::ostream& out, std::ostream& err);

struct PalSetOptions {
  std::string input;
  std::string file = formats::kPaletteName;
  bool standard = false;  // the standard EGA colours instead of an input
};
void PalSet(const PalSetOptions& options, std::ostream& err);

struct PalExportOptions {
  std::string file = formats::kPaletteName;
  std::string output;
  std::string format;     // "gpl" or "jasc"; empty: by the output's extension
  bool standard = false;
};
void PalExport(const PalExportOptions& options, std::ostream& err);

}  // namespace merokfile
