// Writes the seed corpus of every fuzz target into OUT/<target>/, from the
// build's own data files in STAGE and from pictures made here.
//
//   make_seeds OUT STAGE
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "formats/icon_library.h"
#include "formats/palette.h"
#include "merokfile/key_table.h"
#include "merokfile/key_text.h"
#include "merokfile/palette_text.h"
#include "merokfile/png_sheet.h"
#include "pc/image_record.h"
#include "pppconv/png_indices.h"
#include "pppconv/shown_picture.h"
#include "tests/fuzz/icon_input.h"
#include "tests/support/shell_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "make_seeds: %s\n", what.c_str());
  // Exits with status 1 rather than aborting, because a failed seed build is a usage or file error
  // and not a finding.
  std::exit(1);
}

// Set by main before any Seed call; every seed lands under out_dir/target.
fs::path out_dir;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path dir = out_dir / target;
  fs::create_directories(dir);
  // The stream's state after the write catches a failed open as well as a failed write.
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Die("cannot write " + (dir / name).string());
}

// Copies the characters only; no terminating NUL is added.
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path.string());
  // Reads the whole file, with no text translation.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Slice(const Bytes& b, size_t from, size_t count) {
  // Both bounds are clamped, so an out-of-range request yields a shorter or empty slice: from a
  // 10-byte file, Slice(b, 8, 5) gives 2 bytes and Slice(b, 20, 5) gives none.
  from = std::min(from, b.size());
  count = std::min(count, b.size() - from);
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// ---- PNG pictures of any colour type, bit depth and interlace ----

struct PngSpec {
  int width = 640, height = 350;
  int colour_type = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool interlaced = false;
  // Written as a PLTE chunk only when not empty.
  std::vector<png_color> plte;
  // Alpha values for the first palette entries, written as a tRNS chunk only when not empty.
  Bytes trns;
  // The sample of channel c at (x, y), at most 2^depth - 1.
  std::function<unsigned(int x, int y, int c)> sample;
};

// libpng's error callback must not return to libpng; Die leaves the process instead.
void PngFail(png_structp, png_const_charp message) { Die(std::string("libpng: ") + message); }
// Appends each piece libpng produces to the Bytes passed as the io pointer, so the PNG is built in
// memory.
void PngPut(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}
// Warnings are dropped so that deliberately odd seeds do not flood the output.
void PngQuiet(png_structp, png_const_charp) {}

Bytes WritePng(const PngSpec& s) {
  const int channels = s.colour_type == PNG_COLOR_TYPE_GRAY || s.colour_type == PNG_COLOR_TYPE_PALETTE ? 1
                       : s.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA                                   ? 2
                       : s.colour_type == PNG_COLOR_TYPE_RGB                                          ? 3
                                                                                                      : 4;
  // Rounds the row's bits up to whole bytes: 35 gray pixels at depth 2 are 70 bits, which is 9
  // bytes.
  const size_t row_bytes = (static_cast<size_t>(s.width) * channels * s.depth + 7) / 8;
  std::vector<Bytes> rows(static_cast<size_t>(s.height), Bytes(row_bytes, 0));
  for (int y = 0; y < s.height; ++y) {
    size_t bit = 0;
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < channels; ++c, bit += static_cast<size_t>(s.depth)) {
        // Masks the sample to depth bits, so a sample function that overshoots wraps instead of
        // spilling into neighbouring samples.
        const unsigned v = s.sample(x, y, c) & ((1u << s.depth) - 1);
        Bytes& row = rows[static_cast<size_t>(y)];
        if (s.depth == 16) {
          row[bit / 8] = static_cast<uint8_t>(v >> 8);
          row[bit / 8 + 1] = static_cast<uint8_t>(v);
        } else {
          // Packs sub-byte samples from the high bits down: at depth 2, bit 6 shifts by 0 and
          // lands in the lowest two bits; at depth 8, bit % 8 is always 0.
          row[bit / 8] |= static_cast<uint8_t>(v << (8 - s.depth - bit % 8));
        }
      }
    }
  }
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngPut, PngFlush);
  // Indices past the palette are wanted here: readers must cope with them.
  png_set_benign_errors(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.depth,
               s.colour_type, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.plte.empty()) png_set_PLTE(png, info, s.plte.data(), static_cast<int>(s.plte.size()));
  if (!s.trns.empty()) {
    Bytes trns = s.trns;
    png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  }
  // Order matters: the header chunks, then the rows, then the end chunk.
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  // png_write_image runs the Adam7 passes itself, so whole rows are given even when interlaced.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<png_color> Colours(int n) {
  std::vector<png_color> plte;
  for (int i = 0; i < n; ++i) {
    // The byte casts wrap, so i = 7 gives a red of 259 - 256 = 3.
    plte.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5)});
  }
  return plte;
}

