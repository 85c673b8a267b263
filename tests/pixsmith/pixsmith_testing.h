// What the pixsmith tests share: icon records built from known pixels, the
// screen places of the editor, scripts written in those terms, and reading
// text and colours back from the pictures of a run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "host/picture.h"
#include "tests/support/harness.h"
#include "tests/support/screen_text.h"

namespace pixsmith_testing {

// Reading the screen: shots, text in the font, the message box.
using testing_support::LoadShot;
using testing_support::ReadText;
using testing_support::ShowsBox;

// ---- Icon records ----

constexpr int kW = 35, kH = 25;
constexpr size_t kSlot = 512;
constexpr size_t kRecord = 506;  // the image record inside a slot

// An icon's pixels, colour indices, row by row from the top.
using Pixels = std::array<uint8_t, kW * kH>;

Pixels PlainPixels(uint8_t colour);
// A 512-byte slot: the image record of the pixels (header words 34 and 24,
// then per row the planes 3, 2, 1, 0 of five bytes each, then two spare
// bytes), followed by six bytes `tail` behind the record.
std::vector<uint8_t> MakeSlot(const Pixels& pixels, uint8_t tail = 0);
// A plain icon whose pixel (x, y) (0-based) has colour `mark`, so that icons
// built with different marks tell apart.
std::vector<uint8_t> MarkedSlot(uint8_t background, int x, int y, uint8_t mark, uint8_t tail = 0);
// The colour of pixel (x, y), 0-based, as a record in `slot` holds it.
int SlotPixel(std::span<const uint8_t> slot, int x, int y);
// Header words of the record in a slot.
int SlotWidthWord(std::span<const uint8_t> slot);
int SlotHeightWord(std::span<const uint8_t> slot);
// Slots one after the other, as ICONS.DAT holds them.
std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& slots);
// Record n (from 1) of a library file.
std::vector<uint8_t> Record(const std::vector<uint8_t>& library, int n);

// Icon k (from 1) of a test library: a plain colour-9 icon with one pixel,
// its mark, in another colour, and the bytes behind its record set to 0x40 + k.
std::vector<uint8_t> Icon(int k);
// Icons 1..count one after the other.
std::vector<uint8_t> Library(int count);

// ---- Places on the screen ----

struct Point {
  int x, y;
};

enum class Button { kPrevious, kNext, kFill, kPaste, kAdd, kDelete, kLoad, kSave, kCopy, kQuit };

Point ButtonPoint(Button b);
// The middle of canvas cell (c, r), 1-based.
Point CellPoint(int c, int r);
// The middle of picker cell `colour`.
Point PickerPoint(int colour);
// Preview pixel of canvas cell (c, r).
Point PreviewPixel(int c, int r);
// An x inside button k (from 1) of a box with these labels.
int BoxButtonX(std::string_view buttons, int k);

// ---- Scripts ----

class Script {
 public:
  Script& Line(const std::string& line);
  Script& Click(Point p, std::string_view button = "left");
  Script& Press(Point p, std::string_view button = "left");
  Script& Release(std::string_view button = "left");
  Script& Move(Point p);
  Script& Wait(int ticks);
  Script& Shot(const std::string& path);
  // A shot once the editor has finished acting on the last click, with the
  // pointer moved off the canvas and the panel.
  Script& ShotAside(const std::string& path);
  Script& Panel(Button b, std::string_view button = "left") { return Click(ButtonPoint(b), button); }
  // Answers the open box with button k of these labels; later steps wait
  // until the box has let the pointer go.
  Script& Answer(std::string_view buttons, int k);
  Script& Paint(int c, int r, std::string_view button = "left") { return Click(CellPoint(c, r), button); }
  Script& Pick(int colour) { return Click(PickerPoint(colour)); }
  // The not-found notice of a start without ICONS.DAT.
  Script& DismissNotFound() { return Answer("OK", 1); }
  Script& AddIcon() { return Panel(Button::kAdd).Answer("SURE^NO", 1); }
  Script& SaveIcons() { return Panel(Button::kSave).Answer("OK^CANCEL", 1); }
  // Quit answered YES: the run ends with exit code 0.
  Script& Quit() { return Panel(Button::kQuit).Answer("YES^NO", 1); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

testing_support::RunResult RunEditor(const Script& script, const testing_support::TempDir& dir,
                               const testing_support::RunOptions& options = {});

// Test names from a table's `name` field.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// ---- Reading pictures ----

// The two number fields, as shown.
std::string CurrentNumber(const pc::Picture& picture);
std::string CountNumber(const pc::Picture& picture);
// Colour index shown by canvas cell (c, r) and its preview pixel.
int CellColour(const pc::Picture& picture, int c, int r);
int PreviewColour(const pc::Picture& picture, int c, int r);
// The shot shows icon k of the test library on the canvas and in the preview.
void ExpectShowsIcon(const pc::Picture& shot, int k);
// The shot shows a plain icon of this colour on the canvas and in the preview.
void ExpectPlain(const pc::Picture& shot, int colour);
using testing_support::BoxesClosed;
// Clock ticks from the end of box i's tone to the start of box i + 1's
// (boxes counted from 0 in the order they closed).
double TicksBetweenBoxes(const testing_support::RunResult& result, size_t i);
// One timer tick in microseconds.
constexpr double kTickUs = 65536.0 * 1e6 / 1193182.0;

}  // namespace pixsmith_testing
