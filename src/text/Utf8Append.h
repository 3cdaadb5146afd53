#pragma once
// Appends one code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.

#include <string>

void AppendUtf8(std::string& out, char32_t codePoint);
