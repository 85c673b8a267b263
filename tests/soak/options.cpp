/*
 * Parses the monkey's command line into Options. Each argument is matched in turn: value flags
 * take the next argument, numeric flags must be plain unsigned decimals, and anything unknown
 * stops parsing with a message. A flag given twice keeps its last value, and flags never given
 * keep their defaults. The program name is required, and without --seed a seed is made from the
 * clock and the process id.
 */
#include "tests/soak/options.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace soak {

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  bool seeded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the value it consumes, so the loop's own ++i then lands on the next flag; a
    // flag as the last argument is reported instead of reading past argv.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto number = [&](uint64_t& out) {
      std::string v;
      if (!value(v)) return false;
      char* end = nullptr;
      errno = 0;
      out = std::strtoull(v.c_str(), &end, 10);
      // strtoull would turn "-5" into a huge value, so a leading minus is refused. A non-null *end
      // means trailing characters, as in "12x", and errno catches a value too large for 64 bits.
      if (v.empty() || *end != '\0' || errno != 0 || v[0] == '-') {
        error = a + ": not a number: " + v;
        return false;
      }
      return true;
    };
    if (a == "--program") {
      if (!value(options.program)) return false;
    } else if (a == "--steps") {
      if (!number(options.steps)) return false;
    } else if (a == "--seed") {
      if (!number(options.seed)) return false;
      seeded = true;
    } else if (a == "--dir") {
      if (!value(options.dir)) return false;
    } else if (a == "--stage") {
      if (!value(options.stage_dir)) return false;
    } else if (a == "--faults") {
      options.faults = true;
    } else if (a == "--trace") {
      options.trace = true;
    } else {
      error = "unknown argument " + a;
      return false;
    }
  }
  if (options.program != "hotcmd" && options.program != "pixsmith") {
    error = "--program hotcmd|pixsmith is needed";
    return false;
  }
  if (!seeded) {
    // The clock's count fills the low bits, and the process id shifted by 32 sets the high ones,
    // so two monkeys started in the same tick still differ. The seed is printed, so such a soak
    // can be replayed with --seed.
    options.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                   (static_cast<uint64_t>(::getpid()) << 32);
  }
  return true;
}

}  // namespace soak
