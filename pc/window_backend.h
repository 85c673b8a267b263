// The window backend: an SDL window that a person uses, with the real mouse,
// keyboard, clock and a square-wave speaker.
#pragma once

#include <memory>
#include <string>

#include "pc/backend.h"

namespace pc {

struct WindowSettings {
  std::string title;       // the program's name
  int scale = 0;           // MEROK_SCALE: start at N times the picture; 0 fits the screen
  bool aspect = true;      // MEROK_ASPECT: show 640 x 350 at 4:3
  bool fullscreen = false; // MEROK_FULLSCREEN=1
  bool mute = false;       // MEROK_MUTE=1
};

// Reads MEROK_SCALE, MEROK_ASPECT, MEROK_FULLSCREEN and MEROK_MUTE.
WindowSettings WindowSettingsFromEnvironment(std::string title);

std::unique_ptr<Backend> MakeWindowBackend(const WindowSettings& settings);

}  // namespace pc
