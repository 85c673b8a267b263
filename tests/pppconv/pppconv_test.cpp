// pppconv as a script sees it: the built program run with arguments, its
// exit status, what it says, and the files it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "host/picture.h"
#include "pc/ega_colours.h"
#include "pppconv/png_indices.h"
#include "pppconv/shown_picture.h"
#include "tests/support/harness.h"

// Runs the built pppconv program as a child process, with its standard streams sent to files in a
// temporary directory, and checks its exit code, messages, output bytes and the files it leaves.
// RunPppconv is the only path into the program; each test makes its inputs with the library's own
// encoders, TestImage, PaintedPng or libpng, then reads results back with ShowPicture,
// ReadPngIndices or pc::ReadPng. The cases cover round trips, the aspect stretch, output naming,
// usage and input errors, outputs that cannot be written, palette order, refused outputs, dash,
// pipes and links, and notes raised through the MEROK_FAULT environment variable. Each test makes
// its own TempDir, so no state passes between tests.
extern char** environ;

namespace {

using testing_support::TempDir;
using Bytes = std::vector<uint8_t>;

// Result of one run. code stays -1 when the program could not be started; out and err hold
// everything the program wrote to standard output and standard error.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Reads the whole file as raw bytes into a string. A path that cannot be opened gives an empty
// string. On a named pipe it blocks until the writer closes.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs pppconv with the arguments; standard output and error are caught in
// files of the directory, standard input comes from `input`, and `env`
// ("NAME=value") is added to the environment.
Outcome RunPppconv(const TempDir& dir, std::vector<std::string> args, const std::string& input = "",
                   const std::vector<std::string>& env = {}) {
  // argv[0] is the program's own path, so the program sees the usual argument layout.
  args.insert(args.begin(), PPPCONV_PATH);
  std::vector<char*> argv;
  // args is a by-value copy, so data() gives writable char pointers, which stay valid while args
  // lives.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings(env);
  // Extra entries go ahead of the inherited environment, so the child still gets everything the
  // test process has.
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The three stream files sit inside the test directory. Tests that check dir.Files() afterwards
  // rely on the unlink calls below removing them.
  const std::string in_path = dir / ".stdin", out_path = dir / ".stdout", err_path = dir / ".stderr";
  // The input file is always written, even when empty, so standard input is never left attached to
  // the terminal.
  dir.Write(".stdin", input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Outcome o;
  // Standard input is opened read-only; standard output and standard error are created or
  // truncated, so each run starts from empty files.
  const int spawned = posix_spawn(&pid, PPPCONV_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A failed start is a test failure, but the Outcome still returns with code -1 so the caller's
  // own checks report too.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << PPPCONV_PATH;
    return o;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal is reported as 128 plus the signal number, as shells do, so it can
  // never look like a normal exit.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = Slurp(out_path);
  o.err = Slurp(err_path);
  ::unlink(in_path.c_str());
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  return o;
}

// A 640 x 350 picture in the standard colours with something in every row.
ppp::IndexedImage TestImage() {
  // 640 × 350 with the standard colour table and one palette index per pixel.
  ppp::IndexedImage image;
  image.width = 640;
  image.height = 350;
  image.palette = formats::StandardScreenColours();
  // Sized by formats::backdrop::kPixels; the loops below write every index from 0 to 640 × 350 −
  // 1.
  image.pixels.resize(formats::backdrop::kPixels);
  for (size_t y = 0; y < 350; ++y) {
    for (size_t x = 0; x < 640; ++x) {
      // Left of x = 200 are 40 × 25 blocks: x = 45, y = 100 gives (1 + 4) % 16 = 5. Columns 200 to
      // 209 are diagonal stripes of (x + y) % 16. Everything further right is colour 7. This mixes
      // large runs with pixel-by-pixel changes in every row.
      image.pixels[y * 640 + x] = static_cast<uint8_t>(x < 200 ? (x / 40 + y / 25) % 16 : x < 210 ? (x + y) % 16 : 7);
    }
  }
  return image;
}

TEST(Pppconv, PngToPictureToScreenToPngGivesTheSameFile) {
  TempDir dir;
  ppp::IndexedImage image = TestImage();
  // Any colour a 6-bit register can show survives, not just the standard ones.
  image.palette[6] = {pc::Widen6(40), pc::Widen6(20), pc::Widen6(5)};
  const Bytes png = ppp::EncodeIndexedPng(image);
  dir.Write("in.png", png);
  // Checks the round trip PNG → picture → PNG, comparing the final PNG byte for byte with the
  // original.
  ASSERT_EQ(RunPppconv(dir, {"encode", dir / "in.png", dir / "pic.ppp"}).code, 0);
  const Outcome decoded = RunPppconv(dir, {"decode", dir / "pic.ppp", dir / "out.png"});
  ASSERT_EQ(decoded.code, 0) << decoded.err;
  EXPECT_EQ(decoded.err, "");
  EXPECT_EQ(dir.Read("out.png"), png);

  // And the picture file itself is what the loader paints that image from.
  const auto shown = ppp::ShowPicture(dir.Read("pic.ppp"));
  ASSERT_TRUE(shown.has_value());
  // The shown palette holds 6-bit levels at three bytes per colour, so colour 6 starts at byte 6 ×
  // 3 = 18 and must hold the 40, 20, 5 that were widened above.
  EXPECT_EQ(shown->pixels, image.pixels);
  EXPECT_EQ(shown->palette[18], 40);
  EXPECT_EQ(shown->palette[19], 20);
  EXPECT_EQ(shown->palette[20], 5);
}

TEST(Pppconv, AspectStretchesTo640By480RowByRow) {
  TempDir dir;
  const ppp::IndexedImage image = TestImage();
  // The picture is built directly with the library encoder, so only the program's decode step is
  // tested here.
  dir.Write("pic.ppp", formats::backdrop::EncodePicture(image.pixels, image.palette));
  ASSERT_EQ(RunPppconv(dir, {"decode", dir / "pic.ppp", dir / "tall.png", "--aspect"}).code, 0);
  // The reader takes it back to the screen's rows.
  const ppp::PngResult tall = ppp::ReadPngIndices(dir.Read("tall.png"));
  // ReadPngIndices reduces the 480 rows back to the 350 screen rows, so the indices must match the
  // original exactly.
  EXPECT_EQ(tall.status, ppp::PngStatus::kOk);
  EXPECT_EQ(tall.width, 640);
  EXPECT_EQ(tall.height, 480);
  EXPECT_EQ(tall.image.pixels, image.pixels);
  const auto picture = pc::ReadPng(dir / "tall.png");
  ASSERT_TRUE(picture.has_value());
  for (int y : {0, 1, 100, 479}) {
    // Each output row y shows source row y × 350 / 480, rounded down: y = 100 gives 72, and y =
    // 479 gives 349, the last screen row.
    const int sy = y * 350 / 480;
    for (int x : {0, 45, 205, 639}) {
      const ppp::Rgb c = image.palette[image.pixels[static_cast<size_t>(sy * 640 + x)]];
      // Compares packed 0xRRGGBB pixels in each sampled row and column: block area, stripes and
      // the plain right side.
      EXPECT_EQ(testing_support::RgbAt(*picture, x, y), (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b) << x << "," << y;
    }
  }
}

TEST(Pppconv, DecodeAspectThenEncodeGivesTheBackdropBackByteForByte) {
  TempDir dir;
  // Copies the stage backdrop files into the directory; the two names below come from there.
  dir.WithStageFiles();
  for (const char* backdrop : {"hotcmd.ppp", "icon_def.ppp"}) {
    SCOPED_TRACE(backdrop);
    // The tall 640 × 480 PNG is fed straight back to encode, so encode must itself recognise the
    // stretched height and undo it.
    ASSERT_EQ(RunPppconv(dir, {"decode", dir / backdrop, dir / "tall.png", "--aspect"}).code, 0);
    const Outcome encoded = RunPppconv(dir, {"encode", dir / "tall.png", dir / "back.ppp"});
    ASSERT_EQ(encoded.code, 0) << encoded.err;
    EXPECT_EQ(encoded.err, "");
    // Byte-for-byte equality means the stretch and its reversal lose nothing, and re-encoding
    // gives the same compressed bytes.
    EXPECT_EQ(dir.Read("back.ppp"), dir.Read(backdrop));
  }
}

TEST(Pppconv, AnOutputNamedAsAnotherKindOfPictureIsRefused) {
  TempDir dir;
  dir.Write("pic.ppp", formats::backdrop::EncodePicture(TestImage().pixels, formats::StandardScreenColours()));
  dir.Write("in.png", ppp::EncodeIndexedPng(TestImage()));
  struct Case {
    const char* command;
    const char* output;
    int code;
  };
  // decode refuses known picture extensions in any letter case, judged by the last dot only
  // ("a.b.Tif"). Names with no extension, unknown extensions, or a bare ".jpg" with nothing before
  // the dot are accepted. encode refuses .png and .jpg but accepts .ppp or no extension.
  const Case cases[] = {
      {"decode", "x.jpg", 2},   {"decode", "x.JPEG", 2}, {"decode", "x.gif", 2},     {"decode", "x.bmp", 2},
      {"decode", "x.tiff", 2},  {"decode", "x.webp", 2}, {"decode", "a.b.Tif", 2},   {"decode", "x.png", 0},
      {"decode", "x.PNG", 0},   {"decode", "x", 0},      {"decode", "x.out", 0},     {"decode", ".jpg", 0},
      {"encode", "y.png", 2},   {"encode", "y.jpg", 2},  {"encode", "y.ppp", 0},     {"encode", "y", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " to " + c.output);
    const std::string in = std::string(c.command) == "decode" ? dir / "pic.ppp" : dir / "in.png";
    const Outcome o = RunPppconv(dir, {c.command, in, dir / c.output});
    EXPECT_EQ(o.code, c.code) << o.err;
    // A refused name must leave no file at all, and an accepted one must produce it.
    EXPECT_EQ(dir.Exists(c.output), c.code == 0);
    if (c.code != 0) {
      // The message must quote the full output path and say which extension to use for that
      // command.
      EXPECT_NE(o.err.find(dir / c.output), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(std::string(c.command) == "decode" ? "name the output .png" : "name the output .ppp"),
                std::string::npos)
          << o.err;
    }
    // Successful outputs are removed so that later cases' Exists checks see only their own file.
    if (c.code == 0) std::filesystem::remove(dir / c.output);
  }
}

TEST(Pppconv, APictureWithoutItsMarkerDecodesBlackWithAWarning) {
  TempDir dir;
  Bytes file = formats::backdrop::EncodePicture(TestImage().pixels, formats::StandardScreenColours());
  // Overwrites the byte 769 from the end of the file. The 768-byte case further down is reported
  // as shorter than 769, so this byte is the start of the trailer.
  file[file.size() - 769] = 11;
  dir.Write("pic.ppp", file);
  const Outcome o = RunPppconv(dir, {"decode", dir / "pic.ppp", dir / "out.png"});
  // A missing marker is not an error: exit 0, with a warning that mentions black.
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.err.find("warning"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("black"), std::string::npos) << o.err;
  const auto picture = pc::ReadPng(dir / "out.png");
  ASSERT_TRUE(picture.has_value());
  // Every decoded pixel must be zero RGB; ASSERT stops at the first non-black pixel instead of
  // flooding the log.
  for (uint32_t c : picture->rgb) ASSERT_EQ(c, 0u);
}

TEST(Pppconv, BadUsageExitsWith2AndSaysWhatIsWrong) {
  TempDir dir;
  dir.Write("in.png", ppp::EncodeIndexedPng(TestImage()));
  // Each case gives the exact start of the expected message. The --aspect option belongs only to
  // decode, and --wide is refused even for decode.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "pppconv: a subcommand is required"},
      {{"paint", dir / "in.png", dir / "out.ppp"}, "pppconv: unknown subcommand or argument: paint"},
      {{"encode", dir / "in.png"}, "pppconv: OUT.ppp is required"},
      {{"encode", dir / "in.png", dir / "out.ppp", dir / "more"}, "pppconv: unexpected argument: "},
      {{"encode", dir / "in.png", dir / "out.ppp", "--aspect"}, "pppconv: unexpected argument: --aspect"},
      {{"decode", dir / "in.ppp", dir / "out.png", "--wide"}, "pppconv: unexpected argument: --wide"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const Outcome o = RunPppconv(dir, c.args);
    EXPECT_EQ(o.code, 2);
    // rfind with position 0 only matches at the start, so the message must begin with the expected
    // text.
    EXPECT_EQ(o.err.rfind(c.says, 0), 0u) << o.err;
    EXPECT_NE(o.err.find("Run pppconv --help"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    // Usage errors are found before anything is written, so neither possible output may exist.
    EXPECT_FALSE(dir.Exists("out.ppp"));
    EXPECT_FALSE(dir.Exists("out.png"));
  }
  const Outcome help = RunPppconv(dir, {"--help"});
  EXPECT_EQ(help.code, 0);
  // Help goes to standard output with exit 0, and must state the meaning of the three exit codes.
  EXPECT_NE(help.out.find("Usage: pppconv"), std::string::npos);
  EXPECT_NE(help.out.find("Exit codes: 0 done; 1 bad input file or an output that cannot be written; 2 bad usage"),
            std::string::npos);
  const Outcome version = RunPppconv(dir, {"--version"});
  EXPECT_EQ(version.code, 0);
  // MEROK_VERSION is a build-time definition; the version line must be exactly "pppconv " plus
  // that version and a newline.
  EXPECT_EQ(version.out, std::string("pppconv ") + MEROK_VERSION + "\n");
}

TEST(Pppconv, ABadInputFileExitsWith1AndWritesNothing) {
  TempDir dir;
  // Sixteen shades of red and black: 17 colours.
  Bytes rgb(640 * 350 * 3, 0);
  // Only the first 16 pixels of row 0 get red levels 100 to 115; all the rest stay black, so there
  // are 16 + 1 = 17 distinct colours.
  for (size_t i = 0; i < 16; ++i) rgb[3 * i] = static_cast<uint8_t>(100 + i);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 640;
  image.height = 350;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The libpng simplified API is called twice: first with a null buffer to learn the size, then to
  // write into a buffer of that size. The second call may shrink size, hence the resize.
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr));
  Bytes too_many(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, too_many.data(), &size, 0, rgb.data(), 0, nullptr));
  too_many.resize(size);
  dir.Write("many.png", too_many);

  ppp::IndexedImage small = TestImage();
  // One row short, so the error must name both the found 640x349 and the needed 640x350.
  small.height = 349;
  small.pixels.resize(640 * 349);
  dir.Write("small.png", ppp::EncodeIndexedPng(small));
  dir.Write("text.png", std::string_view("not a picture at all\n"));
  dir.Write("pic.ppp", formats::backdrop::EncodePicture(TestImage().pixels, formats::StandardScreenColours()));
  // 768 bytes is one short of the 769 the error quotes, so decode must fail before reading any
  // picture data.
  dir.Write("short.ppp", Bytes(768, 12));
  dir.Write("unreadable.png", ppp::EncodeIndexedPng(TestImage()));
  ::chmod((dir / "unreadable.png").c_str(), 0);
  // The unreadable-file check is skipped when running as root, because the open would succeed.
  const bool root = ::geteuid() == 0;

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> says;
  };
  // Every case exits with 1 and must leave no "out". Each listed fragment must appear somewhere in
  // standard error; for system errors this includes the strerror text after the path.
  const std::vector<Case> cases = {
      {"missing PNG", {"encode", dir / "none.png", dir / "out"}, {std::string("cannot open ").append(dir / "none.png").append(": No such file or directory\n")}},
      {"not a PNG", {"encode", dir / "text.png", dir / "out"}, {"not a PNG"}},
      {"wrong size", {"encode", dir / "small.png", dir / "out"}, {"640x349", "640x350"}},
      // The refusal names a way forward.
      {"too many colours", {"encode", dir / "many.png", dir / "out"}, {"17 colours", "pppconv decode", "-remap"}},
      {"a directory", {"encode", dir.path(), dir / "out"}, {std::string("cannot read ").append(dir.path()).append(": Is a directory")}},
      {"missing picture", {"decode", dir / "none.ppp", dir / "out"}, {std::string("cannot open ").append(dir / "none.ppp").append(": No such file or directory\n")}},
      {"a PNG to decode", {"decode", dir / "small.png", dir / "out"}, {"PNG"}},
      {"shorter than a trailer", {"decode", dir / "short.ppp", dir / "out"}, {"768 bytes", "769"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunPppconv(dir, c.args);
    EXPECT_EQ(o.code, 1);
    for (const auto& s : c.says) EXPECT_NE(o.err.find(s), std::string::npos) << o.err;
    EXPECT_FALSE(dir.Exists("out"));
  }
  if (!root) {
    EXPECT_EQ(RunPppconv(dir, {"encode", dir / "unreadable.png", dir / "out"}).code, 1);
    EXPECT_FALSE(dir.Exists("out"));
  }

  // A failed run leaves an older output file as it was.
  dir.Write("old.ppp", std::string_view("old"));
  // The run fails on the 17-colour input after the output name is known; the existing file must
  // keep its three bytes.
  EXPECT_EQ(RunPppconv(dir, {"encode", dir / "many.png", dir / "old.ppp"}).code, 1);
  EXPECT_EQ(dir.Read("old.ppp"), (Bytes{'o', 'l', 'd'}));
  // Only the files the test made are there: no half-written leftovers.
  EXPECT_EQ(dir.Files(),
            (std::vector<std::string>{"many.png", "old.ppp", "pic.ppp", "short.ppp", "small.png", "text.png", "unreadable.png"}));
}

TEST(Pppconv, AnOutputThatCannotBeWrittenExitsWith1AndGivesTheReason) {
  TempDir dir;
  dir.Write("in.png", ppp::EncodeIndexedPng(TestImage()));
  dir.Write("pic.ppp", formats::backdrop::EncodePicture(TestImage().pixels, formats::StandardScreenColours()));
  for (const auto& args : std::vector<std::vector<std::string>>{{"encode", dir / "in.png", dir / "no/such/dir/out.ppp"},
                                                              {"decode", dir / "pic.ppp", dir / "no/such/dir/out.png"}}) {
    SCOPED_TRACE(args[0]);
    const Outcome o = RunPppconv(dir, args);
    EXPECT_EQ(o.code, 1);
    // A missing parent directory gives one exact line, with the path, the system reason and
    // "nothing written".
    EXPECT_EQ(o.err, std::string("pppconv: cannot create ").append(args[2]).append(": No such file or directory; nothing written\n"));
  }
}

// A 640 x 350 indexed PNG with its palette in the order given, as a paint
// program writes one (entries with alpha below 255 go into its transparency).
Bytes PaintedPng(const std::vector<uint8_t>& indices, const std::vector<std::array<uint8_t, 4>>& palette) {
  // PNG_FORMAT_RGBA_COLORMAP writes palette entries as RGBA in the given order, so the test
  // controls palette order and transparency itself.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 640;
  image.height = 350;
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  Bytes map;
  for (const auto& c : palette) map.insert(map.end(), c.begin(), c.end());
  png_alloc_size_t size = 0;
  // Returns empty bytes on a libpng failure. Writing that empty file then makes the program's run
  // fail, and the test reports that failure.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, map.data())) return {};
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), 0, map.data())) return {};
  out.resize(size);
  return out;
}

// Alpha 255, so the entry is written as an opaque palette colour.
std::array<uint8_t, 4> Opaque(const ppp::Rgb& c) { return {c.r, c.g, c.b, 255}; }

TEST(Pppconv, AnyPaintProgramsPaletteOrderKeepsTheProgramsColourNumbers) {
  const ppp::Palette& ega = formats::StandardScreenColours();
  const ppp::IndexedImage image = TestImage();
  const ppp::Rgb rust{160, 80, 20};  // a restyled colour 6, no standard colour
  struct Order {
    const char* name;
    std::vector<uint8_t> indices;
    std::vector<std::array<uint8_t, 4>> palette;
    // The colours the picture's trailer should hold after encoding, compared below after a 6-bit
    // round trip.
    ppp::Palette shown;        // the trailer's colours afterwards
    // Whether the program should print its "not in the programs' order" note.
    bool noted;
  };
  std::vector<Order> orders;
  {
    Order o{"the programs' own", image.pixels, {}, ega, false};
    for (const auto& c : ega) o.palette.push_back(Opaque(c));
    orders.push_back(o);
  }
  {
    Order o{"reversed", image.pixels, {}, ega, true};
    // Indices and palette are both reversed, so each pixel keeps its colour but under the number
    // 15 − v.
    for (uint8_t& v : o.indices) v = static_cast<uint8_t>(15 - v);
    for (int i = 15; i >= 0; --i) o.palette.push_back(Opaque(ega[static_cast<size_t>(i)]));
    orders.push_back(o);
  }
  {
    Order o{"transparency at index 0", image.pixels, {{0, 0, 0, 0}}, ega, true};
    // A fully transparent entry comes first, so every colour moves up by one and the palette has
    // 17 entries.
    for (uint8_t& v : o.indices) v = static_cast<uint8_t>(v + 1);
    for (const auto& c : ega) o.palette.push_back(Opaque(c));
    orders.push_back(o);
  }
  {
    // Only the colours used, in order of first appearance.
    Order o{"partial", image.pixels, {}, ega, true};
    // entry maps a standard colour number to its position in the new palette; −1 means it has not
    // been seen yet.
    std::array<int, 16> entry;
    entry.fill(-1);
    for (uint8_t& v : o.indices) {
      if (entry[v] < 0) {
        entry[v] = static_cast<int>(o.palette.size());
        o.palette.push_back(Opaque(ega[v]));
      }
      // Each pixel is renumbered to the position its colour first took, so unused colours are
      // absent from the palette.
      v = static_cast<uint8_t>(entry[v]);
    }
    orders.push_back(o);
  }
  {
    // Colour 6 restyled and the palette reversed: the restyled colour finds
    // the one number no standard colour takes.
    Order o{"restyled and reversed", image.pixels, {}, ega, true};
    // Only colour 6 is restyled. The other 15 match standard colours, so rust is the only
    // candidate for the one number they leave free.
    o.shown[6] = rust;
    for (uint8_t& v : o.indices) v = static_cast<uint8_t>(15 - v);
    for (int i = 15; i >= 0; --i) o.palette.push_back(Opaque(i == 6 ? rust : ega[static_cast<size_t>(i)]));
    orders.push_back(o);
  }
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    TempDir dir;
    dir.Write("painted.png", PaintedPng(order.indices, order.palette));
    const Outcome o = RunPppconv(dir, {"encode", dir / "painted.png", dir / "pic.ppp"});
    ASSERT_EQ(o.code, 0) << o.err;
    // The note must appear exactly when the palette order differs from the standard one, and never
    // otherwise.
    EXPECT_EQ(o.err.find("not in the programs' order") != std::string::npos, order.noted) << o.err;
    const auto shown = ppp::ShowPicture(dir.Read("pic.ppp"));
    ASSERT_TRUE(shown.has_value());
    // Whatever order the PNG used, the encoded pixels must carry the standard colour numbers.
    EXPECT_EQ(shown->pixels, image.pixels);
    const ppp::IndexedImage colours = ppp::ToIndexedImage(*shown);
    for (size_t i = 0; i < 16; ++i) {
      // The expected colour is cut to 6 bits and widened back: rust 160, 80, 20 becomes levels 40,
      // 20, 5 before widening.
      const ppp::Rgb want{pc::Widen6(order.shown[i].r >> 2), pc::Widen6(order.shown[i].g >> 2),
                          pc::Widen6(order.shown[i].b >> 2)};
      EXPECT_EQ(colours.palette[i], want) << "colour " << i;
    }
  }
}

