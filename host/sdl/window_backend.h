// The window backend: an SDL window that a person uses, with the real mouse,
// keyboard, clock and a square-wave speaker.
#pragma once

#include <memory>
#include <string>

#include "pc/backend.h"

namespace pc {

struct WindowSettings {
  std::string title;       // the program's name
  int scale = 0;           // start at N times the picture; 0 fits the screen
  bool aspect = true;      // show 640 x 350 at 4:3
  bool fullscreen = false;
  bool mute = false;
  std::string final_shot;  // the picture as last shown, written at the end
};

std::unique_ptr<Backend> MakeWindowBackend(const WindowSettings& settings);

}  // namespace pc
