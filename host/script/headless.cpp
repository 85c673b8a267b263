/*
 * Builds a scripted backend and its machine in one object, turning a script's parse error into an
 * exception.
 */
#include "host/script/headless.h"

#include <stdexcept>
#include <utility>

namespace pc {
namespace {

std::vector<ScriptStep> StepsOf(std::string_view script) {
  ScriptParse parse = ParseScript(script);
  if (parse.error_line != 0) {
    throw std::invalid_argument("script line " + std::to_string(parse.error_line) + ": " + parse.error_text);
  }
  return std::move(parse.steps);
}

MachineConfig Captured(MachineConfig config, std::string* text) {
  // A capture the caller set is kept. Otherwise text goes to this object's own text member, which
  // is declared before machine and so already exists when the machine is built.
  if (config.text_capture == nullptr) config.text_capture = text;
  return config;
}

}  // namespace

Headless::Headless(MachineConfig config, std::string_view script)
    : backend(StepsOf(script)), machine(backend, Captured(std::move(config), &text)) {}

Headless::Headless(std::string dir, std::string_view script)
    : Headless(MachineConfig{.dir = std::move(dir)}, script) {}

}  // namespace pc
