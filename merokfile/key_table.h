// MEROK.KEY read strictly (a file cut short is no key file) and written as
// hotcmd writes it; the layout is formats/key_file.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/key_file.h"

namespace merokfile {

struct KeyTable {
  std::array<std::string, formats::kKeyCount> commands;  // bytes, code page 437
  std::array<uint8_t, formats::kKeyCount> flags{};       // as stored
  std::vector<uint8_t> trailing;                 // bytes after the table, ignored

  static bool IsOn(uint8_t flag) { return flag == formats::kFlagOn; }
  bool operator==(const KeyTable&) const = default;
};

struct KeyTableRead {
  std::optional<KeyTable> table;
  std::string error;  // why the bytes are no key file
};

KeyTableRead ParseKeyTable(std::span<const uint8_t> bytes);
// The file as the editor writes it: nothing after the flags. Commands longer
// than 255 characters are cut.
std::vector<uint8_t> SerializeKeyTable(const KeyTable& table);

// "F3", "f03", "F12" -> 0-based key number; nullopt for anything else ("F13").
std::optional<int> KeyNumber(const std::string& name);
// 0 -> "F01".
std::string KeyName(int key);

}  // namespace merokfile
