/*
 * Parses script text line by line into steps for the scripted backend. Each line is split into
 * blank-separated words; the first word picks the step, and the rest are checked and converted.
 * The first line that cannot be read stops the parse, and its number and text are kept.
 */
#include "host/script/script.h"

#include <charconv>
#include <optional>

#include "host/script/script_names.h"
#include "pc/cp437.h"

namespace pc {

namespace {

// Splits on spaces and tabs. A word starting with '#' ends the line, so 'move 1 2 # here' gives
// three words, while a '#' inside a word is kept.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i == start) break;
    if (s[start] == '#') break;  // the rest of the line is a comment
    words.push_back(s.substr(start, i - start));
  }
  return words;
}

// The whole word must be a decimal number: '12x' and '+3' are rejected, and '-3' is accepted.
std::optional<long> Number(std::string_view w) {
  long v = 0;
  auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  return v;
}

// One line into steps; false when it cannot be read.
bool ParseLine(std::string_view line, int number, std::vector<ScriptStep>& out) {
  // Tolerates files with CR LF line ends.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto words = Words(line);
  // A blank or comment-only line yields no step and is not an error.
  if (words.empty()) return true;
  const std::string_view verb = words[0];
  ScriptStep s{};
  s.line = number;
  if (verb == "type") {
    // The rest of the line after one blank, exactly as written.
    const size_t at = line.find("type") + 4;
    std::string_view text = at < line.size() ? line.substr(at + 1) : std::string_view{};
    for (char c : Cp437FromUtf8(text)) {
      s.kind = ScriptStep::Kind::kKey;
      s.key = Key{static_cast<uint8_t>(c), 0};
      out.push_back(s);
    }
    return true;
  }
  const std::vector<std::string_view> args(words.begin() + 1, words.end());
  if (verb == "move") {
    if (args.size() != 2) return false;
    auto x = Number(args[0]), y = Number(args[1]);
    if (!x || !y) return false;
    s.kind = ScriptStep::Kind::kMove;
    s.x = static_cast<int>(*x);
    s.y = static_cast<int>(*y);
    s.has_position = true;
  } else if (verb == "press" || verb == "release" || verb == "click" || verb == "hold") {
    // [BUTTON...] [X Y]: the left button when none is named (none for hold).
    size_t i = 0;
    s.buttons = 0;
    // Leading words that name buttons are ORed together. After them, only nothing or exactly an X
    // and a Y may follow, so 'click right 10 20' is a right click at (10, 20).
    for (; i < args.size() && ScriptButton(args[i]); ++i) s.buttons |= *ScriptButton(args[i]);
    if (s.buttons == 0 && verb != "hold") s.buttons = 1;
    if (args.size() - i == 2) {
      auto x = Number(args[i]), y = Number(args[i + 1]);
      if (!x || !y) return false;
      s.x = static_cast<int>(*x);
      s.y = static_cast<int>(*y);
      s.has_position = true;
    } else if (args.size() != i) {
      return false;
    }
    s.kind = verb == "press"     ? ScriptStep::Kind::kPress
             : verb == "release" ? ScriptStep::Kind::kRelease
             : verb == "click"   ? ScriptStep::Kind::kClick
                                 : ScriptStep::Kind::kHold;
  } else if (verb == "wait") {
    if (args.size() != 1) return false;
    auto n = Number(args[0]);
    // The limit keeps the count within the uint32_t ticks field.
    if (!n || *n < 0 || *n > 100000000) return false;
    s.kind = ScriptStep::Kind::kWait;
    s.ticks = static_cast<uint32_t>(*n);
  } else if (verb == "reads") {
    if (args.size() != 1) return false;
    auto n = Number(args[0]);
    if (!n || *n < 0 || *n > 100000000) return false;
    s.kind = ScriptStep::Kind::kReads;
    s.ticks = static_cast<uint32_t>(*n);
  } else if (verb == "close") {
    if (!args.empty()) return false;
    s.kind = ScriptStep::Kind::kClose;
  } else if (verb == "key") {
    auto k = ScriptKey(args);
    if (!k) return false;
    s.kind = ScriptStep::Kind::kKey;
    s.key = *k;
  } else if (verb == "shot") {
    if (args.size() != 1) return false;
    s.kind = ScriptStep::Kind::kShot;
    s.path = std::string(args[0]);
  } else {
    return false;
  }
  out.push_back(s);
  return true;
}

}  // namespace

ScriptParse ParseScript(std::string_view text) {
  ScriptParse result;
  int number = 0;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    // A final newline ends the loop without adding an empty line, and text without one still gets
    // its last line read.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++number;
    if (!ParseLine(line, number, result.steps)) {
      result.error_line = number;
      result.error_text = std::string(line);
      // Steps already read are dropped, so a failed parse returns none.
      result.steps.clear();
      return result;
    }
  }
  return result;
}

}  // namespace pc
