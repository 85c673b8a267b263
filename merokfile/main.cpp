// merokfile: see, back up, convert and edit the shell's files from the
// command line. The subcommands and their help live here; the work is done
// by the commands in merokfile_core.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string_view>

#include "filetools/cli_words.h"
#include "filetools/failure.h"
#include "merokfile/commands.h"
#include "merokfile/key_table.h"
#include "merokfile/png_sheet.h"
#include "merokfile/shell_files.h"

namespace {

using namespace merokfile;

const char* const kExitCodes =
    "Exit codes: 0 done; 1 bad input file (missing, unreadable, wrong format, wrong picture size,\n"
    "too many icons) or an output that cannot be written (read-only, a failed write); 2 bad usage\n"
    "(unknown subcommand or option, no such key, bad scale, an output that is the input). Nothing is\n"
    "written when a command refuses. - names standard input or output; a value that starts with a\n"
    "dash goes after --: merokfile keys set F5 -- -h";

// For example icon 13 sits at (3 * 36, 1 * 26) = (108, 26), and a full sheet of 10 columns by 2
// rows is 359 by 51 pixels.
const char* const kSheetHelp =
    "Sheet layout: ten icons a row in their order, icon i (from 0) at ((i % 10) * 36, (i / 10) * 26),\n"
    "each 35 x 25 with a one-pixel gap right and below, so the sheet is 36 * columns - 1 by\n"
    "26 * rows - 1 pixels. The gap and the cells after the last icon are fully transparent.\n"
    "The sheet is an indexed PNG: colours 0..15 are the shell's (MEROK.PAL beside the library when\n"
    "it is 48 bytes, else the standard EGA colours), 16 is transparent.";

const char* const kImportHelp =
    "Every picture is a sheet in the layout of `icons export`; a single 35 x 25 picture is a sheet\n"
    "of one icon, and any sheet may be scaled by a whole number (found from its size). A wholly\n"
    "transparent cell is no icon and is skipped; a cell with some transparent pixels is refused.\n"
    "Colours: in an indexed PNG, a pixel of palette index 0..15 keeps its index when the palette\n"
    "gives that index the shell's colour for it (as the screen shows it); every other pixel becomes\n"
    "the nearest of the sixteen colours (squared RGB distance, the lower index on a tie) of\n"
    "MEROK.PAL beside the library, else the standard EGA colours, so a paint program's own palette\n"
    "order changes nothing. Pixels in the gaps are left out (with a note). Imported records hold\n"
    "the 35 x 25 image and six zero bytes. The library is written as a new file that takes the old\n"
    "one's place only when complete; more than 99 icons are refused.";

const char* const kKeyTextHelp =
    "One line a key: `F01 on  TEXT`, `F01 off TEXT`, or `F01 off(N) TEXT` for a flag byte N other\n"
    "than 0 and 1 (the shell takes it as off). TEXT is the command line; characters 128..254 show\n"
    "as their code page 437 characters in UTF-8; \\xNN (two hex digits) stands for the codes 0..31,\n"
    "127 and 255, a space at either end, and a backslash that would start such an escape. Only\n"
    "\\x00..\\x1F, \\x20, \\x5C, \\x7F and \\xFF are read as escapes; every other backslash and \\x is\n"
    "itself: C:\\DOS\\EDIT.EXE, c:\\tools\\xed.com. `keys set` and `keys load` read the same form\n"
    "(flag words in any case: on, ON, off(5)).";

// For example 255 becomes (16065 + 127) / 255 = 63 and 128 becomes 32. Six-bit 32 shows as 128 | 2
// = 130, and 130 maps back to (8190 + 127) / 255 = 32, so a round trip keeps the value.
const char* const kPaletteHelp =
    "GIMP palettes (.gpl: \"GIMP Palette\", optional Name:/Columns:/# lines, then \"R G B name\")\n"
    "and JASC palettes (.pal: \"JASC-PAL\", \"0100\", the count, then \"R G B\") hold 0..255; they\n"
    "need at least 16 colours (the rest are ignored), and each value v becomes (v * 63 + 127) / 255.\n"
    "MEROK.PAL holds 16 x (R, G, B) in 0..63; six-bit v shows as (v << 2) | (v >> 4), and exporting\n"
    "then setting gives the same MEROK.PAL back.";

// A CLI11 validator reports success with an empty string, so any name KeyNumber accepts passes
// unchanged. Any other name gives the message shown.
const CLI::Validator kKeyName(
    [](std::string& name) -> std::string {
      return KeyNumber(name) ? std::string{} : "there is no key " + name + "; the keys are F1 to F12";
    },
    "F1..F12", "key");

// Help whose usage line is written out for the subcommands whose optional
// names come before required ones, which the generated line cannot show.
class UsageFormatter : public CLI::Formatter {
 public:
  // Registers a hand-written usage for one subcommand; a later call for the same app replaces it.
  void Set(const CLI::App* app, std::string usage) { usages_[app] = std::move(usage); }
  // Looks the app up by pointer; apps never registered keep CLI11's generated usage line.
  std::string make_usage(const CLI::App* app, std::string name) const override {
    const auto it = usages_.find(app);
    if (it == usages_.end()) return CLI::Formatter::make_usage(app, std::move(name));
    return "Usage: " + it->second + "\n";
  }

