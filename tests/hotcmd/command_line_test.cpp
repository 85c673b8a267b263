// The command-line field: typing at the end, Backspace, Enter and Esc, the
// 254-character limit, extended keys, the block cursor and the tail view of
// long lines.
#include <gtest/gtest.h>

#include "hotcmd/hotcmd.h"
#include "tests/hotcmd/hotcmd_testing.h"

namespace {

using namespace hotcmd_testing;

// Every test edits this one row, whose flag the fixture turns on.
constexpr int kRow = 4;

// Only row kRow gets text and a set flag; the other eleven lines stay empty and their flags 0.
KeyFixture WithLine(const std::string& line) {
  KeyFixture keys;
  keys.lines[kRow] = line;
  keys.flags[kRow] = 1;
  return keys;
}

// Row kRow holds `line`, its flag on.
struct LineScene : Scene {
  explicit LineScene(const std::string& line = "") : Scene(WithLine(line)) {}
  // Line kRow as the file holds it after the run.
  std::string SavedLine() const {
    const std::vector<uint8_t> bytes = dir.Read("MEROK.KEY");
    size_t at = 7;
    for (int k = 0; k < kRow && at < bytes.size(); ++k) at += 1 + bytes[at];
    // A file too short for row kRow yields a marker that matches no expected line, instead of
    // reading past the end.
    if (at >= bytes.size()) return "<no line>";
    return std::string(bytes.begin() + static_cast<long>(at) + 1, bytes.begin() + static_cast<long>(at) + 1 + bytes[at]);
  }
};

// A click left of the row's text opens the row's field for editing.
std::string Open() { return Click(RowPoint(kRow)); }

// Whole-file comparison: besides the typed line, every other line and every flag must be unchanged
// after Save.
TEST(CommandLine, TypedTextIsStoredOnEnterAndSaved) {
  const std::string typed = "C:\\DOS\\EDIT C:\\DOCS\\README.DOC";
  LineScene s;
  const RunResult run = RunHotcmd(s.dir, Open() + "type " + typed + "\nkey Enter\n" + Shot(s.out / "row.png") +
                                             SaveSteps() + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);
  // The fixture is changed only after the run, to build the expected file.
  s.keys.lines[kRow] = typed;
  EXPECT_EQ(s.dir.Read("MEROK.KEY"), KeyFileBytes(s.keys));
  // 30 characters: the head and the arrow once editing is over.
  EXPECT_EQ(RowText(run.Shot(s.out / "row.png"), kRow), typed.substr(0, 23) + "\x1a");
}

struct Edit {
  const char* name;
  std::string line;     // before
  std::string keys;     // script steps after the click on the row
  std::string stored;   // the line afterwards
};

// Each case starts from a fresh scene, then saves and exits. Only Enter stores the work string;
// Esc leaves the stored line as it was. An extended key stores a 0 and then its scan code ("ab"
// plus Left gives "ab", 0, 'K'). The limit is 254 characters: 250 plus "123456" keeps only "1234",
// and at 253 an arrow key fits only its 0. A 255-character line from the file refuses typing, yet
// Backspace still shortens it.
TEST(CommandLine, KeysChangeTheWorkStringAndOnlyEnterStoresIt) {
  const Edit cases[] = {
      {"append", "dir", "type  /w\nkey Enter\n", "dir /w"},
      {"Enter on an unchanged line", "dir /w", "key Enter\n", "dir /w"},
      {"Esc after typing", "dir /w", "type xyz\nkey Esc\n", "dir /w"},
      {"Esc after deleting", "dir /w", "key Backspace\nkey Backspace\nkey Esc\n", "dir /w"},
      {"Esc on a long line", Letters(40), "type more\nkey Esc\n", Letters(40)},
      {"Backspace drops the last character", "abc", "key Backspace\nkey Enter\n", "ab"},
      {"Backspace to empty", "ab", "key Backspace\nkey Backspace\nkey Enter\n", ""},
      {"Tab and control codes are text", "", "key Tab\nkey Ctrl+A\nkey code 127\nkey code 200\nkey Enter\n",
       "\t\x01\x7f\xc8"},
      {"an arrow key appends 0 and its scan code", "ab", "key Left\nkey Enter\n", std::string("ab\0K", 4)},
      {"a function key appends 0 and its scan code", "", "key F1\nkey F12\nkey Enter\n",
       std::string("\0;\0\x86", 4)},
      {"typing stops at 254", Letters(250), "type 123456\nkey Enter\n", Letters(250) + "1234"},
      {"a 254-character line takes nothing", Letters(254), "key Tab\nkey Left\nkey Enter\n", Letters(254)},
      {"at 253 an arrow key adds only its 0", Letters(253), "key Left\nkey Enter\n", Letters(253) + std::string(1, '\0')},
      {"a 255-character line from the file takes nothing", Letters(255), "type x\nkey Enter\n", Letters(255)},
      {"Backspace shortens a 255-character line", Letters(255), "key Backspace\nkey Enter\n", Letters(254)},
      {"Backspace below 23 characters", Letters(24), "key Backspace\nkey Backspace\nkey Backspace\nkey Enter\n",
       Letters(21)},
  };
  for (const Edit& c : cases) {
    SCOPED_TRACE(c.name);
    LineScene s(c.line);
    const RunResult run = RunHotcmd(s.dir, Open() + c.keys + SaveSteps() + ExitSteps());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.script_finished);
    EXPECT_EQ(s.SavedLine(), c.stored);
    // The same TonesAt query that finds the beep for an empty-line Backspace must find nothing
    // here.
    EXPECT_TRUE(TonesAt(run, 300).empty()) << "an error beep";
  }
}

