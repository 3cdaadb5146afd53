#include <gtest/gtest.h>

#include <random>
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

// Refused wherever the fault lies (the first, a middle or the last group), with nothing decoded
// left in the output.
TEST(Base64, MalformedTextIsRefused) {
    for (const std::string bad :
         {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v!A==", "Zm=v", "\xff\xff\xff\xff", "!m9vZm9vZm9v",
          "Zm9vZ=9vZm9v", "Zm9vZm9=Zm9v", "Zm9vZm9vZm\x80v", "Zm9vZm9vZ=A="}) {
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_FALSE(Base64DecodeString(bad, out)) << bad;
        EXPECT_TRUE(out.empty()) << bad;
    }
}

// ---- lenient decoding ----

TEST(Base64Lenient, Rfc4648VectorsWithAndWithoutPadding) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64DecodeString(encoded), Bytes(plain)) << encoded;
        std::string bare = encoded;
        while (!bare.empty() && bare.back() == '=') {
            bare.pop_back();
        }
        EXPECT_EQ(Base64Decode(bare.data(), bare.size()), Bytes(plain)) << bare;
    }
    EXPECT_TRUE(Base64Decode(nullptr, 4).empty());
}

TEST(Base64Lenient, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9v YmFy", "foo"},       // a blank after a whole group
        {"Zm 9vYmFy", "f"},         // a blank after two characters: the one byte they carry
        {"Zm9v\nYmFy", "foo"},      // a line break
        {"Zg==Zm9v", "f"},          // padding ends the data even when more follows
        {"Zm9vY", "foo"},           // a dangling single character gives nothing
        {"Zm9v@@@@", "foo"},
        {"@@@@", ""},
    };
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(Base64DecodeString(text), Bytes(plain)) << text;
    }
    // A text wrapped after 76 characters keeps only its first line's bytes.
    std::vector<std::uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    std::string wrapped = Base64Encode(data.data(), data.size());
    wrapped.insert(76, "\r\n");
    EXPECT_EQ(Base64DecodeString(wrapped), std::vector<std::uint8_t>(data.begin(), data.begin() + 57));
    // The strict checker still refuses what the lenient one reads partly.
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(Base64DecodeString(std::string("@@@@"), out));
}

TEST(Base64Lenient, RandomRoundTripsAreExact) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint8_t> bytes(random() % 70);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        const std::string text = Base64Encode(bytes.data(), bytes.size());
        ASSERT_EQ(Base64DecodeString(text), bytes) << text;
    }
}
