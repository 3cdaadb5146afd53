// Transitions driven by noise, folds, curls and panes.

#include "catalogue/TransitionSource.h"
#include "catalogue/Transitions.h"

// Simplex noise in two and three dimensions (the lattice-gradient form with a permutation polynomial).
#define FW_SIMPLEX_COMMON \
    "\n" \
    "vec2 mod289(vec2 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }\n" \
    "vec3 mod289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }\n" \
    "vec4 mod289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }\n" \
    "vec3 permute(vec3 x) { return mod289(((x * 34.0) + 1.0) * x); }\n" \
    "vec4 permute(vec4 x) { return mod289(((x * 34.0) + 1.0) * x); }\n"

#define FW_SIMPLEX_2D \
    FW_SIMPLEX_COMMON \
    "\n" \
    "float snoise(vec2 v) {\n" \
    "    const vec4 C = vec4(0.211324865405187, 0.366025403784439, -0.577350269189626, 0.024390243902439);\n" \
    "    vec2 i = floor(v + dot(v, C.yy));\n" \
    "    vec2 x0 = v - i + dot(i, C.xx);\n" \
    "    vec2 i1 = (x0.x > x0.y) ? vec2(1.0, 0.0) : vec2(0.0, 1.0);\n" \
    "    vec4 x12 = x0.xyxy + C.xxzz;\n" \
    "    x12.xy -= i1;\n" \
    "    i = mod289(i);\n" \
    "    vec3 p = permute(permute(i.y + vec3(0.0, i1.y, 1.0)) + i.x + vec3(0.0, i1.x, 1.0));\n" \
    "    vec3 m = max(0.5 - vec3(dot(x0, x0), dot(x12.xy, x12.xy), dot(x12.zw, x12.zw)), 0.0);\n" \
    "    m = m * m;\n" \
    "    m = m * m;\n" \
    "    vec3 x = 2.0 * fract(p * C.www) - 1.0;\n" \
    "    vec3 h = abs(x) - 0.5;\n" \
    "    vec3 ox = floor(x + 0.5);\n" \
    "    vec3 a0 = x - ox;\n" \
    "    m *= 1.79284291400159 - 0.85373472095314 * (a0 * a0 + h * h);\n" \
    "    vec3 g;\n" \
    "    g.x = a0.x * x0.x + h.x * x0.y;\n" \
    "    g.yz = a0.yz * x12.xz + h.yz * x12.yw;\n" \
    "    return 130.0 * dot(m, g);\n" \
    "}\n"

