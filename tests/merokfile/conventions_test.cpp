// The built merokfile as a shell user and a script use it: pictures from any
// paint program's palette order, DOS paths as typed, standard input and
// output, pipes and links, -f everywhere, notes where something is dropped or
// changed, and messages that give the system's reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <numeric>
#include <thread>

#include "merokfile/png_file.h"
#include "tests/merokfile/merokfile_testing.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using merokfile::Rgba;
using merokfile_testing::Bytes;
using merokfile_testing::IndexedPng;
using merokfile_testing::KeyFileBytes;
using merokfile_testing::ProgramRun;
using merokfile_testing::RunMerokfile;
using merokfile_testing::SampleLibrary;
using merokfile_testing::Snapshot;
using testing_support::TempDir;

using merokfile_testing::Explain;
using merokfile_testing::kBadInput;
using merokfile_testing::kBadUsage;
using merokfile_testing::kDone;

// True when part occurs anywhere in text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Copies the bytes into a string one for one, so file contents can be compared with program
// output.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The standard EGA colours as the screen shows them.
const std::vector<Rgba> kEga = {
    {0, 0, 0, 255},       {0, 0, 170, 255},    {0, 170, 0, 255},    {0, 170, 170, 255},
    {170, 0, 0, 255},     {170, 0, 170, 255},  {170, 85, 0, 255},   {170, 170, 170, 255},
    {85, 85, 85, 255},    {85, 85, 255, 255},  {85, 255, 85, 255},  {85, 255, 255, 255},
    {255, 85, 85, 255},   {255, 85, 255, 255}, {255, 255, 85, 255}, {255, 255, 255, 255}};

// Builds the text of twelve keys for keys load. F01 is on with the given command, and F2 to F12
// are off with no command.
std::vector<uint8_t> TwelveKeys(const std::string& f01) {
  std::string text = "F01 on " + f01 + "\n";
  for (int k = 2; k <= 12; ++k) text += std::string("F").append(std::to_string(k)).append(" off\n");
  return Bytes(text);
}

// ---- Palette orders ----

// The colour numbers of a library's sheet as `icons export` writes it.
std::vector<uint8_t> SheetIndices(const TempDir& dir, const std::string& png_name) {
  // Fails the test, showing the decoder's error, when the file is not an indexed picture. It then
  // returns an empty vector, so comparisons fail rather than read a missing picture.
  const merokfile::PngRead read = merokfile::DecodePng(dir.Read(png_name));
  EXPECT_TRUE(read.picture && read.picture->indexed) << read.error;
  return read.picture ? read.picture->index : std::vector<uint8_t>{};
}

