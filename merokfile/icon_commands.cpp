// icons export and icons import.
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "merokfile/commands.h"
#include "merokfile/failure.h"
#include "merokfile/icon_library.h"
#include "merokfile/palette_source.h"
#include "merokfile/png_file.h"
#include "merokfile/png_sheet.h"
#include "merokfile/shell_files.h"
#include "pc/dos_files.h"

namespace merokfile {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxLibraryFile = 16 << 20;
constexpr size_t kMaxPictureFile = 256 << 20;

// The name the icon editor's number n (from 1) gets: ICON01.PNG .. ICON99.PNG.
std::string EachName(size_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "ICON%02zu.PNG", n);
  return name;
}

void WritePicture(const std::string& path, const IndexedPicture& picture, const Palette& palette) {
  const std::vector<uint8_t> png = EncodeSheet(picture, ScreenColours(palette));
  if (png.empty()) BadInput("cannot make the picture " + path);
  WriteOtherFile(path, png);
}

}  // namespace

void IconsExport(const IconsExportOptions& options, std::ostream& err) {
  if (options.scale < 1 || options.scale > kMaxScale) {
    BadUsage("the scale is a whole number from 1 to " + std::to_string(kMaxScale));
  }
  if (options.each_dir.empty() == options.output.empty()) BadUsage("name either OUT.png or --each DIR");
  const ShellPath library = ShellPath::Of(options.library);
  const auto bytes = ReadShellFile(library, kMaxLibraryFile);
  if (!bytes) BadInput("there is no " + library.Shown());
  const std::string source = library.Shown();
  if (!options.output.empty() && HitsShellFile(options.output, library)) {
    BadUsage("the picture would overwrite " + source + " itself");
  }
  const Palette palette = ColoursForLibrary(library, options.palette, options.standard, err);

  const IconLibrary parts = SplitLibrary(*bytes);
  if (parts.partial_bytes > 0) {
    err << "note: " << source << " ends in " << parts.partial_bytes << " bytes that are no whole icon; ignored\n";
  }
  if (parts.records.size() > kMaxIcons) {
    err << "note: " << source << " holds " << parts.records.size() << " icons; the icon editor shows the first "
        << kMaxIcons << "\n";
  }
  std::vector<IconPixels> icons;
  for (size_t i = 0; i < parts.records.size(); ++i) {
    if (!HasIconSize(parts.records[i])) {
      err << "note: icon " << i + 1 << " of " << source << " is no 35 x 25 image; shown as the shell draws it\n";
    }
    icons.push_back(IconOf(parts.records[i]));
  }

  if (!options.output.empty()) {
    WritePicture(options.output, LayOutSheet(icons, options.scale), palette);
    return;
  }
  // Refuse before writing the first picture rather than stop half way.
  for (size_t i = 0; i < icons.size(); ++i) {
    const std::string path = (fs::path(options.each_dir) / EachName(i + 1)).string();
    if (pc::DosFiles::IsReadOnly(path)) BadInput(path + " is read-only; nothing written");
  }
  std::error_code ec;
  fs::create_directories(options.each_dir, ec);
  if (!fs::is_directory(options.each_dir)) BadInput("cannot make the folder " + options.each_dir);
  for (size_t i = 0; i < icons.size(); ++i) {
    const std::string path = (fs::path(options.each_dir) / EachName(i + 1)).string();
    WritePicture(path, LayOutSheet(std::span(&icons[i], 1), options.scale), palette);
  }
  if (icons.empty()) err << "note: " << source << " holds no icons; no pictures written\n";
}

void IconsImport(const IconsImportOptions& options, std::ostream& err) {
  if (options.inputs.empty()) BadUsage("name at least one picture");
  const ShellPath library = ShellPath::Of(options.library);
  CheckWritable(library);
  const Palette palette = ColoursForLibrary(library, options.palette, options.standard, err);
  const auto colours = ScreenColours(palette);

  std::vector<IconRecord> records;
  if (options.append) {
    if (const auto bytes = ReadShellFile(library, kMaxLibraryFile)) {
      IconLibrary parts = SplitLibrary(*bytes);
      if (parts.partial_bytes > 0) {
        err << "note: the " << parts.partial_bytes << " bytes at the end of " << library.Shown()
            << " are no whole icon; dropped\n";
      }
      records = std::move(parts.records);
    }
  }
  const size_t kept = records.size();
  for (const std::string& input : options.inputs) {
    const PngRead png = DecodePng(ReadOtherFile(input, kMaxPictureFile));
    if (!png.picture) BadInput(input + ": " + png.error + "; nothing written");
    const SheetRead sheet = ReadSheet(*png.picture, colours);
    if (!sheet.icons) BadInput(input + ": " + sheet.error + "; nothing written");
    if (sheet.icons->empty()) err << "note: " << input << " holds no icon\n";
    for (const IconPixels& icon : *sheet.icons) records.push_back(RecordOf(icon));
  }
  if (records.size() > kMaxIcons) {
    std::string what = "that makes " + std::to_string(records.size()) + " icons";
    if (kept > 0) what += " (" + std::to_string(kept) + " already in " + library.Shown() + ")";
    BadInput(what + "; the icon editor holds at most " + std::to_string(kMaxIcons) + "; nothing written");
  }
  WriteShellFile(library, JoinLibrary(records));
}

}  // namespace merokfile
