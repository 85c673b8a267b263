// The command panel: browsing with its pauses, Fill, Add, Delete, Load, Copy
// and Paste, each with its dialog and texts.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/pixsmith/pixsmith_testing.h"

namespace pixsmith_testing {
namespace {

using testing_support::RunResult;
using testing_support::TempDir;

// A fresh directory with the staged files and, unless count is 0, a library.
struct Desk {
  // The staged files are written first. With count 0 no ICONS.DAT is written, so every run on such
  // a desk starts by dismissing the not-found notice.
  explicit Desk(int count) {
    dir.WithStageFiles();
    if (count > 0) dir.Write("ICONS.DAT", Library(count));
  }
  TempDir dir;
};

// How much longer a run takes with `extra` steps before Quit than without.
double ExtraTicks(int library, const Script& before, const Script& extra) {
  // Each run gets its own desk, so whatever the longer run writes (Add, Save) cannot reach the
  // shorter one.
  Desk with(library), without(library);
  // Quit is appended to both scripts only after `extra`, so the extra steps sit directly before
  // Quit and everything else is equal.
  Script a = before, b = before;
  a.Line(extra.text());
  const RunResult longer = RunEditor(a.Quit(), with.dir);
  const RunResult shorter = RunEditor(b.Quit(), without.dir);
  EXPECT_EQ(longer.exit_code, 0);
  EXPECT_EQ(shorter.exit_code, 0);
  // The difference in end times is turned into timer ticks of about 54925 µs each. A 330000 µs
  // difference gives about 6.0 ticks.
  return (static_cast<double>(longer.end_us) - static_cast<double>(shorter.end_us)) / kTickUs;
}

// ---- Previous and Next ----

TEST(PixsmithBrowse, StepsAndStopsAtBothEnds) {
  Desk desk(3);
  TempDir out;
  // Previous at icon 01 stays there. Then Next goes to 02 and 03, and the third Next stays at 03.
  // Previous then goes back to 02.
  const auto run = RunEditor(Script()
                                 .Panel(Button::kPrevious)
                                 .ShotAside(out / "first.png")
                                 .Panel(Button::kNext)
                                 .Panel(Button::kNext)
                                 .Panel(Button::kNext)
                                 .ShotAside(out / "last.png")
                                 .Panel(Button::kPrevious)
                                 .ShotAside(out / "middle.png")
                                 .Quit(),
                             desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  const pc::Picture first = run.Shot(out / "first.png");
  EXPECT_EQ(CurrentNumber(first), "01");
  ExpectShowsIcon(first, 1);
  const pc::Picture last = run.Shot(out / "last.png");
  EXPECT_EQ(CurrentNumber(last), "03");
  EXPECT_EQ(CountNumber(last), "03");
  ExpectShowsIcon(last, 3);
  const pc::Picture middle = run.Shot(out / "middle.png");
  EXPECT_EQ(CurrentNumber(middle), "02");
  ExpectShowsIcon(middle, 2);
}

// One row of the pause table. `mouse_button` is the script's button name, and the measured extra
// ticks must lie in the half-open range [at_least, below).
struct PauseCase {
  const char* name;
  int library;
  Button button;
  const char* mouse_button;
  double at_least, below;  // clock ticks
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class PixsmithBrowsePause : public testing::TestWithParam<PauseCase> {};

// Six clock changes last five to six ticks, one up to one tick.
TEST_P(PixsmithBrowsePause, PausesAfterEveryClick) {
  const PauseCase& c = GetParam();
  // At the last icon for Next, at the first for Previous: nothing changes.
  Script to_end;
  if (c.library == 0) to_end.DismissNotFound();
  if (c.button == Button::kNext) {
    // With library icons, library - 1 Next clicks reach the last one: 2 for a library of 3. For
    // Previous the editor already starts at the first icon.
    for (int i = 1; i < c.library; ++i) to_end.Panel(Button::kNext);
  }
  // The measured click is made where it cannot move, so the extra time is only the pause after it.
  const double extra = ExtraTicks(c.library, to_end, Script().Panel(c.button, c.mouse_button));
  EXPECT_GE(extra, c.at_least);
  EXPECT_LT(extra, c.below);
}

// The left-button cases expect about six clock changes (4.9 up to 6.1 ticks). The right and middle
// cases expect under 1.1 ticks. With library 0 the Next loop never runs, yet a left click still
// pauses.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixsmithBrowsePause,
    testing::Values(PauseCase{"PreviousAtFirstLeft", 3, Button::kPrevious, "left", 4.9, 6.1},
                    PauseCase{"PreviousAtFirstRight", 3, Button::kPrevious, "right", 0.0, 1.1},
                    PauseCase{"NextAtLastLeft", 3, Button::kNext, "left", 4.9, 6.1},
                    PauseCase{"NextAtLastMiddle", 3, Button::kNext, "middle", 0.0, 1.1},
                    PauseCase{"NextWithoutIconsLeft", 0, Button::kNext, "left", 4.9, 6.1}),
    CaseName<PauseCase>);

// Reads the two-digit field as shown. For example "09" gives 9, and std::stoi throws on a field
// that holds no digits.
int ShownNumber(const std::string& digits) { return std::stoi(digits); }

TEST(PixsmithBrowse, HeldLeftStepsAfterEachLongPause) {
  // Thirty icons are enough that twenty held ticks never reach the end.
  Desk desk(30);
  TempDir out;
  const auto run = RunEditor(
      Script().Press(ButtonPoint(Button::kNext)).Wait(20).Release().ShotAside(out / "held.png").Quit(), desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  // Steps at about 0, 6, 12 and 18 ticks.
  EXPECT_EQ(CurrentNumber(run.Shot(out / "held.png")), "05");
}

TEST(PixsmithBrowse, HeldRightStepsAfterEachShortPause) {
  Desk desk(30);
  TempDir out;
  // Ten ticks held with the right button.
  const auto run = RunEditor(
      Script().Press(ButtonPoint(Button::kNext), "right").Wait(10).Release("right").ShotAside(out / "held.png").Quit(),
      desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  // About one step a tick.
  const int shown = ShownNumber(CurrentNumber(run.Shot(out / "held.png")));
  // Starting at 01 with about ten steps gives 11. The range 9 to 12 allows for where the steps
  // fall against the wait.
  EXPECT_GE(shown, 9);
  EXPECT_LE(shown, 12);
}

// ---- Fill ----

TEST(PixsmithFill, YesFillsTheIconWithTheChosenColour) {
  Desk desk(2);
  TempDir out;
  // Next followed by Previous reloads icon 1 from its slot, so the back shot shows what the store
  // holds rather than what was on screen.
  const auto run = RunEditor(Script()
                                 .Pick(4)
                                 .Panel(Button::kFill)
                                 .Shot(out / "box.png")
                                 .Answer("YES^CANCEL", 1)
                                 .ShotAside(out / "filled.png")
                                 .Panel(Button::kNext)
                                 .Panel(Button::kPrevious)
                                 .ShotAside(out / "back.png")
                                 .Quit(),
                             desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "box.png"), "FILL ICON?", "YES^CANCEL"));
  ExpectPlain(run.Shot(out / "filled.png"), 4);
  // The filled icon was stored in its slot.
  ExpectPlain(run.Shot(out / "back.png"), 4);
}

TEST(PixsmithFill, CancelChangesNothingButPauses) {
  Desk desk(1);
  TempDir out;
  const auto run = RunEditor(
      Script().Pick(4).Panel(Button::kFill).Answer("YES^CANCEL", 2).ShotAside(out / "kept.png").Quit(), desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  ExpectShowsIcon(run.Shot(out / "kept.png"), 1);
  // Both runs start with one icon, and only the Fill and its cancelled box differ.
  const double extra = ExtraTicks(1, Script(), Script().Panel(Button::kFill).Answer("YES^CANCEL", 2));
  // The box (seven clock changes, then the two of its tone) and four more.
  EXPECT_GE(extra, 6 + 1 + 3);
  EXPECT_LT(extra, 7 + 2 + 4 + 0.5);
}

TEST(PixsmithFill, WithoutIconShowsNoBoxAndTakesNoPause) {
  Desk desk(0);
  // Without an icon Fill adds under a tenth of a tick: no box and no pause.
  const double extra = ExtraTicks(0, Script().DismissNotFound(), Script().Panel(Button::kFill));
  EXPECT_LT(extra, 0.1);
  Desk again(0);
  const auto run = RunEditor(Script().DismissNotFound().Panel(Button::kFill).Quit(), again.dir);
  // Exactly two closed boxes shows that Fill opened none of its own.
  EXPECT_EQ(BoxesClosed(run), 2u) << "the notice and the Quit box only";
}

// ---- Add ----

TEST(PixsmithAdd, SureAtStartMakesIconOneAPlainColourTwoField) {
  Desk desk(0);
  TempDir out;
  // Starting with no library, the new icon becomes 01 of 01, and Save writes exactly one slot.
  const auto run = RunEditor(Script()
                                 .DismissNotFound()
                                 .Panel(Button::kAdd)
                                 .Shot(out / "box.png")
                                 .Answer("SURE^NO", 1)
                                 .ShotAside(out / "added.png")
                                 .SaveIcons()
                                 .Quit(),
                             desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "box.png"), "ADD A NEW ICON?", "SURE^NO"));
  const pc::Picture added = run.Shot(out / "added.png");
  EXPECT_EQ(CurrentNumber(added), "01");
  EXPECT_EQ(CountNumber(added), "01");
  ExpectPlain(added, 2);
  // Our store starts zero-filled, so a new slot has zeros behind its record.
  EXPECT_EQ(desk.dir.Read("ICONS.DAT"), MakeSlot(PlainPixels(2), 0));
}

TEST(PixsmithAdd, AppendsAfterTheLastWhicheverIsCurrent) {
  Desk desk(3);
  TempDir out;
  const auto run = RunEditor(
      Script().Panel(Button::kNext).AddIcon().ShotAside(out / "added.png").SaveIcons().Quit(), desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  const pc::Picture added = run.Shot(out / "added.png");
  EXPECT_EQ(CurrentNumber(added), "04");
  EXPECT_EQ(CountNumber(added), "04");
  // The existing slots keep their 0x40 + k tails, and the new slot gets MakeSlot's default tail of
  // 0.
  EXPECT_EQ(desk.dir.Read("ICONS.DAT"), Concat({Icon(1), Icon(2), Icon(3), MakeSlot(PlainPixels(2))}));
}

TEST(PixsmithAdd, NoKeepsTheStrokesOfTheCurrentIcon) {
  Desk desk(2);
  TempDir out;
  // Cell (20, 20) is painted in colour 12 on icon 1. Add answered NO leaves the count at 02, and
  // the Load is cancelled.
  const auto run = RunEditor(Script()
                                 .Pick(12)
                                 .Paint(20, 20)
                                 .Panel(Button::kAdd)
                                 .Answer("SURE^NO", 2)
                                 .ShotAside(out / "kept.png")
                                 .Panel(Button::kLoad)  // a Load now would lose unstored strokes
                                 .Answer("OK^CANCEL", 2)
                                 .Panel(Button::kCopy)
                                 .Quit(),
                             desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(CountNumber(run.Shot(out / "kept.png")), "02");
  // Copy writes the slot as stored: the stroke is in it.
  const auto clip = desk.dir.Read("ICON.TMP");
  ASSERT_EQ(clip.size(), kSlot);
  // Cells count from 1 and slot pixels from 0, so cell (20, 20) is pixel (19, 19).
  EXPECT_EQ(SlotPixel(clip, 19, 19), 12);
}

TEST(PixsmithAdd, RefusesAt99EvenWithAnEarlierIconCurrent) {
  Desk desk(99);
  TempDir out;
  // Next makes icon 02 current, to show that the limit is checked against the count, not the
  // current number.
  const auto run = RunEditor(Script()
                                 .Panel(Button::kNext)
                                 .Panel(Button::kAdd)
                                 .Shot(out / "box.png")
                                 .Answer("SORRY...", 1)
                                 .ShotAside(out / "after.png")
                                 .Quit(),
                             desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "box.png"), "MAX. NUMBER OF^ICONS: 99", "SORRY..."));
  const pc::Picture after = run.Shot(out / "after.png");
  EXPECT_EQ(CurrentNumber(after), "02");
  EXPECT_EQ(CountNumber(after), "99");
  // No Save runs, so an unchanged file only confirms that nothing rewrote it.
  EXPECT_EQ(desk.dir.Read("ICONS.DAT"), Library(99));
}

// ---- Delete ----

TEST(PixsmithDelete, RemovesTheLastIconKeepsTheStrokesAndMakesTheNewLastCurrent) {
  Desk desk(5);
  TempDir out;
  // Icon 2 is made current and painted before Delete, which must drop icon 5 while keeping that
  // stroke in slot 2.
  const auto run = RunEditor(Script()
                                 .Panel(Button::kNext)
                                 .Pick(12)
                                 .Paint(30, 20)
                                 .Panel(Button::kDelete)
                                 .Shot(out / "box.png")
                                 .Answer("OK^NO WAY!", 1)
                                 .ShotAside(out / "after.png")
                                 .SaveIcons()
                                 .Quit(),
                             desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "box.png"), "DELETE last icon ?!?!", "OK^NO WAY!"));
  const pc::Picture after = run.Shot(out / "after.png");
  EXPECT_EQ(CurrentNumber(after), "04");
  EXPECT_EQ(CountNumber(after), "04");
  ExpectShowsIcon(after, 4);
  // Pixel (29, 19) turns from colour 9 (planes 3 and 0) to 12 (planes 3
  // and 2): in row 19, byte 3 of the chunks of planes 2 and 0, bit 0x04.
  auto painted = Icon(2);
  // Offset 4 skips the header. Row 19's plane chunks follow in order 3, 2, 1, 0, so plane 2 is
  // chunk 1 and plane 0 is chunk 3. x = 29 is byte 29 / 8 = 3 with mask 0x80 >> 5 = 0x04. Icon 2's
  // mark at (1, 0) lies elsewhere.
  painted[4 + (19 * 4 + 1) * 5 + 3] |= 0x04;
  painted[4 + (19 * 4 + 3) * 5 + 3] &= static_cast<uint8_t>(~0x04);
  EXPECT_EQ(desk.dir.Read("ICONS.DAT"), Concat({Icon(1), painted, Icon(3), Icon(4)}));
}