TEST(Pppconv, ARestyledColourNoPixelUsesStillReachesTheProgramsDrawing) {
  // Colour 15 (the message box's fill) restyled; the picture itself uses only
  // 0 and 1. In the programs' order the entry is kept; re-sorted it is not.
  std::vector<uint8_t> indices(formats::backdrop::kPixels, 0);
  // Row 0 uses colour 1 and the rest colour 0, so colour 15 appears only in the palette.
  std::fill(indices.begin(), indices.begin() + 640, 1);
  std::vector<std::array<uint8_t, 4>> palette;
  for (const auto& c : formats::StandardScreenColours()) palette.push_back(Opaque(c));
  palette[15] = {255, 255, 170, 255};
  TempDir dir;
  dir.Write("in.png", PaintedPng(indices, palette));
  ASSERT_EQ(RunPppconv(dir, {"encode", dir / "in.png", dir / "pic.ppp"}).code, 0);
  const Bytes file = dir.Read("pic.ppp");
  // kTrailerBytes counts back from the end of the file to the start of the trailer.
  const size_t trailer = file.size() - formats::backdrop::kTrailerBytes;
  // The test expects colour 15 in bytes 46 to 48 past the trailer's start. 255 >> 2 = 63 and 170
  // >> 2 = 42, so 63, 63, 42 are the 6-bit levels of the restyled 255, 255, 170.
  EXPECT_EQ((Bytes(file.begin() + static_cast<long>(trailer) + 46, file.begin() + static_cast<long>(trailer) + 49)),
            (Bytes{pc::Widen6(63), pc::Widen6(63), pc::Widen6(42)}));
}

