/*
 * Reads each MEROK_* variable through one getter, which treats an unset or empty variable as
 * absent so the Settings default stays. The first value that cannot be read stops the reading:
 * error names the variable, the text and what was wanted, and nullopt comes back. Numbers go
 * through Whole and on/off values through Switch; the four strings are taken as they are.
 */
#include "host/settings.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace pc {

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char keeps std::tolower from getting a negative value for bytes above
  // 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// on/off, 1/0, yes/no, in any case.
std::optional<bool> Switch(const std::string& value) {
  const std::string v = Lower(value);
  if (v == "1" || v == "on" || v == "yes") return true;
  if (v == "0" || v == "off" || v == "no") return false;
  return std::nullopt;
}

std::optional<unsigned long long> Whole(const std::string& value, unsigned long long most) {
  unsigned long long n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // from_chars takes no sign, spaces or trailing text, and an overflow sets ec: "8" passes, while
  // "+8", " 8" and "8x" fail, and so does "17" with most = 16.
  if (ec != std::errc() || end != value.data() + value.size() || n > most) return std::nullopt;
  return n;
}

}  // namespace

std::optional<Settings> ReadSettings(std::string& error, const std::function<const char*(const char*)>& env) {
  const auto get = [&](const char* name) -> std::optional<std::string> {
    // A given env replaces std::getenv.
    const char* v = env ? env(name) : std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
  const auto refuse = [&](const char* name, const std::string& value, const char* want) {
    error = std::string(name).append(": cannot read ").append(value).append(" (").append(want).append(")");
    return std::nullopt;
  };
  Settings s;
  if (const auto v = get("MEROK_SCALE")) {
    // 0 is accepted here and means fitting the screen.
    const auto n = Whole(*v, 16);
    if (!n) return refuse("MEROK_SCALE", *v, "a whole number from 1 to 16, or 0 to fit the screen");
    s.scale = static_cast<int>(*n);
  }
  struct SwitchSetting {
    const char* name;
    bool* value;
  };
  bool no_mouse = false;
  // MEROK_NOMOUSE goes into a local flag and is turned round into mouse_installed below.
  for (const SwitchSetting& w : {SwitchSetting{"MEROK_ASPECT", &s.aspect}, SwitchSetting{"MEROK_FULLSCREEN", &s.fullscreen},
                                 SwitchSetting{"MEROK_MUTE", &s.mute}, SwitchSetting{"MEROK_NOMOUSE", &no_mouse}}) {
    if (const auto v = get(w.name)) {
      const auto on = Switch(*v);
      if (!on) return refuse(w.name, *v, "1 or 0, on or off, yes or no");
      *w.value = *on;
    }
  }
  s.mouse_installed = !no_mouse;
  if (const auto v = get("MEROK_HEAP")) {
    // The limit is kMostHeapBytes, 655360.
    const auto n = Whole(*v, kMostHeapBytes);
    if (!n) return refuse("MEROK_HEAP", *v, "a number of bytes from 0 to 655360");
    s.heap_bytes = static_cast<size_t>(*n);
  }
  s.script = get("MEROK_SCRIPT").value_or("");
  s.shot = get("MEROK_SHOT").value_or("");
  s.record = get("MEROK_RECORD").value_or("");
  s.faults = get("MEROK_FAULT").value_or("");
  return s;
}

}  // namespace pc
