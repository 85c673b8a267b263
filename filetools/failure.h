// The file tools' exit codes and the refusal that carries one: a command
// that cannot go on throws a Failure with the message for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace filetools {

// Exit codes scripts can test.
constexpr int kExitDone = 0;
constexpr int kExitBadInput = 1;  // a file unreadable, in the wrong format, too many icons, read-only
constexpr int kExitBadUsage = 2;  // unknown subcommand or option, no such key, bad scale

class Failure : public std::runtime_error {
 public:
  Failure(int exit_code, const std::string& message) : std::runtime_error(message), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

[[noreturn]] inline void BadInput(const std::string& message) { throw Failure(kExitBadInput, message); }
[[noreturn]] inline void BadUsage(const std::string& message) { throw Failure(kExitBadUsage, message); }

}  // namespace filetools