// The sheet is exported once, its colour numbers are repainted into another palette order, and the
// result is imported. Every order must give the same library bytes.
TEST(PaletteOrder, AnyPaintProgramsPaletteOrderImportsTheColoursOneSees) {
  // The same two icons (and the transparent gap) saved with the palette in
  // the orders paint programs use: each must give the library back.
  struct Order {
    const char* name;
    // From the colour number (16: transparent) to the entry and the palette.
    std::function<std::vector<Rgba>(std::vector<uint8_t>& indices)> repaint;
    bool noted;  // a note says the order was not the shell's
  };
  // The transparent entry: every channel and alpha at zero.
  const Rgba clear{0, 0, 0, 0};
  // Each order rewrites the indices in place and returns the palette that matches them.
  const std::vector<Order> orders = {
      {"the shell's own", [&](std::vector<uint8_t>&) { auto p = kEga; p.push_back(clear); return p; }, false},
      {"reversed",
       [&](std::vector<uint8_t>& indices) {
         // Colour v is stored at 15 - v, so entry 0 holds white and entry 15 black. Transparency
         // stays at 16.
         for (uint8_t& v : indices) v = v == 16 ? 16 : static_cast<uint8_t>(15 - v);
         std::vector<Rgba> p(kEga.rbegin(), kEga.rend());
         p.push_back(clear);
         return p;
       },
       true},
      {"transparency at index 0",
       [&](std::vector<uint8_t>& indices) {
         // Every colour moves up by one so that transparency can take entry 0.
         for (uint8_t& v : indices) v = v == 16 ? 0 : static_cast<uint8_t>(v + 1);
         std::vector<Rgba> p{clear};
         p.insert(p.end(), kEga.begin(), kEga.end());
         return p;
       },
       true},
      {"partial: only the colours used, in order of first appearance",
       [&](std::vector<uint8_t>& indices) {
         // entry maps a colour number (0..16) to its palette slot and holds -1 until that colour
         // is first seen. For example, a sheet that starts with colour 4 and then 16 gives 4 → 0
         // and 16 → 1.
         std::vector<int> entry(17, -1);
         std::vector<Rgba> p;
         for (uint8_t& v : indices) {
           if (entry[v] < 0) {
             entry[v] = static_cast<int>(p.size());
             p.push_back(v == 16 ? clear : kEga[v]);
           }
           v = static_cast<uint8_t>(entry[v]);
         }
         return p;
       },
       true},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    TempDir dir;
    // Two icons make a sheet 71 wide and 25 high: two 35-wide icons and a one-column gap.
    const std::vector<uint8_t> library = SampleLibrary(2, 7);
    dir.Write("ICONS.DAT", library);
    ASSERT_EQ(RunMerokfile(dir.path(), {"icons", "export", "sheet.png"}).exit_code, kDone);
    std::vector<uint8_t> indices = SheetIndices(dir, "sheet.png");
    const std::vector<Rgba> palette = order.repaint(indices);
    dir.Write("painted.png", IndexedPng(71, 25, indices, palette));
    // Checks that the PNG writer in the test keeps the palette order it is given, so any
    // difference in the import comes from merokfile.
    ASSERT_EQ(SheetIndices(dir, "painted.png"), indices) << "the fixture keeps its order";

    // The import must rebuild the exact library bytes whatever order the palette has.
    const ProgramRun run = RunMerokfile(dir.path(), {"icons", "import", "painted.png", "-f", "NEW.DAT"});
    ASSERT_EQ(run.exit_code, kDone) << Explain(run);
    EXPECT_EQ(dir.Read("NEW.DAT"), library);
    // The note appears just for the orders that differ from the shell's.
    EXPECT_EQ(Has(run.err, "not the shell's colour for its number"), order.noted) << run.err;
  }
}

TEST(PaletteOrder, IndicesSurviveTwoAlikeColoursButOnlyWhereThePaletteGivesThem) {
  // MEROK.PAL makes colours 3 and 5 alike; an icon of both keeps both when
  // its palette is the shell's, and becomes 3 where only the colour tells.
  TempDir dir;
  // The palette file holds three bytes per colour, so bytes 9..11 are colour 3 and bytes 15..17
  // are colour 5.
  std::vector<uint8_t> pal = testing_support::StandardEgaPalette();
  std::copy(pal.begin() + 9, pal.begin() + 12, pal.begin() + 15);  // colour 5 := colour 3
  dir.Write("MEROK.PAL", pal);
  std::vector<Rgba> shown = kEga;
  shown[5] = shown[3];
  // A single 35 by 25 icon in colour 3, with its top row in colour 5.
  std::vector<uint8_t> indices(35 * 25, 3);
  std::fill(indices.begin(), indices.begin() + 35, 5);  // the top row colour 5
  dir.Write("own.png", IndexedPng(35, 25, indices, shown));
  std::vector<Rgba> rgba(35 * 25, shown[3]);
  // The same picture as plain RGBA, so only colours reach the import and the colour numbers are
  // lost.
  dir.Write("rgb.png", merokfile_testing::RgbaPng(35, 25, rgba));

  // An indexed import with the shell's palette keeps both numbers; exporting again shows them.
  ASSERT_EQ(RunMerokfile(dir.path(), {"icons", "import", "own.png", "-o", "OWN.DAT"}).exit_code, kDone);
  ASSERT_EQ(RunMerokfile(dir.path(), {"icons", "export", "OWN.DAT", "back.png"}).exit_code, kDone);
  const std::vector<uint8_t> back = SheetIndices(dir, "back.png");
  // Index 0 is the top row. 35 * 2 is the first pixel of row 2 in this 35-wide sheet.
  EXPECT_EQ(back[0], 5);
  EXPECT_EQ(back[35 * 2], 3);

  const ProgramRun rgb = RunMerokfile(dir.path(), {"icons", "import", "rgb.png", "-o", "RGB.DAT"});
  ASSERT_EQ(rgb.exit_code, kDone) << Explain(rgb);
  // Every pixel is #00AAAA, which colours 3 and 5 both give, so the import must pick 3 and say so.
  EXPECT_TRUE(Has(rgb.err, "colours 3 and 5 both show as #00AAAA; pixels matched by colour became 3")) << rgb.err;
}

