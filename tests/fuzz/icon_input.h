// How one input of fuzz_icon_files carries pixsmith's three files, so that
// the target and the seed maker agree:
//
//   byte 0        bit 0: ICONS.DAT exists, bit 1: ICON.TMP exists,
//                 bit 2: MEROK.PAL exists
//   byte 1        which loaded icon becomes the current one (modulo the count)
//   bytes 2, 3    length T of ICON.TMP, little-endian
//   T bytes       ICON.TMP (as many as there are)
//   1 byte        length P of MEROK.PAL
//   P bytes       MEROK.PAL (as many as there are)
//   the rest      ICONS.DAT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

struct IconInput {
  bool has_library = false, has_clipboard = false, has_palette = false;
  uint8_t choice = 0;
  std::span<const uint8_t> library, clipboard, palette;
};

inline IconInput SplitIconInput(std::span<const uint8_t> in) {
  IconInput r;
  auto take = [&in](size_t n) {
    const auto part = in.first(std::min(n, in.size()));
    in = in.subspan(part.size());
    return part;
  };
  auto byte = [&take]() {
    const auto b = take(1);
    return b.empty() ? uint8_t{0} : b[0];
  };
  const uint8_t flags = byte();
  r.has_library = flags & 1;
  r.has_clipboard = flags & 2;
  r.has_palette = flags & 4;
  r.choice = byte();
  const size_t clipboard_length = byte() | (size_t{byte()} << 8);
  r.clipboard = take(clipboard_length);
  r.palette = take(byte());
  r.library = in;
  return r;
}

inline std::vector<uint8_t> JoinIconInput(uint8_t flags, uint8_t choice, std::span<const uint8_t> clipboard,
                                          std::span<const uint8_t> palette, std::span<const uint8_t> library) {
  std::vector<uint8_t> out{flags, choice, static_cast<uint8_t>(clipboard.size() & 0xFF),
                           static_cast<uint8_t>(clipboard.size() >> 8)};
  out.insert(out.end(), clipboard.begin(), clipboard.end());
  out.push_back(static_cast<uint8_t>(palette.size()));
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), library.begin(), library.end());
  return out;
}

}  // namespace fuzz
