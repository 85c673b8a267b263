/*
 * Builds a Machine from environment variables and runs the program on it. Native builds pick a
 * script backend when MEROK_SCRIPT names a readable, parseable script, otherwise a window backend
 * whose clock starts at the local time of day; browser builds always use the web backend.
 * MEROK_RECORD adds a session recorder that the machine reports reads to, and MEROK_FAULT hands a
 * fault plan to the machine's files once the machine exists. Each setup failure prints a message
 * and returns kScriptUnreadable before the program runs.
 */
#include "pc/program.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include "pc/session_recorder.h"
#ifdef __EMSCRIPTEN__
#include "pc/web_backend.h"
#else
#include "pc/script_backend.h"
#include "pc/window_backend.h"
#endif

namespace pc {

namespace {

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  // Unset and empty variables both count as absent.
  return v && *v ? v : nullptr;
}

uint64_t LocalTimeOfDayUs() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Whole seconds only; the part of a second is dropped.
  return (static_cast<uint64_t>(tm.tm_hour) * 3600 + static_cast<uint64_t>(tm.tm_min) * 60 + static_cast<uint64_t>(tm.tm_sec)) * 1000000;
}

#ifndef __EMSCRIPTEN__
std::string LocalDateAndTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
  return text;
}
#endif

// Settings every backend shares.
void ApplyCommonSettings(MachineConfig& config) {
  // Only the value 1 removes the mouse; any other value leaves it installed.
  if (const char* v = Env("MEROK_NOMOUSE")) config.mouse_installed = std::string(v) != "1";
  // Parsed as decimal; text that is not a number gives 0.
  if (const char* v = Env("MEROK_HEAP")) config.heap_bytes = std::strtoul(v, nullptr, 10);
}

}  // namespace

#ifdef __EMSCRIPTEN__

// In a browser the page is the only backend; the program's files are in the
// current folder the page lays out for it.
int RunFromEnvironment(std::string_view, ProgramEntry entry) {
  MachineConfig config;
  ApplyCommonSettings(config);
  config.clock_origin_us = LocalTimeOfDayUs();
  std::unique_ptr<Backend> backend = MakeWebBackend();
  Machine machine(*backend, config);
  return RunProgram(machine, entry);
}

#else

int RunFromEnvironment(std::string_view program_name, ProgramEntry entry) {
  MachineConfig config;
  ApplyCommonSettings(config);
  const char* fault_plan = Env("MEROK_FAULT");

  std::unique_ptr<Backend> backend;
  if (const char* script_path = Env("MEROK_SCRIPT")) {
    std::ifstream in(script_path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%.*s: cannot read the script %s\n", static_cast<int>(program_name.size()), program_name.data(), script_path);
      return kScriptUnreadable;
    }
    std::stringstream text;
    text << in.rdbuf();
    ScriptParse parse = ParseScript(text.str());
    if (parse.error_line != 0) {
      std::fprintf(stderr, "%s:%d: cannot read this step: %s\n", script_path, parse.error_line, parse.error_text.c_str());
      return kScriptUnreadable;
    }
    // Scripted runs keep clock_origin_us at 0, so their DOS time starts at midnight.
    auto script = std::make_unique<ScriptBackend>(std::move(parse.steps));
    if (const char* shot = Env("MEROK_SHOT")) script->set_final_shot(shot);
    backend = std::move(script);
  } else {
    config.clock_origin_us = LocalTimeOfDayUs();
    backend = MakeWindowBackend(WindowSettingsFromEnvironment(std::string(program_name)));
  }
  // MEROK_RECORD: the session as a script, written as it goes.
  std::ofstream record_file;
  // Declared after record_file so it is destroyed first, while the stream it writes to still
  // exists; the machine, declared later still, is destroyed before both.
  std::unique_ptr<SessionRecorder> recorder;
  if (const char* record_path = Env("MEROK_RECORD")) {
    record_file.open(record_path, std::ios::binary | std::ios::trunc);
    if (!record_file) {
      std::fprintf(stderr, "MEROK_RECORD: cannot write %s\n", record_path);
      return kScriptUnreadable;
    }
    recorder = std::make_unique<SessionRecorder>(record_file, program_name, LocalDateAndTime());
    config.recorder = recorder.get();
  }
  Machine machine(*backend, config);
  if (fault_plan && !machine.files.InjectFaults(fault_plan)) {
    std::fprintf(stderr, "MEROK_FAULT: cannot read the plan %s\n", fault_plan);
    return kScriptUnreadable;
  }
  const int code = RunProgram(machine, entry);
  if (recorder) recorder->Finish();
  return code;
}

#endif

}  // namespace pc
