// A machine without a window, for the tools, tests, benchmarks and fuzz
// targets that draw or read files without a user: input comes from a script
// (none by default), time is virtual, and text output is kept in `text`
// unless the configuration already sends it somewhere.
#pragma once

#include <string>
#include <string_view>

#include "host/script/script_backend.h"
#include "pc/machine.h"

namespace pc {

struct Headless {
  // Throws std::invalid_argument naming the line when the script cannot be read.
  explicit Headless(MachineConfig config = {}, std::string_view script = "");
  explicit Headless(std::string dir, std::string_view script = "");
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  ScriptBackend backend;
  std::string text;
  Machine machine;
};

}  // namespace pc
