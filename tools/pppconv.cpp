// pppconv: backdrop picture files to PNG and back.
//
//   pppconv decode IN.ppp OUT.png [--aspect]
//   pppconv encode IN.png OUT.ppp
//
// Exit codes: 0 done, 1 the input file is unreadable or not a valid picture,
// 2 bad usage, 3 the output file cannot be written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pc/picture.h"
#include "tools/ppp_codec.h"
#include "tools/ppp_screen.h"

namespace {

// Converts between backdrop picture files and PNG from the command line. main answers help
// wherever it appears, then splits the rest into a command, the --aspect flag and file names, and
// hands them to Decode or Encode. Decode reads the picture with a size cap, turns away PNGs and
// files too short for a trailer, paints it with ShowPicture, may stretch the indices, and writes
// an indexed PNG. Encode reads a PNG into indices and writes a picture file. Each failure prints
// one line to stderr and returns its exit code.
constexpr int kDone = 0;
constexpr int kBadInput = 1;
constexpr int kBadUsage = 2;
constexpr int kCannotWrite = 3;

constexpr const char* kUsage =
    "usage: pppconv decode IN.ppp OUT.png [--aspect]\n"
    "       pppconv encode IN.png OUT.ppp\n"
    "       pppconv --help\n";

constexpr const char* kHelp =
    "\n"
    "Converts the programs' backdrop picture files (640 x 350 pixels, sixteen\n"
    "colours, run-length coded, with a 769-byte palette trailer) to PNG and back.\n"
    "\n"
    "decode   paints IN.ppp as the programs do and writes what the screen shows\n"
    "         as an indexed PNG in the file's sixteen colours; --aspect stretches\n"
    "         it to 640 x 480, as a 4:3 monitor shows it. A file without the\n"
    "         palette marker shows every colour black, as on the PC (a warning).\n"
    "encode   reads a 640 x 350 PNG with at most sixteen colours. An indexed PNG\n"
    "         whose pixels use indices 0..15 keeps its indices; otherwise each\n"
    "         standard EGA colour takes its own index and other colours the free\n"
    "         ones.\n"
    "\n"
    "exit codes: 0 done, 1 bad input file, 2 bad usage, 3 output not written\n";

int Usage(const char* complaint) {
  std::fprintf(stderr, "pppconv: %s\n%s", complaint, kUsage);
  return kBadUsage;
}

// Messages read "pppconv: FILE what", with the file named first.
int Fail(int code, const std::string& file, const std::string& what) {
  std::fprintf(stderr, "pppconv: %s %s\n", file.c_str(), what.c_str());
  return code;
}

// An empty encoding counts as a failure, and in that case the file is not written at all.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  return !bytes.empty() && ppp::WriteFileReplacing(path, bytes);
}

int Decode(const std::string& in, const std::string& out, bool aspect) {
  // Far beyond any picture: 224,000 pixels take at most 448,000 bytes of code.
  constexpr size_t kMaxPictureBytes = 16u << 20;
  std::vector<uint8_t> bytes;
  // 16u << 20 is 16,777,216 bytes; errno EFBIG is reported as "too large", any other errno through
  // strerror.
  if (!ppp::ReadWholeFile(in, bytes, kMaxPictureBytes)) {
    return Fail(kBadInput, in, std::string("cannot be read (") + (errno == EFBIG ? "too large" : std::strerror(errno)) + ")");
  }
  // The eight-byte PNG signature points out swapped arguments or the wrong command before any
  // painting.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    return Fail(kBadInput, in, "is a PNG file, not a picture file (encode makes one from it)");
  }
  // The trailer is the last 769 bytes, so a shorter file cannot hold one.
  if (bytes.size() < ppp::kTrailerBytes) {
    return Fail(kBadInput, in,
                "is " + std::to_string(bytes.size()) + " bytes long; a picture file has at least its " +
                    std::to_string(ppp::kTrailerBytes) + "-byte palette trailer");
  }
  const auto shown = ppp::ShowPicture(bytes);
  if (!shown) return Fail(kBadInput, in, "cannot be painted");
  if (!shown->palette_loaded) {
    // The marker is the first trailer byte, 769 bytes from the end of the file.
    const unsigned marker = bytes[bytes.size() - ppp::kTrailerBytes];
    std::fprintf(stderr,
                 "pppconv: warning: %s has the palette marker %u where %u is wanted; every colour is black, "
                 "as on the PC\n",
                 in.c_str(), marker, static_cast<unsigned>(ppp::kPaletteMarker));
  }
  ppp::IndexedImage image = ppp::ToIndexedImage(*shown);
  if (aspect) {
    // The index of each pixel rides through the stretch in place of a colour.
    pc::Picture indices;
    indices.rgb.assign(image.pixels.begin(), image.pixels.end());
    const pc::Picture stretched = pc::StretchToAspect(indices);
    // The stretched size replaces 640 x 350, so the PNG is written with the new dimensions.
    image.width = stretched.width;
    image.height = stretched.height;
    image.pixels.assign(stretched.rgb.begin(), stretched.rgb.end());
  }
  if (!Write(out, ppp::EncodeIndexedPng(image))) {
    return Fail(kCannotWrite, out, std::string("cannot be written (") + std::strerror(errno) + ")");
  }
  return kDone;
}

int Encode(const std::string& in, const std::string& out) {
  const ppp::PngResult png = ppp::ReadPngIndicesFromFile(in);
  if (png.status != ppp::PngStatus::kOk) return Fail(kBadInput, in, png.message);
  // The pixels are 640 x 350 here, since ReadPngIndices answers any other size with kWrongSize.
  if (!Write(out, ppp::EncodePicture(png.image.pixels, png.image.palette))) {
    return Fail(kCannotWrite, out, std::string("cannot be written (") + std::strerror(errno) + ")");
  }
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Help wins wherever it stands, even after a bad option, and exits 0.
  for (std::string_view a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return kDone;
    }
  }
  if (args.empty()) return Usage("no command given");
  const std::string_view command = args[0];
  std::vector<std::string> files;
  bool aspect = false;
  // --aspect may stand anywhere after the command. Any other argument of two or more characters
  // starting with '-' is refused, while a lone "-" is kept as a file name.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--aspect") {
      aspect = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return Usage(("unknown option " + std::string(args[i])).c_str());
    } else {
      files.emplace_back(args[i]);
    }
  }
  if (command == "decode") {
    if (files.size() != 2) return Usage("decode takes an input and an output file");
    return Decode(files[0], files[1], aspect);
  }
  if (command == "encode") {
    // Encode refuses the flag instead of ignoring it.
    if (aspect) return Usage("--aspect belongs to decode");
    if (files.size() != 2) return Usage("encode takes an input and an output file");
    return Encode(files[0], files[1]);
  }
  return Usage(("unknown command " + std::string(command)).c_str());
}
