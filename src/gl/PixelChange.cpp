/*
 * Turns a short JSON description into a PixelChange and makes that change in place on RGBA bytes.
 * Reading goes check by check, and each failed check leaves through one helper, so the caller gets
 * either a complete change or none with a reason. Applying picks the loop by kind, so a further
 * kind needs both a name accepted in the reader and a case in the switch.
 */
#include "gl/PixelChange.h"

#include <algorithm>

#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "gl/ProcessorLoops.h"

namespace {

std::optional<PixelChange> refusePixelChange(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return std::nullopt;
}

// The largest of a pixel's R, G and B in all three, alpha opaque: the program's max() of the
// normalised levels is one of the levels, which the 8-bit target holds again exactly.
inline __attribute__((always_inline)) void greyOfLargestBody(uint8_t* __restrict pixels, int count) {
    for (int i = 0; i < count; ++i) {
        uint8_t* pixel = pixels + static_cast<ptrdiff_t>(i) * 4;
        // All three channels are read before any is written. A pixel (10, 200, 30, 128) becomes
        // (200, 200, 200, 255).
        const uint8_t largest = std::max(pixel[0], std::max(pixel[1], pixel[2]));
        pixel[0] = largest;
        pixel[1] = largest;
        pixel[2] = largest;
        pixel[3] = 255;
    }
}

// The body is forced inline so that its loop is built with this function's vectorising options.
FW_LOOP_VECTORIZE void greyOfLargest(uint8_t* pixels, int count) {
    greyOfLargestBody(pixels, count);
}

}  // namespace

void PixelChange::apply(uint8_t* pixels, int count) const {
    if (pixels == nullptr || count <= 0) {
        return;
    }
    switch (kind) {
        case Kind::GreyOfLargest:
            greyOfLargest(pixels, count);
            return;
    }
}

std::optional<PixelChange> ReadPixelChange(std::string_view description, std::string* why) {
    if (description.empty()) {
        return refusePixelChange(why, "no change description");
    }
    rapidjson::Document doc;
    const JsonReadResult read = ParseJson(description, doc, 4);
    if (!read.ok) {
        return refusePixelChange(why, "the change description is not JSON: " + read.error);
    }
    // Text such as `[1]` or `3` parses as JSON but has no members to look up.
    if (!doc.IsObject()) {
        return refusePixelChange(why, "the change description is not an object");
    }
    const rapidjson::Value* kind = FindJsonMember(doc, "change");
    if (kind == nullptr || !kind->IsString()) {
        return refusePixelChange(why, "the change description has no text \"change\"");
    }
    // Taking the stored length keeps a zero character inside the text from cutting the name short
    // and letting it match.
    const std::string_view name(kind->GetString(), kind->GetStringLength());
    if (name != "grey-of-largest") {
        return refusePixelChange(why, "the change \"" + std::string(name) + "\" is not known");
    }
    return PixelChange{PixelChange::Kind::GreyOfLargest};
}
