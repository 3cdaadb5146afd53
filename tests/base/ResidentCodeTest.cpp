#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/Md5.h"
#include "base/ResidentCode.h"
#include "support/ResidentCodeKb.h"

namespace {

// The digests go through the system's crypto library: its code is what the test lets go.
constexpr const char* kCryptoLibrary = "libcrypto";

std::string DigestsOfManyTexts() {
    std::string all;
    for (int i = 0; i < 200; ++i) {
        all += MD5HexOfNSString("text " + std::to_string(i) + std::string(static_cast<size_t>(i) * 37, 'x'));
    }
    return all;
}

}  // namespace

TEST(ResidentCode, CodeAndReadOnlyDataLetGoLeaveTheResidentSetAndRunTheSameAgain) {
    const std::string before = DigestsOfManyTexts();
    const long residentKb = fwtest::ResidentCodeKb(kCryptoLibrary);
    ASSERT_GT(residentKb, 0) << "the crypto library's code is not loaded";
    const long readOnlyKb = fwtest::ResidentReadOnlyKb(kCryptoLibrary, true);
    const long relocatedKb = fwtest::ResidentReadOnlyKb(kCryptoLibrary, false);
    ASSERT_GT(readOnlyKb, 64) << "the loader read the library's symbols and the digests its tables";
    ASSERT_GT(relocatedKb, 0) << "the library's relocated read-only data";

    EXPECT_GT(base::ReleaseResidentCode({"no-such-library-here", kCryptoLibrary}), 0u);
    // Nothing of it is run meanwhile (no other thread digests here).
    EXPECT_LT(fwtest::ResidentCodeKb(kCryptoLibrary), residentKb);
    EXPECT_LE(fwtest::ResidentCodeKb(kCryptoLibrary), 16);
    // The read-only data the file holds goes too; what the loader wrote (its relocations, made
    // read-only afterwards) stays: given back, it would read as the file's unrelocated bytes.
    EXPECT_LE(fwtest::ResidentReadOnlyKb(kCryptoLibrary, true), readOnlyKb / 4);
    EXPECT_EQ(fwtest::ResidentReadOnlyKb(kCryptoLibrary, false), relocatedKb);

    // Read again from the file, the code computes what it computed before, through tables (its
    // methods' function pointers) the loader relocated.
    EXPECT_EQ(DigestsOfManyTexts(), before);
    EXPECT_GT(fwtest::ResidentCodeKb(kCryptoLibrary), 0);
}

TEST(ResidentCode, NamesThatMatchNoLibraryLetNothingGo) {
    (void)DigestsOfManyTexts();
    const long residentKb = fwtest::ResidentCodeKb(kCryptoLibrary);
    EXPECT_EQ(base::ReleaseResidentCode({}), 0u);
    // An empty part is no name: it must not match every library.
    EXPECT_EQ(base::ReleaseResidentCode({""}), 0u);
    EXPECT_EQ(base::ReleaseResidentCode({"no-such-library-here"}), 0u);
    EXPECT_EQ(fwtest::ResidentCodeKb(kCryptoLibrary), residentKb);
}
