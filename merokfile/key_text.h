// MEROK.KEY as text: one key a line, for people (keys show, keys load) and as
// JSON for scripts.
//
// A line is "F01 on  TEXT", "F01 off TEXT", or "F01 off(N) TEXT" for a flag
// byte N other than 0 and 1 (which the shell takes as off). TEXT is the
// command line: characters 128 to 254 as their code page 437 characters in
// UTF-8, and as \xNN (two hex digits) the control codes 0..31, 127, 255 (a
// no-break space), a space at either end of the line, and a backslash that
// would otherwise be read as the start of such an escape. Only \xNN of those
// codes (00..1F, 20, 5C, 7F, FF) is read as an escape; every other backslash
// and every other \x stands for itself, so C:\DOS\EDIT.EXE and
// c:\tools\xed.com read as they are. Flag words are read without regard to
// case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "merokfile/key_table.h"

namespace merokfile {

// A command line (code page 437 bytes) as TEXT.
std::string EscapeCommand(std::string_view command);

struct Unescaped {
  std::optional<std::string> command;  // code page 437 bytes
  std::string error;
};
// TEXT back to the bytes: \xNN escapes and UTF-8 characters of code page 437.
// Fails on a character outside code page 437 or on bytes that are no UTF-8.
Unescaped UnescapeCommand(std::string_view text);

// "on", "off" or "off(N)".
std::string FlagWord(uint8_t flag);

// The twelve lines of keys show, each ending in a newline.
std::string FormatKeyLines(const KeyTable& table);

struct KeyLinesRead {
  std::optional<KeyTable> table;
  std::string error;  // with the line number
};
// Text in the form of keys show: every key F01..F12 exactly once, in any
// order; blank lines and lines starting with # are skipped.
KeyLinesRead ParseKeyLines(std::string_view text);

// The table as JSON:
// {"keys": [{"key": "F01", "flag": 1, "on": true, "command": "...", "bytes": [..]}, ...],
//  "trailing": [..]}
// "command" is the line in Unicode (code page 437 read as it shows on
// screen above 127; control codes as \u00NN); "bytes" are the stored bytes;
// "trailing" the ignored bytes after the table.
std::string FormatKeyJson(const KeyTable& table);

}  // namespace merokfile