// Large areas of few colours, like a backdrop.
unsigned Blocks(int x, int y, unsigned levels) { return static_cast<unsigned>((x / 40 + y / 25) % static_cast<int>(levels)); }

// The first chunk of the PNG followed by a text chunk that claims 2 GB and
// holds a few bytes: a reader must not allocate what it claims.
Bytes WithHugeTextClaim(const Bytes& png) {
  // Keeps the 8-byte signature and the IHDR chunk (13 data bytes plus 12 of length, type and CRC);
  // no image data or end chunk follows.
  Bytes out = Slice(png, 0, 8 + 25);
  out.insert(out.end(), {0x7F, 0xFF, 0xFF, 0xF0, 'i', 'T', 'X', 't', 'k', 'e', 'y', 0, 0, 0, 0, 0});
  return out;
}

// ---- fuzz_backdrop ----

void BackdropSeeds(const fs::path& stage) {
  const std::string t = "fuzz_backdrop";
  // Each staged picture gives the whole file plus cut versions that stop in the data, halfway,
  // before the trailer, or hold only the tail.
  for (const char* name : {"hotcmd.ppp", "icon_def.ppp"}) {
    const Bytes file = ReadFile(stage / name);
    const std::string n(name);
    Seed(t, n, file);
    Seed(t, n + ".head", Slice(file, 0, 1500));
    Seed(t, n + ".half", Slice(file, 0, file.size() / 2));
    Seed(t, n + ".no-trailer", Slice(file, 0, file.size() - formats::backdrop::kTrailerBytes));
    // For a file under 2500 bytes, the subtraction wraps, Slice clamps the start to the size and
    // the seed is empty.
    Seed(t, n + ".tail", Slice(file, file.size() - 2500, 2500));
  }
  // One byte per pixel, 640 to a row, filled with 16 levels of blocks.
  Bytes pixels(formats::backdrop::kPixels);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint8_t>(Blocks(static_cast<int>(i % 640), static_cast<int>(i / 640), 16));
  }
  Seed(t, "blocks.ppp", formats::backdrop::EncodePicture(pixels, formats::StandardScreenColours()));
  Seed(t, "trailer-only", formats::backdrop::EncodeTrailer(formats::StandardScreenColours()));
  Seed(t, "run-past-row-end", Bytes{0xFF, 0x01, 0xFF, 0x02, 0xFF, 0x03, 0xFF, 0x04, 0xFF, 0x05, 0xFF, 0x06,
                                    0xFF, 0x07, 0xFF, 0x08, 0xFF, 0x09, 0xFF, 0x0A, 0xFF, 0x0B, 0x05});
  Seed(t, "short-codes", Bytes{0xC0, 0x07, 0xC2, 0xC1, 0x17, 0xBF, 0xC5});
  Seed(t, "empty", Bytes{});
}

// ---- fuzz_key_file ----

// Twelve lines and flags, the missing ones empty and 0.
Bytes KeyFile(std::vector<std::string> lines, Bytes flags) {
  // Pads the lines with empty ones and the flags with zeros.
  lines.resize(12);
  flags.resize(12);
  return testing_support::KeyFileBytes(lines, flags);
}

void KeyFileSeeds() {
  const std::string t = "fuzz_key_file";
  Seed(t, "empty-table", KeyFile({}, {}));
  // The explicit length 10 keeps the literal's closing NUL as the command's last byte.
  const Bytes lines = KeyFile({"C:\\DOS\\EDIT.EXE", "", "NC", std::string(23, 'x'), std::string(255, 'L'),
                               std::string("dir /w \x01\xFF", 10)},
                              {1, 0, 1, 2, 255, 1, 0, 0, 1, 0, 0, 1});
  Seed(t, "lines", lines);
  // Stops 40 bytes in, partway through the encoded lines.
  Seed(t, "cut-in-a-line", Slice(lines, 0, 40));
  Seed(t, "cut-in-the-flags", Slice(lines, 0, lines.size() - 5));
  Bytes trailing = lines;
  trailing.insert(trailing.end(), {'e', 'x', 't', 'r', 'a'});
  Seed(t, "trailing-bytes", trailing);
  Seed(t, "wrong-signature", Text(std::string_view("\x06MK-KEx\0\0\0", 10)));
  Seed(t, "signature-only", Text(std::string_view("\x06MK-KEY", 7)));
}