// ---- Keys: \x as typed ----

TEST(KeyEscapes, OnlyTheCodesShowEscapesAreReadAsEscapes) {
  // What is typed on the command line or in a key file, and the command bytes that must be stored
  // for it.
  const struct {
    std::string typed;
    std::string stored;
  } cases[] = {
      {"c:\\tools\\xed.com", "c:\\tools\\xed.com"},
      {"C:\\x41\\X1B\\x7e", "C:\\x41\\X1B\\x7e"},
      {"\\x1bA\\x1B", "\x1B" "A\x1B"},
      {"\\x20DIR\\x20", " DIR "},
      {"\\x5Cx1B", "\\x1B"},
      {"\\xff\\x7F\\x00", std::string("\xFF\x7F\0", 3)},
      {"D:\\\\SERVER\\x", "D:\\\\SERVER\\x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Only F1 has a command, and only its flag is on.
    std::vector<std::string> commands(12);
    commands[0] = c.stored;
    const std::vector<uint8_t> expected = KeyFileBytes(commands, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    TempDir dir;
    // The same text must store the same bytes whether set from the command line, loaded from a
    // text file, or fed back from keys show.
    const ProgramRun set = RunMerokfile(dir.path(), {"keys", "set", "F1", c.typed, "--on"});
    ASSERT_EQ(set.exit_code, kDone) << Explain(set);
    EXPECT_EQ(dir.Read("MEROK.KEY"), expected);
    dir.Write("keys.txt", TwelveKeys(c.typed));
    const ProgramRun load = RunMerokfile(dir.path(), {"keys", "load", "keys.txt", "-f", "LOADED.KEY"});
    ASSERT_EQ(load.exit_code, kDone) << Explain(load);
    EXPECT_EQ(dir.Read("LOADED.KEY"), expected);
    // What show prints goes back unchanged.
    const ProgramRun shown = RunMerokfile(dir.path(), {"keys", "show"});
    // The output of keys show is sent on standard input ("-") and must load to the same file.
    ASSERT_EQ(RunMerokfile(dir.path(), {"keys", "load", "-", "-f", "AGAIN.KEY"}, shown.out).exit_code, kDone);
    EXPECT_EQ(dir.Read("AGAIN.KEY"), expected) << shown.out;
  }
}

TEST(KeyEscapes, FlagWordsAreReadWithoutRegardToCase) {
  TempDir dir;
  // Mixed-case flag words. OFF(7) stores 7 as the flag, and F04 is on with no command.
  std::string text = "F01 ON  A\nF02 Off B\nF03 OFF(7) C\nF04 oN\n";
  for (int k = 5; k <= 12; ++k) text += std::string("F").append(std::to_string(k)).append(" off\n");
  dir.Write("keys.txt", text);
  const ProgramRun run = RunMerokfile(dir.path(), {"keys", "load", "keys.txt"});
  ASSERT_EQ(run.exit_code, kDone) << Explain(run);
  std::vector<std::string> commands(12);
  commands[0] = "A", commands[1] = "B", commands[2] = "C";
  // The expected flags 1, 0, 7 and 1 come from ON, Off, OFF(7) and oN.
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(commands, {1, 0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// ---- Standard input and output, pipes, links ----

TEST(Streams, DashIsStandardInputOrOutputWhereAFileIsReadOrWritten) {
  TempDir dir;
  const std::vector<uint8_t> library = SampleLibrary(3, 2);
  // Twelve keys, each holding "K" and each on.
  const std::vector<uint8_t> keys = KeyFileBytes(std::vector<std::string>(12, "K"), std::vector<uint8_t>(12, 1));
  dir.Write("ICONS.DAT", library);
  dir.Write("MEROK.KEY", keys);
  dir.Write("MEROK.PAL", testing_support::StandardEgaPalette());
  // Reference outputs made through named files, for comparison with the stream forms below.
  ASSERT_EQ(RunMerokfile(dir.path(), {"icons", "export", "sheet.png"}).exit_code, kDone);
  ASSERT_EQ(RunMerokfile(dir.path(), {"pal", "export", "colours.gpl"}).exit_code, kDone);
  const std::string sheet = Text(dir.Read("sheet.png"));
  const std::string gpl = Text(dir.Read("colours.gpl"));
  const std::string shown = RunMerokfile(dir.path(), {"keys", "show"}).out;
  std::vector<std::string> changed(12, "K");
  changed[1] = "NEW";

  // Each case gives the arguments, the text sent on standard input, the output expected, and an
  // optional file that must hold given contents afterwards.
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;           // standard output
    const char* file;          // and this file afterwards...
    std::string contents;      // ...holding this
  } cases[] = {
      {{"icons", "export", "-"}, "", sheet, nullptr, ""},
      {{"icons", "export", "-f", "-", "-"}, Text(library), sheet, nullptr, ""},
      {{"icons", "import", "-", "-f", "NEW.DAT"}, sheet, "", "NEW.DAT", Text(library)},
      {{"icons", "import", "sheet.png", "-o", "-"}, "", Text(library), nullptr, ""},
      {{"pal", "export", "-", "--format", "gpl"}, "", gpl, nullptr, ""},
      {{"pal", "set", "-", "-f", "NEW.PAL"}, gpl, "", "NEW.PAL", Text(testing_support::StandardEgaPalette())},
      {{"keys", "show", "-"}, Text(keys), shown, nullptr, ""},
      {{"keys", "set", "F2", "NEW", "-f", "-"}, Text(keys), Text(KeyFileBytes(changed, std::vector<uint8_t>(12, 1))),
       nullptr, ""},
      {{"keys", "load", "-", "-f", "NEW.KEY"}, shown, "", "NEW.KEY", Text(keys)},
      // Standard output reached through its links, never replaced.
      {{"icons", "export", "/dev/fd/1"}, "", sheet, nullptr, ""},
      {{"icons", "export", "stdout-link.png"}, "", sheet, nullptr, ""},
  };
  // A link to standard output with a picture's name; writing through it must reach standard
  // output.
  fs::create_symlink("/dev/stdout", dir / "stdout-link.png");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    const ProgramRun run = RunMerokfile(dir.path(), c.args, c.input);
    ASSERT_EQ(run.exit_code, kDone) << Explain(run);
    EXPECT_EQ(run.out, c.out);
    // Only cases that name a file check one.
    if (c.file) {
      EXPECT_EQ(Text(dir.Read(c.file)), c.contents);
    }
  }
  // Both links must still be links after being written through.
  EXPECT_TRUE(fs::is_symlink(dir / "stdout-link.png"));
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

  // Standard input can be read once only.
  const ProgramRun twice = RunMerokfile(dir.path(), {"icons", "import", "-", "-", "-f", "X.DAT"}, sheet);
  EXPECT_EQ(twice.exit_code, kBadUsage);
  EXPECT_TRUE(Has(twice.err, "standard input (-) can be read only once")) << twice.err;
  EXPECT_FALSE(dir.Exists("X.DAT"));
}

TEST(Streams, NamedPipesAreReadAndWrittenAsTheyCome) {
  TempDir dir;
  const std::vector<uint8_t> library = SampleLibrary(2, 9);
  dir.Write("ICONS.DAT", library);
  ASSERT_EQ(RunMerokfile(dir.path(), {"icons", "export", "sheet.png"}).exit_code, kDone);
  const std::vector<uint8_t> sheet = dir.Read("sheet.png");
  // A FIFO that only the owner may read and write.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

  // Out through the pipe...
  std::vector<uint8_t> got;
  // Opening a FIFO for reading blocks until a writer opens it, so the reader runs in its own
  // thread alongside merokfile. It reads until end of file, which comes when the program closes
  // the pipe.
  std::thread reader([&] {
    const int fd = ::open((dir / "pipe").c_str(), O_RDONLY);
    uint8_t buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.insert(got.end(), buffer, buffer + n);
    ::close(fd);
  });
  const ProgramRun out = RunMerokfile(dir.path(), {"icons", "export", "pipe"});
  // got is only complete once the reader has finished.
  reader.join();
  EXPECT_EQ(out.exit_code, kDone) << Explain(out);
  EXPECT_EQ(got, sheet);

  // ...and in through it.
  std::thread writer([&] {
    // Writes the whole sheet and then closes, so the import sees end of file.
    const int fd = ::open((dir / "pipe").c_str(), O_WRONLY);
    EXPECT_EQ(::write(fd, sheet.data(), sheet.size()), static_cast<ssize_t>(sheet.size()));
    ::close(fd);
  });
  const ProgramRun in = RunMerokfile(dir.path(), {"icons", "import", "pipe", "-f", "NEW.DAT"});
  writer.join();
  EXPECT_EQ(in.exit_code, kDone) << Explain(in);
  EXPECT_EQ(dir.Read("NEW.DAT"), library);
  // The pipe must not be replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

TEST(Streams, ALinkedShellFileIsReplacedAtItsTargetAndStaysALink) {
  TempDir dir;
  fs::create_directory(dir / "real");
  dir.Write("real/keys.bin", KeyFileBytes(std::vector<std::string>(12), std::vector<uint8_t>(12, 0)));
  dir.Write("real/icons.bin", SampleLibrary(1, 3));
  fs::create_symlink("real/keys.bin", dir / "MEROK.KEY");
  fs::create_symlink("real/icons.bin", dir / "ICONS.DAT");
  // This link points at a file that does not exist yet; the export must create it there.
  fs::create_symlink("real/sheet.png", dir / "sheet.png");  // to a file still to be made
  const struct {
    std::vector<std::string> args;
    const char* link;
    const char* target;
  } cases[] = {
      {{"keys", "set", "F1", "LINKED", "--on"}, "MEROK.KEY", "real/keys.bin"},
      {{"icons", "export", "sheet.png"}, "sheet.png", "real/sheet.png"},
      {{"icons", "import", "--append", "sheet.png"}, "ICONS.DAT", "real/icons.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const ProgramRun run = RunMerokfile(dir.path(), c.args);
    ASSERT_EQ(run.exit_code, kDone) << Explain(run);
    // After each command the name is still a link, and its target is a regular file.
    EXPECT_TRUE(fs::is_symlink(dir / c.link));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / c.target)));
  }
  // LINKED, with its length 6 before it, reached the key file behind the link.
  EXPECT_EQ(Text(dir.Read("real/keys.bin")).substr(7, 7), "\x06LINKED");
  // 512 bytes for each of two icons: the one the library held and the one appended from the sheet.
  EXPECT_EQ(dir.Read("real/icons.bin").size(), 2u * 512);
  // The top-level names are just the four that were there at the start.
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"ICONS.DAT", "MEROK.KEY", "real", "sheet.png"}));
  // The three targets are keys.bin, icons.bin and the sheet.png made through the dangling link,
  // and nothing else.
  EXPECT_EQ(Snapshot(dir / "real").size(), 3u) << "no new file left beside the targets";
}

