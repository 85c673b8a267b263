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
  std::string final_shot;  // MEROK_SHOT: the picture as last shown, written at the end
};

// Reads MEROK_SCALE, MEROK_ASPECT, MEROK_FULLSCREEN, MEROK_MUTE and MEROK_SHOT.
WindowSettings WindowSettingsFromEnvironment(std::string title);

std::unique_ptr<Backend> MakeWindowBackend(const WindowSettings& settings);

}  // namespace pc
