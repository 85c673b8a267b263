/*
 * Thin wrappers over the machine's mouse driver, DOS clock and speaker that keep the kit's
 * MouseState current and pace the programs. WaitTicks busy-waits on changes of the DOS time.
 * PlayTone brackets one such wait between speaker on and off, and ConfineMouse hides the pointer
 * around the limit change.
 */
#include "kit/mouse.h"

#include <string>

namespace kit {

void WaitTicks(Kit& k, uint16_t n) {
  // n div 32 with a floor of one: n = 250 gives 7 changes, n = 80 gives 2, n = 20 gives 1.
  uint16_t units = static_cast<uint16_t>(n >> 5);
  if (units == 0) units = 1;
  for (uint16_t u = 0; u < units; ++u) {
    const uint16_t kept = k.pc.DosTime();
    while (k.pc.DosTime() == kept) {
    }
  }
}

void HideMouse(Kit& k) { k.pc.mouse.Hide(); }

void ShowMouse(Kit& k) { k.pc.mouse.Show(); }

void CheckMouse(Kit& k) {
  if (k.pc.MouseReset() != 0) return;
  k.pc.ClearScreen();
  k.pc.WriteLine("");
  k.pc.WriteLine("  NO Mouse-Driver was found !");
  k.pc.WriteLine(std::string("  ").append(k.description.name).append(" requires a Mouse."));
  k.pc.WriteLine("");
  k.pc.Halt(0);
}

void ReadMouse(Kit& k) {
  const pc::MouseStatus s = k.pc.MouseRead();
  k.mouse.x = s.x;
  k.mouse.y = s.y;
  k.mouse.buttons = static_cast<int16_t>(s.buttons);
}

void ConfineMouse(Kit& k, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  HideMouse(k);
  k.pc.mouse.SetHorizontalLimits(x1, x2);
  k.pc.mouse.SetVerticalLimits(y1, y2);
  ShowMouse(k);
}

void PlayTone(Kit& k, unsigned hz, uint16_t length) {
  k.pc.SpeakerOn(hz);
  WaitTicks(k, length);
  k.pc.SpeakerOff();
}

}  // namespace kit
