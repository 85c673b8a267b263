/*
 * Reads text back off pictures by matching pixels against the staged driver's 8 x 8 font, and
 * checks message boxes against a layout recomputed from their text and buttons. GlyphAt is the
 * core match: ReadCell and ReadText search it for what a cell shows, and TextAt asserts a string
 * and reports a mismatch. ShowsBox combines LayOutBox with corner, fill and TextAt checks.
 */
#include "tests/support/screen_text.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "pc/driver_file.h"
#include "tests/support/harness.h"

namespace testing_support {

const std::array<uint8_t, 2048>& StageFont() {
  // The font is loaded once per process; a missing or undecodable driver file fails the test and
  // leaves a font of zeros.
  static const std::array<uint8_t, 2048> font = [] {
    std::ifstream in(std::filesystem::path(MEROK_STAGE_DIR) / pc::kDriverFileName, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto driver = pc::DecodeDriver(bytes);
    EXPECT_TRUE(driver.has_value()) << "no driver file in " << MEROK_STAGE_DIR;
    return driver ? driver->font : std::array<uint8_t, 2048>{};
  }();
  return font;
}

pc::Picture LoadShot(const std::string& path) {
  auto picture = pc::ReadPng(path);
  EXPECT_TRUE(picture.has_value()) << "no picture " << path;
  return picture ? *picture : NoPicture();
}

bool GlyphAt(const pc::Picture& p, int x, int y, uint8_t c, int ink, int rows) {
  for (int row = 0; row < rows; ++row) {
    // Each character takes eight bytes, one per row, with the leftmost pixel in the top bit.
    const uint8_t bits = StageFont()[c * 8u + static_cast<unsigned>(row)];
    for (int col = 0; col < 8; ++col) {
      // Pixels where the glyph has no bit may be any colour except ink.
      if ((EgaIndexAt(p, x + col, y + row) == ink) != ((bits & (0x80 >> col)) != 0)) return false;
    }
  }
  return true;
}

char ReadCell(const pc::Picture& p, int x, int y, int ink, int rows) {
  // Printable characters are tried first, so when several glyphs match, the printable one is the
  // answer.
  for (int c = 32; c < 127; ++c) {
    if (GlyphAt(p, x, y, static_cast<uint8_t>(c), ink, rows)) return static_cast<char>(c);
  }
  for (int c = 0; c < 256; ++c) {
    if ((c < 32 || c >= 127) && GlyphAt(p, x, y, static_cast<uint8_t>(c), ink, rows)) return static_cast<char>(c);
  }
  return '?';
}

std::string ReadText(const pc::Picture& p, int x, int y, int count, int ink, int rows) {
  std::string text;
  for (int i = 0; i < count; ++i) text += ReadCell(p, x + 8 * i, y, ink, rows);
  return text;
}

::testing::AssertionResult TextAt(const pc::Picture& p, int x, int y, std::string_view text, int pitch, int rows,
                                  int ink) {
  bool same = true;
  for (size_t i = 0; i < text.size() && same; ++i) {
    same = GlyphAt(p, x + pitch * static_cast<int>(i), y, static_cast<uint8_t>(text[i]), ink, rows);
  }
  if (same) return ::testing::AssertionSuccess();
  std::string seen;
  // This only runs on failure: each cell is read on its own to show what the screen holds.
  for (size_t i = 0; i < text.size(); ++i) seen += ReadCell(p, x + pitch * static_cast<int>(i), y, ink, rows);
  return ::testing::AssertionFailure() << "at (" << x << "," << y << ") expected \"" << Printable(text)
                                       << "\" but the screen reads \"" << Printable(seen) << "\"";
}

std::string Printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      // For example, byte 0x1b becomes the four characters \x1b.
      out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    }
  }
  return out;
}

std::vector<std::string> SplitCarets(std::string_view s) {
  std::vector<std::string> parts;
  for (;;) {
    const size_t caret = s.find('^');
    // Empty parts are kept: "a^^b" gives a, an empty part and b, and an empty string gives one
    // empty part.
    parts.emplace_back(s.substr(0, caret));
    if (caret == std::string_view::npos) return parts;
    s.remove_prefix(caret + 1);
  }
}

int BoxLayout::LabelX(int k) const {
  const int size = static_cast<int>(labels[static_cast<size_t>(k - 1)].size());
  // Labels are centred in a slot as wide as the longest label, shifted by half the width
  // difference of the 8-pixel characters plus a 5-pixel inset; "OK" beside a longest label of 6
  // starts 16 + 5 pixels into its button.
  return first_button + (k - 1) * pitch + 4 * (longest_label - size) + 5;
}

int BoxLayout::ButtonUnder(int x) const {
  // Button k's frame and the gap right of it; the pointer is held between
  // the middles of the outer buttons.
  const int k = 1 + (x - first_button >= 0 ? (x - first_button) / pitch : -1);
  // With first_button 257 and pitch 68, x 300 gives button 1 and x 330 gives button 2; x 200
  // computes 0 and is clamped to 1.
  return std::clamp(k, 1, m());
}

BoxLayout LayOutBox(std::string_view text, std::string_view buttons) {
  BoxLayout b;
  b.lines = SplitCarets(text);
  b.labels = SplitCarets(buttons);
  for (const auto& l : b.lines) b.longest_line = std::max(b.longest_line, static_cast<int>(l.size()));
  for (const auto& l : b.labels) b.longest_label = std::max(b.longest_label, static_cast<int>(l.size()));
  // The frame is as wide as the wider of the text (8 per character plus 20) and the button row;
  // "Hello" with "OK^Cancel" gives 60 against 156, so half is 78, left 242, right 398, pitch 68
  // and first button 257.
  const int half = std::max(8 * b.longest_line + 20, b.m() * (8 * b.longest_label + 30)) / 2;
  b.left = 320 - half;
  b.right = 320 + half;
  b.top = 150 - 5 * b.n();
  b.bottom = 195 + 5 * b.n();
  b.pitch = 8 * b.longest_label + 20;
  b.first_button = 325 - b.m() * b.pitch / 2;
  return b;
}

::testing::AssertionResult ShowsBox(const pc::Picture& p, std::string_view text, std::string_view buttons) {
  const BoxLayout b = LayOutBox(text, buttons);
  for (auto [x, y] : {std::pair{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}}) {
    if (EgaIndexAt(p, x, y) != 0) {
      return ::testing::AssertionFailure() << "no box corner at (" << x << "," << y << ") for \"" << Printable(text) << "\"";
    }
  }
  if (EgaIndexAt(p, b.left + 1, b.top + 1) != 15) return ::testing::AssertionFailure() << "the box is not white inside";
  for (int i = 1; i <= b.n(); ++i) {
    std::string line = b.lines[static_cast<size_t>(i - 1)];
    line.resize(static_cast<size_t>(b.longest_line), ' ');
    auto shown = TextAt(p, b.LineX(), b.LineY(i), line);
    if (!shown) return shown << " (line " << i << ")";
  }
  // The pointer is held on the button row, over the labels' lowest glyph
  // rows, so only their first six rows are compared.
  for (int k = 1; k <= b.m(); ++k) {
    auto shown = TextAt(p, b.LabelX(k), b.LabelY(), b.labels[static_cast<size_t>(k - 1)], 8, 6);
    if (!shown) return shown << " (button " << k << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
