// MEROK.KEY: the command lines and on/off flags of F1 to F12.
//
//   byte 6, the characters "MK-KEY"
//   12 command lines, F1 first: a length byte n and exactly n characters
//      (code page 437 as they are, control codes included)
//   12 flag bytes: 0 off, 1 on; any other value counts as off
//
// Nothing follows; a reader ignores bytes after the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace merokfile {

constexpr int kKeyCount = 12;
constexpr size_t kMaxCommandLength = 255;
constexpr uint8_t kFlagOff = 0;
constexpr uint8_t kFlagOn = 1;

struct KeyTable {
  std::array<std::string, kKeyCount> commands;  // bytes, code page 437
  std::array<uint8_t, kKeyCount> flags{};       // as stored
  std::vector<uint8_t> trailing;                 // bytes after the table, ignored

  static bool IsOn(uint8_t flag) { return flag == kFlagOn; }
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
