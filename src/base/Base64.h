#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An empty input gives an empty text.
std::string Base64Encode(const void* bytes, std::size_t length);

// Strict decoding: false (and an empty output) for a length that is not a multiple of four, a
// character outside the alphabet, or padding anywhere but at the end.
bool Base64DecodeString(const std::string& text, std::vector<std::uint8_t>& out);