// ---- In place when no new file can be made ----

TEST(InPlace, WithoutANewFileTheOldOneIsWrittenInPlaceWithANote) {
  // plan is the fault plan set in MEROK_FAULT. create:1 makes the first file creation fail, and
  // write:1 also makes the write fail.
  const struct {
    const char* plan;
    std::vector<std::string> args;
    int exit_code;
    const char* says;
  } cases[] = {
      {"create:1", {"keys", "set", "F1", "NEW"}, kDone, "note: no new file can be made beside MEROK.KEY"},
      {"create:1", {"icons", "export", "sheet.png"}, kDone, "note: no new file can be made beside sheet.png"},
      {"create:1,write:1", {"pal", "set", "--standard"}, kBadInput,
       "cannot write MEROK.PAL: failed on purpose (fault plan); written in place, it may be cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan + std::string(" ") + c.args[0]);
    TempDir dir;
    dir.Write("MEROK.KEY", KeyFileBytes(std::vector<std::string>(12, "OLD"), std::vector<uint8_t>(12, 1)));
    dir.Write("ICONS.DAT", SampleLibrary(1, 1));
    dir.Write("MEROK.PAL", std::vector<uint8_t>(48, 1));
    dir.Write("sheet.png", std::string_view("old"));
    // The fourth argument adds environment settings for the run.
    const ProgramRun run = RunMerokfile(dir.path(), c.args, "", {std::string("MEROK_FAULT=") + c.plan});
    EXPECT_EQ(run.exit_code, c.exit_code) << Explain(run);
    EXPECT_TRUE(Has(run.err, c.says)) << run.err;
    // Whether the command succeeds or fails, no new or leftover file appears in the directory.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"ICONS.DAT", "MEROK.KEY", "MEROK.PAL", "sheet.png"}));
  }
  // Once the new file cannot be made, the file written in place must hold the whole new table, not
  // just the changed key.
  TempDir dir;
  dir.Write("MEROK.KEY", KeyFileBytes(std::vector<std::string>(12, "OLD"), std::vector<uint8_t>(12, 1)));
  ASSERT_EQ(RunMerokfile(dir.path(), {"keys", "set", "F1", "NEW"}, "", {"MEROK_FAULT=create:1"}).exit_code, kDone);
  std::vector<std::string> commands(12, "OLD");
  commands[0] = "NEW";
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(commands, std::vector<uint8_t>(12, 1)));
}

