// The message box with any text and buttons, clicked anywhere: afterwards
// the screen must be exactly as before, the pointer free on the whole screen
// and as visible as it was, the memory given back, and the answer one of
// the buttons.
//
// Input: a byte of settings (bit 0: the box sets the default text style
// first, as pixsmith's does; bit 1: pointer shown), the click's x as a
// little-endian signed word, the text up to a 0 byte, the button labels after
// it.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/message_box.h"
#include "kit/mouse.h"
#include "tests/fuzz/fuzz_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t settings = data[0];
  const auto click_x = static_cast<int16_t>(data[1] | (data[2] << 8));
  const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t split = rest.find('\0');
  const std::string text = rest.substr(0, split);
  const std::string buttons = split == std::string::npos ? std::string() : rest.substr(split + 1);

  // The pointer is held on the buttons' line, so only x matters.
  fuzz::Headless headless("click " + std::to_string(click_x) + " 0\n");
  pc::Machine& m = headless.machine;
  kit::Kit k(m, {.box_sets_text_style = (settings & 1) != 0});
  try {
    kit::StartGraphics(k);
  } catch (const pc::ProgramEnd& end) {
    fuzz::Fail(__FILE__, __LINE__, "graphics did not start: " + std::to_string(end.code));
  }
  m.MouseReset();
  if (settings & 2) kit::ShowMouse(k);
  // The box lies within lines 110 to 235; the rest stays 0.
  fuzz::FillScreenPattern(m, 100, 245);
  static std::vector<pc::PlaneWord> before, after;
  fuzz::ScreenWords(m.adapter, before);
  const int visibility = m.mouse.visibility();
  const size_t memory = m.free_memory();

  try {
    kit::MessageBox(k, text, buttons);
  } catch (const pc::ProgramEnd& end) {
    fuzz::Fail(__FILE__, __LINE__, "the box did not take the click (program end " + std::to_string(end.code) + ")");
  }

  fuzz::ScreenWords(m.adapter, after);
  if (after != before) {
    const size_t at = static_cast<size_t>(std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin());
    int plane = 0;
    while (((before[at] ^ after[at]) >> (8 * plane) & 0xFF) == 0) ++plane;
    fuzz::Fail(__FILE__, __LINE__, "the screen was not restored: plane " + std::to_string(plane) + " byte " +
                                       std::to_string(at));
  }
  FUZZ_CHECK(fuzz::PlanesBeyondScreenClear(m.adapter), "plane memory past the screen changed");
  FUZZ_CHECK(m.mouse.min_x() == 0 && m.mouse.max_x() == 639 && m.mouse.min_y() == 0 && m.mouse.max_y() == 349,
             "the pointer's limits are " + std::to_string(m.mouse.min_x()) + ".." + std::to_string(m.mouse.max_x()) +
                 " x " + std::to_string(m.mouse.min_y()) + ".." + std::to_string(m.mouse.max_y()));
  FUZZ_CHECK(m.mouse.visibility() == visibility, "the pointer's visibility changed");
  FUZZ_CHECK(m.free_memory() == memory, "the box kept DOS memory");
  // Up to three buttons, from the first 255 characters of the labels.
  const std::string_view labels = std::string_view(buttons).substr(0, 255);
  const int count = static_cast<int>(std::min<size_t>(3, 1 + std::count(labels.begin(), labels.end(), '^')));
  FUZZ_CHECK(1 <= k.mouse.x && k.mouse.x <= count,
             "the answer is " + std::to_string(k.mouse.x) + " of " + std::to_string(count) + " buttons");
  FUZZ_CHECK(k.mouse.buttons == 0, "the click was not used up");
  return 0;
}
