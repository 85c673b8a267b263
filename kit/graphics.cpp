#include "kit/graphics.h"

#include <string>

namespace kit {

void StartGraphics(Kit& k) {
  int16_t driver = pc::kDriverVga;
  int16_t mode = pc::kModeVgaMed;
  k.pc.graph.InitGraph(driver, mode, "");
  // A program may set EGA mode 10h through the video BIOS itself first.
  if (k.description.sets_mode_10h) k.pc.SetVideoMode(0x10);
  const int16_t result = k.pc.graph.GraphResult();
  if (result != pc::kGrOk) {
    k.pc.WriteLine("Graphics error: " + std::to_string(result));
    k.pc.WriteLine(result == pc::kGrFileNotFound ? "File not found: EGAVGA.BGI" : "EGA/VGA REQIRED !!!");
    k.pc.Halt(0);
  }
  // Black out: every pixel value shows red 0, green 0, blue 18.
  for (int i = 0; i < 16; ++i) {
    k.pc.graph.SetPalette(i, i);
    k.pc.graph.SetRGBPalette(i, 0, 0, 18);
  }
}

void SetDacPalette(Kit& k) { k.pc.SetDacBlock(0, 16, k.palette.data()); }

void PutPixelDirect(Kit& k, int16_t x, int16_t y, uint8_t colour) {
  // Unsigned comparison: a negative coordinate is off the screen too.
  if (static_cast<uint16_t>(y) > 349 || static_cast<uint16_t>(x) > 639) return;
  const auto offset = static_cast<uint16_t>(y * pc::kBytesPerRow + x / 8);
  const auto mask = static_cast<uint16_t>(0x80 >> (x % 8));
  k.pc.OutW(pc::kGraphicsPort, static_cast<uint16_t>((mask << 8) | pc::kGcBitMask));
  k.pc.OutW(pc::kGraphicsPort, static_cast<uint16_t>((2 << 8) | pc::kGcMode));
  k.pc.ReadVideo(offset);  // loads the latches
  k.pc.WriteVideo(offset, colour);
  k.pc.OutW(pc::kGraphicsPort, static_cast<uint16_t>((0xFF << 8) | pc::kGcBitMask));
  k.pc.OutW(pc::kGraphicsPort, static_cast<uint16_t>((0 << 8) | pc::kGcMode));
}

void WaitRetrace(Kit& k) {
  while (k.pc.InB(pc::kInputStatusPort) & 0x08) {
  }
  while (!(k.pc.InB(pc::kInputStatusPort) & 0x08)) {
  }
}

}  // namespace kit
