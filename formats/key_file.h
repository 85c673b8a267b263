// MEROK.KEY: the command lines and on/off flags of F1 to F12, as the shell
// reads them.
//
//   0       1 byte     6, the length of the signature
//   1       6 bytes    "MK-KEY"
//   7       ...        12 command lines, F1 first: a length byte n and exactly
//                      n characters (code page 437 as they are, control codes
//                      included)
//   then    12 bytes   flags: 0 off, 1 on; any other value counts as off
//
// 31 bytes when every line is empty. A reader ignores bytes after the flags.
// hotcmd reads it leniently (a file cut short keeps what it holds), merokfile
// strictly; both go by this description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace formats {

constexpr const char* kKeyFileName = "MEROK.KEY";

// The signature: the length-prefixed string "MK-KEY".
constexpr std::string_view kKeyFileSignature{"\x06MK-KEY", 7};

constexpr int kKeyCount = 12;
// A command line is a length-prefixed string.
constexpr size_t kMaxCommandLength = 255;
constexpr uint8_t kFlagOff = 0;
constexpr uint8_t kFlagOn = 1;

// The file of twelve empty lines.
constexpr size_t kEmptyKeyFileBytes = kKeyFileSignature.size() + kKeyCount + kKeyCount;
static_assert(kEmptyKeyFileBytes == 31);

}  // namespace formats