TEST(PixsmithDelete, OfTheOnlyIconLeavesNoIconAndAColourTwoField) {
  Desk desk(1);
  TempDir out;
  // Deleting the only icon empties the store. Save then writes a file that exists but holds no
  // bytes.
  const auto run = RunEditor(
      Script().Panel(Button::kDelete).Answer("OK^NO WAY!", 1).ShotAside(out / "after.png").SaveIcons().Quit(),
      desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  const pc::Picture after = run.Shot(out / "after.png");
  EXPECT_EQ(CurrentNumber(after), "00");
  EXPECT_EQ(CountNumber(after), "00");
  ExpectPlain(after, 2);
  // Saving with no icons leaves an empty library.
  EXPECT_TRUE(desk.dir.Exists("ICONS.DAT"));
  EXPECT_EQ(desk.dir.Read("ICONS.DAT").size(), 0u);
}

TEST(PixsmithDelete, NoWayKeepsEverything) {
  Desk desk(2);
  TempDir out;
  // With NO WAY and then Save, the file must be byte for byte the starting library.
  const auto run = RunEditor(
      Script().Panel(Button::kDelete).Answer("OK^NO WAY!", 2).ShotAside(out / "after.png").SaveIcons().Quit(),
      desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(CountNumber(run.Shot(out / "after.png")), "02");
  EXPECT_EQ(desk.dir.Read("ICONS.DAT"), Library(2));
}

TEST(PixsmithDelete, WithoutIconSaysSo) {
  Desk desk(0);
  TempDir out;
  const auto run = RunEditor(
      Script().DismissNotFound().Panel(Button::kDelete).Shot(out / "box.png").Answer("Hmm", 1).Quit(), desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "box.png"), "NO ICON...", "Hmm"));
}