TEST(Pppconv, ARefusedOutputIsLeftAsItWas) {
  TempDir dir;
  const Bytes picture = formats::backdrop::EncodePicture(TestImage().pixels, formats::StandardScreenColours());
  const Bytes png = ppp::EncodeIndexedPng(TestImage());
  dir.Write("pic.ppp", picture);
  dir.Write("in.png", png);
  dir.Write("locked.ppp", std::string_view("old"));
  // A read-only output must be refused with exit 1 rather than replaced.
  dir.SetReadOnly("locked.ppp");
  // A relative link in the directory pointing at pic.ppp, so sameness must be judged by the file
  // reached, not by the name.
  std::filesystem::create_symlink("pic.ppp", dir / "link.ppp");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string says;
  } cases[] = {
      {{"encode", dir / "in.png", dir / "locked.ppp"}, 1, "locked.ppp is read-only; nothing written"},
      {{"decode", dir / "pic.ppp", dir / "pic.ppp"}, 2, "pic.ppp is the input itself; nothing written"},
      {{"decode", dir / "link.ppp", dir / "pic.ppp"}, 2, "is the input itself"},
      {{"decode", dir / "pic.ppp", dir.path() + "/./link.ppp"}, 2, "is the input itself"},
      {{"encode", dir / "in.png", dir / "in.png"}, 2, "in.png is the input itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const Outcome o = RunPppconv(dir, c.args);
    EXPECT_EQ(o.code, c.code) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    // After every case, all three files must keep their bytes, whether the refusal was exit 1 or
    // exit 2.
    EXPECT_EQ(dir.Read("pic.ppp"), picture);
    EXPECT_EQ(dir.Read("in.png"), png);
    EXPECT_EQ(dir.Read("locked.ppp"), (Bytes{'o', 'l', 'd'}));
  }
  // No temporary or partial files may remain beside the originals.
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"in.png", "link.ppp", "locked.ppp", "pic.ppp"}));
}

