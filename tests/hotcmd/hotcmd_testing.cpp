#include "tests/hotcmd/hotcmd_testing.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "hotcmd/hotcmd.h"
#include "kit/backdrop.h"
#include "kit/graphics.h"
#include "pc/driver_file.h"
#include "pc/headless.h"

namespace hotcmd_testing {

namespace {

std::vector<uint8_t> ReadStageFile(const char* name) {
  std::ifstream in(std::string(MEROK_STAGE_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::array<uint8_t, 2048>& Font() {
  static const std::array<uint8_t, 2048> font = [] {
    const auto driver = pc::DecodeDriver(ReadStageFile(pc::kDriverFileName));
    EXPECT_TRUE(driver.has_value()) << "no driver file in " << MEROK_STAGE_DIR;
    return driver ? driver->font : std::array<uint8_t, 2048>{};
  }();
  return font;
}

// The backdrop's pixel values as the screen kit paints hotcmd.ppp.
const std::vector<uint8_t>& Backdrop() {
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
      for (int x = 0; x < pc::kScreenWidth; ++x) out[static_cast<size_t>(y * pc::kScreenWidth + x)] = m.adapter.Pixel(x, y);
    }
    return out;
  }();
  return pixels;
}

int BackdropAt(int x, int y) { return Backdrop()[static_cast<size_t>(y * pc::kScreenWidth + x)]; }

bool GlyphBit(uint8_t c, int col, int row) {
  return (Font()[c * 8u + static_cast<unsigned>(row)] >> (7 - col)) & 1;
}

bool CellIs(const pc::Picture& p, int x, int y, uint8_t c, int rows) {
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < 8; ++col) {
      if ((IndexAt(p, x + col, y + row) == 0) != GlyphBit(c, col, row)) return false;
    }
  }
  return true;
}

// The character a cell shows; printable ASCII first, so a blank cell reads
// as a blank.
char ReadCell(const pc::Picture& p, int x, int y, int rows = 8) {
  for (int c = 32; c < 127; ++c) {
    if (CellIs(p, x, y, static_cast<uint8_t>(c), rows)) return static_cast<char>(c);
  }
  for (int c = 0; c < 256; ++c) {
    if ((c < 32 || c >= 127) && CellIs(p, x, y, static_cast<uint8_t>(c), rows)) return static_cast<char>(c);
  }
  return '?';
}

std::vector<std::string> SplitCarets(std::string_view s) {
  std::vector<std::string> parts;
  for (;;) {
    const size_t caret = s.find('^');
    parts.emplace_back(s.substr(0, caret));
    if (caret == std::string_view::npos) return parts;
    s.remove_prefix(caret + 1);
  }
}

std::string Printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    }
  }
  return out;
}

}  // namespace

std::vector<uint8_t> KeyFileBytes(const KeyFixture& keys) {
  std::vector<uint8_t> bytes = {6, 'M', 'K', '-', 'K', 'E', 'Y'};
  for (const std::string& line : keys.lines) {
    bytes.push_back(static_cast<uint8_t>(line.size()));
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  bytes.insert(bytes.end(), keys.flags.begin(), keys.flags.end());
  return bytes;
}

std::vector<uint8_t> EmptyKeyFileBytes() { return KeyFileBytes(KeyFixture{}); }

std::string Letters(size_t n, char first) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(first + static_cast<char>(i % 26));
  return s;
}