// ---- Notes where something is dropped or changed ----

TEST(Notes, WhatIsDroppedOrChangedIsNotedAndTheCommandGoesOn) {
  // Three extra bytes after a valid key table.
  std::vector<uint8_t> with_trailing = KeyFileBytes(std::vector<std::string>(12, "K"), std::vector<uint8_t>(12, 0));
  with_trailing.insert(with_trailing.end(), {1, 2, 3});
  // A sheet of two icons with one pixel painted in the gap between them.
  std::vector<uint8_t> gap(71 * 25, 4);
  for (int y = 0; y < 25; ++y) gap[static_cast<size_t>(y * 71 + 35)] = 16;
  // One pixel of the gap is painted colour 2, at (35, 10).
  gap[10 * 71 + 35] = 2;
  std::vector<Rgba> palette = kEga;
  palette.push_back({0, 0, 0, 0});
  const std::vector<uint8_t> gap_png = IndexedPng(71, 25, gap, palette);
  std::vector<uint8_t> twin_pal = testing_support::StandardEgaPalette();
  // Copies colour 0's three bytes over colour 7's (bytes 21..23), so colours 0 and 7 look alike.
  std::copy(twin_pal.begin(), twin_pal.begin() + 3, twin_pal.begin() + 21);  // colour 7 := colour 0

  const struct {
    const char* name;
    std::function<void(const TempDir&)> prepare;
    std::vector<std::string> args;
    const char* note;
  } cases[] = {
      {"stale pictures of an earlier export",
       [](const TempDir& d) {
         d.Write("ICONS.DAT", SampleLibrary(2, 1));
         fs::create_directory(d / "out");
         d.Write("out/ICON07.PNG", std::string_view("old"));
         d.Write("out/icon03.png", std::string_view("old"));
       },
       {"icons", "export", "--each", "out"},
       "out still holds 2 pictures of an earlier export beyond the 2 written (ICON07.PNG, icon03.png)"},
      {"two alike colours on export",
       [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(1, 1)); d.Write("MEROK.PAL", twin_pal); },
       {"icons", "export", "s.png"}, "colours 0 and 7 both show as #000000"},
      {"a pixel in the gap", [&](const TempDir& d) { d.Write("in.png", gap_png); },
       {"icons", "import", "in.png"}, "in.png: 1 painted pixels in the gaps between the icons (the first at (35, 10))"},
      {"a library replaced", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(5, 1)); d.Write("in.png", gap_png); },
       {"icons", "import", "in.png"}, "the 5 icons of ICONS.DAT are replaced by 2 (--append keeps them)"},
      {"trailing bytes and keys set", [&](const TempDir& d) { d.Write("MEROK.KEY", with_trailing); },
       {"keys", "set", "F1", "X"}, "the 3 bytes after the table in MEROK.KEY are dropped"},
      {"trailing bytes and keys clear", [&](const TempDir& d) { d.Write("MEROK.KEY", with_trailing); },
       {"keys", "clear", "F1"}, "the 3 bytes after the table in MEROK.KEY are dropped"},
      {"trailing bytes and keys load",
       [&](const TempDir& d) { d.Write("MEROK.KEY", with_trailing); d.Write("k.txt", TwelveKeys("X")); },
       {"keys", "load", "k.txt"}, "the 3 bytes after the table in MEROK.KEY are dropped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir);
    const ProgramRun run = RunMerokfile(dir.path(), c.args);
    EXPECT_EQ(run.exit_code, kDone) << Explain(run);
    // Accepts the note with or without its "note: " prefix.
    EXPECT_TRUE(Has(run.err, std::string("note: ") + c.note) || Has(run.err, c.note)) << run.err;
    // Notes go to standard error only; standard output stays empty.
    EXPECT_TRUE(run.out.empty());
  }
}

