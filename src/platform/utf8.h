// UTF-8, the text form used everywhere inside the program; files convert at their boundary.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);
