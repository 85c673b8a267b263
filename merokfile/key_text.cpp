/*
 * Converts a key table's command lines between their stored code page 437 bytes and an editable
 * UTF-8 text form, and writes the whole table either one line per key or as JSON. EscapeCommand
 * and UnescapeCommand are inverse halves that share EscapeAt to decide which backslashes start
 * escapes, so text written by one reads back through the other to the same bytes. FormatKeyLines
 * builds its lines from FlagWord and EscapeCommand. ParseKeyLines reads that same form: it splits
 * each line into key, flag word and text, and passes the text to UnescapeCommand. It returns
 * either a complete table or a single error naming the line. FormatKeyJson writes the same table
 * for scripts, giving each command as Unicode text beside its raw bytes.
 */
#include "merokfile/key_text.h"

#include <cctype>
#include <cstdio>

#include "pc/cp437.h"

namespace merokfile {

namespace {

// Picks 1 to 4 bytes by the code point's range. For example U+00C7 is below 0x800, so it becomes
// 0xC0|(0xC7>>6) = 0xC3 and 0x80|(0xC7&0x3F) = 0x87.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One UTF-8 character from text at i; advances i. nullopt for a malformed
// or overlong sequence.
std::optional<char32_t> NextUtf8(std::string_view text, size_t& i) {
  const auto b = static_cast<uint8_t>(text[i]);
  int extra = 0;
  char32_t c = 0;
  if (b < 0x80) {
    ++i;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    c = b & 0x07;
  } else {
    return std::nullopt;
  }
  // The lead byte at i needs extra more bytes after it, so size - i must exceed extra. A two-byte
  // lead as the last byte leaves size - i = 1, which is not more than 1, so it fails. Callers must
  // keep i < size.
  if (text.size() - i <= static_cast<size_t>(extra)) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto cont = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
    if ((cont & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (cont & 0x3F);
  }
  // kLeast[extra] is the smallest value that needs that many bytes, so an overlong form is
  // refused. For example C0 80 decodes to 0, which is below 0x80. Surrogates and values above
  // 0x10FFFF are refused too, and i moves only on success.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  i += static_cast<size_t>(extra) + 1;
  return c;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only meaningful after IsHex. `| 0x20` lower-cases a letter, so 'B' becomes 'b' and gives 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The codes that keys show writes as \xNN: control codes, 127, 255, the
// blank (escaped at either end of a line) and the backslash itself.
bool EscapedCode(int code) { return code < 0x20 || code == 0x7F || code == 0xFF || code == ' ' || code == '\\'; }

// Whether text at i starts with \xNN for one of those codes. Any other \x
// is text as it stands, so DOS paths such as C:\TOOLS\xed.com read as typed.
bool EscapeAt(std::string_view text, size_t i) {
  // The size check keeps i+1..i+3 in range; i must not exceed the size. "\x1B" is an escape
  // because 0x1B is a control code. "\xed" is not, because 0xED is not one of EscapedCode's codes.
  return text.size() - i >= 4 && text[i] == '\\' && text[i + 1] == 'x' && IsHex(text[i + 2]) && IsHex(text[i + 3]) &&
         EscapedCode(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
}

// Always two upper-case hex digits, so 13 becomes "\x0D"; EscapeAt accepts either case when
// reading.
std::string HexEscape(uint8_t b) {
  char s[8];
  std::snprintf(s, sizeof s, "\\x%02X", b);
  return s;
}

std::string ParseError(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

}  // namespace

std::string EscapeCommand(std::string_view command) {
  std::string out;
  for (size_t i = 0; i < command.size(); ++i) {
    const auto b = static_cast<uint8_t>(command[i]);
    // True for the first and the last byte; a one-byte command is both.
    const bool at_end = i == 0 || i + 1 == command.size();
    // A backslash is escaped only when the bytes after it would read as an escape. The bytes
    // `\x0D` (backslash, x, 0, D) are written as `\x5Cx0D`, which reads back as a backslash
    // followed by "x0D". 0xFF is escaped here rather than mapped below.
    if (b < 0x20 || b == 0x7F || b == 0xFF || (b == ' ' && at_end) || (b == '\\' && EscapeAt(command, i))) {
      out += HexEscape(b);
    } else if (b >= 0x80) {
      // Only bytes 0x80..0xFE reach this branch and are shown as their code page 437 character.
      AppendUtf8(out, pc::UnicodeFromCp437(b));
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

Unescaped UnescapeCommand(std::string_view text) {
  Unescaped result;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // Escapes are tried first at each position; anything else is decoded as one UTF-8 character.
    if (EscapeAt(text, i)) {
      out.push_back(static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3])));
      i += 4;
      continue;
    }
    const auto c = NextUtf8(text, i);
    if (!c) {
      result.error = "the text is not valid UTF-8";
      return result;
    }
    // Plain ASCII goes through the code page lookup too. The first character without a code stops
    // the parse and names it, for example "U+20AC", with command left empty.
    const auto code = pc::Cp437FromUnicode(*c);
    if (!code) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*c));
      result.error = std::string("the character ") + name + " has no code page 437 code";
      return result;
    }
    out.push_back(static_cast<char>(*code));
  }
  result.command = std::move(out);
  return result;
}

std::string FlagWord(uint8_t flag) {
  // Any other byte keeps its number in the word, e.g. 5 becomes "off(5)", so ParseKeyLines can
  // store the same byte again.
  if (flag == formats::kFlagOn) return "on";
  if (flag == formats::kFlagOff) return "off";
  return "off(" + std::to_string(flag) + ")";
}

std::string FormatKeyLines(const KeyTable& table) {
  std::string out;
  for (int k = 0; k < formats::kKeyCount; ++k) {
    const auto index = static_cast<size_t>(k);
    std::string line = KeyName(k) + " " + FlagWord(table.flags[index]);
    const std::string text = EscapeCommand(table.commands[index]);
    if (!text.empty()) {
      // Pads the key and flag to seven characters so the command texts line up: a six-character
      // "F01 on" gains one space, while "F01 off" already has seven. An empty command gets no
      // padding or trailing space.
      line.resize(std::max<size_t>(line.size(), 7), ' ');
      line += " " + text;
    }
    out += line + "\n";
  }
  return out;
}

KeyLinesRead ParseKeyLines(std::string_view text) {
  KeyLinesRead result;
  KeyTable table;
  std::array<bool, formats::kKeyCount> seen{};
  int line_number = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line is read even without a final newline.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t start = line.find_first_not_of(" \t");
    // Blank and # lines are skipped but still counted, so error line numbers match the file.
    if (start == std::string_view::npos || line[start] == '#') continue;
    line.remove_prefix(start);

    // Only a space ends the key name. "F01" alone leaves the rest empty and fails at the flag
    // word.
    const size_t key_end = line.find(' ');
    const std::string key_name(line.substr(0, key_end));
    const auto key = KeyNumber(key_name);
    if (!key) {
      result.error = ParseError(line_number, "\"" + key_name + "\" is no key; keys are F01 to F12");
      return result;
    }
    const auto index = static_cast<size_t>(*key);
    if (seen[index]) {
      result.error = ParseError(line_number, KeyName(*key) + " appears twice");
      return result;
    }
    seen[index] = true;
    std::string_view rest = key_end == std::string_view::npos ? std::string_view{} : line.substr(key_end);
    // find_first_not_of gives npos when the rest is all spaces; min turns that into clearing the
    // rest. The same holds at the next step, where the spaces before TEXT are dropped, which is
    // why EscapeCommand escapes a leading blank.
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    const size_t flag_end = rest.find(' ');
    const std::string_view word = rest.substr(0, flag_end);
    rest = flag_end == std::string_view::npos ? std::string_view{} : rest.substr(flag_end);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));

    // The flag word without regard to case: on, ON, Off(5).
    std::string lower(word);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::optional<int> flag;
    if (lower == "on") {
      flag = formats::kFlagOn;
    } else if (lower == "off") {
      flag = formats::kFlagOff;
    } else if (lower.size() > 5 && lower.size() <= 8 && lower.compare(0, 4, "off(") == 0 && lower.back() == ')') {
      int n = 0;
      bool digits = true;
      for (char c : lower.substr(4, lower.size() - 5)) {
        digits = digits && c >= '0' && c <= '9';
        // n is built even from non-digits, but digits then stays false and n is ignored.
        n = n * 10 + (c - '0');
      }
      // Any byte up to 255 except the on value is accepted. "off(N)" naming the off value itself
      // stores the same byte as "off".
      if (digits && n <= 255 && n != formats::kFlagOn) flag = n;
    }
    if (!flag) {
      result.error = ParseError(line_number, std::string(1, '"').append(word).append("\" is no flag; write on, off or off(N)"));
      return result;
    }
    Unescaped command = UnescapeCommand(rest);
    if (!command.command) {
      result.error = ParseError(line_number, command.error);
      return result;
    }
    // The limit counts the unescaped bytes, so each \xNN counts as one.
    if (command.command->size() > formats::kMaxCommandLength) {
      result.error = ParseError(line_number, "the command line of " + KeyName(*key) + " is " +
                                                 std::to_string(command.command->size()) +
                                                 " characters long; at most 255 fit");
      return result;
    }
    table.commands[index] = std::move(*command.command);
    table.flags[index] = static_cast<uint8_t>(*flag);
  }
  // The table is only set after every key has been seen; any error returns no table at all.
  for (int k = 0; k < formats::kKeyCount; ++k) {
    if (!seen[static_cast<size_t>(k)]) {
      result.error = "the text has no line for " + KeyName(k) + "; every key F01 to F12 needs one";
      return result;
    }
  }
  result.table = std::move(table);
  return result;
}

