// The scripted backend: no window, virtual time that moves only as the program
// polls or waits, and input from a script. Tests drive every program with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/picture.h"
#include "host/script/script.h"
#include "pc/backend.h"

namespace pc {

// Exit status when the program waits for input that no remaining step can
// give: a key while the next step is for the mouse, anything after the last.
constexpr int kScriptExhausted = 124;
// Exit status when the script (or a setting) cannot be read; the program does not start.
constexpr int kScriptUnreadable = 125;

struct ToneEvent {
  uint64_t at_us;
  unsigned hz;  // 0: speaker off
};

class ScriptBackend : public Backend {
 public:
  explicit ScriptBackend(std::vector<ScriptStep> steps);

  uint64_t Now() override { return now_; }
  void Poll(Machine& m, PollKind kind, uint64_t next_change) override;
  bool OpenDisplay(Machine& m) override;
  void CloseDisplay(Machine& m) override;
  void Tone(Machine& m, unsigned hz) override;
  void Finish(Machine& m, int exit_code) override;

  // Settings.
  void set_display_available(bool available) { display_available_ = available; }
  void set_final_shot(std::string path) { final_shot_ = std::move(path); }
  // Keeps the shots here under their paths instead of writing them, for a
  // caller that looks at them in memory.
  void keep_shots(std::map<std::string, Picture>* store) { shot_store_ = store; }

  // What a test looks at afterwards.
  const std::vector<ToneEvent>& tones() const { return tones_; }
  // The picture as last shown in graphics mode (pointer drawn if visible).
  const Picture& last_picture() const;
  bool finished_script() const { return next_ == steps_.size(); }
  size_t steps_done() const { return next_; }
  uint64_t polls() const { return polls_; }

 private:
  // Applies the steps that are due at a poll of this kind; true if any was.
  bool Steps(Machine& m, PollKind kind);
  // Whether the next step may apply now; ends the run when it never can.
  bool Due(Machine& m, PollKind kind, const ScriptStep& s);
  void Apply(Machine& m, const ScriptStep& s);
  Picture Shown(Machine& m) const;
  [[noreturn]] void Exhausted(Machine& m, PollKind kind);

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  uint64_t now_ = 0;
  uint64_t gate_us_ = 0;            // the next step waits for this time: the start of a clock tick
  uint64_t gate_read_ = 0;          // and for this many mouse reads in all
  uint64_t click_gate_ = 0;         // mouse steps wait for this many reads
  uint64_t mouse_reads_ = 0;
  bool after_wait_ = false;         // the last step applied was a wait
  PollKind last_kind_ = PollKind::kClock;
  uint64_t stalled_since_ = 0;      // when the next step could last have waited
  uint64_t polls_ = 0;
  bool display_open_ = false;
  bool display_available_ = true;
  std::vector<ToneEvent> tones_;
  Picture last_picture_;
  std::string final_shot_;
  std::map<std::string, Picture>* shot_store_ = nullptr;
};

}  // namespace pc