TEST(PixsmithPauses, AddDeleteAndSavePauseWhateverTheAnswer) {
  // Each: the box (six to seven ticks, then its tone of up to two) and a
  // pause of six clock changes.
  for (const Script& extra : {Script().Panel(Button::kAdd).Answer("SURE^NO", 2),
                              Script().Panel(Button::kDelete).Answer("OK^NO WAY!", 2),
                              Script().Panel(Button::kSave).Answer("OK^CANCEL", 2)}) {
    const double ticks = ExtraTicks(1, Script(), extra);
    // Lower 6 + 1 + 5 = 12 ticks, upper 7 + 2 + 6 + 0.5 = 15.5.
    EXPECT_GE(ticks, 6 + 1 + 5) << extra.text();
    EXPECT_LT(ticks, 7 + 2 + 6 + 0.5) << extra.text();
  }
  // Load takes no pause after its box: the next click is read as soon as
  // the script lets it go, three ticks after the answer.
  const double load = ExtraTicks(1, Script(), Script().Panel(Button::kLoad).Answer("OK^CANCEL", 2));
  // A bound of 7 + 3 + 0.5 = 10.5 is below the 12 ticks that a six-change pause would add.
  EXPECT_LT(load, 7 + 3 + 0.5);
}

// ---- Load ----

