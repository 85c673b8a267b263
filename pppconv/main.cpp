// pppconv: backdrop picture files to PNG and back.
//
//   pppconv decode IN.ppp OUT.png [--aspect]
//   pppconv encode IN.png OUT.ppp
//
// "-" stands for standard input or output. Exit codes, the same as
// merokfile's: 0 done, 1 an input file that is missing, unreadable or no
// valid picture, or an output that cannot be written (read-only, a failed
// write), 2 bad usage (also an output that is the input itself).
#include <CLI/CLI.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "filetools/cli_words.h"
#include "filetools/failure.h"
#include "filetools/read_input.h"
#include "filetools/write_output.h"
#include "formats/backdrop.h"
#include "host/picture.h"
#include "pc/dos_files.h"
#include "pppconv/png_indices.h"
#include "pppconv/shown_picture.h"

namespace {

namespace backdrop = formats::backdrop;
using filetools::BadInput;
using filetools::BadUsage;

constexpr const char* kStdio = "-";

constexpr const char* kHelp =
    "Converts the programs' backdrop picture files (640 x 350 pixels, sixteen colours, run-length\n"
    "coded, with a 769-byte palette trailer) to PNG and back. - names standard input or output.\n"
    "\n"
    "decode   paints IN.ppp as the programs do and writes what the screen shows as an indexed PNG\n"
    "         in the file's sixteen colours; --aspect stretches it to 640 x 480, as a 4:3 monitor\n"
    "         shows it. A file without the palette marker shows every colour black, as on the PC\n"
    "         (a warning).\n"
    "encode   reads a 640 x 350 PNG with at most sixteen colours (or 640 x 480 as decode --aspect\n"
    "         writes it, taken back to 640 x 350). The programs draw with fixed colour numbers, so\n"
    "         a standard EGA colour always takes its own number whatever order the PNG's palette is\n"
    "         in; a palette entry of another colour keeps its own number while that is free, and the\n"
    "         remaining colours take the free numbers. Eight-bit colours are rounded to the screen's\n"
    "         six bits.\n"
    "\n"
    "A read-only output (owner-write bit off), an output that is the input and an output named as\n"
    "a picture of another kind (decode to x.jpg) are refused. An output is written as a new file\n"
    "that takes the old one's place when complete; a link is followed, a device or pipe is\n"
    "written directly.\n"
    "\n"
    "Exit codes: 0 done; 1 bad input file or an output that cannot be written; 2 bad usage.";

std::string Shown(const std::string& path, bool output) {
  if (path != kStdio) return path;
  return output ? "standard output" : "standard input";
}

std::vector<uint8_t> ReadInput(const std::string& path, size_t max_bytes) {
  using filetools::ReadStatus;
  if (path == kStdio) return filetools::Taken(filetools::ReadAll(STDIN_FILENO, max_bytes), "standard input", max_bytes);
  struct stat st {};
  const bool stream = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  filetools::WholeInput in = filetools::ReadPath(path, max_bytes);
  // A pipe or a device is read as it comes, and what came before a failed
  // read is taken.
  if (stream && in.status == ReadStatus::kCannotRead) return std::move(in.bytes);
  return filetools::Taken(std::move(in), path, max_bytes);
}

// The extensions of picture formats other than PNG, in lower case.
constexpr std::string_view kOtherPictureExtensions[] = {
    "jpg", "jpeg", "jpe", "jfif", "gif", "bmp", "dib", "tif", "tiff", "webp", "avif", "heic", "heif", "jxl",
    "jp2", "ico", "tga", "pcx", "ppm", "pgm", "pbm", "pnm", "xpm", "xbm", "psd", "xcf", "svg", "qoi"};

// The extension of a path's last name, in lower case ("" for none).
std::string ExtensionOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Refuses an output whose name says it is a picture of another kind than
// the one written: decode writes PNG, encode a picture file.
void CheckOutputName(const std::string& out, bool png) {
  if (out == kStdio) return;
  const std::string ext = ExtensionOf(out);
  const bool other = std::find(std::begin(kOtherPictureExtensions), std::end(kOtherPictureExtensions), ext) !=
                     std::end(kOtherPictureExtensions);
  if (png && other) BadUsage(out + ": decode writes a PNG picture, not ." + ext + "; name the output .png");
  if (!png && (other || ext == "png")) {
    BadUsage(out + ": encode writes a picture file (.ppp), not ." + ext + "; name the output .ppp");
  }
}

// Refuses an output that may not be written, before any work: the input
// itself, or a read-only file.
void CheckOutput(const std::string& in, const std::string& out) {
  if (out == kStdio) return;
  std::error_code ec;
  if (in != kStdio && std::filesystem::equivalent(in, out, ec)) {
    BadUsage(out + " is the input itself; nothing written");
  }
  struct stat st {};
  if (::stat(out.c_str(), &st) == 0 && S_ISREG(st.st_mode) && pc::DosFiles::IsReadOnly(out)) {
    BadInput(out + " is read-only; nothing written");
  }
}

void WriteOutput(pc::DosFiles& files, const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string shown = Shown(path, true);
  if (bytes.empty()) BadInput("cannot make the picture for " + shown);
  pc::DosFile file = path == kStdio ? files.WriteDescriptor(STDOUT_FILENO) : files.CreateReplacementAt(path);
  filetools::WriteThrough(std::move(file), shown, bytes, std::cerr, "pppconv: note: ");
}

void Decode(pc::DosFiles& files, const std::string& in, const std::string& out, bool aspect) {
  CheckOutput(in, out);
  CheckOutputName(out, true);
  const std::string name = Shown(in, false);
  // Far beyond any picture: 224,000 pixels take at most 448,000 bytes of code.
  constexpr size_t kMaxPictureBytes = 16u << 20;
  const std::vector<uint8_t> bytes = ReadInput(in, kMaxPictureBytes);
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    BadInput(name + " is a PNG file, not a picture file (encode makes one from it)");
  }
  if (bytes.size() < backdrop::kTrailerBytes) {
    BadInput(name + " is " + std::to_string(bytes.size()) + " bytes long; a picture file has at least its " +
                          std::to_string(backdrop::kTrailerBytes) + "-byte palette trailer");
  }
  const auto shown = ppp::ShowPicture(bytes);
  if (!shown) BadInput(name + " cannot be painted");
  if (!shown->palette_loaded) {
    const unsigned marker = bytes[bytes.size() - backdrop::kTrailerBytes];
    std::fprintf(stderr,
                 "pppconv: warning: %s has the palette marker %u where %u is wanted; every colour is black, "
                 "as on the PC\n",
                 name.c_str(), marker, static_cast<unsigned>(backdrop::kPaletteMarker));
  }
  if (const int rows = backdrop::RowsBeforeTrailer(bytes); rows < backdrop::kHeight) {
    std::fprintf(stderr,
                 "pppconv: note: the picture data of %s ends after %d of %d rows; the programs paint the palette "
                 "trailer's bytes on as pixels, and what they do not reach stays colour 0 (so does this picture)\n",
                 name.c_str(), rows, backdrop::kHeight);
  }
  ppp::IndexedImage image = ppp::ToIndexedImage(*shown);
  if (aspect) {
    // The index of each pixel rides through the stretch in place of a colour.
    pc::Picture indices;
    indices.rgb.assign(image.pixels.begin(), image.pixels.end());
    const pc::Picture stretched = pc::StretchToAspect(indices);
    image.width = stretched.width;
    image.height = stretched.height;
    image.pixels.assign(stretched.rgb.begin(), stretched.rgb.end());
  }
  WriteOutput(files, out, ppp::EncodeIndexedPng(image));
}