// ---- fuzz_icon_files ----

// A 512-byte slot holding a w x h record of the colours.
Bytes Slot(int w, int h, unsigned colours) {
  // Index i gets (i * 7 / 5) % colours; i = 3 gives 4.
  Bytes pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 / 5) % colours);
  Bytes slot = pc::MakeRecord(w, h, pixels);
  // Zero padding fills the slot to 512 bytes; a record longer than that would be cut.
  slot.resize(512, 0);
  return slot;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void IconSeeds() {
  const std::string t = "fuzz_icon_files";
  // 48 bytes taken from offset 1 of an encoded trailer; the palette length must fit
  // JoinIconInput's single length byte.
  const Bytes palette = Slice(formats::backdrop::EncodeTrailer(formats::StandardScreenColours()), 1, 48);
  const Bytes two = Join({Slot(35, 25, 16), Slot(35, 25, 3)});
  // Flags 7 sets all three files; choice 1 picks the second of the two library icons.
  Seed(t, "two-icons", fuzz::JoinIconInput(7, 1, Slot(35, 25, 5), palette, two));
  Bytes odd_header = Slot(35, 25, 16);
  odd_header[0] = 0xFF;  // 256 wide: the rows run past the slot
  Bytes wide = Slot(120, 4, 16);
  Bytes tall = Slot(3, 40, 16);
  Seed(t, "odd-headers", fuzz::JoinIconInput(7, 2, Slot(60, 8, 9), palette, Join({two, odd_header, wide, tall})));
  // Flags 3 leaves out the palette; the clipboard stops 100 bytes into its record, and the library
  // ends in 300 bytes that are not a whole slot.
  Seed(t, "short-clipboard-partial-record",
       fuzz::JoinIconInput(3, 0, Slice(Slot(35, 25, 16), 0, 100), {}, Join({two, Bytes(300, 0x55)})));
  // Flags 6 leaves out the library and supplies a palette one byte short.
  Seed(t, "no-library", fuzz::JoinIconInput(6, 0, Slot(35, 25, 16), Slice(palette, 0, 47), {}));
  Bytes many;
  for (int i = 0; i < 126; ++i) {
    const Bytes s = Slot(35, 25, static_cast<unsigned>(1 + i % 16));
    many.insert(many.end(), s.begin(), s.end());
  }
  // Only the library exists, with 126 slots, and the choice 124 falls within that count.
  Seed(t, "126-icons", fuzz::JoinIconInput(1, 124, {}, {}, many));
}

// ---- fuzz_message_box ----

void MessageBoxSeeds() {
  const std::string t = "fuzz_message_box";
  auto box = [](uint8_t settings, int16_t x, std::string_view text, std::string_view buttons) {
    // The layout is a settings byte, x as 16-bit little-endian (so -300 is stored in two's
    // complement), the text ended by a NUL, then the buttons up to the end of the input.
    Bytes out{settings, static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>((x >> 8) & 0xFF)};
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    out.insert(out.end(), buttons.begin(), buttons.end());
    return out;
  };
  Seed(t, "save", box(2, 290, "Save F-Keys?", "YES^CANCEL"));
  Seed(t, "quit", box(3, 350, "QUIT ICON EDITOR?", "YES^NO"));
  Seed(t, "corrupt", box(0, 320, "MEROK.KEY not found or corrupt!^    assuming default.", "OK"));
  Seed(t, "eight-lines", box(1, 500, "1^2^3^4^5^6^7^8^9", "A^B^C^D"));
  Seed(t, "wide", box(2, -300, std::string(255, 'W'), std::string(80, 'b') + "^" + std::string(80, 'c') + "^x"));
  Seed(t, "empty", box(0, 0, "", ""));
}

// ---- fuzz_png_reader ----

