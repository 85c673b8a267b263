// monkey --program hotcmd|pixsmith [--steps N] [--seed S] [--dir D] [--stage D] [--faults] [--trace]
//
// Soaks one program (see monkey.h for the rules). Prints its seed first
// (without --seed one is made up); on a broken rule prints the seed, the
// step, the rule and the way to replay it, and exits with 1. The same seed
// replays the same steps exactly; --trace lists them. Without --dir the runs
// share a fresh directory in /dev/shm (saves end with an fsync) that is
// removed at the end.
//
// CTest runs 20 000 steps of each program; a long soak is run by hand, nice'd:
//   nice -n 19 build/tests/soak/monkey --program pixsmith --steps 1000000 --seed 7
// and prints its figures every 100 000 steps.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "tests/soak/monkey.h"

#if defined(__SANITIZE_ADDRESS__)
#define MEROK_MONKEY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEROK_MONKEY_SANITIZED 1
#endif
#endif
#ifdef MEROK_MONKEY_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

soak::Monkey* g_monkey = nullptr;
uint64_t g_seed = 0;
const char* g_program = "";

// Only async-signal-safe calls from here on.
void Put(const char* s) {
  const ssize_t ignored = ::write(2, s, std::strlen(s));
  (void)ignored;
}

void PutNumber(uint64_t n) {
  char digits[24];
  int i = 23;
  digits[i] = '\0';
  do {
    digits[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  Put(digits + i);
}

void ReportCrash(const char* what) {
  Put("\nmonkey: FAILED: program ");
  Put(g_program);
  Put(", seed ");
  PutNumber(g_seed);
  Put(", step ");
  PutNumber(g_monkey ? g_monkey->step() : 0);
  Put(": rule crash: ");
  Put(what);
  Put("\n");
}

// A program that stops polling altogether (an endless loop of its own) is
// caught by the watchdog: the monkey feeds it every 4096 polls.
constexpr unsigned kHangSeconds = 120;

void OnHang(int) {
  ReportCrash("hang: no poll for 120 seconds");
  ::_exit(1);
}

void OnSignal(int sig) {
  ReportCrash(sig == SIGSEGV ? "segmentation fault" : sig == SIGABRT ? "abort" : sig == SIGFPE ? "arithmetic fault" : "fatal signal");
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

#ifdef MEROK_MONKEY_SANITIZED
void OnSanitizerDeath() { ReportCrash("sanitizer finding (report above)"); }
#endif

std::string Hours(uint64_t us) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(1) << static_cast<double>(us) / 3.6e9 << " h";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  soak::Options options;
  std::string error;
  if (!soak::ParseOptions(argc, argv, options, error)) {
    std::cerr << "monkey: " << error << "\nusage: monkey --program hotcmd|pixsmith [--steps N] [--seed S] [--dir NEW_OR_EMPTY_DIR] "
                 "[--stage D] [--faults] [--trace]\n";
    return 2;
  }
  g_seed = options.seed;
  g_program = options.program == "hotcmd" ? "hotcmd" : "pixsmith";
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) ::signal(sig, OnSignal);
  ::signal(SIGALRM, OnHang);
  options.heartbeat = [] { ::alarm(kHangSeconds); };
  if (options.steps >= 200000) options.progress = 100000;
#ifdef MEROK_MONKEY_SANITIZED
  __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
  try {
    soak::Monkey monkey(options);
    g_monkey = &monkey;
    const soak::Outcome out = monkey.Soak(std::cout);
    g_monkey = nullptr;
    const soak::Figures& f = out.figures;
    std::cout << "monkey: " << f.steps << " steps in " << f.runs << " runs, " << std::fixed << std::setprecision(1)
              << out.seconds << " s, " << Hours(f.virtual_us) << " of virtual time, " << f.polls << " polls\n";
    std::cout << "  exit codes:";
    for (const auto& [code, n] : f.exit_codes) std::cout << " " << code << " x " << n;
    std::cout << "\n  boxes:";
    for (const auto& [name, n] : f.boxes) std::cout << " " << name << " " << n << ";";
    std::cout << "\n  done:";
    for (const auto& [name, n] : f.counts) std::cout << " " << name << " " << n << ";";
    std::cout << "\n";
    if (!out.ok) {
      std::cout << "monkey: FAILED: program " << options.program << ", seed " << options.seed << ", step " << out.step
                << " (run " << out.run << "): rule " << out.violation.rule << ": " << out.violation.detail << "\n"
                << "replay: monkey --program " << options.program << " --seed " << options.seed << " --steps " << out.step + 1
                << (options.faults ? " --faults" : "") << " --trace\n";
      return 1;
    }
    std::cout << "monkey: ok\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "monkey: " << e.what() << "\n";
    return 2;
  }
}