 private:
  std::map<const CLI::App*, std::string> usages_;
};

// "[IN] OUT": the last name is the output, a name before it the input; with
// the input named by -f only the output.
void SplitInOut(const std::vector<std::string>& names, const std::string& file_option, std::string& in,
                std::string& out, const char* form) {
  const size_t most = file_option.empty() ? 2 : 1;
  if (names.size() > most) filetools::BadUsage(std::string("too many file names; the form is ") + form);
  if (!file_option.empty()) in = file_option;
  if (names.size() == 2) in = names[0];
  if (!names.empty()) out = names.back();
}

// The file a command works on, named by -f or by its positional form, but
// not both.
void OneFile(const CLI::Option* positional, const std::string& file_option, std::string& file, const char* form) {
  // positional may be null. Without -f the file keeps whatever the positional name or its default
  // put there.
  if (file_option.empty()) return;
  if (positional && positional->count() > 0) filetools::BadUsage(std::string("name the file once; the form is ") + form);
  file = file_option;
}

// The leaf subcommands' usage, written once: the lines their help shows, and
// the one line that names the form when a file option stands before the
// subcommand (the help's first line unless given).
struct Form {
  const char* area;
  const char* command;
  const char* usage;
  // When null, FileForm uses the first line of usage instead.
  const char* file_form = nullptr;
};
// Both Usage and MisplacedOption search this table by area and command, so each leaf subcommand
// needs an entry here. Without one, Usage returns an empty string.
constexpr Form kForms[] = {
    {"icons", "export",
     "merokfile icons export [OPTIONS] [ICONS.DAT] OUT.png|-\n"
     "       merokfile icons export [OPTIONS] -f ICONS.DAT OUT.png|-\n"
     "       merokfile icons export [OPTIONS] --each DIR [ICONS.DAT]",
     "merokfile icons export [-f ICONS.DAT] OUT.png"},
    {"icons", "import", "merokfile icons import [OPTIONS] IN.png|-... [--append] [-f ICONS.DAT]",
     "merokfile icons import IN.png... [-f ICONS.DAT]"},
    {"keys", "show", "merokfile keys show [--json] [MEROK.KEY | -f MEROK.KEY]", "merokfile keys show [-f MEROK.KEY]"},
    {"keys", "set",
     "merokfile keys set KEY [TEXT] [--on|--off] [-f MEROK.KEY]\n"
     "       merokfile keys set [--on|--off] [-f MEROK.KEY] KEY -- TEXT"},
    {"keys", "clear", "merokfile keys clear KEY [-f MEROK.KEY]"},
    {"keys", "load", "merokfile keys load TEXTFILE|- [-f MEROK.KEY]"},
    {"pal", "show", "merokfile pal show [--standard] [MEROK.PAL | -f MEROK.PAL]", "merokfile pal show [-f MEROK.PAL]"},
    {"pal", "set", "merokfile pal set FILE.gpl|FILE.pal|-|--standard [-f MEROK.PAL]"},
    {"pal", "export",
     "merokfile pal export [OPTIONS] [MEROK.PAL] OUT.gpl|OUT.pal|-\n"
     "       merokfile pal export [OPTIONS] -f MEROK.PAL OUT.gpl|OUT.pal|-",
     "merokfile pal export [-f MEROK.PAL] OUT.gpl|OUT.pal"},
};

// For example "keys set" has no file_form, so its first usage line "merokfile keys set KEY [TEXT]
// [--on|--off] [-f MEROK.KEY]" is used.
std::string FileForm(const Form& form) {
  if (form.file_form) return form.file_form;
  const std::string usage = form.usage;
  return usage.substr(0, usage.find('\n'));
}

const char* Usage(std::string_view area, std::string_view command) {
  for (const Form& form : kForms) {
    if (area == form.area && command == form.command) return form.usage;
  }
  return "";
}

bool IsFileOption(const std::string& arg) {
  // Covers the separate forms, the --file= and --output= forms, and short forms joined to their
  // value such as -fICONS.DAT. Any longer word starting with -f or -o counts as well.
  return arg == "-f" || arg == "-o" || arg == "--file" || arg == "--output" || arg.rfind("--file=", 0) == 0 ||
         arg.rfind("--output=", 0) == 0 || (arg.size() > 2 && (arg.rfind("-f", 0) == 0 || arg.rfind("-o", 0) == 0));
}

// For a file option put before the subcommand it belongs to: the message
// that names the right form. Empty when no option is misplaced.
std::string MisplacedOption(int argc, char** argv) {
  std::string area, misplaced;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (area.empty() && (arg == "icons" || arg == "keys" || arg == "pal")) {
      area = arg;
      continue;
    }
    if (!area.empty()) {
      for (const Form& form : kForms) {
        if (area == form.area && arg == form.command) {
          if (misplaced.empty()) return {};
          return misplaced + " belongs after the subcommand: " + FileForm(form);
        }
      }
    }
    // Keeps the spelling the user typed: "--file=x" gives "--file" and "-fx" gives "-f". Only the
    // first such option is kept.
    if (misplaced.empty() && IsFileOption(arg)) misplaced = arg.substr(0, 2) == "--" ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
  }
  // No leaf command followed. The message lists the file forms of the area, or of every area when
  // none was named.
  if (misplaced.empty()) return {};
  std::string forms;
  for (const Form& form : kForms) {
    if (area.empty() || area == form.area) forms += "\n  " + FileForm(form);
  }
  return misplaced + " belongs after a subcommand:" + forms;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "merokfile: see, back up, convert and edit the files of the MEROK shell: the F-key table\n"
      "MEROK.KEY, the icon library ICONS.DAT (and the clipboard ICON.TMP) and the palette MEROK.PAL.\n"
      "The files are taken from the current directory unless a path is given (-f FILE on every\n"
      "subcommand); names are found without regard to case, and a read-only file is never written.",
      "merokfile"};
  app.footer(kExitCodes);
  // MEROK_VERSION must be defined when this file is built.
  app.set_version_flag("--version", std::string("merokfile ") + MEROK_VERSION);
  const auto formatter = std::make_shared<UsageFormatter>();
  app.formatter(formatter);  // the subcommands made below share it
  // CLI11 takes 1 here as exactly one subcommand, so the top level and each area below need one.
  app.require_subcommand(1);

  // ---- icons ----
  CLI::App* icons = app.add_subcommand("icons", "The icon library ICONS.DAT as PNG pictures");
  icons->require_subcommand(1);

  IconsExportOptions icons_export;
  std::vector<std::string> export_names;
  std::string export_file;
  CLI::App* export_cmd = icons->add_subcommand(
      "export", "Write the icon library as a PNG sheet, or one PNG per icon with --each");
  formatter->Set(export_cmd, Usage("icons", "export"));
  // Up to two names; which is the library and which the output is decided after parsing, by
  // SplitInOut or by the --each branch.
  export_cmd->add_option("FILES", export_names, "[ICONS.DAT] OUT.png; with --each only [ICONS.DAT]; - for standard output")
      ->expected(0, 2);
  export_cmd->add_option("-f,--file", export_file, "The icon library (instead of the first name)")->type_name("PATH");
  export_cmd->add_option("--each", icons_export.each_dir,
                         "Write one picture per icon into DIR (made if missing), named as the icon editor\n"
                         "numbers them: ICON01.PNG, ICON02.PNG, ...")
      ->type_name("DIR");
  export_cmd->add_option("--scale", icons_export.scale,
                         "Draw every pixel as an N x N block (nearest neighbour), N from 1 to 16")
      ->check(CLI::Range(1, kMaxScale))
      ->type_name("N");
  CLI::Option* export_pal = export_cmd->add_option(
      "--pal", icons_export.palette, "Colours from this palette (GIMP, JASC or a MEROK.PAL copy)")->type_name("FILE");
  // --pal and --standard cannot be given together; the import command uses the same rule.
  export_cmd->add_flag("--standard", icons_export.standard, "Colours: the standard EGA colours")->excludes(export_pal);
  export_cmd->footer(std::string(kSheetHelp) + "\n\n" + kExitCodes);

  IconsImportOptions icons_import;
  CLI::App* import_cmd = icons->add_subcommand(
      "import", "Make icon library records from PNG pictures of 35 x 25 or sheets of them");
  formatter->Set(import_cmd, Usage("icons", "import"));
  import_cmd->add_option("IN.png", icons_import.inputs, "IN.png ... in the order the icons go; - for standard input")
      ->required();
  import_cmd->add_flag("--append", icons_import.append, "Keep the library's icons and add the new ones after them");
  // Accepts -o and --output as well as -f, since the library is what this command writes.
  import_cmd->add_option("-f,-o,--file,--output", icons_import.library, "The library written")
      ->capture_default_str()
      ->type_name("PATH");
  CLI::Option* import_pal = import_cmd->add_option(
      "--pal", icons_import.palette, "Colours from this palette (GIMP, JASC or a MEROK.PAL copy)")->type_name("FILE");
  import_cmd->add_flag("--standard", icons_import.standard, "Colours: the standard EGA colours")->excludes(import_pal);
  import_cmd->footer(std::string(kImportHelp) + "\n\n" + kExitCodes);

  // ---- keys ----
  CLI::App* keys = app.add_subcommand("keys", "The F-key table MEROK.KEY");
  keys->require_subcommand(1);

  KeysShowOptions keys_show;
  std::string show_file;
  CLI::App* show_cmd = keys->add_subcommand("show", "Show the twelve command lines and their on/off flags");
  formatter->Set(show_cmd, Usage("keys", "show"));
  // Kept so OneFile can tell whether the name was given as well as -f.
  CLI::Option* show_name =
      show_cmd->add_option("MEROK.KEY", keys_show.file, "The key file")->capture_default_str()->type_name("PATH");
  show_cmd->add_option("-f,--file", show_file, "The key file (the same as the name)")->type_name("PATH");
  show_cmd->add_flag("--json", keys_show.json,
                     "JSON for scripts: {\"keys\": [{\"key\": \"F01\", \"flag\": 1, \"on\": true,\n"
                     "\"command\": \"...\", \"bytes\": [...]}, ...], \"trailing\": [...]}; \"bytes\" are\n"
                     "the stored bytes, \"trailing\" the ignored bytes after the table");
  show_cmd->footer(std::string(kKeyTextHelp) + "\n\n" + kExitCodes);

  KeysSetOptions keys_set;
  std::string set_text;
  // Two separate flags let "neither" leave keys_set.on untouched, so the key's flag stays as it
  // is.
  bool set_on = false, set_off = false;
  CLI::App* set_cmd = keys->add_subcommand("set", "Change the command line and/or the flag of one key");
  formatter->Set(set_cmd, Usage("keys", "set"));
  set_cmd->add_option("KEY", keys_set.key, "F1 to F12 (F03 and f3 work too)")->required()->check(kKeyName);
  // Checked by count rather than by emptiness, so `keys set F1 ""` sets an empty command while
  // leaving TEXT out keeps the old one.
  CLI::Option* text_opt = set_cmd->add_option("TEXT", set_text, "The command line (at most 255 characters)");
  CLI::Option* on_opt = set_cmd->add_flag("--on", set_on, "Switch the key on");
  CLI::Option* off_opt = set_cmd->add_flag("--off", set_off, "Switch the key off");
  on_opt->excludes(off_opt);
  set_cmd->add_option("-f,--file", keys_set.file, "The key file")->capture_default_str()->type_name("PATH");
  set_cmd->footer(std::string(
                      "Without --on or --off the flag stays as it is. Without a key file a fresh table is made\n"
                      "(all keys empty and off). The file is written as a new file that takes the old one's\n"
                      "place only when complete. A TEXT that starts with a dash goes after --:\n"
                      "merokfile keys set F5 -- -h\n\n") +
                  kKeyTextHelp + "\n\n" + kExitCodes);

  KeysClearOptions keys_clear;
  CLI::App* clear_cmd = keys->add_subcommand("clear", "Empty the command line of one key and switch it off");
  formatter->Set(clear_cmd, Usage("keys", "clear"));
  clear_cmd->add_option("KEY", keys_clear.key, "F1 to F12")->required()->check(kKeyName);
  clear_cmd->add_option("-f,--file", keys_clear.file, "The key file")->capture_default_str()->type_name("PATH");
  clear_cmd->footer(kExitCodes);

  KeysLoadOptions keys_load;
  CLI::App* load_cmd = keys->add_subcommand("load", "Write the whole table from text in the form of `keys show`");
  formatter->Set(load_cmd, Usage("keys", "load"));
  load_cmd->add_option("TEXTFILE", keys_load.input, "The text file, - for standard input")->required();
  load_cmd->add_option("-f,--file", keys_load.file, "The key file written")->capture_default_str()->type_name("PATH");
  load_cmd->footer(std::string("Every key F01 to F12 needs exactly one line, in any order; blank lines and lines\n"
                               "starting with # are skipped.\n\n") +
                   kKeyTextHelp + "\n\n" + kExitCodes);

  // ---- pal ----
  CLI::App* pal = app.add_subcommand("pal", "The palette MEROK.PAL");
  pal->require_subcommand(1);

  PalShowOptions pal_show;
  std::string pal_show_file;
  CLI::App* pal_show_cmd = pal->add_subcommand("show", "Show the sixteen colours: `NN  r g b  #RRGGBB`");
  formatter->Set(pal_show_cmd, Usage("pal", "show"));
  CLI::Option* pal_show_name =
      pal_show_cmd->add_option("MEROK.PAL", pal_show.file, "The palette file")->capture_default_str()->type_name("PATH");
  pal_show_cmd->add_option("-f,--file", pal_show_file, "The palette file (the same as the name)")->type_name("PATH");
  pal_show_cmd->add_flag("--standard", pal_show.standard, "Show the standard EGA colours instead");
  pal_show_cmd->footer(std::string("NN is the colour number, r g b the six-bit values (0..63) and #RRGGBB the colour\n"
                                   "as the screen shows it.\n\n") +
                       kExitCodes);

  PalSetOptions pal_set;
  CLI::App* pal_set_cmd = pal->add_subcommand("set", "Write MEROK.PAL from a GIMP or JASC palette");
  formatter->Set(pal_set_cmd, Usage("pal", "set"));
  CLI::Option* pal_input = pal_set_cmd->add_option(
      "FILE", pal_set.input, "FILE.gpl, FILE.pal (JASC), or a 48-byte copy of a MEROK.PAL; - for standard input");
  // --standard and an input FILE exclude each other.
  pal_set_cmd->add_flag("--standard", pal_set.standard, "Write the standard EGA colours")->excludes(pal_input);
  pal_set_cmd->add_option("-f,-o,--file,--output", pal_set.file, "The palette written")
      ->capture_default_str()
      ->type_name("PATH");
  pal_set_cmd->footer(std::string(kPaletteHelp) + "\n\n" + kExitCodes);

  PalExportOptions pal_export;
  std::vector<std::string> pal_export_names;
  std::string pal_export_file;
  CLI::App* pal_export_cmd = pal->add_subcommand("export", "Write MEROK.PAL as a GIMP or JASC palette");
  formatter->Set(pal_export_cmd, Usage("pal", "export"));
  pal_export_cmd->add_option("FILES", pal_export_names, "[MEROK.PAL] OUT.gpl|OUT.pal; - for standard output")
      ->expected(1, 2);
  pal_export_cmd->add_option("-f,--file", pal_export_file, "The palette file (instead of the first name)")
      ->type_name("PATH");
  pal_export_cmd->add_option("--format", pal_export.format, "gpl or jasc (default: by OUT's extension)")
      ->check(CLI::IsMember({"gpl", "jasc"}));
  pal_export_cmd->add_flag("--standard", pal_export.standard, "Export the standard EGA colours instead");
  pal_export_cmd->footer(std::string(kPaletteHelp) + "\n\n" + kExitCodes);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 signals --help and --version by throwing with exit code 0. app.exit prints the text
    // and its result picks the exit code.
    if (e.get_exit_code() == 0) return app.exit(e) == 0 ? filetools::kExitDone : filetools::kExitBadUsage;  // --help, --version
    // A file option placed before its subcommand is the more likely cause, so its message wins
    // over CLI11's.
    std::string message = MisplacedOption(argc, argv);
    if (message.empty()) {
      // A misspelt subcommand is left over as an argument nobody took; name
      // it rather than only say that a subcommand is missing.
      const std::vector<std::string> left = app.remaining(true);
      // remaining(true) also gathers the leftovers of subcommands. Only a RequiredError with
      // something left over is reported as an unknown word.
      message = dynamic_cast<const CLI::RequiredError*>(&e) && !left.empty()
                    ? "unknown subcommand or argument: " + left.front()
                    : filetools::Reworded(e);
    }
    std::cerr << filetools::UsageMessage("merokfile", message);
    return filetools::kExitBadUsage;
  }

  // Read after parsing and before any command runs. A plan SetFaultPlan refuses ends the run with
  // the usage exit code and touches no file.
  if (const char* plan = std::getenv("MEROK_FAULT"); plan && !SetFaultPlan(plan)) {
    std::cerr << "merokfile: MEROK_FAULT: cannot read the plan " << plan << "\n";
    return filetools::kExitBadUsage;
  }

  try {
    // At most one leaf can be parsed, given require_subcommand(1) at each level, so the first
    // match is the only one.
    if (export_cmd->parsed()) {
      if (icons_export.each_dir.empty()) {
        if (export_names.empty()) filetools::BadUsage("name the picture to write: merokfile icons export [ICONS.DAT] OUT.png");
        SplitInOut(export_names, export_file, icons_export.library, icons_export.output,
                   "merokfile icons export [ICONS.DAT | -f ICONS.DAT] OUT.png");
      } else {
        if (export_names.size() > (export_file.empty() ? 1u : 0u)) {
          filetools::BadUsage("with --each, name no picture: merokfile icons export --each DIR [ICONS.DAT | -f ICONS.DAT]");
        }
        if (!export_names.empty()) icons_export.library = export_names[0];
        if (!export_file.empty()) icons_export.library = export_file;
      }
      IconsExport(icons_export, std::cerr);
    } else if (import_cmd->parsed()) {
      IconsImport(icons_import, std::cerr);
    } else if (show_cmd->parsed()) {
      OneFile(show_name, show_file, keys_show.file, "merokfile keys show [MEROK.KEY | -f MEROK.KEY]");
      KeysShow(keys_show, std::cout, std::cerr);
    } else if (set_cmd->parsed()) {
      // TEXT replaces the command only when it was given, even if it is empty.
      if (text_opt->count() > 0) keys_set.text = set_text;
      if (set_on) keys_set.on = true;
      if (set_off) keys_set.on = false;
      KeysSet(keys_set, std::cerr);
    } else if (clear_cmd->parsed()) {
      KeysClear(keys_clear, std::cerr);
    } else if (load_cmd->parsed()) {
      KeysLoad(keys_load, std::cerr);
    } else if (pal_show_cmd->parsed()) {
      OneFile(pal_show_name, pal_show_file, pal_show.file, "merokfile pal show [MEROK.PAL | -f MEROK.PAL]");
      PalShow(pal_show, std::cout, std::cerr);
    } else if (pal_set_cmd->parsed()) {
      PalSet(pal_set, std::cerr);
    } else if (pal_export_cmd->parsed()) {
      SplitInOut(pal_export_names, pal_export_file, pal_export.file, pal_export.output,
                 "merokfile pal export [MEROK.PAL | -f MEROK.PAL] OUT.gpl|OUT.pal");
      PalExport(pal_export, std::cerr);
    }
  } catch (const filetools::Failure& failure) {
    // Flushing first writes out any standard output already produced before the error message.
    std::cout.flush();
    // A usage error reads as the parser's own do.
    if (failure.exit_code() == filetools::kExitBadUsage) {
      std::cerr << filetools::UsageMessage("merokfile", failure.what());
    } else {
      std::cerr << "merokfile: " << failure.what() << "\n";
    }
    return failure.exit_code();
  }
  std::cout.flush();
  // A write failure on standard output only shows after the flush, and it counts as an output that
  // cannot be written (exit 1).
  if (!std::cout) {
    std::cerr << "merokfile: cannot write to standard output\n";
    return filetools::kExitBadInput;
  }
  return filetools::kExitDone;
}
