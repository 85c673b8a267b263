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

void WaitRetrace(Kit& k) {
  while (k.pc.InB(pc::kInputStatusPort) & 0x08) {
  }
  while (!(k.pc.InB(pc::kInputStatusPort) & 0x08)) {
  }
}

}  // namespace kit