TEST(Pppconv, DashPipesAndLinksAsInputsAndOutputs) {
  TempDir dir;
  const Bytes picture = formats::backdrop::EncodePicture(TestImage().pixels, formats::StandardScreenColours());
  dir.Write("pic.ppp", picture);
  ASSERT_EQ(RunPppconv(dir, {"decode", dir / "pic.ppp", dir / "pic.png"}).code, 0);
  const Bytes png = dir.Read("pic.png");
  const std::string png_text(png.begin(), png.end()), picture_text(picture.begin(), picture.end());

  // "-" as the output sends the PNG to standard output, and it must match the file written earlier
  // byte for byte.
  const Outcome to_stdout = RunPppconv(dir, {"decode", dir / "pic.ppp", "-"});
  EXPECT_EQ(to_stdout.code, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, png_text);
  // "-" for both ends reads the PNG from standard input and writes the picture to standard output.
  const Outcome both = RunPppconv(dir, {"encode", "-", "-"}, png_text);
  EXPECT_EQ(both.code, 0) << both.err;
  EXPECT_EQ(both.out, picture_text);
  const Outcome from_stdin = RunPppconv(dir, {"decode", "-", dir / "again.png"}, picture_text);
  EXPECT_EQ(from_stdin.code, 0) << from_stdin.err;
  EXPECT_EQ(dir.Read("again.png"), png);

  // A link as the output: the target is replaced, the link stays.
  std::filesystem::create_directory(dir / "real");
  std::filesystem::create_symlink("real/target.ppp", dir / "out.ppp");
  // The output is a dangling link into real/. The program must write the link's target and keep
  // the link.
  ASSERT_EQ(RunPppconv(dir, {"encode", dir / "pic.png", dir / "out.ppp"}).code, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "out.ppp"));
  EXPECT_EQ(dir.Read("real/target.ppp"), picture);

  // A named pipe as the output and as the input.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO blocks until both ends are open, so the reader must run in its own thread, or
  // the child's open for writing would wait forever.
  std::thread reader([&] { got = Slurp(dir / "pipe"); });
  EXPECT_EQ(RunPppconv(dir, {"decode", dir / "pic.ppp", dir / "pipe"}).code, 0);
  reader.join();
  EXPECT_EQ(got, png_text);
  // The writer thread fills the pipe while decode reads it as its input; closing the stream at the
  // lambda's end gives the child its end of input.
  std::thread writer([&] {
    std::ofstream out(dir / "pipe", std::ios::binary);
    out << picture_text;
  });
  EXPECT_EQ(RunPppconv(dir, {"decode", dir / "pipe", dir / "piped.png"}).code, 0);
  writer.join();
  EXPECT_EQ(dir.Read("piped.png"), png);
  // The pipe must still be a FIFO, not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
}

