/*
 * Builds icon slots from known pixels, maps the editor's panel, canvas, picker and box buttons to
 * screen points, writes scripts in those terms, and reads numbers and colours back from the shots
 * of a run. Script methods only append text lines, and RunEditor hands the finished text to the
 * harness with the desk's directory. Icon, Library and ExpectShowsIcon share Mark and MarkColour,
 * so a library written to disk and the picture expected on screen always describe the same pixels.
 * TicksBetweenBoxes measures timing from the box-closed tones that a run records.
 */
#include "tests/pixsmith/pixsmith_testing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kit/message_box.h"
#include "pixsmith/pixsmith.h"
#include "tests/support/shell_files.h"

namespace pixsmith_testing {

using testing_support::EgaIndexAt;

// ---- Icon records ----

namespace {
// A row of 35 one-bit pixels needs 40 bits, so five bytes per plane chunk, and the last five bits
// of each chunk hold no pixel.
constexpr size_t kRowBytes = 5;  // ceil(35 / 8)
}

Pixels PlainPixels(uint8_t colour) {
  Pixels p;
  p.fill(colour);
  return p;
}

std::vector<uint8_t> MakeSlot(const Pixels& pixels, uint8_t tail) { return testing_support::IconRecordBytes(pixels, tail); }

std::vector<uint8_t> MarkedSlot(uint8_t background, int x, int y, uint8_t mark, uint8_t tail) {
  Pixels p = PlainPixels(background);
  p[static_cast<size_t>(y * kW + x)] = mark;
  return MakeSlot(p, tail);
}

// Walks the layout MakeSlot writes: 4 header bytes, then for row y four chunks of kRowBytes in
// plane order 3, 2, 1, 0, so plane p sits in chunk 3 - p. Bits run from the high bit, so x = 29 is
// byte 3 with mask 0x80 >> 5 = 0x04. Planes 3 and 0 set give colour 9.
int SlotPixel(std::span<const uint8_t> slot, int x, int y) {
  int v = 0;
  for (int plane = 0; plane < 4; ++plane) {
    const size_t at = 4 + (static_cast<size_t>(y) * 4 + static_cast<size_t>(3 - plane)) * kRowBytes + static_cast<size_t>(x / 8);
    if (slot[at] & (0x80 >> (x % 8))) v |= 1 << plane;
  }
  return v;
}

// Both header words are read little-endian, low byte first.
int SlotWidthWord(std::span<const uint8_t> slot) { return slot[0] | (slot[1] << 8); }
int SlotHeightWord(std::span<const uint8_t> slot) { return slot[2] | (slot[3] << 8); }

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& slots) {
  std::vector<uint8_t> all;
  for (const auto& s : slots) all.insert(all.end(), s.begin(), s.end());
  return all;
}

// n counts from 1. A library too short to hold the whole slot gives an empty vector, so a
// comparison fails cleanly instead of reading past the end.
std::vector<uint8_t> Record(const std::vector<uint8_t>& library, int n) {
  const size_t from = kSlot * static_cast<size_t>(n - 1);
  if (library.size() < from + kSlot) return {};
  return std::vector<uint8_t>(library.begin() + static_cast<std::ptrdiff_t>(from),
                              library.begin() + static_cast<std::ptrdiff_t>(from + kSlot));
}

namespace {
// Marks walk the pixels row by row from (0, 0) and wrap after kW * kH = 875 icons, so k = 1 marks
// (0, 0) and k = 36 marks (0, 1).
Point Mark(int k) { return {(k - 1) % kW, ((k - 1) / kW) % kH}; }
// Colour 9 is the background, so a mark that would be 9 becomes 1 and stays visible. For example k
// = 25 gives 25 % 16 = 9, which turns into 1.
int MarkColour(int k) { return k % 16 == 9 ? 1 : k % 16; }
}  // namespace

std::vector<uint8_t> Icon(int k) {
  return MarkedSlot(9, Mark(k).x, Mark(k).y, static_cast<uint8_t>(MarkColour(k)), static_cast<uint8_t>(0x40 + k));
}

std::vector<uint8_t> Library(int count) {
  std::vector<std::vector<uint8_t>> slots;
  for (int k = 1; k <= count; ++k) slots.push_back(Icon(k));
  return Concat(slots);
}

// ---- Places on the screen ----

Point ButtonPoint(Button b) {
  // Two columns by five bands: each band holds one button in each column, matching the switch
  // below.
  constexpr int kColumn1 = 463, kColumn2 = 567;
  constexpr int kBand[] = {226, 251, 278, 303, 333};
  switch (b) {
    case Button::kPrevious: return {kColumn1, kBand[0]};
    case Button::kNext: return {kColumn2, kBand[0]};
    case Button::kFill: return {kColumn1, kBand[1]};
    case Button::kPaste: return {kColumn2, kBand[1]};
    case Button::kAdd: return {kColumn1, kBand[2]};
    case Button::kDelete: return {kColumn2, kBand[2]};
    case Button::kLoad: return {kColumn1, kBand[3]};
    case Button::kSave: return {kColumn2, kBand[3]};
    case Button::kCopy: return {kColumn1, kBand[4]};
    case Button::kQuit: return {kColumn2, kBand[4]};
  }
  // Only reached for a value outside the enum.
  return {0, 0};
}

