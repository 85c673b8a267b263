// The help behind the info button: an opening box that explains the paging,
// then six pages paged with Pg-up and Pg-down buttons. The arrows are the
// display font's characters 24 (up) and 25 (down).
#include <array>

#include "hotcmd/hotcmd.h"
#include "kit/message_box.h"

namespace hotcmd {

namespace {

constexpr const char* kOpeningText =
    "    This is an info about the^"
    "       F-key setup program.^"
    "Use Pg\x18 and Pg\x19 buttons to advance^"
    "       or go back one page.";
constexpr const char* kOpeningButtons = "OK^STOP";
constexpr int kOk = 1;

constexpr const char* kPageButtons = "Pg\x18^Pg\x19^STOP";
constexpr int kPageUp = 1, kPageDown = 2, kStop = 3;

// The apostrophe of page 2 is a grave accent (code 96).
constexpr std::array<const char*, 6> kPages = {
    "Klick on a Fxx-box to enter^"
    "a command line which will^"
    "be executed by MEROK when^"
    "the proper F-key is pressed",

    "To start a program, one would^"
    "first enter the program`s sub-^"
    "directory followed by the programs^"
    "name. E.g: F02: C:\\DOS\\EDIT.EXE",

    "Should the program need to^"
    "be followed by specific^"
    "parameters, one would simply^"
    "add these on the end. -->",

    "Should <F02> start the DOS EDITOR^"
    "to edit a readme.doc file^"
    "one would enter:^"
    "F02: C:\\DOS\\EDIT C:\\DOCS\\README.DOC",

    "This can also be combined with an in MEROK^"
    "selected file. The expression MK_select stands^"
    "for whichever file is momentarily selected.->",

    "F02: C:\\DOS\\EDIT MK_select^"
    "edits an in MEROK selected file^"
    "when the F2 key is pressed.",
};

bool InInfoZone(const kit::MouseState& ms) { return 195 < ms.x && ms.x < 313 && 269 < ms.y && ms.y < 295; }

}  // namespace

void ShowInfoPages(Hotcmd& h) {
  kit::Kit& k = h.kit;
  if (!InInfoZone(k.mouse)) return;
  kit::MessageBox(k, kOpeningText, kOpeningButtons);
  if (kit::BoxAnswer(k) != kOk) return;
  // Every opening starts at the first page; the ends of the help hold.
  size_t page = 0;
  for (;;) {
    kit::MessageBox(k, kPages[page], kPageButtons);
    if (kit::BoxAnswer(k) == kPageUp && page > 0) --page;
    if (kit::BoxAnswer(k) == kPageDown && page < kPages.size() - 1) ++page;
    // STOP's number, 3, stays in x: it lies left of every later zone.
    if (kit::BoxAnswer(k) == kStop) return;
  }
}

}  // namespace hotcmd
