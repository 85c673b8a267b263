// The command-line parser's messages in the words of the tools' own: named
// after the program, lower case, and without the parser's stiff phrases.
#pragma once

#include <CLI/CLI.hpp>

#include <regex>
#include <string>

namespace cli_words {

inline std::string Reworded(const CLI::Error& e) {
  std::string what = e.what();
  // "FILES: At Most 2 required but received 3" and its kin.
  what = std::regex_replace(what, std::regex("At Most ([0-9]+) required but received ([0-9]+)"),
                            "at most $1 allowed, $2 given");
  what = std::regex_replace(what, std::regex("At least ([0-9]+) required but received ([0-9]+)"),
                            "at least $1 needed, $2 given");
  what = std::regex_replace(what, std::regex("^The following arguments? (was|were) not expected: "),
                            "unexpected argument: ");
  what = std::regex_replace(what, std::regex("^Could not convert: (.*) = (.*)$"), "$1: $2 is not a number");
  // A sentence starts in lower case; a name (KEY, FILES) stays as it is.
  if (what.size() > 1 && what[0] >= 'A' && what[0] <= 'Z' && (what[1] == ' ' || (what[1] >= 'a' && what[1] <= 'z'))) {
    what[0] = static_cast<char>(what[0] - 'A' + 'a');
  }
  return what;
}

// "program: message" and the pointer to the help, as the tools report a
// usage error.
inline std::string UsageMessage(const std::string& program, const std::string& message) {
  return program + ": " + message + "\nRun " + program + " --help for more information.\n";
}

}  // namespace cli_words