TEST(Pppconv, NotesAndWritingInPlaceNeverStopTheConversion) {
  TempDir dir;
  // Only 100 rows of picture data before the trailer.
  const ppp::IndexedImage image = TestImage();
  // Only the first 100 rows are encoded, then a full trailer is appended, so the row data ends
  // early but the trailer is whole.
  Bytes cut = formats::backdrop::EncodeRows(std::span(image.pixels).first(640 * 100));
  const Bytes trailer = formats::backdrop::EncodeTrailer(formats::StandardScreenColours());
  cut.insert(cut.end(), trailer.begin(), trailer.end());
  dir.Write("cut.ppp", cut);
  const Outcome o = RunPppconv(dir, {"decode", dir / "cut.ppp", dir / "cut.png"});
  EXPECT_EQ(o.code, 0) << o.err;
  // A short picture is still decoded with exit 0; the note must give the path and "100 of 350
  // rows".
  EXPECT_NE(o.err.find(std::string("pppconv: note: the picture data of ").append(dir / "cut.ppp").append(" ends after 100 of 350 rows")),
            std::string::npos)
      << o.err;

  // No new file beside the output: it is written in place, with a note.
  dir.Write("out.png", std::string_view("old"));
  // The fault setting makes creating the side file fail. The note shows the program then empties
  // out.png and writes it in place, with the same result as a normal run.
  const Outcome in_place = RunPppconv(dir, {"decode", dir / "cut.ppp", dir / "out.png"}, "", {"MEROK_FAULT=create:1"});
  EXPECT_EQ(in_place.code, 0) << in_place.err;
  EXPECT_NE(in_place.err.find(std::string("no new file can be made beside ").append(dir / "out.png").append("; it is emptied and written in place")),
            std::string::npos)
      << in_place.err;
  EXPECT_EQ(dir.Read("out.png"), dir.Read("cut.png"));
  // A write fault gives exit 1, and out.png must keep the contents from the previous run.
  const Outcome failed = RunPppconv(dir, {"decode", dir / "cut.ppp", dir / "out.png"}, "", {"MEROK_FAULT=write:1"});
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.err.find("failed on purpose (fault plan); it stays as it was before"), std::string::npos) << failed.err;
  EXPECT_EQ(dir.Read("out.png"), dir.Read("cut.png"));
}

}  // namespace
