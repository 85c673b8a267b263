// The MEROK_* settings of a graphical program, read in one place. A value
// that cannot be read is refused before the program starts (exit status 125
// and a line naming the setting), never taken for something else.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "pc/machine.h"

namespace pc {

struct Settings {
  // The window.
  int scale = 0;            // MEROK_SCALE: 1..16 times the picture; 0 fits the screen
  bool aspect = true;       // MEROK_ASPECT: show 640 x 350 at 4:3
  bool fullscreen = false;  // MEROK_FULLSCREEN
  bool mute = false;        // MEROK_MUTE
  // The machine.
  bool mouse_installed = true;      // MEROK_NOMOUSE turns it off
  size_t heap_bytes = kDefaultHeapBytes;  // MEROK_HEAP
  // Runs under a script, recordings, pictures and faults (empty: none).
  std::string script;  // MEROK_SCRIPT
  std::string shot;    // MEROK_SHOT
  std::string record;  // MEROK_RECORD
  std::string faults;  // MEROK_FAULT, read by the DOS file rules
};

// The most DOS memory a program can have free: 640 KiB.
constexpr size_t kMostHeapBytes = 640 * 1024;

// The settings from the environment (an empty variable is unset). nullopt,
// with `error` set to a line that names the setting, for a value that
// cannot be read. `env` reads one variable (std::getenv by default).
std::optional<Settings> ReadSettings(std::string& error,
                                     const std::function<const char*(const char*)>& env = nullptr);

}  // namespace pc