TEST(PixsmithLoad, OkReplacesTheIconsInMemory) {
  Desk desk(2);
  TempDir out;
  // Before the Load, memory holds three icons with the new one current. After it, the disk's two
  // icons are back and 01 is current.
  const auto run = RunEditor(Script()
                                 .Panel(Button::kNext)
                                 .AddIcon()
                                 .Panel(Button::kLoad)
                                 .Shot(out / "box.png")
                                 .Answer("OK^CANCEL", 1)
                                 .ShotAside(out / "loaded.png")
                                 .Quit(),
                             desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "box.png"),
                       "Load icons from disk?^This will overwrite current^icons in memory.", "OK^CANCEL"));
  const pc::Picture loaded = run.Shot(out / "loaded.png");
  EXPECT_EQ(CurrentNumber(loaded), "01");
  EXPECT_EQ(CountNumber(loaded), "02");
  ExpectShowsIcon(loaded, 1);
}

TEST(PixsmithLoad, CancelKeepsTheIconsInMemory) {
  Desk desk(2);
  TempDir out;
  // Add makes the new icon 03 current. Cancel must leave both fields at 03.
  const auto run = RunEditor(
      Script().AddIcon().Panel(Button::kLoad).Answer("OK^CANCEL", 2).ShotAside(out / "kept.png").Quit(), desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  const pc::Picture kept = run.Shot(out / "kept.png");
  EXPECT_EQ(CurrentNumber(kept), "03");
  EXPECT_EQ(CountNumber(kept), "03");
}

TEST(PixsmithLoad, AFailedLoadKeepsTheStoreButNoCurrentIcon) {
  Desk desk(2);
  TempDir out;
  testing_support::RunOptions options;
  // Opens: EGAVGA.BGI, icon_def.ppp, MEROK.PAL, ICONS.DAT, then the Load's.
  options.faults = "open:5";
  // After the notice, current shows 00 while the three icons stay in memory, and Next brings icon
  // 01 back.
  const auto run = RunEditor(Script()
                                 .AddIcon()
                                 .Panel(Button::kLoad)
                                 .Answer("OK^CANCEL", 1)
                                 .Shot(out / "notice.png")
                                 .DismissNotFound()
                                 .ShotAside(out / "after.png")
                                 .Panel(Button::kNext)
                                 .ShotAside(out / "next.png")
                                 .SaveIcons()
                                 .Quit(),
                             desk.dir, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "notice.png"), "    FATAL ERROR!^ICONS.DAT NOT FOUND!", "OK"));
  const pc::Picture after = run.Shot(out / "after.png");
  EXPECT_EQ(CurrentNumber(after), "00");
  EXPECT_EQ(CountNumber(after), "03");
  const pc::Picture next = run.Shot(out / "next.png");
  EXPECT_EQ(CurrentNumber(next), "01");
  ExpectShowsIcon(next, 1);
  // The three icons in memory before the failed load are saved.
  EXPECT_EQ(desk.dir.Read("ICONS.DAT"), Concat({Icon(1), Icon(2), MakeSlot(PlainPixels(2))}));
}

