// The built merokfile: round trips through its files, exit codes, refusals
// that leave every file as it was, and the DOS file rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "merokfile/png_file.h"
#include "tests/merokfile/merokfile_testing.h"
#include "tests/support/harness.h"

namespace {

using merokfile_testing::Bytes;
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

// A failed decode is recorded as a test failure, but an empty picture is still returned so that
// the calling test can go on.
merokfile::PngPicture ReadPicture(const TempDir& dir, const std::string& name) {
  const merokfile::PngRead read = merokfile::DecodePng(dir.Read(name));
  EXPECT_TRUE(read.picture) << name << ": " << read.error;
  return read.picture.value_or(merokfile::PngPicture{});
}

std::vector<uint8_t> RandomPalette(uint32_t seed) {
  std::vector<uint8_t> bytes(48);
  // Every value is reduced mod 64, so the 48 bytes always form a valid six-bit palette; the seed
  // only shifts them.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 29 + seed) % 64);
  return bytes;
}

// ---- icons ----

TEST(Icons, LibraryToSheetToLibraryIsByteForByte) {
  // Counts 0 and 99 are the ends of the range a library may hold (100 is refused below). With
  // MEROK.PAL present the sheet is drawn in other colours, and the import must still recover the
  // same colour indices.
  const struct {
    int count;
    std::vector<std::string> export_options;
    bool own_palette;
  } cases[] = {
      {1, {}, false}, {23, {}, true}, {99, {"--scale", "2"}, false}, {10, {"--scale", "3"}, true}, {0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " icons");
    TempDir dir;
    const std::vector<uint8_t> library = SampleLibrary(c.count, static_cast<uint32_t>(c.count));
    dir.Write("ICONS.DAT", library);
    if (c.own_palette) dir.Write("MEROK.PAL", RandomPalette(5));
    std::vector<std::string> args = {"icons", "export", "sheet.png"};
    args.insert(args.end(), c.export_options.begin(), c.export_options.end());
    // With no library named, export reads ICONS.DAT from the working directory.
    const ProgramRun exported = RunMerokfile(dir.path(), args);
    ASSERT_EQ(exported.exit_code, kDone) << Explain(exported);
    const ProgramRun imported = RunMerokfile(dir.path(), {"icons", "import", "sheet.png", "-o", "COPY.DAT"});
    ASSERT_EQ(imported.exit_code, kDone) << Explain(imported);
    // The comparison covers every byte, headers and unused bits included, which SampleLibrary sets
    // as the program writes them.
    EXPECT_EQ(dir.Read("COPY.DAT"), library);
  }
}

TEST(Icons, SheetIsTenToARowInTheShellsColours) {
  TempDir dir;
  dir.Write("ICONS.DAT", SampleLibrary(12, 3));
  std::vector<uint8_t> palette = RandomPalette(9);
  // Six-bit 63, 0, 32 widen to 255, 0, 130.
  palette[0] = 63, palette[1] = 0, palette[2] = 32;  // colour 0 shows as #FF0082
  dir.Write("MEROK.PAL", palette);
  ASSERT_EQ(RunMerokfile(dir.path(), {"icons", "export", "ICONS.DAT", "sheet.png"}).exit_code, kDone);
  const merokfile::PngPicture sheet = ReadPicture(dir, "sheet.png");
  // Ten cells of 35 with one-pixel gaps give 10 × 35 + 9 = 359. Twelve icons need two rows: 2 × 25
  // + 1 = 51. Column 35 is the first gap, and (108, 26) is the fourth cell of the second row,
  // index 13, after icons 0 to 11.
  EXPECT_EQ(sheet.width, 359);
  EXPECT_EQ(sheet.height, 51);
  EXPECT_EQ(sheet.At(35, 0).a, 0);        // the gap
  EXPECT_EQ(sheet.At(3 * 36, 26).a, 0);   // cell 13, after the last icon
  // Somewhere in the icons colour 0 shows in MEROK.PAL's colour.
  bool found = false;
  for (size_t i = 0; i < sheet.pixels.size(); ++i) {
    // sheet.index holds each pixel's palette index, so the colour check looks for index 0 instead
    // of guessing a position.
    if (sheet.index[i] == 0) {
      EXPECT_EQ(sheet.pixels[i], (merokfile::Rgba{255, 0, 130, 255}));
      found = true;
      break;
    }
  }
  EXPECT_TRUE(found);

  // Without a valid palette: the standard EGA colours, and a note.
  dir.Write("MEROK.PAL", std::vector<uint8_t>(47, 0));
  const ProgramRun run = RunMerokfile(dir.path(), {"icons", "export", "ega.png"});
  ASSERT_EQ(run.exit_code, kDone) << Explain(run);
  EXPECT_NE(run.err.find("standard EGA"), std::string::npos);
  const merokfile::PngPicture ega = ReadPicture(dir, "ega.png");
  for (size_t i = 0; i < ega.pixels.size(); ++i) {
    if (ega.index[i] == 12) {
      EXPECT_EQ(ega.pixels[i], (merokfile::Rgba{255, 85, 85, 255}));
      break;
    }
  }
}

TEST(Icons, EachIconToItsOwnNumberedPictureAndBack) {
  TempDir dir;
  const std::vector<uint8_t> library = SampleLibrary(3, 11);
  // Neither a library nor a lower-case name is given; the program finds this file as ICONS.DAT.
  dir.Write("icons.dat", library);  // found as ICONS.DAT
  const ProgramRun run = RunMerokfile(dir.path(), {"icons", "export", "--each", "out", "--scale", "2"});
  ASSERT_EQ(run.exit_code, kDone) << Explain(run);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / "out")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ICON01.PNG", "ICON02.PNG", "ICON03.PNG"}));
  // At scale 2 an icon is 35 × 2 = 70 pixels wide.
  EXPECT_EQ(ReadPicture(dir, "out/ICON02.PNG").width, 70);

