#pragma once
// The frame every transition program shares: the outgoing image on "from", the incoming one on "to",
// "progress", and a few helpers. Most programs add a colour function transition(uv) that the common
// main calls at texuv; a few bring their own main.

#define FW_TRANSITION_HEAD                                                                   \
    "#version 330\n"                                                                         \
    "uniform sampler2D from;\n"                                                              \
    "uniform sampler2D to;\n"                                                                \
    "uniform float progress;\n"                                                              \
    "in vec2 texuv;\n"                                                                       \
    "out vec4 out_color;\n"                                                                  \
    "const float PI = 3.141592653589793;\n"                                                  \
    "vec4 getFromColor(vec2 uv) { return texture(from, uv); }\n"                             \
    "vec4 getToColor(vec2 uv) { return texture(to, uv); }\n"                                 \
    "float smoothstepDown(float hi, float lo, float x) { return 1.0 - smoothstep(lo, hi, x); }\n" \
    "float rand(vec2 co) { return fract(sin(dot(co, vec2(12.9898, 78.233))) * 43758.5453); }\n"   \
    "float exponentialInOut(float t) {\n"                                                    \
    "    if (t == 0.0 || t == 1.0) return t;\n"                                              \
    "    return t < 0.5 ? 0.5 * pow(2.0, 20.0 * t - 10.0) : 1.0 - 0.5 * pow(2.0, 10.0 - 20.0 * t);\n" \
    "}\n"

// Panes seen in perspective over a black floor that reflects them: inBounds (strictly inside the unit
// square), project (onto the floor, lowered by floorDrop) and reflected, which adds a pane's mirror
// image at q to c, fading with its height, as a mix from base.
#define FW_PANES(floorDrop, base)                                                                  \
    "const vec4 black = vec4(0.0, 0.0, 0.0, 1.0);\n"                                              \
    "bool inBounds(vec2 q) { return all(lessThan(vec2(0.0), q)) && all(lessThan(q, vec2(1.0))); }\n" \
    "vec2 project(vec2 q) { return q * vec2(1.0, -1.2) + vec2(0.0, -" floorDrop "); }\n"          \
    "vec4 reflected(vec4 c, vec2 q, bool incoming) {\n"                                           \
    "    q = project(q);\n"                                                                       \
    "    if (inBounds(q)) {\n"                                                                    \
    "        c += mix(" base ", incoming ? getToColor(q) : getFromColor(q), 0.4 * (1.0 - q.y));\n" \
    "    }\n"                                                                                     \
    "    return c;\n"                                                                             \
    "}\n"

#define FW_TRANSITION_MAIN "\nvoid main() { out_color = transition(texuv); }\n"

// A transition whose program is the common frame, its colour function and the common main.
#define FW_TRANSITION(Name, body)                                         \
    const char* const Name::kShader = FW_TRANSITION_HEAD body FW_TRANSITION_MAIN; \
    Name::Name() : CTransition(#Name, "", kShader, nullptr) {}

// A transition as above whose colour function reads both frames only at uv itself.
#define FW_POINTWISE_TRANSITION(Name, body)                                     \
    const char* const Name::kShader = FW_TRANSITION_HEAD body FW_TRANSITION_MAIN; \
    Name::Name() : CTransition(#Name, "", kShader, nullptr) { setPointwise(true); }

// A pointwise transition whose colour is a mix of the two frames (and perhaps a fixed colour) by
// weights of the progress alone, as `mix` (a JSON text, see the host's TransitionMix.h) describes it.
#define FW_MIX_TRANSITION(Name, body, mix)                                      \
    const char* const Name::kShader = FW_TRANSITION_HEAD body FW_TRANSITION_MAIN; \
    Name::Name() : CTransition(#Name, "", kShader, nullptr) {                   \
        setPointwise(true);                                                     \
        setMixDescription(mix);                                                 \
    }

// A transition with a main of its own after the common frame.
#define FW_TRANSITION_WITH_MAIN(Name, source)                \
    const char* const Name::kShader = FW_TRANSITION_HEAD source; \
    Name::Name() : CTransition(#Name, "", kShader, nullptr) {}
