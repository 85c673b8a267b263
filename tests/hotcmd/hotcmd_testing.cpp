/*
 * These helpers build script steps as text lines (click, type, key, move, shot), run hotcmd's main
 * under the scripted harness in a test directory, and read the shots. Row text is read cell by
 * cell through the font. The cursor is the first place whose block is all index 0. A flag is
 * judged against a backdrop painted once per process on a headless machine from the staged files.
 */
#include "tests/hotcmd/hotcmd_testing.h"

#include <algorithm>

#include "host/script/headless.h"
#include "hotcmd/hotcmd.h"
#include "kit/backdrop.h"
#include "kit/graphics.h"
#include "tests/support/shell_files.h"

namespace hotcmd_testing {

namespace {

// The backdrop's pixel values as the screen kit paints hotcmd.ppp.
const std::vector<uint8_t>& Backdrop() {
  // The static lambda paints the backdrop only on first use. If painting ends the program, the
  // test fails and the buffer keeps its 0xFF fill.
  static const std::vector<uint8_t> pixels = [] {
    TempDir dir;
    pc::Headless headless(dir.WithStageFiles().path());
    pc::Machine& m = headless.machine;
    kit::Kit k(m, hotcmd::kKitDescription);
    std::vector<uint8_t> out(static_cast<size_t>(pc::kScreenWidth) * pc::kScreenHeight, 0xFF);
    try {
      kit::StartGraphics(k);
      kit::LoadBackdrop(k, hotcmd::kBackdropName);
    } catch (const pc::ProgramEnd&) {
      ADD_FAILURE() << "the backdrop could not be painted";
      return out;
    }
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      // Row-major order, y*width + x, the same index BackdropAt reads.
      for (int x = 0; x < pc::kScreenWidth; ++x) out[static_cast<size_t>(y * pc::kScreenWidth + x)] = m.adapter.Pixel(x, y);
    }
    return out;
  }();
  return pixels;
}

int BackdropAt(int x, int y) { return Backdrop()[static_cast<size_t>(y * pc::kScreenWidth + x)]; }

}  // namespace

std::vector<uint8_t> KeyFileBytes(const KeyFixture& keys) {
  return testing_support::KeyFileBytes({keys.lines.begin(), keys.lines.end()}, {keys.flags.begin(), keys.flags.end()});
}

std::vector<uint8_t> EmptyKeyFileBytes() { return KeyFileBytes(KeyFixture{}); }

// The letters cycle through 26 from `first`: Letters(28) is "abc...zab", and Letters(40, 'A') runs
// A to Z, then A to N.
std::string Letters(size_t n, char first) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(first + static_cast<char>(i % 26));
  return s;
}

std::string Click(Point p, std::string_view button) {
  return "click " + std::string(button) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

// The y of 345 stays fixed; inside a box only x picks the button.
std::string BoxClick(int x, std::string_view button) {
  return "click " + std::string(button) + " " + std::to_string(x) + " 345\n";
}

std::string SaveSteps() { return Click(kSaveButton) + kFirstButton; }
std::string ExitSteps() { return Click(kExitButton) + kFirstButton; }

// When `typed` is empty there is no type step, so Enter stores the line unchanged.
std::string EditSteps(int row, std::string_view typed) {
  std::string s = Click(RowPoint(row));
  if (!typed.empty()) s += "type " + std::string(typed) + "\n";
  return s + "key Enter\n";
}

std::string Shot(const std::string& path) { return "shot " + path + "\n"; }

RunResult RunHotcmd(const TempDir& dir, const std::string& script, const std::string& faults) {
  testing_support::RunOptions options;
  options.faults = faults;
  return testing_support::RunScripted(hotcmd::HotcmdMain, script, dir.path(), options);
}

// One tick is 65536 counts of the 1193182 Hz PC timer, about 54925 microseconds.
double TickUs() { return 65536.0 * 1e6 / 1193182.0; }

int IndexAt(const pc::Picture& p, int x, int y) { return testing_support::EgaIndexAt(p, x, y); }

// Trailing blanks are dropped. On an all-blank row, find_last_not_of gives npos, npos + 1 wraps to
// 0, and the result is "".
std::string RowText(const pc::Picture& p, int row) {
  std::string text;
  for (int place = 1; place <= 24; ++place) text += ReadCell(p, hotcmd::PlaceX(place), hotcmd::RowTextY(row));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Place n's cell spans x from 9n+221 to 9n+228 and 10 rows from the text's y; place 1 is x 230 to
// 237. The first place whose every pixel there is index 0 wins, and 0 means none.
int CursorPlace(const pc::Picture& p, int row) {
  const int y = hotcmd::RowTextY(row);
  for (int place = 1; place <= 24; ++place) {
    bool block = true;
    for (int dy = 0; dy <= 9 && block; ++dy) {
      for (int x = 9 * place + 221; x <= 9 * place + 228 && block; ++x) block = IndexAt(p, x, y + dy) == 0;
    }
    if (block) return place;
  }
  return 0;
}

// The 17 by 13 block at the row's flag is compared with the backdrop at row 0's flag (taken as on)
// and then at row 1's (taken as off). On is checked first, and anything else is kOther.
Flag FlagShown(const pc::Picture& p, int row) {
  auto same_as = [&](int backdrop_y) {
    for (int dy = 0; dy < 13; ++dy) {
      for (int dx = 0; dx < 17; ++dx) {
        if (IndexAt(p, hotcmd::kFlagX + dx, hotcmd::FlagY(row) + dy) != BackdropAt(hotcmd::kFlagX + dx, backdrop_y + dy)) return false;
      }
    }
    return true;
  };
  if (same_as(hotcmd::FlagY(0))) return Flag::kOn;
  if (same_as(hotcmd::FlagY(1))) return Flag::kOff;
  return Flag::kOther;
}

}  // namespace hotcmd_testing
