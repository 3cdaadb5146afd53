// Transitions that blend, dip, blur or displace the two images.

#include "catalogue/TransitionSource.h"
#include "catalogue/Transitions.h"

// The weight is progress itself: at 0.25 the result is three quarters outgoing and one quarter
// incoming, and at 0 and 1 it is exactly one of the frames. The JSON text describes the same blend
// as the program, so a change to the curve, such as easing, must be made in both or they disagree.
// The macro also marks the transition pointwise, which holds only while both frames are read at
// uv; a version that shifts its reads belongs under FW_TRANSITION. Each raw string is a single
// token, so the commas inside it do not split the macro's arguments.
FW_MIX_TRANSITION(Fade, R"(
vec4 transition(vec2 uv) {
    return mix(getFromColor(uv), getToColor(uv), progress);
}
)", R"({"mix": "crossfade"})")

// A dip through a colour: the outgoing frame fades into the colour while the incoming one fades out
// of it. The program and the mix description are made from the same colour and phase.
#define FW_DIP_PHASE "0.4"
#define FW_DIP_THROUGH(r, g, b) \
    "\n" \
    "const vec3 color = vec3(" r ", " g ", " b ");\n" \
    "const float colorPhase = " FW_DIP_PHASE ";\n" \
    "vec4 transition(vec2 uv) {\n" \
    "    return mix(mix(vec4(color, 1.0), getFromColor(uv), smoothstepDown(1.0 - colorPhase, 0.0, progress)),\n" \
    "               mix(vec4(color, 1.0), getToColor(uv), smoothstep(colorPhase, 1.0, progress)), progress);\n" \
    "}\n"
#define FW_DIP_MIX(r, g, b) "{\"mix\": \"dip\", \"colour\": [" r ", " g ", " b "], \"phase\": " FW_DIP_PHASE "}"

FW_MIX_TRANSITION(FadeColor, FW_DIP_THROUGH("0.0", "0.0", "0.0"), FW_DIP_MIX("0.0", "0.0", "0.0"))
FW_MIX_TRANSITION(FadeColorWhite, FW_DIP_THROUGH("1.0", "1.0", "1.0"), FW_DIP_MIX("1.0", "1.0", "1.0"))

FW_POINTWISE_TRANSITION(Fadegrayscale, R"(
const float intensity = 0.3;
vec4 grayscale(vec4 c) { return vec4(vec3(dot(c.rgb, vec3(0.2126, 0.7152, 0.0722))), 1.0); }
vec4 transition(vec2 uv) {
    vec4 fc = getFromColor(uv);
    vec4 tc = getToColor(uv);
    return mix(mix(grayscale(fc), fc, smoothstepDown(1.0 - intensity, 0.0, progress)),
               mix(grayscale(tc), tc, smoothstep(intensity, 1.0, progress)), progress);
}
)")

FW_POINTWISE_TRANSITION(ColourDistance, R"(
const float power = 5.0;
vec4 transition(vec2 uv) {
    vec4 fc = getFromColor(uv);
    vec4 tc = getToColor(uv);
    float m = step(distance(fc, tc), progress);
    return mix(mix(fc, tc, m), tc, pow(progress, power));
}
)")

FW_TRANSITION(Luma, R"(
uniform sampler2D luma;
vec4 transition(vec2 uv) {
    return mix(getToColor(uv), getFromColor(uv), step(progress, texture(luma, uv).r));
}
)")

FW_TRANSITION(Dreamy, R"(
vec2 offset(float q, float x) { return vec2(0.0, 0.03 * q * cos(10.0 * (q + x))); }
vec4 transition(vec2 uv) {
    return mix(getFromColor(uv + offset(progress, uv.x)), getToColor(uv + offset(1.0 - progress, uv.x)),
               progress);
}
)")

FW_TRANSITION(Ripple, R"(
const float amplitude = 100.0;
const float speed = 50.0;
vec4 transition(vec2 uv) {
    vec2 d = uv - vec2(0.5);
    float len = length(d);
    vec2 offset = d * (sin(progress * len * amplitude - progress * speed) + 0.5) / 30.0;
    return mix(getFromColor(uv + offset * smoothstep(0.0, 1.0, progress)), getToColor(uv),
               smoothstep(0.2, 1.0, progress));
}
)")

FW_TRANSITION(LinearBlur, R"(
const float intensity = 0.1;
const int passes = 6;
vec4 transition(vec2 uv) {
    vec4 c1 = vec4(0.0);
    vec4 c2 = vec4(0.0);
    float disp = intensity * (0.5 - abs(0.5 - progress));
    for (int xi = 0; xi < passes; xi++) {
        float x = float(xi) / float(passes) - 0.5;
        for (int yi = 0; yi < passes; yi++) {
            float y = float(yi) / float(passes) - 0.5;
            vec2 v = vec2(x, y);
            c1 += getFromColor(uv + disp * v);
            c2 += getToColor(uv + disp * v);
        }
    }
    c1 /= float(passes * passes);
    c2 /= float(passes * passes);
    return mix(c1, c2, progress);
}
)")

