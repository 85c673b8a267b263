// icons export and icons import.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>

#include "filetools/failure.h"
#include "filetools/read_input.h"
#include "formats/icon_library.h"
#include "merokfile/commands.h"
#include "merokfile/palette_source.h"
#include "merokfile/png_file.h"
#include "merokfile/png_sheet.h"
#include "merokfile/shell_files.h"
#include "pc/dos_files.h"

namespace merokfile {

namespace {

namespace fs = std::filesystem;

// Byte caps handed to the readers: 16 MiB for an icon library, 256 MiB for a picture.
constexpr size_t kMaxLibraryFile = 16 << 20;
constexpr size_t kMaxPictureFile = 256 << 20;

// The name the icon editor's number n (from 1) gets: ICON01.PNG .. ICON99.PNG.
std::string EachName(size_t n) {
  char name[32];
  // The two-digit padding gives ICON07.PNG for n = 7; a number of 100 or more gives eleven
  // characters, a name that EachNumber's fixed length of ten does not match.
  std::snprintf(name, sizeof name, "ICON%02zu.PNG", n);
  return name;
}

void WritePicture(const std::string& path, const IndexedPicture& picture, const formats::Palette& palette, std::ostream& err) {
  // The picture's colour numbers are encoded with the screen colours of the palette; an empty
  // result becomes a BadInput failure, so nothing of this picture is written.
  const std::vector<uint8_t> png = EncodeSheet(picture, formats::ScreenColours(palette));
  if (png.empty()) filetools::BadInput("cannot make the picture " + path);
  WriteOtherFile(path, png, err);
}

std::string Hex(formats::Rgb c) {
  char text[8];
  // Upper-case #RRGGBB; the 8 bytes hold the seven characters and the terminator.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

// Pairs of colour numbers (lower first) that the screen shows alike; only
// pairs whose lower number is in `lower` (a bit mask) when it is given.
std::vector<std::pair<int, int>> SameColours(const std::array<formats::Rgb, formats::kColours>& colours, uint16_t lower = 0xFFFF) {
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < formats::kColours; ++i) {
    // Bit i of the mask admits colour i as the lower of a pair, and the default mask admits every
    // colour. Each pair is listed once with j > i, so colours 2, 5 and 9 showing alike give (2,5),
    // (2,9) and (5,9).
    if ((lower & (1u << i)) == 0) continue;
    for (int j = i + 1; j < formats::kColours; ++j) {
      if (colours[static_cast<size_t>(i)] == colours[static_cast<size_t>(j)]) pairs.emplace_back(i, j);
    }
  }
  return pairs;
}

// The number of an ICONnn.PNG name (any case), 0 for any other name.
int EachNumber(const std::string& name) {
  // Exactly ten characters, "ICON", two digits, ".PNG": icon07.png gives 7, ICON7.PNG gives 0, and
  // ICON00.PNG gives 0 too, so it is never counted as stale.
  if (name.size() != 10) return 0;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.compare(0, 4, "ICON") != 0 || upper.compare(6, 4, ".PNG") != 0) return 0;
  if (!std::isdigit(static_cast<unsigned char>(upper[4])) || !std::isdigit(static_cast<unsigned char>(upper[5]))) return 0;
  return (upper[4] - '0') * 10 + (upper[5] - '0');
}

// Pictures of an earlier export that numbers beyond `count` left in the folder.
void NoteStalePictures(const std::string& dir, size_t count, std::ostream& err) {
  std::vector<std::string> stale;
  std::error_code ec;
  // The error_code form leaves a folder that cannot be opened with no entries, and so with no
  // note, rather than throwing.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // Any other name has number 0 and never passes; after 3 were written, ICON04.PNG and
    // ICON12.PNG are listed, ICON02.PNG is not.
    if (static_cast<size_t>(EachNumber(name)) > count) stale.push_back(name);
  }
  if (stale.empty()) return;
  // Sorted so the note does not depend on the order the directory lists its entries in.
  std::sort(stale.begin(), stale.end());
  err << "note: " << dir << " still holds " << stale.size() << (stale.size() == 1 ? " picture" : " pictures")
      << " of an earlier export beyond the " << count << " written (";
  for (size_t i = 0; i < stale.size(); ++i) err << (i > 0 ? ", " : "") << stale[i];
  err << "); left as they are, and `icons import` of the folder would take them too\n";
}

}  // namespace