// ---- Command lines ----

TEST(CommandLine, EverySubcommandTakesItsFileWithDashF) {
  // Each pair names the file with -f or --file, and by position; both must behave the same.
  const struct {
    std::vector<std::string> with_f;
    std::vector<std::string> positional;
  } cases[] = {
      {{"icons", "export", "-f", "lib/ICONS.DAT", "a.png"}, {"icons", "export", "lib/ICONS.DAT", "b.png"}},
      {{"keys", "show", "-f", "lib/MEROK.KEY"}, {"keys", "show", "lib/MEROK.KEY"}},
      {{"pal", "show", "--file", "lib/MEROK.PAL"}, {"pal", "show", "lib/MEROK.PAL"}},
      {{"pal", "export", "-f", "lib/MEROK.PAL", "a.gpl"}, {"pal", "export", "lib/MEROK.PAL", "b.gpl"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.with_f[0] + " " + c.with_f[1]);
    TempDir dir;
    fs::create_directory(dir / "lib");
    dir.Write("lib/ICONS.DAT", SampleLibrary(2, 4));
    dir.Write("lib/MEROK.KEY", KeyFileBytes(std::vector<std::string>(12, "Z"), std::vector<uint8_t>(12, 1)));
    dir.Write("lib/MEROK.PAL", std::vector<uint8_t>(48, 33));
    // Both runs use the same files, so their output must match.
    const ProgramRun a = RunMerokfile(dir.path(), c.with_f);
    const ProgramRun b = RunMerokfile(dir.path(), c.positional);
    ASSERT_EQ(a.exit_code, kDone) << Explain(a);
    ASSERT_EQ(b.exit_code, kDone) << Explain(b);
    EXPECT_EQ(a.out, b.out);
    // Compares the a and b files that a case wrote, whichever extension they have.
    for (const char* ext : {".png", ".gpl"}) {
      if (dir.Exists(std::string("a") + ext)) {
        EXPECT_EQ(dir.Read(std::string("a") + ext), dir.Read(std::string("b") + ext));
      }
    }
  }
  // The writing subcommands: -f and their older names give the same file.
  TempDir dir;
  // One all-blue 35 by 25 icon as plain RGBA.
  dir.Write("in.png", merokfile_testing::RgbaPng(35, 25, std::vector<Rgba>(35 * 25, {0, 0, 170, 255})));
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"icons", "import", "in.png", "-f", "F.DAT"}, {"icons", "import", "in.png", "-o", "O.DAT"},
           {"pal", "set", "--standard", "-f", "F.PAL"}, {"pal", "set", "--standard", "-o", "O.PAL"}}) {
    // args[4] is the output name, which identifies the failing run.
    ASSERT_EQ(RunMerokfile(dir.path(), args).exit_code, kDone) << args[4];
  }
  EXPECT_EQ(dir.Read("F.DAT"), dir.Read("O.DAT"));
  EXPECT_EQ(dir.Read("F.PAL"), dir.Read("O.PAL"));
}