FW_TRANSITION(Colorphase, R"(
const vec4 fromStep = vec4(0.0, 0.2, 0.4, 0.0);
const vec4 toStep = vec4(0.6, 0.8, 1.0, 1.0);
vec4 transition(vec2 uv) {
    return mix(getFromColor(uv), getToColor(uv), smoothstep(fromStep, toStep, vec4(progress)));
}
)")

FW_TRANSITION(Multiply_blend, R"(
vec4 transition(vec2 uv) {
    vec4 fc = getFromColor(uv);
    vec4 tc = getToColor(uv);
    vec4 m = fc * tc;
    if (progress < 0.5) {
        return mix(fc, m, 2.0 * progress);
    }
    return mix(m, tc, 2.0 * progress - 1.0);
}
)")

FW_TRANSITION(burn, R"(
const vec3 color = vec3(0.9, 0.4, 0.2);
vec4 transition(vec2 uv) {
    return mix(getFromColor(uv) + vec4(progress * color, 1.0), getToColor(uv) + vec4((1.0 - progress) * color, 1.0),
               progress);
}
)")

FW_TRANSITION(Morph, R"(
const float strength = 0.1;
vec4 transition(vec2 uv) {
    vec4 ca = getFromColor(uv);
    vec4 cb = getToColor(uv);
    vec2 oa = (((ca.rg + ca.b) * 0.5) * 2.0 - 1.0);
    vec2 ob = (((cb.rg + cb.b) * 0.5) * 2.0 - 1.0);
    vec2 oc = mix(oa, ob, 0.5) * strength;
    return mix(getFromColor(uv + oc * progress), getToColor(uv - oc * (1.0 - progress)), progress);
}
)")

FW_TRANSITION(Displacement, R"(
uniform sampler2D displacementMap;
const float strength = 0.5;
vec4 transition(vec2 uv) {
    float d = texture(displacementMap, uv).r * strength;
    return mix(getFromColor(vec2(uv.x + progress * d, uv.y)), getToColor(vec2(uv.x - (1.0 - progress) * d, uv.y)),
               progress);
}
)")

FW_TRANSITION(GlitchDisplace, R"(
float exponentialEasing(float t) { return t == 1.0 ? t : 1.0 - pow(2.0, -10.0 * t); }
vec2 displace(vec4 c, vec2 q, float dotDepth, float depth, float strength) {
    vec4 e = c * dotDepth + 1.0 - c * depth;
    return q + vec2((e.r - 1.0 + dotDepth * depth) * strength, (e.g - 1.0 + dotDepth * depth) * strength);
}
vec4 transition(vec2 uv) {
    vec4 fc = getFromColor(uv);
    vec4 tc = getToColor(uv);
    vec4 d1 = getToColor(displace(fc, uv, 0.33, 0.7, 1.0 - exponentialInOut(progress)));
    vec4 d2 = getFromColor(displace(tc, uv, 0.33, 0.5, exponentialEasing(progress)));
    float g = dot(min(d2, d1).rgb, vec3(0.299, 0.587, 0.114));
    vec4 grey = vec4(g, g, g, 1.0) * 2.0;
    vec4 c1 = mix(fc, grey, smoothstep(0.0, 0.5, progress));
    vec4 c2 = mix(tc, d1, smoothstepDown(1.0, 0.5, progress));
    return mix(c1, c2, exponentialInOut(progress));
}
)")

FW_TRANSITION(GlitchMemories, R"(
vec4 transition(vec2 uv) {
    vec2 block = floor(vec2(progress) * vec2(1200.0, 3500.0)) / vec2(64.0);
    vec2 dist = progress > 0.0 ? (fract(block) - 0.5) * 0.3 * (1.0 - progress) : vec2(0.0);
    vec4 red = mix(getFromColor(uv + dist * 0.2), getToColor(uv + dist * 0.2), progress);
    vec4 green = mix(getFromColor(uv + dist * 0.3), getToColor(uv + dist * 0.3), progress);
    vec4 blue = mix(getFromColor(uv + dist * 0.5), getToColor(uv + dist * 0.5), progress);
    return vec4(red.r, green.g, blue.b, 1.0);
}
)")

