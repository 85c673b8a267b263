#include "kit/message_box.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kit/mouse.h"

namespace kit {

namespace {

constexpr size_t kMaxLines = 8;
constexpr size_t kMaxLabels = 3;

// Splits at "^" into at most N slots; what would go past the last slot is
// dropped. Returns the count (at least 1: an empty string is one empty entry).
template <size_t N>
int Split(std::string_view s, std::array<std::string, N>& slots) {
  size_t k = 0;
  for (;;) {
    const size_t caret = s.find('^');
    if (caret == std::string_view::npos || k + 1 == N) {
      slots[k] = std::string(s.substr(0, caret));
      return static_cast<int>(k + 1);
    }
    slots[k++] = std::string(s.substr(0, caret));
    s.remove_prefix(caret + 1);
  }
}

template <size_t N>
int Longest(const std::array<std::string, N>& slots) {
  size_t longest = 0;
  for (const auto& s : slots) longest = std::max(longest, s.size());
  return static_cast<int>(longest);
}

// x - (X1 - P/2), divided by P, rounded to the nearest whole number with a
// half rounding up.
int ButtonAt(int x, int x1, int pitch) {
  const int twice = 2 * (x - x1) + pitch + pitch;  // 2 * (x - X1 + P/2) + P
  const int divisor = 2 * pitch;
  return twice >= 0 ? twice / divisor : -((-twice + divisor - 1) / divisor);
}

}  // namespace

void MessageBox(Kit& k, std::string_view text_in, std::string_view buttons_in) {
  pc::Graph& g = k.pc.graph;
  if (k.description.box_sets_text_style) g.SetTextStyle(0, 0, 0);

  // Both texts are taken as values of at most 255 characters.
  const std::string_view text = text_in.substr(0, 255);
  const std::string_view buttons = buttons_in.substr(0, 255);
  std::array<std::string, kMaxLines> lines;
  std::array<std::string, kMaxLabels> labels;
  const int n = Split(text, lines);
  const int m = Split(buttons, labels);
  const int lmax = Longest(lines);
  const int bmax = Longest(labels);
  const int w = std::max(8 * lmax + 20, m * (8 * bmax + 30));
  const int h = w / 2;
  const int pitch = 8 * bmax + 20;
  const int x1 = 325 - m * pitch / 2;
  const int left = 320 - h, top = 150 - 5 * n, right = 320 + h, bottom = 195 + 5 * n;

  HideMouse(k);
  // The background behind the box, clipped to the screen (a box that keeps
  // within the limits always lies on it whole).
  const int save_left = std::max(left, 0), save_right = std::min(right, pc::kScreenWidth - 1);
  const uint32_t size = pc::Graph::ImageSize(save_left, top, save_right, bottom);
  const bool counted = k.pc.TakeMemory(size);
  std::vector<uint8_t> background(size);
  g.GetImage(save_left, top, save_right, bottom, background);

  g.SetFillStyle(pc::kSolidFill, 15);
  g.Bar(left, top, right, bottom);
  g.SetColor(0);
  g.Rectangle(left, top, right, bottom);
  g.Rectangle(322 - h, 152 - 5 * n, 318 + h, 193 + 5 * n);
  for (int i = 1; i <= n; ++i) g.OutTextXY(320 - 4 * lmax, 152 - 5 * n + 10 * i, lines[static_cast<size_t>(i - 1)]);
  for (int b = 1; b <= m; ++b) {
    const int xb = x1 + (b - 1) * pitch;
    const std::string& label = labels[static_cast<size_t>(b - 1)];
    g.Rectangle(xb, 170 + 5 * n, xb + pitch - 10, 185 + 5 * n);
    g.OutTextXY(xb + 4 * (bmax - static_cast<int>(label.size())) + 5, 174 + 5 * n, label);
  }
  const auto line = static_cast<int16_t>(180 + 5 * n);
  ConfineMouse(k, static_cast<int16_t>(325 - (m - 1) * pitch / 2), line, static_cast<int16_t>(315 + (m - 1) * pitch / 2), line);
  ShowMouse(k);
  WaitTicks(k, 250);

  do {
    ReadMouse(k);
    k.mouse.x = static_cast<int16_t>(ButtonAt(k.mouse.x, x1, pitch));
  } while (k.mouse.buttons == 0);

  PlayTone(k, kBoxClosedHz, kBoxClosedLength);
  MarkUsed(k.mouse);
  HideMouse(k);
  ConfineMouse(k, 0, 0, pc::kLastColumn, pc::kLastRow);
  g.PutImage(save_left, top, background, pc::kCopyPut);
  if (counted) k.pc.GiveMemory(size);
  ShowMouse(k);
}

}  // namespace kit