TEST(CommandLine, UsageErrorsNameTheProgramAndTheRightForm) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"-f", "X.KEY", "keys", "show"}, "merokfile: -f belongs after the subcommand: merokfile keys show [-f MEROK.KEY]"},
      {{"keys", "-f", "X.KEY", "set", "F1", "A"},
       "merokfile: -f belongs after the subcommand: merokfile keys set KEY [TEXT] [--on|--off] [-f MEROK.KEY]"},
      {{"-o", "X.DAT", "icons"}, "merokfile: -o belongs after a subcommand:\n  merokfile icons export"},
      {{"-f", "X.PAL", "pal", "set", "-"},
       "merokfile: -f belongs after the subcommand: merokfile pal set FILE.gpl|FILE.pal|-|--standard [-f MEROK.PAL]"},
      {{"keys", "show", "A.KEY", "-f", "B.KEY"}, "merokfile: name the file once; the form is merokfile keys show"},
      {{"icons", "export", "-f", "ICONS.DAT", "a.png", "b.png"}, "merokfile: too many file names; the form is"},
      {{"icons", "export", "a", "b", "c"}, "merokfile: FILES: at most 2 allowed, 3 given"},
      {{"keys", "show", "--yaml"}, "merokfile: unexpected argument: --yaml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    TempDir dir;
    const ProgramRun run = RunMerokfile(dir.path(), c.args);
    EXPECT_EQ(run.exit_code, kBadUsage) << Explain(run);
    // rfind(says, 0) == 0 means the message begins with the expected text.
    EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << run.err;
    // Every usage error must point to --help.
    EXPECT_TRUE(Has(run.err, "--help")) << run.err;
    // A refused command line creates no file.
    EXPECT_TRUE(dir.Files().empty());
  }
}

