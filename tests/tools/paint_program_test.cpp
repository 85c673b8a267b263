// The round trip through a real paint program: ImageMagick's `convert` edits
// what merokfile and pppconv export, and what comes back is stored in the
// colours one sees. Skipped where ImageMagick is not installed (CI installs
// it through scripts/install-deps).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/backdrop.h"
#include "host/picture.h"
#include "tests/support/harness.h"
#include "tests/support/shell_files.h"

namespace {

using testing_support::TempDir;

bool HaveConvert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// Runs a shell command in `dir`; its exit status.
int Shell(const TempDir& dir, const std::string& command) {
  const int status = std::system(("cd '" + dir.path() + "' && " + command + " 2>>errors.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every pixel's colour as RGB, with "transparent" for alpha 0.
std::vector<int64_t> Seen(const TempDir& dir, const std::string& name) {
  // ImageMagick tells the colours as it sees them, one text line a pixel.
  const std::string text = dir / (name + ".txt");
  EXPECT_EQ(Shell(dir, "convert " + name + " -depth 8 txt:" + name + ".txt"), 0);
  std::vector<int64_t> pixels;
  FILE* in = std::fopen(text.c_str(), "r");
  if (!in) return pixels;
  char line[256];
  while (std::fgets(line, sizeof line, in)) {
    if (line[0] == '#') continue;
    unsigned x = 0, y = 0, r = 0, g = 0, b = 0, a = 255;
    const int got = std::sscanf(line, "%u,%u: (%u,%u,%u,%u", &x, &y, &r, &g, &b, &a);
    if (got < 5) continue;
    pixels.push_back(got == 6 && a == 0 ? -1 : (int64_t{r} << 16) | (g << 8) | b);
  }
  std::fclose(in);
  return pixels;
}

TEST(PaintProgram, IconsEditedInImageMagickKeepTheColoursOneSees) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  for (const bool own_palette : {false, true}) {
    SCOPED_TRACE(own_palette ? "with a MEROK.PAL" : "standard EGA colours");
    TempDir dir;
    // Two icons of all sixteen colours, in stripes.
    std::vector<uint8_t> library;
    for (int icon = 0; icon < 2; ++icon) {
      std::vector<uint8_t> pixels(35 * 25);
      for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 35; ++x) pixels[static_cast<size_t>(y * 35 + x)] = static_cast<uint8_t>((x / 3 + y / 5 + icon) % 16);
      }
      const std::vector<uint8_t> record = testing_support::IconRecordBytes(pixels);
      library.insert(library.end(), record.begin(), record.end());
    }
    dir.Write("ICONS.DAT", library);
    // The red the user paints with: the shell's colour 4 as the screen shows it.
    int64_t red = 0xAA0000;
    if (own_palette) {
      std::vector<uint8_t> pal(48);
      for (size_t i = 0; i < 48; ++i) pal[i] = static_cast<uint8_t>((i * 23 + 5) % 64);
      dir.Write("MEROK.PAL", pal);
      red = 0;
      for (size_t c = 12; c < 15; ++c) red = (red << 8) | ((pal[c] << 2) | (pal[c] >> 4));
    }
    char red_text[16];
    std::snprintf(red_text, sizeof red_text, "#%06llX", static_cast<unsigned long long>(red));
    ASSERT_EQ(Shell(dir, std::string(MEROKFILE_PATH) + " icons export sheet.png"), 0);
    // A red point, as the user paints it, in a file ImageMagick writes in
    // its own palette order.
    ASSERT_EQ(Shell(dir, std::string("convert sheet.png -fill '") + red_text + "' -draw 'point 3,3' im.png"), 0);
    ASSERT_EQ(Shell(dir, std::string(MEROKFILE_PATH) + " icons import im.png -f NEW.DAT"), 0);
    ASSERT_EQ(Shell(dir, std::string(MEROKFILE_PATH) + " icons export NEW.DAT back.png"), 0);

    const std::vector<int64_t> edited = Seen(dir, "im.png"), back = Seen(dir, "back.png"), before = Seen(dir, "sheet.png");
    ASSERT_EQ(edited.size(), size_t{71 * 25});
    ASSERT_EQ(back.size(), edited.size());
    // What the user sees in the edited picture is what the library now holds...
    int changed = 0;
    for (size_t i = 0; i < back.size(); ++i) {
      if (back[i] != edited[i]) ++changed;
    }
    EXPECT_EQ(changed, 0);
    // ...which is the old library but for the one painted pixel.
    int differs = 0;
    for (size_t i = 0; i < back.size(); ++i) differs += back[i] != before[i];
    EXPECT_LE(differs, 1);
    EXPECT_EQ(back[3 * 71 + 3], red);
  }
}

TEST(PaintProgram, ABackdropRestyledInImageMagickKeepsTheProgramsColourNumbers) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  TempDir dir;
  dir.WithStageFiles();
  const std::string pppconv = PPPCONV_PATH;
  ASSERT_EQ(Shell(dir, pppconv + " decode hotcmd.ppp screen.png"), 0);
  ASSERT_EQ(Shell(dir, "convert screen.png -fill '#AA0000' -draw 'rectangle 10,10 20,20' im.png"), 0);
  ASSERT_EQ(Shell(dir, pppconv + " encode im.png new.ppp"), 0);
  ASSERT_EQ(Shell(dir, pppconv + " decode new.ppp back.png"), 0);
  EXPECT_EQ(Seen(dir, "back.png"), Seen(dir, "im.png"));
  // The colour numbers are the programs' own: the trailer is still the
  // standard palette, so colour 15 (the message box) stays white.
  const std::vector<uint8_t> file = dir.Read("new.ppp");
  const std::vector<uint8_t> trailer(file.end() - static_cast<long>(formats::backdrop::kTrailerBytes), file.end());
  EXPECT_EQ(trailer, formats::backdrop::EncodeTrailer(formats::StandardScreenColours()));
}

}  // namespace