FW_TRANSITION(SimpleZoom, R"(
const float zoom_quickness = 0.8;
vec2 zoom(vec2 q, float amount) { return 0.5 + ((q - 0.5) * (1.0 - amount)); }
vec4 transition(vec2 uv) {
    float nQuick = clamp(zoom_quickness, 0.2, 1.0);
    return mix(getFromColor(zoom(uv, smoothstep(0.0, nQuick, progress))), getToColor(uv),
               smoothstep(nQuick - 0.2, 1.0, progress));
}
)")

FW_TRANSITION_WITH_MAIN(CrossZoom, R"(
void main() {
    vec2 uv = texuv;
    vec2 center = vec2(0.25 + 0.5 * progress, 0.5);
    float dissolve = exponentialInOut(progress);
    float strength = 0.2 * (1.0 - cos(2.0 * PI * progress));
    vec3 color = vec3(0.0);
    float total = 0.0;
    vec2 toCenter = center - uv;
    float offset = rand(uv);
    for (float t = 0.0; t <= 40.0; t++) {
        float percent = (t + offset) / 40.0;
        float weight = 4.0 * (percent - percent * percent);
        vec2 q = uv + toCenter * percent * strength;
        color += mix(getFromColor(q), getToColor(q), dissolve).rgb * weight;
        total += weight;
    }
    out_color = vec4(color / total, 1.0);
}
)")

FW_TRANSITION(Rotate_scale_fade, R"(
const vec2 center = vec2(0.5);
const float rotations = 1.0;
const float scale = 8.0;
const vec4 backColor = vec4(0.15, 0.15, 0.15, 1.0);
vec4 transition(vec2 uv) {
    vec2 d = uv - center;
    float len = length(d);
    vec2 dir = len > 0.0 ? d / len : vec2(0.0);
    float angle = 2.0 * PI * rotations * progress;
    float s = mix(scale, 1.0, 2.0 * abs(progress - 0.5));
    vec2 rotated = vec2(dir.x * cos(angle) - dir.y * sin(angle), dir.x * sin(angle) + dir.y * cos(angle));
    vec2 q = center + rotated * len / s;
    if (q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0) {
        return backColor;
    }
    return mix(getFromColor(q), getToColor(q), progress);
}
)")

FW_TRANSITION(Swap, FW_PANES("0.02", "black") R"(
const float perspective = 0.2;
const float depth = 3.0;
vec4 transition(vec2 uv) {
    float size = mix(1.0, depth, progress);
    float persp = perspective * progress;
    vec2 pfr = (uv + vec2(0.0, -0.5)) * vec2(size / (1.0 - perspective * progress), size / (1.0 - size * persp * uv.x))
               + vec2(0.0, 0.5);
    size = mix(1.0, depth, 1.0 - progress);
    persp = perspective * (1.0 - progress);
    vec2 pto = (uv + vec2(-1.0, -0.5))
               * vec2(size / (1.0 - perspective * (1.0 - progress)), size / (1.0 - size * persp * (0.5 - uv.x)))
               + vec2(1.0, 0.5);
    if (progress < 0.5) {
        if (inBounds(pfr)) return getFromColor(pfr);
        if (inBounds(pto)) return getToColor(pto);
    }
    if (inBounds(pto)) return getToColor(pto);
    if (inBounds(pfr)) return getFromColor(pfr);
    return reflected(reflected(black, pfr, false), pto, true);
}
)")

#define FW_WIPE(position) \
    "\n" \
    "vec4 transition(vec2 uv) {\n" \
    "    float a = " \
    position \
    " * 0.84 + 0.08;\n" \
    "    float t = clamp((a - progress) / 0.08, 0.0, 1.0);\n" \
    "    float w = (cos(3.1415926 * t) + 1.0) / 2.0;\n" \
    "    return mix(getFromColor(uv), getToColor(uv), w);\n" \
    "}\n"

FW_TRANSITION(WipeUp, FW_WIPE("uv.y"))
FW_TRANSITION(WipeDown, FW_WIPE("(1.0 - uv.y)"))
FW_TRANSITION(WipeLeft, FW_WIPE("(1.0 - uv.x)"))
FW_TRANSITION(WipeRight, FW_WIPE("uv.x"))

#define FW_CLOCK_WIPE(turn) \
    "\n" \
    "void main() {\n" \
    "    vec2 uv = texuv;\n" \
    "    float angle = atan(uv.y - 0.5, uv.x - 0.5) + PI / 2.0;\n" \
    "    float n = fract(" \
    turn \
    ");\n" \
    "    float diff = n - progress;\n" \
    "    float w = diff > 0.01 ? 0.0 : (diff > 0.0 ? (0.01 - diff) / 0.01 : 1.0);\n" \
    "    out_color = mix(getFromColor(uv), getToColor(uv), w);\n" \
    "}\n"