TEST(CommandLine, AValueThatStartsWithADashGoesAfterTheDoubleDash) {
  TempDir dir;
  // --on comes before the key. "--" ends the options, so -h is stored as text, not read as a flag.
  const ProgramRun run = RunMerokfile(dir.path(), {"keys", "set", "--on", "F5", "--", "-h"});
  ASSERT_EQ(run.exit_code, kDone) << Explain(run);
  std::vector<std::string> commands(12);
  commands[4] = "-h";
  // F5 is index 4 of the twelve commands and flags.
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(commands, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  // The help for keys set shows this very form.
  EXPECT_TRUE(Has(RunMerokfile(dir.path(), {"keys", "set", "--help"}).out, "merokfile keys set F5 -- -h"));
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
  TempDir dir;
  const ProgramRun run = RunMerokfile(dir.path(), {"--version"});
  EXPECT_EQ(run.exit_code, kDone);
  // MEROK_VERSION is the version the program was built with, and it must match.
  EXPECT_EQ(run.out, std::string("merokfile ") + MEROK_VERSION + "\n");
}

TEST(CommandLine, FailuresGiveTheSystemsReason) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  dir.Write("ICONS.DAT", SampleLibrary(1, 1));
  // One wording for each way an input fails, whatever file it is: a file
  // not there cannot be opened, a folder cannot be read.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"icons", "import", "nowhere.png"}, "merokfile: cannot open nowhere.png: No such file or directory"},
      {{"icons", "import", "folder"}, "merokfile: cannot read folder: Is a directory"},
      {{"keys", "show", "-f", "nowhere.key"}, "merokfile: cannot open nowhere.key: No such file or directory"},
      {{"keys", "show", "-f", "folder"}, "merokfile: cannot read folder: Is a directory"},
      {{"keys", "show", "-f", "folder/MEROK.KEY"}, "merokfile: cannot open folder/MEROK.KEY: No such file or directory"},
      {{"icons", "export", "out.png", "-f", "NONE.DAT"}, "merokfile: cannot open NONE.DAT: No such file or directory"},
      {{"icons", "export", "out.png", "-f", "folder"}, "merokfile: cannot read folder: Is a directory"},
      {{"pal", "show", "-f", "NONE.PAL"}, "merokfile: cannot open NONE.PAL: No such file or directory"},
      {{"pal", "show", "-f", "folder"}, "merokfile: cannot read folder: Is a directory"},
      {{"icons", "export", "no/such/out.png"}, "merokfile: cannot create no/such/out.png: No such file or directory"},
      {{"pal", "set", "folder"}, "merokfile: cannot read folder: Is a directory"},
      {{"icons", "export", "folder"}, "merokfile: cannot create folder: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const ProgramRun run = RunMerokfile(dir.path(), c.args);
    EXPECT_EQ(run.exit_code, kBadInput) << Explain(run);
    // Every message begins with the program name and the failing step (open, read or create),
    // followed by the system's reason.
    EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << run.err;
  }
}

}  // namespace
