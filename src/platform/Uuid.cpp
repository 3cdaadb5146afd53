/*
 * Fills 16 bytes from the kernel, overwrites the version and variant bits and prints the result as
 * hex.
 */
#include "platform/Uuid.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
// continues from `filled` until all 16 are there.
void FillRandom(std::array<std::uint8_t, 16>& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The kernel generator is always there on the systems we support.
            std::perror("getrandom");
            std::abort();
        }
        filled += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string GenerateUUIDString() {
    std::array<std::uint8_t, 16> b{};
    FillRandom(b);
    // Keeps the low four bits, so 0xA7 becomes 0x47; the next line turns 0xFF into 0xBF.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    // 32 digits, 4 hyphens and the terminating null.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}
