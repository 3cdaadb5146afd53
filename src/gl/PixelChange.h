#pragma once
// A filter that changes each pixel of its picture from that pixel alone, as the effect describes it
// in its mix description (a JSON object):
//   {"change": "grey-of-largest"}   R, G and B each become the largest of the three; alpha becomes 1
// The effect's program reads its input only at the pixel it writes and its properties change
// nothing of that, so the host may make the change itself wherever it holds the picture's pixels.
//
// The description comes from a library: anything else than the forms above (not JSON, another kind,
// a member missing or of the wrong type) is no change, and the host draws the filter through the
// effect itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct PixelChange {
    enum class Kind { GreyOfLargest };
    Kind kind = Kind::GreyOfLargest;

    // Changes `count` RGBA pixels (8 bits a channel) from `pixels` on in place, as the effect's
    // program draws them into an 8-bit target.
    void apply(uint8_t* pixels, int count) const;
    bool operator==(const PixelChange&) const = default;
};

// The change a description states, or none (with the reason in `why` when given).
std::optional<PixelChange> ReadPixelChange(std::string_view description, std::string* why = nullptr);
