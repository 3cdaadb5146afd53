/*
 * Checks a growable byte buffer that also carries audio fields such as the channel count, sample
 * size, position and end mark. The tests compare whole byte contents after each change of size,
 * then check that clearing keeps both the capacity and the fields. The last one shows that a copy
 * has storage of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AudioSampleBuffer.h"

namespace {

// Copies the bytes out, so that a comparison covers the length as well as the contents and a
// failure prints both.
std::vector<std::uint8_t> bytesOf(const AudioSampleBuffer& b) {
    return std::vector<std::uint8_t>(b.data(), b.data() + b.size());
}

// The defaults describe stereo with four bytes a sample, the size of a 32-bit float.
TEST(AudioSampleBuffer, NewBufferIsEmptyStereoFloat) {
    const AudioSampleBuffer b;
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.getChannels(), 2);
    EXPECT_EQ(b.getFormatSize(), 4);
    EXPECT_EQ(b.samplePosition, 0);
    EXPECT_FALSE(b.getIsEndFrame());
}

TEST(AudioSampleBuffer, SizeChangesKeepLeadingBytesAndZeroNewOnes) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(AudioSampleBuffer&);
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"resize up zero-fills only the added bytes",
         [](AudioSampleBuffer& b) { b.resize(6); },
         {1, 2, 3, 4, 0, 0}},
        {"resize down keeps the leading bytes", [](AudioSampleBuffer& b) { b.resize(2); }, {1, 2}},
        {"fill sets every byte, old ones too", [](AudioSampleBuffer& b) { b.fill(0x7F, 8); },
         std::vector<std::uint8_t>(8, 0x7F)},
        {"fill can shrink", [](AudioSampleBuffer& b) { b.fill(9, 1); }, {9}},
        {"append of nothing changes nothing",
         [](AudioSampleBuffer& b) { b.append(static_cast<const std::uint8_t*>(nullptr), 0); },
         {1, 2, 3, 4}},
        {"append puts the bytes last, in order",
         [](AudioSampleBuffer& b) {
             const std::uint8_t more[] = {7, 8, 9};
             b.append(more, 3);
         },
         {1, 2, 3, 4, 7, 8, 9}},
        {"one-byte append", [](AudioSampleBuffer& b) { b.append(std::uint8_t{0xAB}); }, {1, 2, 3, 4, 0xAB}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new buffer holding 1, 2, 3, 4, so the cases do not depend on
        // their order.
        AudioSampleBuffer b;
        const std::uint8_t start[] = {1, 2, 3, 4};
        b.append(start, 4);
        c.change(b);
        EXPECT_EQ(bytesOf(b), c.expected) << c.what;
    }
}

TEST(AudioSampleBuffer, ClearAndReserveKeepCapacityWithoutTouchingFields) {
    AudioSampleBuffer b;
    b.setChannels(6);
    b.setFormatSize(2);
    b.setIsEndFrame(true);
    b.samplePosition = 12345;
    // Growing to 4096 bytes first gives the buffer a capacity worth keeping; without it the later
    // comparisons would prove little.
    b.resize(4096);
    const size_t capacity = b.capacity();
    // Clearing sets the size to 0 but keeps the allocation for reuse. The fields survive too, so
    // code that reuses a buffer must set the end mark and position itself.
    b.clear();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.capacity(), capacity);
    EXPECT_EQ(b.getChannels(), 6);
    EXPECT_EQ(b.getFormatSize(), 2);
    EXPECT_TRUE(b.getIsEndFrame());
    EXPECT_EQ(b.samplePosition, 12345);

    b.reserve(10);
    EXPECT_EQ(b.capacity(), capacity) << "reserve below the capacity must not shrink";
    b.resize(0);
    EXPECT_EQ(b.capacity(), capacity);
    b.reserve(capacity * 2);
    // Growth is checked with "at least", since a container may reserve more than it was asked for.
    // Reserving does not change the size.
    EXPECT_GE(b.capacity(), capacity * 2);
    EXPECT_EQ(b.size(), 0u);
}

TEST(AudioSampleBuffer, CopiesAreIndependentValues) {
    AudioSampleBuffer a;
    a.fill(5, 4);
    a.setChannels(1);
    a.samplePosition = 7;
    AudioSampleBuffer copy = a;
    // Writing through the original after the copy would show up in the copy if the two shared
    // their bytes.
    a.data()[0] = 99;
    EXPECT_EQ(copy.data()[0], 5);
    EXPECT_EQ(copy.getChannels(), 1);
    EXPECT_EQ(copy.samplePosition, 7);
}

}  // namespace
