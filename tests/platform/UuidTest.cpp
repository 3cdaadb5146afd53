/*
 * Generates 200 identifiers and checks the layout of each and that none repeats.
 */
#include "platform/Uuid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

TEST(Uuid, UpperCaseVersion4Text) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string u = GenerateUUIDString();
        ASSERT_EQ(u.size(), 36u);
        for (std::size_t k = 0; k < u.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                EXPECT_EQ(u[k], '-') << u;
            } else {
                // isxdigit also accepts a to f, so lower case needs its own check.
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(u[k])) &&
                            !std::islower(static_cast<unsigned char>(u[k])))
                    << u;
            }
        }
        // Index 14 holds the version digit, index 19 the variant, whose top bits 10 allow only 8,
        // 9, A or B.
        EXPECT_EQ(u[14], '4') << u;
        EXPECT_NE(std::string("89AB").find(u[19]), std::string::npos) << u;
        EXPECT_TRUE(seen.insert(u).second) << "repeated uuid " << u;
    }
}