// Sums four corners of a tetrahedron. The step/min/max lines rank the components of x0 without
// branching: (0.5, 0.3, 0.1) gives g = (1, 1, 0), i1 = (1, 0, 0) and i2 = (1, 1, 0), so the walk
// goes along x, then y, then z. Each hash picks one of 49 gradients from a 7 by 7 grid folded onto
// an octahedron. A hash of 100 leaves j = 2, so x = -0.929, y = -0.357 and h = -0.286; as h is
// negative, sh moves them to 0.071 and 0.643, and the absolute values again add up to 1. norm then
// brings the gradients to roughly unit length.
#define FW_SIMPLEX_3D \
    FW_SIMPLEX_COMMON \
    "\n" \
    "float snoise(vec3 v) {\n" \
    "    const vec2 C = vec2(1.0 / 6.0, 1.0 / 3.0);\n" \
    "    const vec4 D = vec4(0.0, 0.5, 1.0, 2.0);\n" \
    "    vec3 i = floor(v + dot(v, C.yyy));\n" \
    "    vec3 x0 = v - i + dot(i, C.xxx);\n" \
    "    vec3 g = step(x0.yzx, x0.xyz);\n" \
    "    vec3 l = 1.0 - g;\n" \
    "    vec3 i1 = min(g.xyz, l.zxy);\n" \
    "    vec3 i2 = max(g.xyz, l.zxy);\n" \
    "    vec3 x1 = x0 - i1 + C.xxx;\n" \
    "    vec3 x2 = x0 - i2 + C.yyy;\n" \
    "    vec3 x3 = x0 - D.yyy;\n" \
    "    i = mod289(i);\n" \
    "    vec4 p = permute(permute(permute(i.z + vec4(0.0, i1.z, i2.z, 1.0)) + i.y + vec4(0.0, i1.y, i2.y, 1.0))\n" \
    "                     + i.x + vec4(0.0, i1.x, i2.x, 1.0));\n" \
    "    vec3 ns = 0.142857142857 * D.wyz - D.xzx;\n" \
    "    vec4 j = p - 49.0 * floor(p * ns.z * ns.z);\n" \
    "    vec4 x_ = floor(j * ns.z);\n" \
    "    vec4 y_ = floor(j - 7.0 * x_);\n" \
    "    vec4 x = x_ * ns.x + ns.yyyy;\n" \
    "    vec4 y = y_ * ns.x + ns.yyyy;\n" \
    "    vec4 h = 1.0 - abs(x) - abs(y);\n" \
    "    vec4 b0 = vec4(x.xy, y.xy);\n" \
    "    vec4 b1 = vec4(x.zw, y.zw);\n" \
    "    vec4 s0 = floor(b0) * 2.0 + 1.0;\n" \
    "    vec4 s1 = floor(b1) * 2.0 + 1.0;\n" \
    "    vec4 sh = -step(h, vec4(0.0));\n" \
    "    vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;\n" \
    "    vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;\n" \
    "    vec3 p0 = vec3(a0.xy, h.x);\n" \
    "    vec3 p1 = vec3(a0.zw, h.y);\n" \
    "    vec3 p2 = vec3(a1.xy, h.z);\n" \
    "    vec3 p3 = vec3(a1.zw, h.w);\n" \
    "    vec4 norm = 1.79284291400159 - 0.85373472095314 * vec4(dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3));\n" \
    "    p0 *= norm.x;\n" \
    "    p1 *= norm.y;\n" \
    "    p2 *= norm.z;\n" \
    "    p3 *= norm.w;\n" \
    "    vec4 m = max(0.6 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);\n" \
    "    m = m * m;\n" \
    "    return 42.0 * dot(m * m, vec4(dot(p0, x0), dot(p1, x1), dot(p2, x2), dot(p3, x3)));\n" \
    "}\n"

// Shifts both images vertically by the x component of a noise curl and cross-fades them. The curl
// takes central differences over six noiseField calls, hence 18 snoise calls per pixel, and is
// normalised, with zero length kept as zero to avoid a division by zero. Dividing by 2e therefore
// doesn't set the wave height; progress does. With progress 0.25 and c.x = 0.8, the outgoing image
// is read 0.2 further along y and the incoming one 0.6, mixed at 25 percent. Each shift is zero
// when its own image has full weight, so both ends are undistorted. global_time moves the field
// even while progress stands still.
FW_TRANSITION_WITH_MAIN(WaterWave, FW_SIMPLEX_3D R"(
uniform float global_time;
vec3 noiseField(vec3 x) {
    return vec3(snoise(x), snoise(vec3(x.y - 19.1, x.z + 33.4, x.x + 47.2)),
                snoise(vec3(x.z + 74.2, x.x - 124.5, x.y + 99.4)));
}
vec3 curl(vec3 q) {
    const float e = 0.1;
    vec3 dx = vec3(e, 0.0, 0.0);
    vec3 dy = vec3(0.0, e, 0.0);
    vec3 dz = vec3(0.0, 0.0, e);
    vec3 px0 = noiseField(q - dx), px1 = noiseField(q + dx);
    vec3 py0 = noiseField(q - dy), py1 = noiseField(q + dy);
    vec3 pz0 = noiseField(q - dz), pz1 = noiseField(q + dz);
    float x = py1.z - py0.z - pz1.y + pz0.y;
    float y = pz1.x - pz0.x - px1.z + px0.z;
    float z = px1.y - px0.y - py1.x + py0.x;
    vec3 c = vec3(x, y, z) / (2.0 * e);
    float len = length(c);
    return len > 0.0 ? c / len : vec3(0.0);
}
void main() {
    vec2 uv = texuv;
    vec3 c = curl(vec3(uv, 1.0) * 5.0 + global_time);
    out_color = mix(getFromColor(vec2(uv.x, uv.y + progress * c.x)),
                    getToColor(vec2(uv.x, uv.y + (1.0 - progress) * c.x)), progress);
}
)")