void IconsExport(const IconsExportOptions& options, std::ostream& err) {
  if (options.scale < 1 || options.scale > kMaxScale) {
    filetools::BadUsage("the scale is a whole number from 1 to " + std::to_string(kMaxScale));
  }
  // Exactly one of the two outputs must be named: both empty or both given is a usage error.
  if (options.each_dir.empty() == options.output.empty()) filetools::BadUsage("name either OUT.png or --each DIR");
  const ShellPath library = ShellPath::Of(options.library);
  const auto bytes = ReadShellFile(library, kMaxLibraryFile);
  // An absent library is a Missing failure before any palette or picture work starts.
  if (!bytes) filetools::Missing(library.Shown());
  const std::string source = library.Shown();
  // Only the single sheet is compared with the library's path; the per-icon ICONnn.PNG names are
  // not.
  if (!options.output.empty() && HitsShellFile(options.output, library)) {
    filetools::BadUsage("the picture would overwrite " + source + " itself");
  }
  const formats::Palette palette = ColoursForLibrary(library, options.palette, options.standard, err);
  const auto screen = formats::ScreenColours(palette);
  // Told before writing: two numbers with one screen colour cannot be told apart once a paint
  // program has saved them, and an import settles on the lower number.
  for (const auto& [i, j] : SameColours(screen)) {
    err << "note: colours " << i << " and " << j << " both show as " << Hex(screen[static_cast<size_t>(i)])
        << "; a paint program may make them one, and an import then takes " << i << "\n";
  }

  const formats::IconLibrary parts = formats::SplitLibrary(*bytes);
  // Bytes after the last whole record are only reported; the export goes on with the whole
  // records.
  if (parts.partial_bytes > 0) {
    err << "note: " << source << " ends in " << parts.partial_bytes << " bytes that are no whole icon; ignored\n";
  }
  if (parts.records.size() > formats::kMaxIcons) {
    err << "note: " << source << " holds " << parts.records.size() << " icons; the icon editor shows the first "
        << formats::kMaxIcons << "\n";
  }
  std::vector<formats::IconPixels> icons;
  for (size_t i = 0; i < parts.records.size(); ++i) {
    // Every record is converted, those past the editor's limit and those of another size included,
    // so the export shows everything the file holds.
    if (!formats::HasIconSize(parts.records[i])) {
      err << "note: icon " << i + 1 << " of " << source << " is no 35 x 25 image; shown as the shell draws it\n";
    }
    icons.push_back(formats::IconOf(parts.records[i]));
  }

  if (!options.output.empty()) {
    WritePicture(options.output, LayOutSheet(icons, options.scale), palette, err);
    return;
  }
  // Refuse before writing the first picture rather than stop half way.
  for (size_t i = 0; i < icons.size(); ++i) {
    // The same path the write loop below builds, so the check covers every file that loop writes.
    const std::string path = (fs::path(options.each_dir) / EachName(i + 1)).string();
    if (pc::DosFiles::IsReadOnly(path)) filetools::BadInput(path + " is read-only; nothing written");
  }
  std::error_code ec;
  // The error of create_directories is ignored; the is_directory test decides, so an existing
  // folder passes as well as a new one.
  fs::create_directories(options.each_dir, ec);
  if (!fs::is_directory(options.each_dir)) filetools::BadInput("cannot make the folder " + options.each_dir);
  for (size_t i = 0; i < icons.size(); ++i) {
    const std::string path = (fs::path(options.each_dir) / EachName(i + 1)).string();
    // Each picture is a sheet holding this icon alone, at the chosen scale.
    WritePicture(path, LayOutSheet(std::span(&icons[i], 1), options.scale), palette, err);
  }
  // The folder has still been made when there are no icons.
  if (icons.empty()) err << "note: " << source << " holds no icons; no pictures written\n";
  // Runs after the writes, so it only lists numbers beyond those just written.
  NoteStalePictures(options.each_dir, icons.size(), err);
}