// Cell (c, r) spans x from 10c + 15 to 10c + 23, as CellColour reads it, so its middle is 10c +
// 19. For c = 1 that is x 29.
Point CellPoint(int c, int r) { return {10 * c + 19, 10 * r + 16}; }

// Colours 0 to 7 fill the upper row and 8 to 15 the lower, each cell 48 pixels wide. Colour 12 is
// at (225, 329).
Point PickerPoint(int colour) { return {48 * (colour % 8) + 33, colour < 8 ? 309 : 329}; }

// The preview is one screen pixel per icon pixel, with cell (1, 1) at (442, 27).
Point PreviewPixel(int c, int r) { return {441 + c, 26 + r}; }

int BoxButtonX(std::string_view buttons, int k) { return testing_support::LayOutBox("", buttons).ButtonMiddle(k); }

// ---- Scripts ----

Script& Script::Line(const std::string& line) {
  text_ += line;
  text_ += '\n';
  return *this;
}

Script& Script::Click(Point p, std::string_view button) {
  return Line("click " + std::string(button) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
}

// The press line carries no coordinates, so the pointer is moved to p first.
Script& Script::Press(Point p, std::string_view button) {
  Move(p);
  return Line("press " + std::string(button));
}

Script& Script::Release(std::string_view button) { return Line("release " + std::string(button)); }

Script& Script::Move(Point p) { return Line("move " + std::to_string(p.x) + " " + std::to_string(p.y)); }

Script& Script::Wait(int ticks) { return Line("wait " + std::to_string(ticks)); }

Script& Script::Shot(const std::string& path) { return Line("shot " + path); }

Script& Script::ShotAside(const std::string& path) {
  // The move comes when the editor reads the mouse again, after any pause
  // it takes after acting; the picture at the read after that.
  return Move({630, 5}).Shot(path);
}

Script& Script::Answer(std::string_view buttons, int k) {
  // The box holds the pointer on its button row, so any y will do.
  return Click({BoxButtonX(buttons, k), 185});
}

testing_support::RunResult RunEditor(const Script& script, const testing_support::TempDir& dir,
                               const testing_support::RunOptions& options) {
  return testing_support::RunScripted(pixsmith::PixsmithMain, script.text(), dir.path(), options);
}

// ---- Reading pictures ----

std::string CurrentNumber(const pc::Picture& picture) { return ReadText(picture, 476, 197, 2, 15); }
std::string CountNumber(const pc::Picture& picture) { return ReadText(picture, 515, 197, 2, 15); }

// Returns -2 when the cell's 9 by 9 pixels disagree. This value is no colour index, so any
// comparison with an expected colour fails.
int CellColour(const pc::Picture& picture, int c, int r) {
  // All 81 pixels of the cell must agree.
  const int first = EgaIndexAt(picture, 10 * c + 15, 10 * r + 12);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      if (EgaIndexAt(picture, 10 * c + 15 + x, 10 * r + 12 + y) != first) return -2;
    }
  }
  return first;
}

int PreviewColour(const pc::Picture& picture, int c, int r) {
  const Point p = PreviewPixel(c, r);
  return EgaIndexAt(picture, p.x, p.y);
}

void ExpectShowsIcon(const pc::Picture& shot, int k) {
  for (int r = 1; r <= kH; ++r) {
    for (int c = 1; c <= kW; ++c) {
      const int want = (c - 1 == Mark(k).x && r - 1 == Mark(k).y) ? MarkColour(k) : 9;
      ASSERT_EQ(PreviewColour(shot, c, r), want) << "icon " << k << " at " << c << "," << r;
      ASSERT_EQ(CellColour(shot, c, r), want) << "icon " << k << " at " << c << "," << r;
    }
  }
}

void ExpectPlain(const pc::Picture& shot, int colour) {
  for (int r = 1; r <= kH; ++r) {
    for (int c = 1; c <= kW; ++c) {
      ASSERT_EQ(PreviewColour(shot, c, r), colour) << c << "," << r;
      ASSERT_EQ(CellColour(shot, c, r), colour) << c << "," << r;
    }
  }
}

// Only tones at the box-closed frequency count. Each one's end is taken as the start of the tone
// recorded after it.
double TicksBetweenBoxes(const testing_support::RunResult& result, size_t i) {
  std::vector<uint64_t> on, off;
  for (size_t t = 0; t < result.tones.size(); ++t) {
    if (result.tones[t].hz != kit::kBoxClosedHz) continue;
    on.push_back(result.tones[t].at_us);
    if (t + 1 < result.tones.size()) off.push_back(result.tones[t + 1].at_us);
  }
  // Box i's end and box i + 1's start both need to exist, so at least i + 2 box tones are
  // required.
  if (i + 1 >= on.size() || i >= off.size()) {
    ADD_FAILURE() << "fewer than " << i + 2 << " boxes";
    return -1;
  }
  return static_cast<double>(on[i + 1] - off[i]) / kTickUs;
}

}  // namespace pixsmith_testing
