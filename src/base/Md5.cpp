/*
 * Hashes bytes with OpenSSL and writes the digest as hex; both text functions go through
 * ComputeMD5.
 */
#include "base/Md5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

#include "base/CLog.h"

void ComputeMD5(const void* bytes, std::size_t length, std::uint8_t digest[16]) {
    std::memset(digest, 0, 16);
    unsigned int size = 0;
    // Failure shows only in the log and as a zeroed digest, which prints as 32 zeros.
    if (EVP_Digest(bytes, length, digest, &size, EVP_md5(), nullptr) != 1 || size != 16) {
        FW_LOG(LOG_ERROR, "MD5 digest is unavailable");
        std::memset(digest, 0, 16);
    }
}

void GetMD5HexDigest(const char* text, char hex[33]) {
    std::memset(hex, 0, 33);
    std::uint8_t digest[16] = {};
    ComputeMD5(text, text == nullptr ? 0 : std::strlen(text), digest);
    for (int i = 0; i < 16; ++i) {
        // Each zero byte is overwritten by the next pair; the last stays at hex[32].
        std::snprintf(hex + 2 * i, 3, "%2.2X", digest[i]);
    }
}

std::string MD5HexOfNSString(std::string_view text) {
    std::uint8_t digest[16] = {};
    ComputeMD5(text.data(), text.size(), digest);
    char hex[33] = {};
    for (int i = 0; i < 16; ++i) {
        std::snprintf(hex + 2 * i, 3, "%02X", digest[i]);
    }
    return std::string(hex, 32);
}