FW_TRANSITION_WITH_MAIN(Angular, FW_CLOCK_WIPE("1.0 - (angle + PI) / (2.0 * PI)"))
FW_TRANSITION_WITH_MAIN(RAngular, FW_CLOCK_WIPE("(angle + PI) / (2.0 * PI)"))

#define FW_BOW_TIE(axis, across) \
    "\n" \
    "float edgeFunction(vec2 p1, vec2 p2, vec2 p3) { return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y); }\n" \
    "bool inTriangle(vec2 q, vec2 p1, vec2 p2, vec2 p3) {\n" \
    "    bool b1 = edgeFunction(q, p1, p2) < 0.0;\n" \
    "    bool b2 = edgeFunction(q, p2, p3) < 0.0;\n" \
    "    bool b3 = edgeFunction(q, p3, p1) < 0.0;\n" \
    "    return b1 == b2 && b2 == b3;\n" \
    "}\n" \
    "float lineDistance(vec2 a, vec2 b, vec2 q) {\n" \
    "    vec2 dir = b - a;\n" \
    "    float len = length(dir);\n" \
    "    return len > 0.0 ? abs(dot(vec2(dir.y, -dir.x) / len, a - q)) : length(a - q);\n" \
    "}\n" \
    "float blurEdge(vec2 bot1, vec2 bot2, vec2 top, vec2 q) {\n" \
    "    float d = min(lineDistance(bot1, top, q), lineDistance(bot2, top, q));\n" \
    "    return d < 0.005 ? d / 0.005 : 1.0;\n" \
    "}\n" \
    "// Points are built along the growing axis first, then across it.\n" \
    "vec2 at(float along, float acrossIt) { return " \
    axis \
    "; }\n" \
    "vec4 transition(vec2 uv) {\n" \
    "    float u = " \
    across \
    ";\n" \
    "    vec4 fc = getFromColor(uv);\n" \
    "    vec4 tc = getToColor(uv);\n" \
    "    vec2 a1 = at(progress, 0.5), a2 = at(0.0, 0.5 - progress), a3 = at(0.0, 0.5 + progress);\n" \
    "    if (inTriangle(uv, a1, a2, a3)) {\n" \
    "        if (progress < 0.1) return fc;\n" \
    "        if (u < 0.5) return mix(fc, tc, blurEdge(a2, a3, a1, uv));\n" \
    "        return tc;\n" \
    "    }\n" \
    "    vec2 b1 = at(1.0 - progress, 0.5), b2 = at(1.0, 0.5 - progress), b3 = at(1.0, 0.5 + progress);\n" \
    "    if (inTriangle(uv, b1, b2, b3)) {\n" \
    "        if (u >= 0.5) return mix(fc, tc, blurEdge(b2, b3, b1, uv));\n" \
    "        return fc;\n" \
    "    }\n" \
    "    return fc;\n" \
    "}\n"

FW_TRANSITION(BowTieHorizontal, FW_BOW_TIE("vec2(along, acrossIt)", "uv.x"))
FW_TRANSITION(BowTieVertical, FW_BOW_TIE("vec2(acrossIt, along)", "uv.y"))

#define FW_DIRECTIONAL_FRONT(direction) \
    "\n" \
    "const vec2 direction = " \
    direction \
    ";\n" \
    "const float smoothness = 0.5;\n" \
    "const vec2 center = vec2(0.5);\n" \
    "float front(vec2 uv) {\n" \
    "    vec2 v = normalize(direction);\n" \
    "    v /= abs(v.x) + abs(v.y);\n" \
    "    float d = v.x * center.x + v.y * center.y;\n" \
    "    return 1.0 - smoothstep(-smoothness, 0.0, v.x * uv.x + v.y * uv.y - (d - 0.5 + progress * (1.0 + smoothness)));\n" \
    "}\n"

FW_TRANSITION(Directionalwarp, FW_DIRECTIONAL_FRONT("vec2(-1.0, 1.0)") R"(
vec4 transition(vec2 uv) {
    float m = front(uv);
    return mix(getFromColor((uv - 0.5) * (1.0 - m) + 0.5), getToColor((uv - 0.5) * m + 0.5), m);
}
)")

FW_TRANSITION(Directionalwipe, FW_DIRECTIONAL_FRONT("vec2(1.0, -1.0)") R"(
vec4 transition(vec2 uv) {
    float m = progress == 0.0 ? 0.0 : front(uv);
    return mix(getFromColor(uv), getToColor(uv), m);
}
)")

#undef FW_DIP_PHASE
#undef FW_DIP_THROUGH
#undef FW_DIP_MIX
#undef FW_WIPE
#undef FW_CLOCK_WIPE
#undef FW_BOW_TIE
#undef FW_DIRECTIONAL_FRONT