// The refused Backspace beeps once and leaves the field open, so the typed "a" is still stored.
TEST(CommandLine, BackspaceOnAnEmptyLineBeepsAndChangesNothing) {
  LineScene s;
  const RunResult run = RunHotcmd(s.dir, Open() + "key Backspace\ntype a\nkey Enter\n" + SaveSteps() + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(s.SavedLine(), "a");
  const std::vector<Tone> beeps = TonesAt(run, 300);
  ASSERT_EQ(beeps.size(), 1u);
  // WaitTicks(100): three clock changes, the first of which may come early.
  EXPECT_GT(static_cast<double>(beeps[0].off_us - beeps[0].on_us), 2 * TickUs());
  EXPECT_LE(static_cast<double>(beeps[0].off_us - beeps[0].on_us), 3 * TickUs() + 2000);
}

// At 22 characters the cursor stands in place 23. A 23rd character shows all 23 and moves the
// cursor to place 24. From then on places 1 to 23 show the last 23 characters, and Backspace walks
// back through the same views.
TEST(CommandLine, TheCursorFollowsTheEndAndTheFieldShowsTheTailFrom23Characters) {
  LineScene s(Letters(22));
  const std::string y = std::to_string(hotcmd::RowTextY(kRow));
  const RunResult run = RunHotcmd(s.dir, Open() + Shot(s.out / "22.png") + "type X\n" + Shot(s.out / "23.png") +
                                             "type Y\n" + Shot(s.out / "24.png") + "key Backspace\n" +
                                             Shot(s.out / "back23.png") + "key Backspace\n" + Shot(s.out / "back22.png") +
                                             "key Enter\n" + SaveSteps() + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  const int text_y = hotcmd::RowTextY(kRow);
  const int first = hotcmd::PlaceX(1);

  const pc::Picture at22 = run.Shot(s.out / "22.png");
  EXPECT_TRUE(TextAt(at22, first, text_y, Letters(22), 9));
  EXPECT_EQ(CursorPlace(at22, kRow), 23);

  // The 23rd character switches to the tail view: the cursor in place 24.
  const pc::Picture at23 = run.Shot(s.out / "23.png");
  EXPECT_TRUE(TextAt(at23, first, text_y, Letters(22) + "X", 9));
  EXPECT_EQ(CursorPlace(at23, kRow), 24);

  const pc::Picture at24 = run.Shot(s.out / "24.png");
  // With 24 characters, the first is dropped: "b" through "v", then "X" and "Y".
  EXPECT_TRUE(TextAt(at24, first, text_y, Letters(22).substr(1) + "XY", 9));
  EXPECT_EQ(CursorPlace(at24, kRow), 24);

  const pc::Picture back23 = run.Shot(s.out / "back23.png");
  EXPECT_TRUE(TextAt(back23, first, text_y, Letters(22) + "X", 9));
  EXPECT_EQ(CursorPlace(back23, kRow), 24);

  // Back to 22: place 23 is cleared and the cursor stands there.
  const pc::Picture back22 = run.Shot(s.out / "back22.png");
  EXPECT_EQ(RowText(back22, kRow).substr(0, 22), Letters(22));
  EXPECT_EQ(CursorPlace(back22, kRow), 23);
  EXPECT_EQ(s.SavedLine(), Letters(22));
}

// The pointer is parked first so that it hides nothing in the first shot. Before and after editing
// the row shows characters 1 to 23 and the arrow; while editing it shows `line.substr(17)`, the 23
// characters from 18 to 40.
TEST(CommandLine, ALongLineIsEditedByItsTailAndShownByItsHeadWithTheArrow) {
  const std::string line = Letters(40, 'A');
  LineScene s(line);
  const RunResult run = RunHotcmd(s.dir, kParkPointer + Shot(s.out / "before.png") + Open() + Shot(s.out / "editing.png") +
                                             "key Enter\n" + Shot(s.out / "after.png") + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  const std::string head = line.substr(0, 23) + "\x1a";
  EXPECT_EQ(RowText(run.Shot(s.out / "before.png"), kRow), head);
  // Characters 18 to 40 in places 1 to 23, the cursor alone in place 24.
  const pc::Picture editing = run.Shot(s.out / "editing.png");
  EXPECT_TRUE(TextAt(editing, hotcmd::PlaceX(1), hotcmd::RowTextY(kRow), line.substr(17), 9));
  EXPECT_EQ(CursorPlace(editing, kRow), 24);
  EXPECT_EQ(RowText(run.Shot(s.out / "after.png"), kRow), head);
}

// A character 0 shows as a blank, its scan code as the font's character.
TEST(CommandLine, AnArrowKeyShowsAsABlankAndItsScanCode) {
  LineScene s("ab");
  const RunResult run = RunHotcmd(s.dir, Open() + "key Left\n" + Shot(s.out / "editing.png") + "key Enter\n" +
                                             Shot(s.out / "after.png") + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(TextAt(run.Shot(s.out / "editing.png"), hotcmd::PlaceX(1), hotcmd::RowTextY(kRow), std::string("ab\0K", 4), 9));
  // Four characters are stored, so the cursor stands in the next place, 5.
  EXPECT_EQ(CursorPlace(run.Shot(s.out / "editing.png"), kRow), 5);
  // Once editing ends, the row text reads the 0 as a blank.
  EXPECT_EQ(RowText(run.Shot(s.out / "after.png"), kRow), "ab K");
}

// While the field is open the pointer is hidden; it comes back afterwards.
TEST(CommandLine, ThePointerIsHiddenWhileTheFieldIsOpen) {
  LineScene s("dir");
  const Point p = RowPoint(kRow);
  const RunResult run = RunHotcmd(s.dir, kParkPointer + Shot(s.out / "idle.png") + Open() + Shot(s.out / "editing.png") +
                                             "key Enter\n" + Shot(s.out / "after.png") + ExitSteps());
  EXPECT_EQ(run.exit_code, 0);
  const pc::Picture idle = run.Shot(s.out / "idle.png");
  const pc::Picture editing = run.Shot(s.out / "editing.png");
  const pc::Picture after = run.Shot(s.out / "after.png");
  int hidden_differs = 0, shown_differs = 0;
  for (int dy = 0; dy < 17; ++dy) {
    for (int dx = 0; dx < 11; ++dx) {
      hidden_differs += IndexAt(editing, p.x + dx, p.y + dy) != IndexAt(idle, p.x + dx, p.y + dy);
      shown_differs += IndexAt(after, p.x + dx, p.y + dy) != IndexAt(idle, p.x + dx, p.y + dy);
    }
  }
  EXPECT_EQ(hidden_differs, 0);
  EXPECT_GT(shown_differs, 0);
}

}  // namespace
