// Code page 437, the character set of the screen font and of the keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The code of a Unicode character in code page 437, if it has one.
std::optional<uint8_t> Cp437FromUnicode(char32_t c);
// The characters of UTF-8 text; broken sequences are dropped.
std::u32string DecodeUtf8(std::string_view utf8);
// UTF-8 text as code page 437 codes; characters outside the code page are dropped.
std::string Cp437FromUtf8(std::string_view utf8);
// Text typed at a keyboard, as a DOS keyboard driver gives it: code page
// 437, with the section and pilcrow signs at 15h and 14h, where the code
// page shows them. Characters outside the code page are not typed.
std::string Cp437FromTyped(std::string_view utf8);
// The Unicode character of a code at or above 128; below that, the ASCII code.
char32_t UnicodeFromCp437(uint8_t code);

}  // namespace pc
