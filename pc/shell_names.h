// The shell's own files, by the names the shell gives them, and the key
// file's signature: one home for what the programs and the file tool share.
#pragma once

#include <string_view>

namespace pc {

constexpr const char* kKeyFileName = "MEROK.KEY";
constexpr const char* kIconLibraryName = "ICONS.DAT";
constexpr const char* kClipboardName = "ICON.TMP";
constexpr const char* kPaletteName = "MEROK.PAL";

// The key file starts with the length-prefixed string "MK-KEY".
constexpr std::string_view kKeyFileSignature{"\x06MK-KEY", 7};

}  // namespace pc
