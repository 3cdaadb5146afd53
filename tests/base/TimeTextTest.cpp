/*
 * Checks the texts made from milliseconds, seconds and frame counts, and the split of a time into
 * hours, minutes, seconds and frames. The expected values pin down where a conversion truncates
 * and where it rounds, how negative times are signed, and what unusable rates give.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/TimeText.h"

namespace {

constexpr std::int64_t kHourMs = 3600000;

TEST(TimeText, MillisecondTexts) {
    EXPECT_EQ(MsToTimeString(-1500), "-00:00:01.500");
    EXPECT_EQ(MsToTimeString(0), "00:00:00.000");
    // Hours do not wrap at a day: 25 h plus 61001 ms is 25 h, 1 min, 1 s and 1 ms.
    EXPECT_EQ(MsToTimeString(25 * kHourMs + 61001), "25:01:01.001");
    EXPECT_EQ(MsToTimeString(100 * kHourMs), "100:00:00.000");
    // Hundredths are cut off, not rounded: 239 ms gives .23, and -999 ms gives .99 behind the
    // sign.
    EXPECT_EQ(MsToTimeStringCs(1239), "00:00:01.23");
    EXPECT_EQ(MsToTimeStringCs(-999), "-00:00:00.99");
    EXPECT_EQ(SecondsToMinuteString(3700), "61:40");
    EXPECT_EQ(SecondsToMinuteString(-5), "-00:05");
    // The most negative value has no positive counterpart; it must still format.
    EXPECT_EQ(MsToTimeString(std::numeric_limits<std::int64_t>::min()).front(), '-');
}

TEST(TimeText, Timecodes) {
    // The last field is a frame number within the second, with two digits at 25 frames per second
    // and three at 120.
    const struct {
        std::int64_t ms;
        double rate;
        const char* text;
    } cases[] = {
        {1000, 25.0, "00:00:01.00"},   {1000, 120.0, "00:00:01.000"},
        {60000, 29.97, "00:00:59.28"},  // 1798 frames grouped by 30
        {-1000, 25.0, "-00:00:01.00"}, {3723000, 24.0, "01:02:03.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MsToTimecode(c.ms, c.rate), c.text) << c.ms << " ms at " << c.rate;
    }
    EXPECT_EQ(FramesToTimecode(1798, 29.97), "00:00:59.28");
    // Without a usable rate the fields are all zero, yet a negative frame count keeps its sign.
    EXPECT_EQ(FramesToTimecode(10, 0.0), "00:00:00.00");
    EXPECT_EQ(FramesToTimecode(-10, 0.0), "-00:00:00.00");
    EXPECT_EQ(FramesToTimecode(10, std::numeric_limits<double>::quiet_NaN()), "00:00:00.00");
}

TEST(TimeText, TimecodeParts) {
    std::int64_t h = -1;
    std::int64_t m = -1;
    std::int64_t s = -1;
    std::int64_t f = -1;
    ASSERT_TRUE(MsToTimecodeParts(3723500, &h, &m, &s, &f, 25.0));
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(f, 13);  // round(3723.5 x 25) = 93088 frames, 93088 mod 25 = 13
    std::int64_t onlyFrame = -1;
    EXPECT_TRUE(MsToTimecodeParts(60000, nullptr, nullptr, nullptr, &onlyFrame, 29.97));
    EXPECT_EQ(onlyFrame, 28);

    // The value -7 marks the outputs, to show that a refused call leaves them as they were.
    h = m = s = f = -7;
    EXPECT_FALSE(MsToTimecodeParts(-1, &h, &m, &s, &f, 25.0));
    EXPECT_FALSE(MsToTimecodeParts(1000, &h, &m, &s, &f, 0.4));
    EXPECT_EQ(h, -7);
    EXPECT_EQ(f, -7);
}

}  // namespace
