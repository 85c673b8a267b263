// pppconv as a script sees it: the built program run with arguments, its
// exit status, what it says, and the files it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/picture.h"
#include "tests/support/harness.h"
#include "tools/ppp_codec.h"
#include "tools/ppp_screen.h"

// Passed to posix_spawn so the child runs with the test's own environment, including any MEROK_
// variables.
extern char** environ;

namespace {

using testing_support::TempDir;
using Bytes = std::vector<uint8_t>;

// code stays -1 when the program could not be started; otherwise it holds the exit status, or 128
// plus the signal number.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Reads the whole file as bytes, with no newline translation, so captured output compares exactly.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs pppconv with the arguments; standard output and error are caught in
// files of the directory.
Outcome RunPppconv(const TempDir& dir, std::vector<std::string> args) {
  // The program path also becomes argv[0], as a shell would pass it.
  args.insert(args.begin(), PPPCONV_PATH);
  std::vector<char*> argv;
  // args is a copy owned by this call and is not resized after this loop, so these pointers stay
  // valid until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out_path = dir / ".stdout", err_path = dir / ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 of the child open onto files in the test directory; O_TRUNC keeps an
  // earlier run's output from showing up in this one.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Outcome o;
  // posix_spawn reports failure by its return value, not by errno.
  const int spawned = posix_spawn(&pid, PPPCONV_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << PPPCONV_PATH;
    return o;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A killed child maps to 128 plus the signal, as shells do: SIGSEGV (11) gives 139, which none
  // of the expected exit codes match.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = Slurp(out_path);
  o.err = Slurp(err_path);
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  // The capture files were removed first, so Exists and Files checks see only what pppconv and the
  // test wrote.
  return o;
}

// A 640 x 350 picture in the standard colours with something in every row.
ppp::IndexedImage TestImage() {
  ppp::IndexedImage image;
  image.width = 640;
  image.height = 350;
  image.palette = ppp::StandardPalette();
  image.pixels.resize(ppp::kPixels);
  for (size_t y = 0; y < 350; ++y) {
    for (size_t x = 0; x < 640; ++x) {
      // Columns 0 to 199 are 40 x 25 blocks cycling through all 16 colours, 200 to 209 diagonal
      // stripes, and the rest colour 7; for example x=45, y=100 gives (1 + 4) % 16 = 5, and x=205,
      // y=0 gives 13.
      image.pixels[y * 640 + x] = static_cast<uint8_t>(x < 200 ? (x / 40 + y / 25) % 16 : x < 210 ? (x + y) % 16 : 7);
    }
  }
  return image;
}

TEST(Pppconv, PngToPictureToScreenToPngGivesTheSameFile) {
  TempDir dir;
  ppp::IndexedImage image = TestImage();
  // Any colour a 6-bit register can show survives, not just the standard ones.
  image.palette[6] = {ppp::Expand6(40), ppp::Expand6(20), ppp::Expand6(5)};
  const Bytes png = ppp::EncodeIndexedPng(image);
  dir.Write("in.png", png);
  // Encoding must succeed before the round trip is worth checking; the PNG must come back byte for
  // byte.
  ASSERT_EQ(RunPppconv(dir, {"encode", dir / "in.png", dir / "pic.ppp"}).code, 0);
  const Outcome decoded = RunPppconv(dir, {"decode", dir / "pic.ppp", dir / "out.png"});
  ASSERT_EQ(decoded.code, 0) << decoded.err;
  EXPECT_EQ(decoded.err, "");
  EXPECT_EQ(dir.Read("out.png"), png);

  // And the picture file itself is what the loader paints that image from.
  const auto shown = ppp::ShowPicture(dir.Read("pic.ppp"));
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->pixels, image.pixels);
  // Entry 6 sits at 3 * 6 = 18 to 20; the loader's palette holds the 6-bit register values, not
  // the expanded 8-bit ones.
  EXPECT_EQ(shown->palette[18], 40);
  EXPECT_EQ(shown->palette[19], 20);
  EXPECT_EQ(shown->palette[20], 5);
}

TEST(Pppconv, AspectStretchesTo640By480RowByRow) {
  TempDir dir;
  const ppp::IndexedImage image = TestImage();
  dir.Write("pic.ppp", ppp::EncodePicture(image.pixels, image.palette));
  ASSERT_EQ(RunPppconv(dir, {"decode", dir / "pic.ppp", dir / "tall.png", "--aspect"}).code, 0);
  // The reader takes only 640 x 350, but says what it found.
  const ppp::PngResult tall = ppp::ReadPngIndices(dir.Read("tall.png"));
  EXPECT_EQ(tall.status, ppp::PngStatus::kWrongSize);
  EXPECT_EQ(tall.width, 640);
  EXPECT_EQ(tall.height, 480);
  const auto picture = pc::ReadPng(dir / "tall.png");
  ASSERT_TRUE(picture.has_value());
  for (int y : {0, 1, 100, 479}) {
    // Nearest source row by integer division: y=1 gives 0, y=100 gives 35000 / 480 = 72, y=479
    // gives 349.
    const int sy = y * 350 / 480;
    for (int x : {0, 45, 205, 639}) {
      const ppp::Rgb c = image.palette[image.pixels[static_cast<size_t>(sy * 640 + x)]];
      // Packs the expected colour as 0xRRGGBB, the form RgbAt returns.
      EXPECT_EQ(testing_support::RgbAt(*picture, x, y), (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b) << x << "," << y;
    }
  }
}

TEST(Pppconv, APictureWithoutItsMarkerDecodesBlackWithAWarning) {
  TempDir dir;
  Bytes file = ppp::EncodePicture(TestImage().pixels, ppp::StandardPalette());
  // The trailer is the last 769 bytes; its first byte is overwritten with 11, so the file no
  // longer carries its palette marker.
  file[file.size() - 769] = 11;
  dir.Write("pic.ppp", file);
  const Outcome o = RunPppconv(dir, {"decode", dir / "pic.ppp", dir / "out.png"});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.err.find("warning"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("black"), std::string::npos) << o.err;
  const auto picture = pc::ReadPng(dir / "out.png");
  ASSERT_TRUE(picture.has_value());
  // Pixel data still decodes, but every palette colour stays black, so every pixel is 0.
  for (uint32_t c : picture->rgb) ASSERT_EQ(c, 0u);
}

TEST(Pppconv, BadUsageExitsWith2AndShowsHowToUseIt) {
  TempDir dir;
  dir.Write("in.png", ppp::EncodeIndexedPng(TestImage()));
  // No arguments, an unknown command, too few and too many files, --aspect with encode, and an
  // unknown option with decode.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"paint", dir / "in.png", dir / "out.ppp"},
      {"encode", dir / "in.png"},
      {"encode", dir / "in.png", dir / "out.ppp", dir / "more"},
      {"encode", dir / "in.png", dir / "out.ppp", "--aspect"},
      {"decode", dir / "in.ppp", dir / "out.png", "--wide"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args[0]);
    const Outcome o = RunPppconv(dir, args);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("usage: pppconv"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    // Usage errors must be caught before any output file is opened.
    EXPECT_FALSE(dir.Exists("out.ppp"));
    EXPECT_FALSE(dir.Exists("out.png"));
  }
  // Help goes to standard output and exits 0, unlike a usage error.
  const Outcome help = RunPppconv(dir, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: pppconv"), std::string::npos);
  EXPECT_NE(help.out.find("exit codes"), std::string::npos);
}

TEST(Pppconv, ABadInputFileExitsWith1AndWritesNothing) {
  TempDir dir;
  // Sixteen shades of red and black: 17 colours.
  Bytes rgb(640 * 350 * 3, 0);
  // The first 16 pixels get reds 100 to 115, and all the rest are black, giving 17 distinct
  // colours.
  for (size_t i = 0; i < 16; ++i) rgb[3 * i] = static_cast<uint8_t>(100 + i);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 640;
  image.height = 350;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call, with a null buffer, only sets size to the bytes needed; the second writes
  // them, and resize trims to the size actually used.
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr));
  Bytes too_many(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, too_many.data(), &size, 0, rgb.data(), 0, nullptr));
  too_many.resize(size);
  dir.Write("many.png", too_many);

