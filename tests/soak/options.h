// How a soak is run: the program, the steps and the seed, and the hooks of
// the monkey program and of the soak's own tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tests/soak/subject.h"

namespace soak {

class Monkey;

struct Options {
  std::string program;        // "hotcmd" or "pixsmith"
  uint64_t steps = 20000;
  uint64_t seed = 1;
  std::string dir;            // empty: a fresh temporary directory, removed at the end
  std::string stage_dir;      // the data files, as its data_files.txt lists them
  bool faults = false;        // make DOS file calls fail now and then
  bool trace = false;         // every step on the log
  // Called every 4096 polls and at every run's start (a watchdog's food).
  std::function<void()> heartbeat;
  // Every this many steps a line of figures on the log (0: none).
  uint64_t progress = 0;
  // For the soak's own tests: called at every event before the checks, to
  // break something behind the program's back.
  std::function<void(Monkey&, Call)> sabotage;
};

// Reads "--program NAME --steps N --seed S [--dir D] [--faults] [--trace]".
// Returns false with a message for anything else.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace soak