FW_TRANSITION(Kaleidoscope, R"(
const float speed = 1.0;
const float angle = 1.0;
const float power = 1.5;
vec4 transition(vec2 uv) {
    vec2 q = uv - 0.5;
    float t = pow(progress, power) * speed;
    for (int i = 0; i < 7; i++) {
        q = vec2(sin(t) * q.x + cos(t) * q.y, sin(t) * q.y - cos(t) * q.x);
        t += angle;
        q = abs(mod(q, 2.0) - 1.0);
    }
    return mix(mix(getFromColor(uv), getToColor(uv), progress), mix(getFromColor(q), getToColor(q), progress),
               1.0 - 2.0 * abs(progress - 0.5));
}
)")

FW_TRANSITION(Shrinkage, R"(
vec4 transition(vec2 uv) {
    vec2 q = 2.0 * uv - 1.0;
    float l = sqrt(length(q)) / sqrt(2.0);
    float k = smoothstep(l - 0.3, l + 0.3, progress);
    return mix(getFromColor(q * (1.0 + k) / 2.0 + 0.5), getToColor(q * k / 2.0 + 0.5),
               smoothstep(l - 0.04, l + 0.04, progress));
}
)")

FW_TRANSITION(Windowblinds, R"(
vec4 transition(vec2 uv) {
    float t = progress;
    if (mod(floor(uv.y * 100.0 * progress), 2.0) == 0.0) {
        t *= 1.5;
    }
    return mix(getFromColor(uv), getToColor(uv), mix(t, progress, smoothstep(0.8, 1.0, progress)));
}
)")

