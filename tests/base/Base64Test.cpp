#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Base64.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace

TEST(Base64, Rfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(plain.data(), plain.size()), encoded);
        std::vector<std::uint8_t> out{1, 2, 3};
        ASSERT_TRUE(Base64DecodeString(encoded, out)) << encoded;
        EXPECT_EQ(out, Bytes(plain));
    }
}

TEST(Base64, AllByteValuesRoundTrip) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(Base64DecodeString(Base64Encode(all.data(), all.size()), out));
    EXPECT_EQ(out, all);
}

TEST(Base64, MalformedTextIsRefused) {
    for (const std::string bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v!A==", "Zm=v", "\xff\xff\xff\xff"}) {
        std::vector<std::uint8_t> out;
        EXPECT_FALSE(Base64DecodeString(bad, out)) << bad;
    }
}