namespace {

void AppendJsonString(std::string& out, std::string_view command) {
  out.push_back('"');
  for (char ch : command) {
    const auto b = static_cast<uint8_t>(ch);
    if (b == '"' || b == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(b));
    } else if (b < 0x20 || b == 0x7F) {
      char s[8];
      std::snprintf(s, sizeof s, "\\u%04x", b);
      out += s;
    } else {
      AppendUtf8(out, pc::UnicodeFromCp437(b));
    }
  }
  out.push_back('"');
}

// Decimal byte values separated by ", "; an empty input gives "[]".
void AppendJsonBytes(std::string& out, std::string_view bytes) {
  out.push_back('[');
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(static_cast<uint8_t>(bytes[i]));
  }
  out.push_back(']');
}

}  // namespace

std::string FormatKeyJson(const KeyTable& table) {
  std::string out = "{\n  \"keys\": [\n";
  for (int k = 0; k < formats::kKeyCount; ++k) {
    const auto index = static_cast<size_t>(k);
    const uint8_t flag = table.flags[index];
    out += "    {\"key\": \"" + KeyName(k) + "\", \"flag\": " + std::to_string(flag) +
           ", \"on\": " + (KeyTable::IsOn(flag) ? "true" : "false") + ", \"command\": ";
    AppendJsonString(out, table.commands[index]);
    out += ", \"bytes\": ";
    AppendJsonBytes(out, table.commands[index]);
    // Only the last key's object has no comma, which keeps the array valid JSON.
    out += k + 1 < formats::kKeyCount ? "},\n" : "}\n";
  }
  out += "  ],\n  \"trailing\": ";
  // The trailing bytes are viewed as chars so AppendJsonBytes can print them.
  AppendJsonBytes(out, std::string_view(reinterpret_cast<const char*>(table.trailing.data()), table.trailing.size()));
  out += "\n}\n";
  return out;
}

}  // namespace merokfile
