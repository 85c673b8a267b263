// hotcmd's key file reader on any MEROK.KEY: the bytes become the file and a
// fresh headless machine with the setup screen's pieces reads it. A file
// without the signature is reported in a message box (the script clicks it
// away) and must leave the table as it was; a signed file must give the
// table its layout says, cut short where the file ends. Only the rows and
// the flag column of the screen may change, and a message box must leave the
// screen as it found it.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "hotcmd/hotcmd.h"
#include "kit/graphics.h"
#include "kit/mouse.h"
#include "pc/image_record.h"
#include "tests/fuzz/fuzz_testing.h"

namespace {

constexpr uint8_t kOnColour = 10, kOffColour = 12;
constexpr int kFlagWidth = 17, kFlagHeight = 13;

// The table the layout gives for a signed file: lines and flags are taken as
// far as the file goes; whatever it does not reach is empty or 0.
hotcmd::KeyTable ExpectedTable(const uint8_t* data, size_t size) {
  hotcmd::KeyTable t;
  size_t at = hotcmd::kKeyFileSignature.size();
  for (std::string& line : t.lines) {
    if (at >= size) break;
    const size_t length = data[at++];
    const size_t got = std::min(length, size - at);
    line.assign(reinterpret_cast<const char*>(data + at), got);
    at += got;
  }
  for (size_t i = 0; i < t.flags.size() && at < size; ++i) t.flags[i] = data[at++];
  return t;
}

hotcmd::KeyTable Sentinel() {
  hotcmd::KeyTable t;
  for (size_t i = 0; i < t.lines.size(); ++i) t.lines[i] = "kept " + std::to_string(i);
  t.flags.fill(7);
  return t;
}

// The part of the screen that row text and flags may change: lines, and
// plane bytes (columns of eight pixels) within each line.
constexpr int kRowsLeftByte = hotcmd::PlaceX(1) / 8;
constexpr int kRowsRightByte = (hotcmd::kFlagX + kFlagWidth - 1) / 8;
constexpr int kRowsTop = hotcmd::FlagY(0);
constexpr int kRowsBottom = hotcmd::FlagY(hotcmd::kKeyCount - 1) + kFlagHeight - 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteScratchFile(hotcmd::kKeyFileName, {data, size});
  // The box of a corrupt file has one button on the line y = 190.
  fuzz::Headless headless("click 320 190\n");
  pc::Machine& m = headless.machine;
  hotcmd::Hotcmd h(m);
  kit::StartGraphics(h.kit);
  kit::CheckMouse(h.kit);
  const std::vector<uint8_t> on(kFlagWidth * kFlagHeight, kOnColour), off(kFlagWidth * kFlagHeight, kOffColour);
  h.flag_on_image = pc::MakeRecord(kFlagWidth, kFlagHeight, on);
  h.flag_off_image = pc::MakeRecord(kFlagWidth, kFlagHeight, off);
  // A pattern on the screen, so that a change shows.
  fuzz::FillScreenPattern(m);
  static std::vector<pc::PlaneWord> before, after;
  fuzz::ScreenWords(m.adapter, before);
  h.keys = Sentinel();

  int ended = -1;
  try {
    kit::ShowMouse(h.kit);
    hotcmd::LoadKeyFile(h);
  } catch (const pc::ProgramEnd& end) {
    ended = end.code;
  }

  const bool signed_ok = size >= hotcmd::kKeyFileSignature.size() &&
                         std::equal(hotcmd::kKeyFileSignature.begin(), hotcmd::kKeyFileSignature.end(), data);
  FUZZ_CHECK(ended == -1, "the reader ended the program with code " + std::to_string(ended));
  for (const std::string& line : h.keys.lines) {
    FUZZ_CHECK(line.size() <= hotcmd::kMaxLineLength, "a command line of " + std::to_string(line.size()) + " characters");
  }
  const hotcmd::KeyTable want = signed_ok ? ExpectedTable(data, size) : Sentinel();
  for (int i = 0; i < hotcmd::kKeyCount; ++i) {
    const auto k = static_cast<size_t>(i);
    FUZZ_CHECK(h.keys.lines[k] == want.lines[k], "line F" + std::to_string(i + 1) + " differs from the file");
    FUZZ_CHECK(h.keys.flags[k] == want.flags[k], "flag F" + std::to_string(i + 1) + " differs from the file");
  }
  FUZZ_CHECK(headless.backend.finished_script() == !signed_ok,
             signed_ok ? "a signed file showed a message box" : "a corrupt file was not reported");

  FUZZ_CHECK(fuzz::PlanesBeyondScreenClear(m.adapter), "plane memory past the screen changed");
  // Line by line, the bytes that must not have changed (all four planes of
  // an offset in one word).
  fuzz::ScreenWords(m.adapter, after);
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    const size_t start = static_cast<size_t>(y) * pc::kBytesPerRow;
    auto same = [&](int from, int to) {
      return std::equal(before.begin() + static_cast<std::ptrdiff_t>(start) + from,
                        before.begin() + static_cast<std::ptrdiff_t>(start) + to,
                        after.begin() + static_cast<std::ptrdiff_t>(start) + from);
    };
    const bool kept = signed_ok && kRowsTop <= y && y <= kRowsBottom
                          ? same(0, kRowsLeftByte) && same(kRowsRightByte + 1, pc::kBytesPerRow)
                          : same(0, pc::kBytesPerRow);
    FUZZ_CHECK(kept, "the screen changed on line " + std::to_string(y));
  }
  if (signed_ok) {
    for (int row = 0; row < hotcmd::kKeyCount; ++row) {
      const uint8_t shown = m.adapter.Pixel(hotcmd::kFlagX + 8, hotcmd::FlagY(row) + 6);
      const uint8_t flag = h.keys.flags[static_cast<size_t>(row)];
      FUZZ_CHECK(shown == (flag == 1 ? kOnColour : kOffColour),
                 "row " + std::to_string(row) + " shows the wrong flag picture for flag " + std::to_string(flag));
    }
  }
  return 0;
}
