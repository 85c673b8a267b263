/*
 * Converts between MEROK.KEY bytes and KeyTable, and between key names and 0-based key numbers. A
 * parse expects a length byte equal to the signature's length and then its characters, one
 * length-prefixed command per key, then one flag byte per key; anything left is kept as trailing.
 * Serializing writes the same layout with each command cut to kMaxCommandLength and nothing after
 * the flags.
 */
#include "merokfile/key_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "formats/key_file.h"

namespace merokfile {

namespace {

// The signature's characters, after its length byte.
constexpr std::string_view kSignature = formats::kKeyFileSignature.substr(1);

}  // namespace

KeyTableRead ParseKeyTable(std::span<const uint8_t> bytes) {
  KeyTableRead result;
  if (bytes.size() < 1 + kSignature.size() || bytes[0] != kSignature.size() ||
      !std::equal(kSignature.begin(), kSignature.end(), bytes.begin() + 1)) {
    result.error = "not a key file (it does not start with the signature MK-KEY)";
    return result;
  }
  KeyTable table;
  size_t at = 1 + kSignature.size();
  for (int k = 0; k < formats::kKeyCount; ++k) {
    if (at >= bytes.size()) {
      result.error = "the key file ends before the command line of " + KeyName(k);
      return result;
    }
    const size_t length = bytes[at++];
    // After the check above and the increment, at is at most size, so the subtraction cannot wrap.
    if (bytes.size() - at < length) {
      result.error = "the key file ends inside the command line of " + KeyName(k);
      return result;
    }
    table.commands[static_cast<size_t>(k)].assign(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
  }
  // at is at most size after the loop, so this subtraction cannot wrap either; a file that ends
  // inside the flags is refused whole.
  if (bytes.size() - at < formats::kKeyCount) {
    result.error = "the key file ends before the on/off flags";
    return result;
  }
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), formats::kKeyCount, table.flags.begin());
  at += formats::kKeyCount;
  table.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  result.table = std::move(table);
  return result;
}

std::vector<uint8_t> SerializeKeyTable(const KeyTable& table) {
  // Sized ahead from the cut lengths: with all commands empty and K keys it is 1 + 6 + K + K bytes
  // for the signature MK-KEY.
  size_t size = 1 + kSignature.size() + formats::kKeyCount;
  for (const std::string& command : table.commands) size += 1 + std::min(command.size(), formats::kMaxCommandLength);
  std::vector<uint8_t> out(size);
  size_t at = 0;
  out[at++] = static_cast<uint8_t>(kSignature.size());
  for (char c : kSignature) out[at++] = static_cast<uint8_t>(c);
  for (const std::string& command : table.commands) {
    const size_t length = std::min(command.size(), formats::kMaxCommandLength);
    out[at++] = static_cast<uint8_t>(length);
    for (size_t i = 0; i < length; ++i) out[at++] = static_cast<uint8_t>(command[i]);
  }
  for (uint8_t flag : table.flags) out[at++] = flag;
  return out;
}

std::optional<int> KeyNumber(const std::string& name) {
  // Two or three characters after an upper or lower F: "f03" passes, "F012" fails the length test
  // and "F0" fails the range test below.
  if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f')) return std::nullopt;
  int n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
    n = n * 10 + (name[i] - '0');
  }
  if (n < 1 || n > formats::kKeyCount) return std::nullopt;
  return n - 1;
}

std::string KeyName(int key) {
  char name[16];
  // Always two digits: key 0 gives F01 and key 11 gives F12.
  std::snprintf(name, sizeof name, "F%02d", key + 1);
  return name;
}

}  // namespace merokfile
