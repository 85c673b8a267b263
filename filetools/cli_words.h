// The command-line parser's messages in the words of the tools' own: named
// after the program, lower case, and without the parser's stiff phrases.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace filetools {

namespace detail {

// "At Most 2 required but received 3" (from `phrase` on) as "at most 2
// allowed, 3 given", with `lead` in place of the phrase.
inline void RewordCount(std::string& what, const std::string& phrase, const std::string& lead, const std::string& verb) {
  const size_t at = what.find(phrase);
  if (at == std::string::npos) return;
  const auto digits = [&](size_t from) {
    size_t end = from;
    while (end < what.size() && what[end] >= '0' && what[end] <= '9') ++end;
    return end;
  };
  const size_t first = at + phrase.size(), first_end = digits(first);
  const std::string middle = " required but received ";
  if (first_end == first || what.compare(first_end, middle.size(), middle) != 0) return;
  const size_t second = first_end + middle.size(), second_end = digits(second);
  if (second_end == second) return;
  what = what.substr(0, at) + lead + what.substr(first, first_end - first) + " " + verb + ", " +
         what.substr(second, second_end - second) + " given" + what.substr(second_end);
}

inline void RewordPrefix(std::string& what, const std::string& prefix, const std::string& with) {
  if (what.compare(0, prefix.size(), prefix) == 0) what = with + what.substr(prefix.size());
}

}  // namespace detail

inline std::string Reworded(const CLI::Error& e) {
  std::string what = e.what();
  // "FILES: At Most 2 required but received 3" and its kin.
  detail::RewordCount(what, "At Most ", "at most ", "allowed");
  detail::RewordCount(what, "At least ", "at least ", "needed");
  detail::RewordPrefix(what, "The following argument was not expected: ", "unexpected argument: ");
  detail::RewordPrefix(what, "The following arguments were not expected: ", "unexpected argument: ");
  // "Could not convert: --scale = x" as "--scale: x is not a number".
  const std::string convert = "Could not convert: ";
  const size_t equals = what.rfind(" = ");
  if (what.compare(0, convert.size(), convert) == 0 && equals != std::string::npos && equals >= convert.size()) {
    what = what.substr(convert.size(), equals - convert.size()) + ": " + what.substr(equals + 3) + " is not a number";
  }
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

}  // namespace filetools