void Encode(pc::DosFiles& files, const std::string& in, const std::string& out) {
  CheckOutput(in, out);
  CheckOutputName(out, false);
  const std::string name = Shown(in, false);
  // A 640 x 350 PNG is far smaller than this even uncompressed with 16-bit
  // samples; anything larger is not one.
  constexpr size_t kMaxPngBytes = 64u << 20;
  const ppp::PngResult png = ppp::ReadPngIndices(ReadInput(in, kMaxPngBytes));
  if (png.status == ppp::PngStatus::kTooManyColours) {
    // The way forward: every pixel mapped to the nearest of sixteen colours,
    // those of the picture file the PNG came from.
    BadInput(name + " " + png.message +
             ". Map it to sixteen colours first, for instance to those of the picture file it came from:\n"
             "  pppconv decode hotcmd.ppp colours.png\n"
             "  convert " + name + " -dither None -remap colours.png sixteen.png\n"
             "(ImageMagick), then encode sixteen.png");
  }
  if (png.status != ppp::PngStatus::kOk) BadInput(name + " " + png.message);
  if (png.differing_rows > 0) {
    std::fprintf(stderr,
                 "pppconv: note: %s is 640 x 480, taken as decode --aspect stretched it: %zu rows that repeat a "
                 "screen row differ from it and were left out (the first row of each screen row counts)\n",
                 name.c_str(), png.differing_rows);
  }
  if (png.recoloured > 0) {
    std::fprintf(stderr,
                 "pppconv: note: %s: %zu pixels have a palette entry that is not in the programs' order; they "
                 "took the number of their colour\n",
                 name.c_str(), png.recoloured);
  }
  WriteOutput(files, out, backdrop::EncodePicture(png.image.pixels, png.image.palette));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"pppconv: backdrop picture files (.ppp) to PNG and back", "pppconv"};
  app.footer(kHelp);
  app.set_version_flag("--version", std::string("pppconv ") + MEROK_VERSION);
  app.require_subcommand(1);

  std::string in, out;
  bool aspect = false;
  CLI::App* decode = app.add_subcommand("decode", "A picture file as an indexed PNG");
  decode->add_option("IN.ppp", in, "The picture file; - for standard input")->required();
  decode->add_option("OUT.png", out, "The PNG written; - for standard output")->required();
  decode->add_flag("--aspect", aspect, "Stretch to 640 x 480, as a 4:3 monitor shows it");
  decode->footer(kHelp);
  CLI::App* encode = app.add_subcommand("encode", "A 640 x 350 PNG of at most 16 colours as a picture file");
  encode->add_option("IN.png", in, "The PNG; - for standard input")->required();
  encode->add_option("OUT.ppp", out, "The picture file written; - for standard output")->required();
  encode->footer(kHelp);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e) == 0 ? filetools::kExitDone : filetools::kExitBadUsage;  // --help, --version
    const std::vector<std::string> left = app.remaining(true);
    const std::string message = dynamic_cast<const CLI::RequiredError*>(&e) && !left.empty()
                                    ? "unknown subcommand or argument: " + left.front()
                                    : filetools::Reworded(e);
    std::cerr << filetools::UsageMessage("pppconv", message);
    return filetools::kExitBadUsage;
  }

  pc::DosFiles files(".");
  if (const char* plan = std::getenv("MEROK_FAULT"); plan && !files.InjectFaults(plan)) {
    std::cerr << "pppconv: MEROK_FAULT: cannot read the plan " << plan << "\n";
    return filetools::kExitBadUsage;
  }
  try {
    if (decode->parsed()) Decode(files, in, out, aspect);
    if (encode->parsed()) Encode(files, in, out);
  } catch (const filetools::Failure& failure) {
    std::fprintf(stderr, "pppconv: %s\n", failure.what());
    return failure.exit_code();
  }
  return filetools::kExitDone;
}