std::string Click(Point p, std::string_view button) {
  return "click " + std::string(button) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

std::string BoxClick(int x, std::string_view button) {
  return "click " + std::string(button) + " " + std::to_string(x) + " 345\n";
}

std::string SaveSteps() { return Click(kSaveButton) + kFirstButton; }
std::string ExitSteps() { return Click(kExitButton) + kFirstButton; }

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

std::vector<Tone> TonesAt(const RunResult& run, unsigned hz) {
  std::vector<Tone> found;
  for (size_t i = 0; i < run.tones.size(); ++i) {
    if (run.tones[i].hz != hz) continue;
    const uint64_t off = i + 1 < run.tones.size() ? run.tones[i + 1].at_us : run.end_us;
    found.push_back({run.tones[i].at_us, off});
  }
  return found;
}

double TickUs() { return 65536.0 * 1e6 / 1193182.0; }

pc::Picture LoadShot(const std::string& path) {
  auto picture = pc::ReadPng(path);
  EXPECT_TRUE(picture.has_value()) << "no picture " << path;
  if (!picture) {
    pc::Picture blank;
    blank.rgb.assign(static_cast<size_t>(blank.width) * static_cast<size_t>(blank.height), 0x123456);
    return blank;
  }
  return *picture;
}

int IndexAt(const pc::Picture& p, int x, int y) { return testing_support::EgaIndexAt(p, x, y); }

::testing::AssertionResult TextAt(const pc::Picture& p, int x, int y, std::string_view text, int pitch, int rows) {
  bool same = true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!CellIs(p, x + pitch * static_cast<int>(i), y, static_cast<uint8_t>(text[i]), rows)) same = false;
  }
  if (same) return ::testing::AssertionSuccess();
  std::string seen;
  for (size_t i = 0; i < text.size(); ++i) seen += ReadCell(p, x + pitch * static_cast<int>(i), y, rows);
  return ::testing::AssertionFailure() << "at (" << x << "," << y << ") expected \"" << Printable(text)
                                       << "\" but the screen reads \"" << Printable(seen) << "\"";
}

std::string RowText(const pc::Picture& p, int row) {
  std::string text;
  for (int place = 1; place <= 24; ++place) text += ReadCell(p, hotcmd::PlaceX(place), hotcmd::RowTextY(row));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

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

::testing::AssertionResult ShowsBox(const pc::Picture& p, std::string_view text, std::string_view buttons) {
  const auto lines = SplitCarets(text);
  const auto labels = SplitCarets(buttons);
  const int n = static_cast<int>(lines.size()), m = static_cast<int>(labels.size());
  size_t lmax = 0, bmax = 0;
  for (const auto& l : lines) lmax = std::max(lmax, l.size());
  for (const auto& l : labels) bmax = std::max(bmax, l.size());
  const int w = std::max(8 * static_cast<int>(lmax) + 20, m * (8 * static_cast<int>(bmax) + 30));
  const int h = w / 2, pitch = 8 * static_cast<int>(bmax) + 20, x1 = 325 - m * pitch / 2;

  for (auto [x, y] : {std::pair{320 - h, 150 - 5 * n}, {320 + h, 150 - 5 * n}, {320 - h, 195 + 5 * n}, {320 + h, 195 + 5 * n}}) {
    if (IndexAt(p, x, y) != 0) {
      return ::testing::AssertionFailure() << "no box corner at (" << x << "," << y << ") for \"" << Printable(text) << "\"";
    }
  }
  if (IndexAt(p, 321 - h, 151 - 5 * n) != 15) return ::testing::AssertionFailure() << "the box is not white inside";
  for (int i = 1; i <= n; ++i) {
    auto line = TextAt(p, 320 - 4 * static_cast<int>(lmax), 152 - 5 * n + 10 * i, lines[static_cast<size_t>(i - 1)]);
    if (!line) return line << " (line " << i << ")";
  }
  // The pointer is held on the row from 180 + 5n down, over the labels'
  // lowest glyph rows, so only their first six rows are compared.
  for (int b = 1; b <= m; ++b) {
    const std::string& label = labels[static_cast<size_t>(b - 1)];
    const int xb = x1 + (b - 1) * pitch;
    auto shown = TextAt(p, xb + 4 * (static_cast<int>(bmax) - static_cast<int>(label.size())) + 5, 174 + 5 * n, label, 8, 6);
    if (!shown) return shown << " (button " << b << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace hotcmd_testing
