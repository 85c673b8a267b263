/*
 * Starts a program from main(). Help, version and usage requests are answered and end the run.
 * Otherwise the settings are read, the paths they name are pinned to the starting folder before
 * the named folder is entered, and a scripted or window backend is built. An optional recorder and
 * fault plan are attached, the program runs, and its code is returned; a failure before the run
 * prints a message and returns an error code.
 */
#include "host/launch.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "host/script/session_recorder.h"
#include "host/settings.h"
#ifdef __EMSCRIPTEN__
#include "host/web/web_backend.h"
#else
#include "host/script/script_backend.h"
#include "host/sdl/window_backend.h"
#endif

namespace pc {

namespace {

// Microseconds since local midnight, with the date dropped: 13:05:07 gives (13*3600 + 5*60 + 7) *
// 1000000 = 47107000000.
uint64_t LocalTimeOfDayUs() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return (static_cast<uint64_t>(tm.tm_hour) * 3600 + static_cast<uint64_t>(tm.tm_min) * 60 + static_cast<uint64_t>(tm.tm_sec)) * 1000000;
}

#ifndef __EMSCRIPTEN__
// Local time as year-month-day hour:minute, sixteen characters, well inside the 32-byte buffer; it
// stamps a session recording.
std::string LocalDateAndTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
  return text;
}
#endif

// The machine as the settings make it.
MachineConfig ConfigOf(const Settings& settings) {
  MachineConfig config;
  config.mouse_installed = settings.mouse_installed;
  config.heap_bytes = settings.heap_bytes;
  return config;
}

}  // namespace

#ifdef __EMSCRIPTEN__

// In a browser the page is the only backend (a page has no environment); the
// program's files, and the data files with them, are in the current folder
// the page lays out for it.
int RunFromCommandLine(const ProgramAbout&, ProgramEntry entry, int, const char* const*) {
  // Settings{} gives the defaults, and the clock starts at the time of day as the window's does.
  MachineConfig config = ConfigOf(Settings{});
  config.clock_origin_us = LocalTimeOfDayUs();
  std::unique_ptr<Backend> backend = MakeWebBackend();
  Machine machine(*backend, config);
  return RunProgram(machine, entry);
}

#else

namespace {

// A file a setting names, taken from the folder the program was started in
// even when it then works on another.
void TakeFromHere(std::string& path) {
  // A relative path becomes absolute against the current folder. An empty path, meaning the
  // setting is unused, stays empty, and on error the path is left as it was.
  std::error_code error;
  if (!path.empty()) {
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) path = absolute.string();
  }
}

}  // namespace

int RunFromCommandLine(const ProgramAbout& about, ProgramEntry entry, int argc, const char* const* argv) {
  const std::string name(about.name);
  const CommandLine line = ReadCommandLine(argc, argv);
  // Where the program is, found before it moves to another folder.
  const std::vector<std::string> data_dirs = DataFoldersOf(ExecutablePath(argc > 0 ? argv[0] : nullptr));
  // Help and version go to stdout and succeed only if the flush does; a bad command line prints
  // usage to stderr.
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(HelpText(about, data_dirs).c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::kVersion:
      std::fputs(VersionText(name).c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::kUsage:
      std::fputs(UsageText(name, line.error).c_str(), stderr);
      return kBadCommandLine;
    case CommandLine::Action::kRun:
      break;
  }

  std::string error;
  // A settings error also exits with kScriptUnreadable.
  std::optional<Settings> read = ReadSettings(error);
  if (!read) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return kScriptUnreadable;
  }
  Settings& settings = *read;
  if (!line.folder.empty()) {
    // This must come before EnterFolderOf changes the current folder, or relative paths would
    // resolve against the new one.
    for (std::string* path : {&settings.script, &settings.shot, &settings.record}) TakeFromHere(*path);
    if (!EnterFolderOf(line.folder, about.files, error)) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      return kBadCommandLine;
    }
  }
  MachineConfig config = ConfigOf(settings);
  config.data_dirs = data_dirs;

  std::unique_ptr<Backend> backend;
  if (!settings.script.empty()) {
    const std::string& script_path = settings.script;
    std::ifstream in(script_path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read the script %s\n", name.c_str(), script_path.c_str());
      return kScriptUnreadable;
    }
    std::stringstream text;
    text << in.rdbuf();
    ScriptParse parse = ParseScript(text.str());
    // A nonzero error_line means the parse failed; it is reported as path:line followed by the
    // text of that line.
    if (parse.error_line != 0) {
      std::fprintf(stderr, "%s:%d: cannot read this step: %s\n", script_path.c_str(), parse.error_line,
                   parse.error_text.c_str());
      return kScriptUnreadable;
    }
    auto script = std::make_unique<ScriptBackend>(std::move(parse.steps));
    if (!settings.shot.empty()) script->set_final_shot(settings.shot);
    backend = std::move(script);
  } else {
    // Only the window's clock starts from the time of day; the scripted run keeps the
    // configuration's origin.
    config.clock_origin_us = LocalTimeOfDayUs();
    WindowSettings window;
    window.title = name;
    window.scale = settings.scale;
    window.aspect = settings.aspect;
    window.fullscreen = settings.fullscreen;
    window.mute = settings.mute;
    window.final_shot = settings.shot;
    backend = MakeWindowBackend(window);
  }
  // The session as a script, written as it goes.
  std::ofstream record_file;
  // Declared after the stream, so it is destroyed first, while the stream still exists.
  std::unique_ptr<SessionRecorder> recorder;
  if (!settings.record.empty()) {
    record_file.open(settings.record, std::ios::binary | std::ios::trunc);
    if (!record_file) {
      std::fprintf(stderr, "MEROK_RECORD: cannot write %s\n", settings.record.c_str());
      return kScriptUnreadable;
    }
    recorder = std::make_unique<SessionRecorder>(record_file, about.name, LocalDateAndTime());
    // The machine gets a plain pointer; the recorder is owned here and lives until this function
    // returns.
    config.recorder = recorder.get();
  }
  Machine machine(*backend, config);
  // The fault plan needs the machine's files, so it is loaded after the machine is built and
  // before the program runs.
  if (!settings.faults.empty() && !machine.files.InjectFaults(settings.faults)) {
    std::fprintf(stderr, "MEROK_FAULT: cannot read the plan %s\n", settings.faults.c_str());
    return kScriptUnreadable;
  }
  const int code = RunProgram(machine, entry);
  // Finish runs after the program, whatever code it returned.
  if (recorder) recorder->Finish();
  return code;
}

#endif

int RunFromEnvironment(std::string_view program_name, ProgramEntry entry) {
  // An argv holding only a null ends the list; with argc 0, ExecutablePath receives null.
  const char* const argv[] = {nullptr};
  return RunFromCommandLine(ProgramAbout{program_name, "", ""}, entry, 0, argv);
}

}  // namespace pc
