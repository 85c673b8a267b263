/*
 * Provides the standard EGA palette, parses and writes the 48-byte palette file, and converts
 * six-bit channels to eight-bit screen values and back.
 */
#include "formats/palette.h"

#include "pc/ega_colours.h"

namespace formats {

const Palette& StandardEgaPalette() {
  // Built once, on the first call, from pc::StandardColours. StandardScreenColours widens this
  // same table.
  static const Palette kEga = [] {
    Palette p;
    for (size_t i = 0; i < p.size(); ++i) {
      const pc::Rgb6 c = pc::StandardColours()[i];
      p[i] = {c[0], c[1], c[2]};
    }
    return p;
  }();
  return kEga;
}

const Palette& StandardScreenColours() {
  static const Palette kScreen = ScreenColours(StandardEgaPalette());
  return kScreen;
}

std::optional<Palette> ParsePalette(std::span<const uint8_t> bytes) {
  if (bytes.size() != kPaletteBytes) return std::nullopt;
  Palette palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  return palette;
}

std::vector<uint8_t> SerializePalette(const Palette& palette) {
  std::vector<uint8_t> out;
  out.reserve(kPaletteBytes);
  for (const Rgb& c : palette) out.insert(out.end(), {c.r, c.g, c.b});
  return out;
}

// Rounds to the nearest value: 255 gives (16065 + 127) / 255 = 63, and 128 gives (8064 + 127) /
// 255 = 32.
uint8_t SixBit(uint8_t eight) { return static_cast<uint8_t>((eight * 63 + 127) / 255); }

Rgb EightBit(Rgb six) { return {pc::Widen6(six.r), pc::Widen6(six.g), pc::Widen6(six.b)}; }

std::array<Rgb, kColours> ScreenColours(const Palette& palette) {
  std::array<Rgb, kColours> out;
  for (size_t i = 0; i < palette.size(); ++i) out[i] = EightBit(palette[i]);
  return out;
}

}  // namespace formats