  ppp::IndexedImage small = TestImage();
  // One row short, so the message must name both 640x349 and the expected 640x350.
  small.height = 349;
  small.pixels.resize(640 * 349);
  dir.Write("small.png", ppp::EncodeIndexedPng(small));
  dir.Write("text.png", std::string_view("not a picture at all\n"));
  dir.Write("pic.ppp", ppp::EncodePicture(TestImage().pixels, ppp::StandardPalette()));
  // One byte shorter than the 769-byte trailer.
  dir.Write("short.ppp", Bytes(768, 12));
  dir.Write("unreadable.png", ppp::EncodeIndexedPng(TestImage()));
  ::chmod((dir / "unreadable.png").c_str(), 0);
  // Root ignores the mode set by chmod, so the unreadable-file case only means something for other
  // users.
  const bool root = ::geteuid() == 0;

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> says;
  };
  const std::vector<Case> cases = {
      {"missing PNG", {"encode", dir / "none.png", dir / "out"}, {"none.png", "cannot be read"}},
      {"not a PNG", {"encode", dir / "text.png", dir / "out"}, {"not a PNG"}},
      {"wrong size", {"encode", dir / "small.png", dir / "out"}, {"640x349", "640x350"}},
      {"too many colours", {"encode", dir / "many.png", dir / "out"}, {"17 colours"}},
      {"a directory", {"encode", dir.path(), dir / "out"}, {"cannot be read"}},
      {"missing picture", {"decode", dir / "none.ppp", dir / "out"}, {"cannot be read"}},
      {"a PNG to decode", {"decode", dir / "small.png", dir / "out"}, {"PNG"}},
      {"shorter than a trailer", {"decode", dir / "short.ppp", dir / "out"}, {"768 bytes", "769"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunPppconv(dir, c.args);
    EXPECT_EQ(o.code, 1);
    for (const auto& s : c.says) EXPECT_NE(o.err.find(s), std::string::npos) << o.err;
    // Failure on input must leave no output file, not even an empty one.
    EXPECT_FALSE(dir.Exists("out"));
  }
  if (!root) {
    EXPECT_EQ(RunPppconv(dir, {"encode", dir / "unreadable.png", dir / "out"}).code, 1);
    EXPECT_FALSE(dir.Exists("out"));
  }

  // A failed run leaves an older output file as it was.
  dir.Write("old.ppp", std::string_view("old"));
  // The input fails after the old file exists; its three bytes must be untouched.
  EXPECT_EQ(RunPppconv(dir, {"encode", dir / "many.png", dir / "old.ppp"}).code, 1);
  EXPECT_EQ(dir.Read("old.ppp"), (Bytes{'o', 'l', 'd'}));
  // Only the files the test made are there: no half-written leftovers.
  EXPECT_EQ(dir.Files(),
            (std::vector<std::string>{"many.png", "old.ppp", "pic.ppp", "short.ppp", "small.png", "text.png", "unreadable.png"}));
}

// A path under directories that do not exist cannot be created, and both commands must report this
// with exit code 3.
TEST(Pppconv, AnOutputThatCannotBeWrittenExitsWith3) {
  TempDir dir;
  dir.Write("in.png", ppp::EncodeIndexedPng(TestImage()));
  dir.Write("pic.ppp", ppp::EncodePicture(TestImage().pixels, ppp::StandardPalette()));
  for (const auto& args : std::vector<std::vector<std::string>>{{"encode", dir / "in.png", dir / "no/such/dir/out.ppp"},
                                                              {"decode", dir / "pic.ppp", dir / "no/such/dir/out.png"}}) {
    SCOPED_TRACE(args[0]);
    const Outcome o = RunPppconv(dir, args);
    EXPECT_EQ(o.code, 3);
    EXPECT_NE(o.err.find("cannot be written"), std::string::npos) << o.err;
  }
}

}  // namespace