FW_TRANSITION(InvertedPageCurl, R"(
const float MIN_AMOUNT = -0.16;
const float MAX_AMOUNT = 1.5;
const float scale = 512.0;
const float sharpness = 3.0;
const float cylinderRadius = 1.0 / PI / 2.0;
float amount;
float cylinderAngle;
bool offPage(vec3 q) { return q.x < 0.0 || q.y < 0.0 || q.x > 1.0 || q.y > 1.0; }
vec3 hitPoint(float hitAngle, vec3 point, mat3 rrotation) {
    point.y = hitAngle / (2.0 * PI);
    return rrotation * point;
}
vec4 antiAlias(vec4 color1, vec4 color2, float dist) {
    dist *= scale;
    if (dist < 0.0) return color2;
    if (dist > 2.0) return color1;
    return (color2 - color1) * pow(1.0 - dist / 2.0, sharpness) + color1;
}
float distanceToEdge(vec3 point) {
    float dx = abs(point.x > 0.5 ? 1.0 - point.x : point.x);
    float dy = abs(point.y > 0.5 ? 1.0 - point.y : point.y);
    if (point.x < 0.0) dx = -point.x;
    if (point.x > 1.0) dx = point.x - 1.0;
    if (point.y < 0.0) dy = -point.y;
    if (point.y > 1.0) dy = point.y - 1.0;
    if ((point.x < 0.0 || point.x > 1.0) && (point.y < 0.0 || point.y > 1.0)) return sqrt(dx * dx + dy * dy);
    return min(dx, dy);
}
vec4 seeThrough(float yc, vec2 uv, mat3 rotation, mat3 rrotation) {
    float hitAngle = PI - (acos(yc / cylinderRadius) - cylinderAngle);
    vec3 point = hitPoint(hitAngle, rotation * vec3(uv, 1.0), rrotation);
    if (yc <= 0.0 && offPage(point)) return getToColor(uv);
    if (yc > 0.0) return getFromColor(uv);
    return antiAlias(getFromColor(point.xy), vec4(0.0), distanceToEdge(point));
}
vec4 seeThroughWithShadow(float yc, vec2 uv, vec3 point, mat3 rotation, mat3 rrotation) {
    float shadow = (1.0 - distanceToEdge(point) * 30.0) / 3.0;
    shadow = shadow < 0.0 ? 0.0 : shadow * amount;
    vec4 c = seeThrough(yc, uv, rotation, rrotation);
    c.rgb -= shadow;
    return c;
}
vec4 backside(float yc, vec3 point) {
    vec4 color = getFromColor(point.xy);
    float gray = (color.r + color.b + color.g) / 15.0;
    gray += (8.0 / 10.0) * (pow(1.0 - abs(yc / cylinderRadius), 2.0 / 10.0) / 2.0 + (5.0 / 10.0));
    return vec4(vec3(gray), color.a);
}
vec4 behindSurface(vec2 uv, float yc, vec3 point, mat3 rrotation) {
    float shado = 0.0;
    float y2 = -cylinderRadius - cylinderRadius - yc;
    if (y2 < 0.0) {
        float hitAngle = (acos(y2 / cylinderRadius) + cylinderAngle) - PI;
        vec3 q = hitPoint(hitAngle, point, rrotation);
        if (!offPage(q) && (hitAngle < PI || amount > 0.5)) {
            shado = (1.0 - length(q.xy - vec2(0.5)) / 0.71) * pow(-y2 / cylinderRadius, 3.0) * 0.5;
        }
    }
    return vec4(getToColor(uv).rgb - shado, 1.0);
}
vec4 transition(vec2 uv) {
    amount = progress * (MAX_AMOUNT - MIN_AMOUNT) + MIN_AMOUNT;
    cylinderAngle = 2.0 * PI * amount;
    const float angle = 100.0 * PI / 180.0;
    float c = cos(-angle);
    float s = sin(-angle);
    mat3 rotation = mat3(c, s, 0.0, -s, c, 0.0, -0.801, 0.8900, 1.0);
    c = cos(angle);
    s = sin(angle);
    mat3 rrotation = mat3(c, s, 0.0, -s, c, 0.0, 0.98500, 0.985, 1.0);
    vec3 point = rotation * vec3(uv, 1.0);
    float yc = point.y - amount;
    if (yc < -cylinderRadius) {
        return behindSurface(uv, yc, point, rrotation);
    }
    if (yc > cylinderRadius) {
        return getFromColor(uv);
    }
    float hitAngle = (acos(yc / cylinderRadius) + cylinderAngle) - PI;
    float hitAngleMod = mod(hitAngle, 2.0 * PI);
    if ((hitAngleMod > PI && amount < 0.5) || (hitAngleMod > PI / 2.0 && amount < 0.0)) {
        return seeThrough(yc, uv, rotation, rrotation);
    }
    point = hitPoint(hitAngle, point, rrotation);
    if (offPage(point)) {
        return seeThroughWithShadow(yc, uv, point, rotation, rrotation);
    }
    vec4 color = backside(yc, point);
    vec4 below;
    if (yc < 0.0) {
        float shado = (1.0 - length(point.xy - vec2(0.5)) / 0.71) * pow(-yc / cylinderRadius, 3.0) * 0.5;
        below = vec4(0.0, 0.0, 0.0, shado);
    } else {
        below = getFromColor(uv);
    }
    color = antiAlias(color, below, cylinderRadius - abs(yc));
    vec4 cl = seeThroughWithShadow(yc, uv, point, rotation, rrotation);
    return antiAlias(color, cl, distanceToEdge(point));
}
)")

