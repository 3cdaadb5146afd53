/*
 * Turns a JSON mix description into a TransitionMix and works out, for a given progress, how much
 * of each frame and of the plain colour goes into the output. ReadTransitionMix checks each member
 * it uses before storing it and leaves through refuse at the first that does not fit, so a mix it
 * returns holds values weightsAt can compute with. weightsAt depends on the mix and the progress
 * alone, so frames may be asked for in any order.
 */
#include "gl/TransitionMix.h"

#include <algorithm>
#include <cmath>

#include "base/JsonMember.h"
#include "base/JsonReader.h"

namespace {

// The edges must differ, as their distance is the divisor. weightsAt relies on the phase staying
// below 1 for this: the reader admits at most 0.999.
float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

std::optional<TransitionMix> refuse(std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return std::nullopt;
}

// Both ends of the range are accepted. A null `value` (a missing member) fails like a wrong type,
// and `out` is written only on success.
bool finiteNumber(const rapidjson::Value* value, double low, double high, double* out) {
    if (value == nullptr || !value->IsNumber()) {
        return false;
    }
    const double number = value->GetDouble();
    if (!std::isfinite(number) || number < low || number > high) {
        return false;
    }
    *out = number;
    return true;
}

}  // namespace

MixWeights TransitionMix::weightsAt(double progress) const {
    const float p = std::clamp(static_cast<float>(progress), 0.0f, 1.0f);
    MixWeights weights;
    if (kind == Kind::Crossfade) {
        weights.from = 1.0f - p;
        weights.to = p;
        weights.colour = 0.0f;
        return weights;
    }
    // mix(mix(c, A, s), mix(c, B, t), p) = (1-p)s A + p t B + ((1-p)(1-s) + p(1-t)) c
    const float s = 1.0f - smoothstep(0.0f, 1.0f - phase, p);
    const float t = smoothstep(phase, 1.0f, p);
    // The three weights add up to 1, apart from rounding. With phase 0.5 at progress 0.5, s and t
    // are both 0 and only the colour shows; with phase 0 they are both 0.5, giving 0.25, 0.25 and
    // 0.5.
    weights.from = (1.0f - p) * s;
    weights.to = p * t;
    weights.colour = (1.0f - p) * (1.0f - s) + p * (1.0f - t);
    return weights;
}

std::optional<TransitionMix> ReadTransitionMix(std::string_view description, std::string* why) {
    if (description.empty()) {
        return refuse(why, "no mix description");
    }
    rapidjson::Document doc;
    const JsonReadResult read = ParseJson(description, doc, 4);
    if (!read.ok) {
        return refuse(why, "the mix description is not JSON: " + read.error);
    }
    if (!doc.IsObject()) {
        return refuse(why, "the mix description is not an object");
    }
    const rapidjson::Value* kind = FindJsonMember(doc, "mix");
    if (kind == nullptr || !kind->IsString()) {
        return refuse(why, "the mix description has no text \"mix\"");
    }
    TransitionMix mix;
    const std::string_view name(kind->GetString(), kind->GetStringLength());
    if (name == "crossfade") {
        mix.kind = TransitionMix::Kind::Crossfade;
        // A crossfade has no further members: colour and phase keep their defaults, which
        // weightsAt does not read for this kind.
        return mix;
    }
    if (name != "dip") {
        return refuse(why, "the mix \"" + std::string(name) + "\" is not known");
    }
    mix.kind = TransitionMix::Kind::Dip;
    const rapidjson::Value* colour = FindJsonMember(doc, "colour");
    if (colour == nullptr || !colour->IsArray() || colour->Size() != 3) {
        return refuse(why, "the dip's \"colour\" is not three numbers");
    }
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        double channel = 0.0;
        if (!finiteNumber(&(*colour)[i], 0.0, 1.0, &channel)) {
            return refuse(why, "a channel of the dip's \"colour\" is not a number from 0 to 1");
        }
        mix.colour[i] = static_cast<float>(channel);
    }
    double phase = 0.0;
    // The incoming frame's fade starts at the phase and ends at 1: a phase of 1 or more has none.
    if (!finiteNumber(FindJsonMember(doc, "phase"), 0.0, 0.999, &phase)) {
        return refuse(why, "the dip's \"phase\" is not a number from 0 to below 1");
    }
    mix.phase = static_cast<float>(phase);
    return mix;
}