  const ProgramRun back = RunMerokfile(
      dir.path(), {"icons", "import", "out/ICON01.PNG", "out/ICON02.PNG", "out/ICON03.PNG", "-o", "NEW.DAT"});
  ASSERT_EQ(back.exit_code, kDone) << Explain(back);
  EXPECT_EQ(dir.Read("NEW.DAT"), library);
}

TEST(Icons, ImportAppendsAfterTheIconsThereAndMapsRgbToNearestColours) {
  TempDir dir;
  const std::vector<uint8_t> library = SampleLibrary(2, 4);
  dir.Write("ICONS.DAT", library);
  std::vector<merokfile::Rgba> pixels(35 * 25, merokfile::Rgba{250, 250, 80, 255});  // near yellow
  pixels[1] = {160, 10, 5, 255};                                                     // near red
  dir.Write("rgb.png", merokfile_testing::RgbaPng(35, 25, pixels));
  const ProgramRun run = RunMerokfile(dir.path(), {"icons", "import", "--append", "rgb.png"});
  ASSERT_EQ(run.exit_code, kDone) << Explain(run);
  const std::vector<uint8_t> after = dir.Read("ICONS.DAT");
  // The two original records, plus one appended record, at 512 bytes each.
  ASSERT_EQ(after.size(), 3u * 512);
  EXPECT_TRUE(std::equal(library.begin(), library.end(), after.begin()));
  // Row 0 of the new icon: plane 3, 2, 1, 0 chunks; yellow is 14 (planes 1..3),
  // pixel 1 red is 4 (plane 2 only).
  const uint8_t* row0 = after.data() + 1024 + 4;
  EXPECT_EQ(row0[0], 0xBF);        // plane 3: all but pixel 1
  EXPECT_EQ(row0[5], 0xFF);        // plane 2: every pixel
  EXPECT_EQ(row0[10], 0xBF);       // plane 1
  EXPECT_EQ(row0[15], 0x00);       // plane 0
  EXPECT_EQ(row0[4], 0xE0);        // the last three of 35 pixels
  // The appended record ends in the same zero bytes that SampleLibrary leaves.
  EXPECT_TRUE(std::all_of(after.end() - 8, after.end(), [](uint8_t b) { return b == 0; }));
}