FW_TRANSITION(Cube, FW_PANES("0.03", "vec4(0.0)") R"(
const float persp = 0.7;
const float unzoom = 0.3;
vec2 xskew(vec2 q, float s, float center) {
    float x = mix(q.x, 1.0 - q.x, center);
    float side = distance(center, 0.5);
    return ((vec2(x, (q.y - 0.5 * (1.0 - s) * x) / (1.0 + (s - 1.0) * x)) - vec2(0.5 - side, 0.0))
            * vec2(0.5 / side * (center < 0.5 ? 1.0 : -1.0), 1.0) + vec2(center < 0.5 ? 0.0 : 1.0, 0.0));
}
vec4 transition(vec2 uv) {
    float uz = unzoom * 2.0 * (0.5 - distance(0.5, progress));
    vec2 q = -uz * 0.5 + (1.0 + uz) * uv;
    // A pane of no width is nowhere (and divides nothing).
    vec2 fromP = progress < 1.0
        ? xskew((q - vec2(progress, 0.0)) / vec2(1.0 - progress, 1.0), 1.0 - mix(progress, 0.0, persp), 0.0)
        : vec2(-1.0);
    vec2 toP = progress > 0.0 ? xskew(q / vec2(progress, 1.0), mix(pow(progress, 2.0), 1.0, persp), 1.0) : vec2(-1.0);
    if (inBounds(fromP)) return getFromColor(fromP);
    if (inBounds(toP)) return getToColor(toP);
    return reflected(reflected(black, fromP, false), toP, true);
}
)")

FW_TRANSITION(Squeeze, R"(
const float colorSeparation = 0.04;
vec4 transition(vec2 uv) {
    if (progress >= 1.0) {
        return getToColor(uv);  // squeezed to nothing
    }
    float y = 0.5 + (uv.y - 0.5) / (1.0 - progress);
    if (y < 0.0 || y > 1.0) {
        return getToColor(uv);
    }
    vec2 fp = vec2(uv.x, y);
    vec2 off = progress * vec2(0.0, colorSeparation);
    vec4 c = getFromColor(fp);
    return vec4(getFromColor(fp - off).r, c.g, getFromColor(fp + off).b, c.a);
}
)")

FW_TRANSITION(Crosshatch, R"(
const vec2 center = vec2(0.5);
const float threshold = 3.0;
const float fadeEdge = 0.1;
vec4 transition(vec2 uv) {
    float dist = distance(center, uv) / threshold;
    float r = progress - min(rand(vec2(uv.y, 0.0)), rand(vec2(0.0, uv.x)));
    float w = mix(0.0, mix(step(dist, r), 1.0, smoothstep(1.0 - fadeEdge, 1.0, progress)),
                  smoothstep(0.0, fadeEdge, progress));
    return mix(getFromColor(uv), getToColor(uv), w);
}
)")

FW_TRANSITION(Luminance_melt, FW_SIMPLEX_2D R"(
const float threshold = 0.8;
vec4 transition(vec2 uv) {
    vec4 fc = getFromColor(uv);
    vec4 tc = getToColor(uv);
    if (progress <= 0.0) return fc;
    if (progress >= 1.0) return tc;
    float dist = distance(uv, vec2(1.0)) - progress * exp(snoise(vec2(uv.x, 0.0)));
    float r = progress - rand(vec2(uv.x, 0.1));
    float luminance = dot(fc.rgb, vec3(0.299, 0.587, 0.114));
    float m = (dist <= r && luminance < threshold) ? 1.0 : progress * progress * progress;
    return mix(fc, tc, m);
}
)")

#undef FW_SIMPLEX_COMMON
#undef FW_SIMPLEX_2D
#undef FW_SIMPLEX_3D
