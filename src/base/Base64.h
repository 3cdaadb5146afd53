#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An empty input gives an empty text.
std::string Base64Encode(const void* bytes, std::size_t length);

// Lenient decoding: walks the text from the start and stops, without error, at the first "=" or
// the first character outside the alphabet (a blank, a line break, ...). Each group of four
// characters gives three bytes, a last group of two or three characters one or two bytes, and a
// dangling single character nothing. Callers that need validity check the length they got.
std::vector<std::uint8_t> Base64Decode(const char* text, std::uint64_t length);
std::vector<std::uint8_t> Base64DecodeString(const std::string& text);

// Strict decoding: false (and an empty output) for a length that is not a multiple of four, a
// character outside the alphabet, or padding anywhere but at the end.
bool Base64DecodeString(const std::string& text, std::vector<std::uint8_t>& out);
