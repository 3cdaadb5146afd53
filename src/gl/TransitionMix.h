#pragma once
// A transition that mixes its two frames point by point, as the effect describes it in its mix
// description (a JSON object):
//   {"mix": "crossfade"}                                   mix(from, to, p)
//   {"mix": "dip", "colour": [r, g, b], "phase": f}        mix(mix(c, from, 1 - smoothstep(0, 1 - f, p)),
//                                                              mix(c, to, smoothstep(f, 1, p)), p)
// with p the progress, c the colour (channels 0..1) and 0 <= f < 1. Either way each output pixel is
// from x wFrom + to x wTo + c x wColour, the weights depending on p alone, so the host may draw it
// from the two pictures in one pass of its own. The mix stated is the whole effect: an effect whose
// properties change what it draws states none.
//
// The description comes from a library: anything else than the forms above (not JSON, another
// kind, a member missing, of the wrong type or out of range) is no mix, and the host draws the
// effect through the effect itself.

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct MixWeights {
    float from = 1.0f;
    float to = 0.0f;
    float colour = 0.0f;
};

struct TransitionMix {
    enum class Kind { Crossfade, Dip };
    Kind kind = Kind::Crossfade;
    std::array<float, 3> colour{0.0f, 0.0f, 0.0f};
    float phase = 0.0f;

    // The weights at a progress (clamped to 0..1), in the single precision the effects' programs use.
    MixWeights weightsAt(double progress) const;
};

// The mix a description states, or none (with the reason in `why` when given).
std::optional<TransitionMix> ReadTransitionMix(std::string_view description, std::string* why = nullptr);

