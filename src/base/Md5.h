#pragma once
// MD5 digests (RFC 1321), used to name files by content and to sign update requests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The 16-byte digest of `length` bytes.
void ComputeMD5(const void* bytes, std::size_t length, std::uint8_t digest[16]);
// The digest of a zero-terminated text as 32 upper-case hex digits and a zero byte in `hex`.
void GetMD5HexDigest(const char* text, char hex[33]);
// The digest of the text's bytes as 32 upper-case hex digits.
std::string MD5HexOfNSString(std::string_view text);