void PngReaderSeeds(const fs::path& stage) {
  const std::string t = "fuzz_png_reader";
  for (const char* name : {"hotcmd.ppp", "icon_def.ppp"}) {
    // The staged backdrops, shown and converted to indexed PNGs, give realistic pictures.
    const auto shown = ppp::ShowPicture(ReadFile(stage / name));
    if (!shown) Die(std::string("cannot show ") + name);
    Seed(t, std::string(name) + ".png", ppp::EncodeIndexedPng(ppp::ToIndexedImage(*shown)));
  }
  auto blocks = [](unsigned levels, unsigned scale) {
    // Channel c adds 3, and the sum wraps at levels * scale; with levels 4 and scale 50, block 2
    // in channel 1 gives 103.
    return [levels, scale](int x, int y, int c) { return (Blocks(x, y, levels) * scale + static_cast<unsigned>(c) * 3) % (levels * scale); };
  };
  PngSpec s;
  s.colour_type = PNG_COLOR_TYPE_PALETTE;
  s.depth = 4;
  s.plte = Colours(16);
  s.sample = blocks(16, 1);
  Seed(t, "indexed-4", WritePng(s));
  s.depth = 8;
  s.plte = Colours(40);
  s.sample = [](int x, int y, int) { return 20 + Blocks(x, y, 12); };  // indices above 15, 12 colours
  Seed(t, "indexed-8-high", WritePng(s));
  s.plte = Colours(10);
  // Samples reach 11 against 10 palette entries; colour type and depth 8 carry over from the seed
  // before.
  s.sample = blocks(12, 1);  // indices past the palette
  s.interlaced = true;
  Seed(t, "indexed-past-palette-interlaced", WritePng(s));
  // Back to the defaults: 640 x 350, RGB, 8 bits, not interlaced.
  s = PngSpec{};
  s.sample = [](int x, int y, int c) { return Blocks(x, y, 6) * 40 + static_cast<unsigned>(c) * 20; };
  Seed(t, "rgb-8", WritePng(s));
  s.sample = [](int x, int y, int c) { return static_cast<unsigned>((x + y * 3 + c) % 256); };
  Seed(t, "rgb-many-colours", WritePng(s));
  s.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  s.depth = 16;
  // The largest sample, 4 * 9000 + 200, stays within 16 bits.
  s.sample = [](int x, int y, int c) { return Blocks(x, y, 5) * 9000 + static_cast<unsigned>(c) * 100; };
  Seed(t, "rgba-16", WritePng(s));
  for (int depth : {1, 2, 4, 8, 16}) {
    s = PngSpec{};
    s.colour_type = PNG_COLOR_TYPE_GRAY;
    s.depth = depth;
    s.interlaced = depth == 2;
    // The number of levels is capped at 16, so depths 8 and 16 use the same blocks as depth 4,
    // while depth 1 has 2 levels.
    s.sample = [depth](int x, int y, int) { return Blocks(x, y, 1u << std::min(depth, 4)); };
    Seed(t, "gray-" + std::to_string(depth), WritePng(s));
  }
  s = PngSpec{};
  s.colour_type = PNG_COLOR_TYPE_GRAY_ALPHA;
  s.sample = [](int x, int y, int c) { return c == 0 ? Blocks(x, y, 9) * 20 : 128u; };
  Seed(t, "gray-alpha", WritePng(s));
  s = PngSpec{};
  s.width = 35;
  s.height = 25;
  // Any size other than 640 x 350 still makes a valid PNG.
  s.sample = blocks(4, 50);
  Seed(t, "wrong-size", WritePng(s));
  // The sample from the seed before is kept for a 1 x 1 picture.
  s.width = s.height = 1;
  Seed(t, "tiny", WritePng(s));
  // The standard PNG signature with nothing after it.
  Seed(t, "signature-only", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  s = PngSpec{};
  s.sample = blocks(4, 60);
  Seed(t, "huge-text-claim", WithHugeTextClaim(WritePng(s)));
}

// ---- fuzz_merokfile_png and fuzz_merokfile_text ----

std::vector<formats::IconPixels> SomeIcons(int n) {
  std::vector<formats::IconPixels> icons(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Pixel p of icon i is (p / 7 + i) % 16, so each icon is the one before with its colours
    // shifted by one.
    for (size_t p = 0; p < formats::kIconPixels; ++p) icons[static_cast<size_t>(i)][p] = static_cast<uint8_t>((p / 7 + static_cast<size_t>(i)) % 16);
  }
  return icons;
}

void MerokfilePngSeeds() {
  const std::string t = "fuzz_merokfile_png";
  const auto colours = formats::ScreenColours(formats::StandardEgaPalette());
  const auto icons = SomeIcons(13);
  Seed(t, "sheet-13", merokfile::EncodeSheet(merokfile::LayOutSheet(icons, 1), colours));
  Seed(t, "sheet-3-scale-2", merokfile::EncodeSheet(merokfile::LayOutSheet(std::span(icons).first(3), 2), colours));
  Seed(t, "icon", merokfile::EncodeSheet(merokfile::LayOutSheet(std::span(icons).first(1), 1), colours));
  PngSpec s;
  s.width = 35;
  s.height = 25;
  s.sample = [](int x, int y, int c) { return static_cast<unsigned>((x * 7 + y * 3 + c * 50) % 256); };
  Seed(t, "rgb-icon", WritePng(s));
  s.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  s.depth = 16;
  s.width = 71;
  s.height = 25;
  // Alpha is full for x below 36, zero for 36..39 and partial beyond; the colour channels stay at
  // 40000.
  s.sample = [](int x, int, int c) { return c == 3 ? (x < 36 ? 65535u : (x < 40 ? 0u : 30000u)) : 40000u; };
  Seed(t, "rgba-16-partly-clear", WritePng(s));
  s = PngSpec{};
  s.width = 35;
  s.height = 25;
  s.colour_type = PNG_COLOR_TYPE_PALETTE;
  s.plte = Colours(20);
  // tRNS gives alpha values to palette entries 0 to 3 only.
  s.trns = {255, 0, 255, 128};
  s.sample = [](int x, int y, int) { return static_cast<unsigned>((x + y) % 20); };
  Seed(t, "indexed-trns", WritePng(s));
  s.colour_type = PNG_COLOR_TYPE_GRAY;
  // Cleared, since WritePng would otherwise add PLTE and tRNS chunks that this grayscale picture
  // must not carry; the size stays 35 x 25.
  s.plte.clear();
  s.trns.clear();
  s.depth = 2;
  s.interlaced = true;
  s.sample = [](int x, int y, int) { return static_cast<unsigned>((x ^ y) & 3); };
  Seed(t, "gray-2-interlaced", WritePng(s));
  s = PngSpec{};
  s.width = s.height = 1;
  s.sample = [](int, int, int) { return 7u; };
  Seed(t, "tiny", WritePng(s));
  // Built from the same 1 x 1 picture.
  Seed(t, "huge-text-claim", WithHugeTextClaim(WritePng(s)));
}

void MerokfileTextSeeds() {
  const std::string t = "fuzz_merokfile_text";
  auto with = [](uint8_t selector, const Bytes& b) {
    // The first byte picks which reader the target tries, and the rest is that reader's input.
    Bytes out{selector};
    out.insert(out.end(), b.begin(), b.end());
    return out;
  };
  merokfile::KeyTable table;
  // Twelve commands covering empty, padded, escape-like, high-byte and 255-character text.
  table.commands = {"C:\\DOS\\EDIT.EXE", "", " padded ", "\\x41 literal", std::string("\x01\x7F\xFF\x80\xE1", 5),
                    std::string(255, 'L'), "NC", "", "", "", "", "dir"};
  table.flags = {1, 0, 2, 1, 0, 255, 1, 0, 0, 0, 0, 1};
  Seed(t, "key-lines", with(0, Text(merokfile::FormatKeyLines(table))));
  Seed(t, "key-lines-crlf-comments",
       with(0, Text("\xEF\xBB\xBF# keys\r\nF1 on  A\r\n\r\nf02 off B\r\nF03 off(7) C\r\nF04 on\r\nF05 off\r\nF06 on\r\n"
                    "F07 off\r\nF08 off\r\nF09 off\r\nF10 off\r\nF11 off\r\nF12 off \\x20\r\n")));
  Seed(t, "gimp", with(1, Text(merokfile::FormatGimpPalette(formats::StandardEgaPalette(), "EGA"))));
  Seed(t, "jasc", with(1, Text(merokfile::FormatJascPalette(formats::StandardEgaPalette()))));
  Seed(t, "key-file", with(2, merokfile::SerializeKeyTable(table)));
  Seed(t, "command", with(3, Text("C:\\DOS\\EDIT.EXE \\x41 \xC3\xBC\xE2\x96\x91 \\xZZ")));
  Seed(t, "palette", with(4, formats::SerializePalette(formats::StandardEgaPalette())));
  Bytes library;
  for (int i = 0; i < 2; ++i) {
    // Each pass builds both icons again and keeps icon i's record.
    const auto record = formats::RecordOf(SomeIcons(2)[static_cast<size_t>(i)]);
    library.insert(library.end(), record.begin(), record.end());
  }
  // Three trailing bytes that are not a whole record.
  library.insert(library.end(), {1, 2, 3});
  Seed(t, "icons", with(4, library));
}


}  // namespace

int main(int argc, char** argv) {
  // Exactly two arguments are required, and out_dir is set before any seed function runs.
  if (argc != 3) Die("usage: make_seeds OUT STAGE");
  out_dir = argv[1];
  const fs::path stage = argv[2];
  BackdropSeeds(stage);
  KeyFileSeeds();
  IconSeeds();
  MessageBoxSeeds();
  PngReaderSeeds(stage);
  MerokfilePngSeeds();
  MerokfileTextSeeds();
  return 0;
}