TEST(Icons, RefusalsWriteNothing) {
  struct Setup {
    std::string name;
    std::function<void(const TempDir&)> prepare;
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  };
  // One column wider than an icon, where the opaque black picture below has exactly an icon's
  // size.
  const auto wide_png = merokfile_testing::RgbaPng(36, 25, std::vector<merokfile::Rgba>(36 * 25, {0, 0, 0, 255}));
  const auto opaque_png = merokfile_testing::RgbaPng(35, 25, std::vector<merokfile::Rgba>(35 * 25, {0, 0, 0, 255}));
  const std::vector<Setup> cases = {
      {"a 36 x 25 picture", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(2, 1)); d.Write("in.png", wide_png); },
       {"icons", "import", "in.png"}, kBadInput, "36 x 25"},
      {"a 100th icon", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(99, 1)); d.Write("in.png", opaque_png); },
       {"icons", "import", "--append", "in.png"}, kBadInput, "100 icons"},
      {"100 icons in one sheet",
       [&](const TempDir& d) {
         // A library of 100 icons can still be exported; the refusal comes only when the sheet it
         // gives is imported. An ASSERT failing here ends only this lambda.
         d.Write("ICONS.DAT", SampleLibrary(100, 1));
         ASSERT_EQ(RunMerokfile(d.path(), {"icons", "export", "big.png"}).exit_code, kDone);
       },
       {"icons", "import", "big.png"}, kBadInput, "at most 99"},
      {"a second picture that is no PNG",
       [&](const TempDir& d) { d.Write("in.png", opaque_png); d.Write("b.png", std::string_view("GIF89a")); },
       {"icons", "import", "in.png", "b.png"}, kBadInput, "b.png: not a PNG"},
      {"a read-only library", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(1, 1)); d.SetReadOnly("ICONS.DAT"); d.Write("in.png", opaque_png); },
       {"icons", "import", "in.png"}, kBadInput, "read-only"},
      {"a missing picture", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(1, 1)); },
       {"icons", "import", "nowhere.png"}, kBadInput, "nowhere.png"},
      {"no library to export", [&](const TempDir&) {}, {"icons", "export", "out.png"}, kBadInput, "cannot open ICONS.DAT: No such file or directory"},
      {"scale 0", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(1, 1)); },
       {"icons", "export", "out.png", "--scale", "0"}, kBadUsage, "--scale"},
      {"scale 17", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(1, 1)); },
       {"icons", "export", "out.png", "--scale", "17"}, kBadUsage, "--scale"},
      {"scale two", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(1, 1)); },
       {"icons", "export", "out.png", "--scale", "two"}, kBadUsage, "--scale"},
      {"no output named", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(1, 1)); },
       {"icons", "export"}, kBadUsage, "OUT.png"},
      {"the library as its own picture", [&](const TempDir& d) { d.Write("ICONS.DAT", SampleLibrary(1, 1)); },
       {"icons", "export", "ICONS.DAT", "ICONS.DAT"}, kBadUsage, "overwrite"},
  };
  // For each refusal, the directory must be byte for byte as before, stderr must name the problem,
  // and stdout must stay empty.
  for (const Setup& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir);
    const auto before = Snapshot(dir.path());
    const ProgramRun run = RunMerokfile(dir.path(), c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << Explain(run);
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

// ---- keys ----

TEST(Keys, ShowOneKeyALineWithEscapes) {
  TempDir dir;
  std::vector<std::string> commands(12);
  commands[0] = "C:\\DOS\\EDIT.EXE";
  // ESC shows as \x1B and byte 0xE1 as the UTF-8 ß, while "[2J" stays as typed.
  commands[1] = "\x1B[2J\xE1";
  commands[11] = "X";
  dir.Write("merok.key", KeyFileBytes(commands, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}));
  const ProgramRun run = RunMerokfile(dir.path(), {"keys", "show"});
  ASSERT_EQ(run.exit_code, kDone) << Explain(run);
  EXPECT_EQ(run.out,
            "F01 on  C:\\DOS\\EDIT.EXE\n"
            "F02 off \\x1B[2J\xC3\x9F\n"
            "F03 off\nF04 off\nF05 off\nF06 off\nF07 off\nF08 off\nF09 off\nF10 off\nF11 off\n"
            "F12 off(5) X\n");
  const ProgramRun json = RunMerokfile(dir.path(), {"keys", "show", "--json", "merok.key"});
  ASSERT_EQ(json.exit_code, kDone);
  EXPECT_NE(json.out.find(R"("command": "\u001b[2J)" "\xC3\x9F" R"(", "bytes": [27, 91, 50, 74, 225])"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find(R"({"key": "F12", "flag": 5, "on": false)"), std::string::npos);
}

TEST(Keys, KeyFileToTextToKeyFileIsByteForByte) {
  TempDir dir;
  std::vector<std::string> commands(12);
  // The same byte spread as the KeyText round trip; keys 4 and 7 are then replaced with edge
  // spaces, a literal \x41, and a line of 255 backslashes.
  for (int b = 0; b < 256; ++b) commands[static_cast<size_t>(b % 12)].push_back(static_cast<char>(b));
  commands[4] = " C:\\x41 \\\\NET ";
  commands[7] = std::string(255, '\\');
  const std::vector<uint8_t> file = KeyFileBytes(commands, {0, 1, 2, 255, 1, 0, 0, 1, 3, 0, 1, 0});
  dir.Write("MEROK.KEY", file);
  const ProgramRun shown = RunMerokfile(dir.path(), {"keys", "show"});
  ASSERT_EQ(shown.exit_code, kDone) << Explain(shown);

  // Through keys load...
  const ProgramRun loaded = RunMerokfile(dir.path(), {"keys", "load", "-", "-f", "LOADED.KEY"}, shown.out);
  ASSERT_EQ(loaded.exit_code, kDone) << Explain(loaded);
  EXPECT_EQ(dir.Read("LOADED.KEY"), file);

  // ...and key by key through keys set, flags as shown.
  std::istringstream lines(shown.out);
  std::string line;
  while (std::getline(lines, line)) {
    // The key name is columns 0 to 2 and the flag starts at column 4. The text starts at the first
    // non-space after the flag, which is safe because show escapes edge spaces as \x20. For "F03
    // off" there is no further space, so the text is empty.
    const std::string key = line.substr(0, 3);
    const bool on = line.compare(4, 3, "on ") == 0;
    const size_t text_at = line.find(' ', 4);
    std::string text = text_at == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', text_at));
    // Each run adds one key to SET.KEY. The first run starts without that file and so begins from
    // a fresh table.
    const ProgramRun set = RunMerokfile(dir.path(), {"keys", "set", key, text, on ? "--on" : "--off", "-f", "SET.KEY"});
    ASSERT_EQ(set.exit_code, kDone) << line << "\n" << Explain(set);
  }
  std::vector<uint8_t> expected = file;
  // keys set knows only on and off.
  std::vector<uint8_t> flags(expected.end() - 12, expected.end());
  // Through --on and --off every flag other than 1 becomes 0, so only those bytes of the expected
  // file change.
  for (uint8_t& f : flags) f = f == 1 ? 1 : 0;
  std::copy(flags.begin(), flags.end(), expected.end() - 12);
  EXPECT_EQ(dir.Read("SET.KEY"), expected);
}

TEST(Keys, SetAndClearChangeOneKeyOnly) {
  TempDir dir;
  std::vector<std::string> commands(12, "DIR");
  dir.Write("MEROK.KEY", KeyFileBytes(commands, {1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // \x5C is an escaped backslash, so "\x5Cx41" gives a literal \x41, and the UTF-8 ä becomes byte
  // 0x84. With text and no --on or --off, F3 keeps its flag of 2.
  ASSERT_EQ(RunMerokfile(dir.path(), {"keys", "set", "f3", "C:\\x5Cx41\xC3\xA4"}).exit_code, kDone);
  commands[2] = "C:\\x41\x84";
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(commands, {1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}));  // flag kept
  ASSERT_EQ(RunMerokfile(dir.path(), {"keys", "set", "F03", "--on"}).exit_code, kDone);
  // --on alone changes only the flag, from 2 to 1, and keeps the text.
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(commands, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // clear empties the command and sets the flag to 0.
  ASSERT_EQ(RunMerokfile(dir.path(), {"keys", "clear", "F12"}).exit_code, kDone);
  commands[11].clear();
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(commands, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Keys, SetWithoutAKeyFileMakesAFreshTableAndKeepsTheFoundName) {
  TempDir dir;
  // With no key file, set starts from an empty table and writes MEROK.KEY.
  ASSERT_EQ(RunMerokfile(dir.path(), {"keys", "set", "F2", "CD \\", "--on"}).exit_code, kDone);
  std::vector<std::string> commands(12);
  commands[1] = "CD \\";
  EXPECT_EQ(dir.Read("MEROK.KEY"), KeyFileBytes(commands, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  TempDir lower;
  lower.Write("merok.key", KeyFileBytes(std::vector<std::string>(12), std::vector<uint8_t>(12, 0)));
  ASSERT_EQ(RunMerokfile(lower.path(), {"keys", "set", "F1", "X"}).exit_code, kDone);
  // The existing lower-case file is rewritten under its own name, and no second file appears. Byte
  // 8 is F1's first character: 7 signature bytes, then its length byte.
  EXPECT_EQ(lower.Files(), (std::vector<std::string>{"merok.key"}));
  EXPECT_EQ(lower.Read("merok.key")[8], 'X');
}

TEST(Keys, RefusalsWriteNothing) {
  const std::vector<uint8_t> table = KeyFileBytes(std::vector<std::string>(12, "A"), std::vector<uint8_t>(12, 1));
  const struct {
    const char* name;
    bool key_file, read_only;
    std::vector<uint8_t> contents;
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  } cases[] = {
      {"set F13", true, false, table, {"keys", "set", "F13", "X"}, kBadUsage, "F13"},
      {"set F13 without a file", false, false, {}, {"keys", "set", "F13", "X"}, kBadUsage, "F13"},
      {"clear F0", true, false, table, {"keys", "clear", "F0"}, kBadUsage, "F0"},
      {"set both on and off", true, false, table, {"keys", "set", "F1", "--on", "--off"}, kBadUsage, "excludes"},
      {"set nothing", true, false, table, {"keys", "set", "F1"}, kBadUsage, "--on or --off"},
      {"set 256 characters", true, false, table, {"keys", "set", "F1", std::string(256, 'x')}, kBadUsage, "256"},
      {"set outside code page 437", true, false, table, {"keys", "set", "F1", "\xE2\x82\xAC"}, kBadUsage, "U+20AC"},
      {"set a read-only file", true, true, table, {"keys", "set", "F1", "X"}, kBadInput, "read-only"},
      {"set a file that is no key file", true, false, Bytes("\x06mk-key........................"),
       {"keys", "set", "F1", "X"}, kBadInput, "not a key file"},
      {"show a cut-off file", true, false, std::vector<uint8_t>(table.begin(), table.end() - 3),
       {"keys", "show"}, kBadInput, "flags"},
      {"show without a file", false, false, {}, {"keys", "show"}, kBadInput, "cannot open MEROK.KEY: No such file or directory"},
      {"load a text without F12", false, false, {}, {"keys", "load", "keys.txt"}, kBadInput, "F12"},
      {"unknown option", true, false, table, {"keys", "show", "--yaml"}, kBadUsage, "--yaml"},
      {"unknown subcommand", true, false, table, {"keys", "list"}, kBadUsage, "list"},
      {"no subcommand", true, false, table, {}, kBadUsage, "subcommand"},
      {"unknown area", true, false, table, {"fonts", "show"}, kBadUsage, "fonts"},
  };
  // keys.txt is written in every case but defines only F01, so loading it must fail with no line
  // for F12.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.key_file) dir.Write("MEROK.KEY", c.contents);
    if (c.read_only) dir.SetReadOnly("MEROK.KEY");
    dir.Write("keys.txt", std::string_view("F01 on X\n"));
    const auto before = Snapshot(dir.path());
    const ProgramRun run = RunMerokfile(dir.path(), c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << Explain(run);
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// ---- pal ----

TEST(Pal, PaletteToPaintProgramPaletteAndBackIsByteForByte) {
  for (const char* name : {"colours.gpl", "colours.pal", "COLOURS.GPL"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::vector<uint8_t> palette(48);
    // i × 4 + i / 16, taken mod 64, keeps every value within 0 to 63. Setting the last byte to 63
    // also sends the top value through the export.
    for (size_t i = 0; i < 48; ++i) palette[i] = static_cast<uint8_t>((i * 4 + i / 16) % 64);
    palette[47] = 63;
    // A mixed-case name must still be found as MEROK.PAL.
    dir.Write("Merok.Pal", palette);
    // The format follows the file extension in either case; .gpl is GIMP and .pal is JASC.
    const ProgramRun exported = RunMerokfile(dir.path(), {"pal", "export", name});
    ASSERT_EQ(exported.exit_code, kDone) << Explain(exported);
    const ProgramRun set = RunMerokfile(dir.path(), {"pal", "set", name, "-o", "NEW.PAL"});
    ASSERT_EQ(set.exit_code, kDone) << Explain(set);
    EXPECT_EQ(dir.Read("NEW.PAL"), palette);
  }
}

TEST(Pal, ShowAndSetFromAGimpPalette) {
  TempDir dir;
  std::string gimp = "GIMP Palette\nName: test\n#\n";
  // There are 17 colours, so only the first 16 are taken and a note goes to stderr. Colour 1 is
  // 15, 128, 255, which rounds to 4, 32, 63.
  for (int i = 0; i < 17; ++i) gimp += std::to_string(i * 15) + " 128 255\tcolour\n";
  dir.Write("mine.gpl", gimp);
  const ProgramRun set = RunMerokfile(dir.path(), {"pal", "set", "mine.gpl"});
  ASSERT_EQ(set.exit_code, kDone) << Explain(set);
  EXPECT_NE(set.err.find("first 16"), std::string::npos);
  const std::vector<uint8_t> written = dir.Read("MEROK.PAL");
  ASSERT_EQ(written.size(), 48u);
  EXPECT_EQ(std::vector<uint8_t>(written.begin() + 3, written.begin() + 6), (std::vector<uint8_t>{4, 32, 63}));
  const ProgramRun show = RunMerokfile(dir.path(), {"pal", "show"});
  ASSERT_EQ(show.exit_code, kDone);
  // Six-bit 0, 32, 63 widen to 00, 82, FF, and 4 widens to 16, which is 10.
  EXPECT_EQ(show.out.substr(0, 44), "00   0 32 63  #0082FF\n01   4 32 63  #1082FF\n");

  ASSERT_EQ(RunMerokfile(dir.path(), {"pal", "set", "--standard"}).exit_code, kDone);
  // --standard writes the standard EGA palette without reading any input file.
  EXPECT_EQ(dir.Read("MEROK.PAL"), testing_support::StandardEgaPalette());
}

TEST(Pal, RefusalsWriteNothing) {
  const std::vector<uint8_t> palette = testing_support::StandardEgaPalette();
  std::string fifteen = "GIMP Palette\n";
  for (int i = 0; i < 15; ++i) fifteen += "1 2 3 x\n";
  const struct {
    const char* name;
    std::vector<uint8_t> pal_file;
    bool read_only;
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  } cases[] = {
      {"fifteen colours", palette, false, {"pal", "set", "fifteen.gpl"}, kBadInput, "15 colours"},
      {"a read-only palette", palette, true, {"pal", "set", "good.gpl"}, kBadInput, "read-only"},
      {"show 47 bytes", std::vector<uint8_t>(47, 1), false, {"pal", "show"}, kBadInput, "47 bytes"},
      {"show no palette", {}, false, {"pal", "show"}, kBadInput, "cannot open MEROK.PAL: No such file or directory"},
      {"export in an unknown format", palette, false, {"pal", "export", "x.act"}, kBadUsage, "--format"},
      {"export over the palette itself", palette, false, {"pal", "export", "merok.pal", "--format", "jasc"},
       kBadUsage, "overwrite"},
      {"a 48-byte file of eight-bit values", palette, false, {"pal", "set", "eight.bin"}, kBadInput, "no palette"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.pal_file.empty()) dir.Write("MEROK.PAL", c.pal_file);
    if (c.read_only) dir.SetReadOnly("MEROK.PAL");
    dir.Write("fifteen.gpl", fifteen);
    // good.gpl has 16 colours, so the read-only case can fail only because of the file's
    // permission.
    dir.Write("good.gpl", fifteen + "1 2 3 x\n");
    // 48 bytes is the right size, but 200 is above 63, so this is no six-bit palette.
    dir.Write("eight.bin", std::vector<uint8_t>(48, 200));
    const auto before = Snapshot(dir.path());
    const ProgramRun run = RunMerokfile(dir.path(), c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << Explain(run);
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// ---- the safe way ----

TEST(SafeWrites, AFailedWriteLeavesTheOldFileAndNoOtherFile) {
  // MEROK_FAULT names an operation and which of its calls fails, for example "write:1" for the
  // first write; a comma joins several such faults. Every case must fail with exit code 1, leave
  // the directory unchanged and report the planned fault.
  const struct {
    const char* fault;
    std::vector<std::string> args;
  } cases[] = {
      {"write:1", {"keys", "set", "F1", "NEW"}},
      {"rename:1", {"keys", "clear", "F2"}},
      // The first close is of the old key file, read for its trailing bytes.
      {"close:2", {"keys", "load", "keys.txt"}},
      {"write:1", {"icons", "import", "in.png"}},
      {"rename:1", {"icons", "import", "--append", "in.png"}},
      {"close:1", {"pal", "set", "--standard"}},
      // No new file, and the old one cannot be opened to be written in place.
      {"create:1,open:1", {"pal", "set", "--standard"}},
      {"create:1,open:2", {"keys", "set", "F1", "NEW"}},
      {"write:1", {"icons", "export", "sheet.png"}},
      {"rename:1", {"pal", "export", "old.gpl"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " " + c.args[0] + " " + c.args[1]);
    TempDir dir;
    dir.Write("MEROK.KEY", KeyFileBytes(std::vector<std::string>(12, "OLD"), std::vector<uint8_t>(12, 1)));
    dir.Write("ICONS.DAT", SampleLibrary(3, 8));
    dir.Write("MEROK.PAL", RandomPalette(2));
    std::string text;
    for (int k = 1; k <= 12; ++k) text.append("F").append(std::to_string(k)).append(" on X\n");
    dir.Write("keys.txt", text);
    dir.Write("in.png", merokfile_testing::RgbaPng(35, 25, std::vector<merokfile::Rgba>(35 * 25, {0, 0, 0, 255})));
    dir.Write("sheet.png", std::string_view("old picture"));
    dir.Write("old.gpl", std::string_view("old palette"));
    const auto before = Snapshot(dir.path());
    // The fault plan reaches the program only through its environment.
    const ProgramRun run = RunMerokfile(dir.path(), c.args, "", {std::string("MEROK_FAULT=") + c.fault});
    EXPECT_EQ(run.exit_code, kBadInput) << Explain(run);
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_NE(run.err.find(": failed on purpose (fault plan); "), std::string::npos) << run.err;
    // Without the fault the same command goes through.
    EXPECT_EQ(RunMerokfile(dir.path(), c.args).exit_code, kDone);
    EXPECT_NE(Snapshot(dir.path()), before);
  }
  TempDir dir;
  // A plan without a count is a usage error, and nothing is written.
  const ProgramRun bad_plan = RunMerokfile(dir.path(), {"keys", "set", "F1", "X"}, "", {"MEROK_FAULT=write"});
  EXPECT_EQ(bad_plan.exit_code, kBadUsage);
  EXPECT_TRUE(dir.Files().empty());
}

// ---- help ----

TEST(Help, EverySubcommandExplainsItselfAndExitsZero) {
  const struct {
    std::vector<std::string> args;
    const char* usage;
  } cases[] = {
      {{"--help"}, "Usage: merokfile [OPTIONS] SUBCOMMAND"},
      {{"icons", "--help"}, "merokfile icons"},
      {{"icons", "export", "--help"}, "merokfile icons export [OPTIONS] [ICONS.DAT] OUT.png"},
      {{"icons", "import", "-h"}, "merokfile icons import [OPTIONS] IN.png|-..."},
      {{"keys", "--help"}, "merokfile keys"},
      {{"keys", "show", "--help"}, "merokfile keys show [--json] [MEROK.KEY | -f MEROK.KEY]"},
      {{"keys", "set", "--help"}, "merokfile keys set KEY [TEXT]"},
      {{"keys", "clear", "--help"}, "merokfile keys clear KEY"},
      {{"keys", "load", "--help"}, "merokfile keys load TEXTFILE"},
      {{"pal", "--help"}, "merokfile pal"},
      {{"pal", "show", "--help"}, "merokfile pal show"},
      {{"pal", "set", "--help"}, "merokfile pal set FILE.gpl|FILE.pal"},
      {{"pal", "export", "--help"}, "merokfile pal export"},
  };
  // All help runs share one directory, which must stay empty afterwards.
  TempDir dir;
  for (const auto& c : cases) {
    const ProgramRun run = RunMerokfile(dir.path(), c.args);
    EXPECT_EQ(run.exit_code, kDone) << c.usage << "\n" << Explain(run);
    EXPECT_NE(run.out.find(c.usage), std::string::npos) << run.out;
    // Every help text, at every level, ends up printing the same exit code summary.
    EXPECT_NE(run.out.find("Exit codes: 0 done; 1 bad input file"), std::string::npos) << c.usage;
  }
  EXPECT_TRUE(dir.Files().empty());
}

}  // namespace