void IconsImport(const IconsImportOptions& options, std::ostream& err) {
  if (options.inputs.empty()) filetools::BadUsage("name at least one picture");
  const ShellPath library = ShellPath::Of(options.library);
  // Runs before any input is read, so a refusal here comes before any picture is decoded.
  CheckWritable(library);
  const formats::Palette palette = ColoursForLibrary(library, options.palette, options.standard, err);
  const auto colours = formats::ScreenColours(palette);

  std::vector<formats::IconRecord> records;
  // The icons there now: kept with --append, else replaced (a note says so).
  std::optional<size_t> before;
  if (options.append) {
    // With --append and no library yet, the list starts empty; a library that is there but cannot
    // be read still stops the command.
    if (const auto bytes = ReadShellFile(library, kMaxLibraryFile)) {
      formats::IconLibrary parts = formats::SplitLibrary(*bytes);
      if (parts.partial_bytes > 0) {
        err << "note: the " << parts.partial_bytes << " bytes at the end of " << library.Shown()
            << " are no whole icon; dropped\n";
      }
      records = std::move(parts.records);
    }
  } else if (ShellFileExists(library)) {
    // Only counted for the note; a library that cannot be read is replaced all the same.
    try {
      // A library that cannot be read is left uncounted, and before stays empty, so no replacement
      // note follows.
      if (const auto bytes = ReadShellFile(library, kMaxLibraryFile)) before = formats::SplitLibrary(*bytes).records.size();
    } catch (const filetools::Failure&) {
    }
  }
  // The count of records that came from the library, used only to explain an over-limit refusal.
  const size_t kept = records.size();
  for (const std::string& input : options.inputs) {
    const std::string name = InputName(input);
    // Every input is decoded and matched before anything is written, so a bad picture anywhere
    // refuses the whole import.
    const PngRead png = DecodePng(ReadOtherFile(input, kMaxPictureFile));
    if (!png.picture) filetools::BadInput(name + ": " + png.error + "; nothing written");
    // Pixels are matched to colour numbers against the same screen colours an export uses.
    const SheetRead sheet = ReadSheet(*png.picture, colours);
    if (!sheet.icons) filetools::BadInput(name + ": " + sheet.error + "; nothing written");
    if (sheet.icons->empty()) err << "note: " << name << " holds no icon\n";
    if (sheet.recoloured > 0) {
      err << "note: " << name << ": " << sheet.recoloured
          << " pixels have a palette entry that is not the shell's colour for its number (a paint program's own"
             " order); matched by their colour\n";
    }
    // The mask limits the notes to numbers that pixels matched by colour were actually given,
    // unlike export, which lists every pair.
    for (const auto& [i, j] : SameColours(colours, sheet.by_colour)) {
      err << "note: " << name << ": colours " << i << " and " << j << " both show as "
          << Hex(colours[static_cast<size_t>(i)]) << "; pixels matched by colour became " << i << "\n";
    }
    if (sheet.gap_pixels > 0) {
      err << "note: " << name << ": " << sheet.gap_pixels << " painted pixels in the gaps between the icons (the first at ("
          << sheet.first_gap.first << ", " << sheet.first_gap.second << ")); left out\n";
    }
    // Icons are appended in the order of the inputs, after any kept ones and in each sheet's own
    // order.
    for (const formats::IconPixels& icon : *sheet.icons) records.push_back(formats::RecordOf(icon));
  }
  // Checked only once every input has been read, on the total: e.g. 20 kept plus 90 read reports
  // "that makes 110 icons (20 already in ...)" when that exceeds the limit.
  if (records.size() > formats::kMaxIcons) {
    std::string what = "that makes " + std::to_string(records.size()) + " icons";
    if (kept > 0) what += " (" + std::to_string(kept) + " already in " + library.Shown() + ")";
    filetools::BadInput(what + "; the icon editor holds at most " + std::to_string(formats::kMaxIcons) + "; nothing written");
  }
  // Only a replacement of a library that held icons is reported, with the old and the new counts.
  if (!options.append && before && *before > 0) {
    err << "note: the " << *before << (*before == 1 ? " icon" : " icons") << " of " << library.Shown()
        << " are replaced by " << records.size() << " (--append keeps them)\n";
  }
  // The whole library is written in one step, the kept records first.
  WriteShellFile(library, formats::JoinLibrary(records), err);
}

}  // namespace merokfile