// ---- Copy and Paste ----

TEST(PixsmithClipboard, CopyThenPasteMakesAByteForByteCopyOfTheStoredSlot) {
  Desk desk(3);
  TempDir out;
  // Copy writes the slot before the stroke is stored, so ICON.TMP must equal the untouched
  // Icon(1). Paste on icon 3 then overwrites slot 3 with that copy.
  const auto run = RunEditor(Script()
                                 .Pick(14)
                                 .Paint(10, 10)        // not stored yet, so not copied
                                 .Panel(Button::kCopy)
                                 .Panel(Button::kNext)  // stores icon 1 with the stroke
                                 .Panel(Button::kNext)
                                 .Panel(Button::kPaste)
                                 .ShotAside(out / "pasted.png")
                                 .SaveIcons()
                                 .Quit(),
                             desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(desk.dir.Read("ICON.TMP"), Icon(1));
  ExpectShowsIcon(run.Shot(out / "pasted.png"), 1);
  const auto library = desk.dir.Read("ICONS.DAT");
  EXPECT_EQ(Record(library, 3), Icon(1));
  EXPECT_EQ(Record(library, 2), Icon(2));
  // Cell (10, 10) is pixel (9, 9) of the stored icon 1.
  EXPECT_EQ(SlotPixel(Record(library, 1), 9, 9), 14);
}

TEST(PixsmithClipboard, TheClipboardOutlivesTheRun) {
  Desk desk(2);
  // A clipboard file written before the run is pasted over icon 2 and is left in place after it.
  desk.dir.Write("ICON.TMP", Icon(7));
  const auto run = RunEditor(Script().Panel(Button::kNext).Panel(Button::kPaste).SaveIcons().Quit(), desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(desk.dir.Read("ICONS.DAT"), Concat({Icon(1), Icon(7)}));
  EXPECT_EQ(desk.dir.Read("ICON.TMP"), Icon(7));
}

TEST(PixsmithClipboard, PasteWithoutClipboardSaysUseCopyAndChangesNothing) {
  Desk desk(1);
  TempDir out;
  // The Paste refusal must not disturb the unsaved stroke at cell (2, 3), that is pixel (1, 2).
  const auto run = RunEditor(Script()
                                 .Pick(12)
                                 .Paint(2, 3)
                                 .Panel(Button::kPaste)
                                 .Shot(out / "box.png")
                                 .Answer("OK", 1)
                                 .SaveIcons()
                                 .Quit(),
                             desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ShowsBox(run.Shot(out / "box.png"), "Use COPY first.", "OK"));
  // The stroke painted before is still there, and saved.
  EXPECT_EQ(SlotPixel(desk.dir.Read("ICONS.DAT"), 1, 2), 12);
  EXPECT_FALSE(desk.dir.Exists("ICON.TMP"));
}

TEST(PixsmithClipboard, CopyAndPasteWithoutIconDoNothing) {
  Desk desk(0);
  const auto run = RunEditor(Script().DismissNotFound().Panel(Button::kCopy).Panel(Button::kPaste).Quit(), desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(BoxesClosed(run), 2u) << "the notice and the Quit box only";
  // Without an icon, Copy creates no clipboard file.
  EXPECT_FALSE(desk.dir.Exists("ICON.TMP"));
}

TEST(PixsmithClipboard, AShortClipboardFillsTheSlotWithZerosAfterIt) {
  Desk desk(2);
  auto clip = Icon(5);
  // The clipboard is cut to 100 of the slot's 512 bytes.
  clip.resize(100);
  desk.dir.Write("ICON.TMP", clip);
  const auto run = RunEditor(Script().Panel(Button::kPaste).SaveIcons().Quit(), desk.dir);
  EXPECT_EQ(run.exit_code, 0);
  // The expected slot is those 100 bytes followed by 412 zeros.
  clip.resize(kSlot, 0);
  EXPECT_EQ(desk.dir.Read("ICONS.DAT"), Concat({clip, Icon(2)}));
}

}  // namespace
}  // namespace pixsmith_testing
