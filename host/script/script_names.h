// The script's names for keys and mouse buttons, in one table that the
// script reader and the session recorder both use: a name the recorder
// writes is always one the reader takes back as the same key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace pc {

// The key a `key` step's words name: Enter, Esc, Backspace, Tab, Up, Down,
// Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1..F12, Ctrl+A..Ctrl+Z (any
// case), or `code N` (a character code) and `code 0 M` (an extended key).
std::optional<Key> ScriptKey(const std::vector<std::string_view>& words);
// The words of a `key` step that gives the program what it reads of `key`:
// its code, and with code 0 its scan code.
std::string ScriptKeyName(Key key);

// A button by name (left, right, middle), as the mouse driver's bit.
std::optional<uint16_t> ScriptButton(std::string_view name);
// " left right": the buttons by name, each after a blank.
std::string ScriptButtonNames(uint16_t bits);

}  // namespace pc
