// The monkey itself: a seed replays exactly, and each rule catches the fault
// it is there for when something breaks it behind the program's back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hotcmd/hotcmd.h"
#include "pixsmith/pixsmith.h"
#include "tests/soak/monkey.h"

namespace soak {
namespace {

// The log goes into a string stream that is thrown away, so the tests print nothing of the soak.
Outcome Soak(Options options) {
  std::ostringstream log;
  Monkey monkey(std::move(options));
  return monkey.Soak(log);
}

// The remaining fields keep their defaults: no faults, no trace, and a fresh temporary directory
// per soak.
Options For(const char* program, uint64_t steps, uint64_t seed) {
  Options o;
  o.program = program;
  o.steps = steps;
  o.seed = seed;
  return o;
}

// Each program is soaked twice with and without faults; every figure must match, and a different
// seed must change the poll count.
TEST(Monkey, TheSameSeedGivesTheSameSoak) {
  for (const char* program : {"pixsmith", "hotcmd"}) {
    for (bool faults : {false, true}) {
      SCOPED_TRACE(std::string(program) + (faults ? " with faults" : ""));
      Options o = For(program, 1500, 77);
      o.faults = faults;
      const Outcome a = Soak(o);
      const Outcome b = Soak(o);
      ASSERT_TRUE(a.ok) << a.violation.rule << ": " << a.violation.detail;
      EXPECT_EQ(a.figures.steps, 1500u);
      EXPECT_EQ(a.figures.runs, b.figures.runs);
      EXPECT_EQ(a.figures.polls, b.figures.polls);
      EXPECT_EQ(a.figures.virtual_us, b.figures.virtual_us);
      EXPECT_EQ(a.figures.exit_codes, b.figures.exit_codes);
      EXPECT_EQ(a.figures.boxes, b.figures.boxes);
      EXPECT_EQ(a.figures.counts, b.figures.counts);
      o.seed = 78;
      // The poll count serves as the sign that the seed reaches the steps.
      EXPECT_NE(Soak(o).figures.polls, a.figures.polls) << "another seed, another soak";
    }
  }
}

// Something done to the program or its directory at a mouse read of the idle
// main loop after step 400.
struct Breakage {
  const char* name;
  const char* program;
  const char* rule;
  std::function<void(Monkey&)> act;
  // At a speaker cue of a closing box instead of an idle read.
  bool at_box_answer = false;
  // Caught at once, or only when the program runs into it.
  bool at_once = true;
};

// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const Breakage& b, std::ostream* os) { *os << b.name; }

// Writes straight into the soak's directory, bypassing the program, which is exactly what the file
// rules must notice.
void Write(Monkey& m, const std::string& name, std::string_view bytes) {
  std::ofstream(m.dir() + "/" + name, std::ios::binary) << bytes;
}

pixsmith::Pixsmith& Editor(Monkey& m) { return *m.subject().pixsmith_record(); }
hotcmd::Hotcmd& Setup(Monkey& m) { return *m.subject().hotcmd_record(); }

const Breakage kBreakages[] = {
    {"LibraryWrittenBehindTheEditorsBack", "pixsmith", "unconfirmed-write",
     [](Monkey& m) { Write(m, "ICONS.DAT", std::string(512, 'x')); }},
    {"ClipboardWrittenBehindTheEditorsBack", "pixsmith", "unconfirmed-write",
     [](Monkey& m) { Write(m, "ICON.TMP", std::string(512, 'x')); }},
    {"KeyFileWrittenBehindTheSetupsBack", "hotcmd", "unconfirmed-write", [](Monkey& m) { Write(m, "MEROK.KEY", "\x06MK-KEY"); }},
    {"PaletteChanged", "pixsmith", "stray-file", [](Monkey& m) { Write(m, "MEROK.PAL", std::string(48, '\1')); }},
    {"TemporaryFileLeft", "hotcmd", "stray-file", [](Monkey& m) { Write(m, ".MEROK.KEY.abc123", "x"); }},
    {"IconCountPast125", "pixsmith", "icon-count", [](Monkey& m) { Editor(m).icon_count = 126; }},
    {"CurrentIconPastTheCount", "pixsmith", "icon-count",
     [](Monkey& m) { Editor(m).current_icon = static_cast<uint16_t>(Editor(m).icon_count + 1); }},
    {"IconAddedWithoutSure", "pixsmith", "icon-count", [](Monkey& m) {
       auto& p = Editor(m);
       // The count moves by one without ever passing 125, so the rule is caught on the unconfirmed
       // change itself; IconCountPast125 covers the limit.
       if (p.icon_count < 99) ++p.icon_count;
       else --p.icon_count;
     }},
    {"StoreReplaced", "pixsmith", "icon-store", [](Monkey& m) { Editor(m).icon_store = std::vector<uint8_t>(64000); }},
    {"PointerLeftHidden", "pixsmith", "pointer-visibility", [](Monkey& m) { m.machine().mouse.Hide(); }},
    {"PointerHiddenTwice", "hotcmd", "pointer-visibility", [](Monkey& m) {
       m.machine().mouse.Hide();
       m.machine().mouse.Hide();
     }},
    {"HeapBlockNotGivenBack", "pixsmith", "dos-memory", [](Monkey& m) { m.machine().TakeMemory(100); }},
    {"FlagFlippedWithoutAClick", "hotcmd", "flags", [](Monkey& m) { Setup(m).keys.flags[3] ^= 1; }},
    {"LineChangedWithoutTyping", "hotcmd", "lines", [](Monkey& m) { Setup(m).keys.lines[5] += "x"; }},
    {"LineTooLong", "hotcmd", "line-length", [](Monkey& m) { Setup(m).keys.lines[0].assign(256, 'y'); }},
    {"PointerHeldToAStrip", "hotcmd", "mouse-limits", [](Monkey& m) { m.machine().mouse.SetVerticalLimits(0, 100); }},
    {"BoxAnswerChanged", "pixsmith", "box-answer", [](Monkey& m) { m.subject().kit()->mouse.x = 7; }, true},
    {"QuitWithoutTheQuestion", "pixsmith", "exit", [](Monkey& m) { Editor(m).quit_requested = true; }, false, false},
    {"KeyTypedBehindTheMonkeysBack", "hotcmd", "lines", [](Monkey& m) { m.machine().keyboard.Push({'z', 0}); }, false, false},
};

class MonkeyCatches : public testing::TestWithParam<Breakage> {};

TEST_P(MonkeyCatches, TheFaultWithItsRuleSeedAndStep) {
  const Breakage& b = GetParam();
  Options o = For(b.program, 20000, 5);
  uint64_t broken_at = 0;
  Call before = Call::kClock;
  // Called at every event before the checks. before remembers the previous call, so an idle loop
  // is two mouse reads in a row with no box open.
  o.sabotage = [&](Monkey& m, Call call) {
    // Two main-loop reads in a row: the program is idle, not just done saving.
    const bool idle = call == Call::kMouse && before == Call::kMouse && m.main_loop_reached() && m.open_box() == nullptr;
    const bool ready = b.at_box_answer ? call == Call::kToneOn && m.open_box() != nullptr : idle;
    before = call;
    // broken_at == 0 makes the act happen once; step 400 leaves time for the program to reach its
    // main loop first.
    if (broken_at == 0 && m.step() >= 400 && ready) {
      broken_at = m.step();
      b.act(m);
    }
  };
  const Outcome out = Soak(o);
  ASSERT_FALSE(out.ok) << "nothing caught";
  EXPECT_EQ(out.violation.rule, b.rule) << out.violation.detail;
  // The violation can only come at or after the step where the act was done.
  EXPECT_GE(out.step, broken_at);
  // Caught at that event, before or after its step.
  if (b.at_once) {
    // The at_once entries must be caught at that event, within one step.
    EXPECT_LE(out.step, broken_at + 1);
  }

  // The same seed breaks at the same step again.
  broken_at = 0;
  const Outcome again = Soak(o);
  // The replay must reproduce both the step and the rule.
  EXPECT_EQ(again.step, out.step);
  EXPECT_EQ(again.violation.rule, out.violation.rule);
}

std::string BreakageName(const testing::TestParamInfo<Breakage>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(Rules, MonkeyCatches, testing::ValuesIn(kBreakages), BreakageName);

}  // namespace
}  // namespace soak
