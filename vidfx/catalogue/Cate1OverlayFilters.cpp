// The animated overlays and particles drawn over the frame: smoke, a heart, meteors, a glowing grid,
// glyph cells, glow-worms, bubbles, a beat flicker, snow and fireworks. All move with the time.
// Divisions by a distance or a period are kept off zero, so no pixel turns NaN or infinite.

#include "catalogue/Cate1Filters.h"

namespace {

// Builds GLSL program text and registers it as filters. Each text defines a transition(uv) that
// reads the source pixel through INPUT(uv) and returns the pixel with its effect drawn over or
// mixed into it. Nothing is kept between frames: positions are recomputed from global_time, the
// pixel and sine-based hashes, so the same time gives the same picture. body() puts the common
// helpers in front of a program, the joined strings are held at namespace scope, and the FW_CATE1
// lines at the end pass them on with their adjustable uniforms.
const char* const kShared = FW_GLSL(
float fwRand(vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }
float fwR1(float x) { return fract(sin(x) * 43758.5453); }
float fwSmoothstep(float a, float b, float x) {
    // GLSL leaves smoothstep undefined unless the first edge is below the second, so equal edges
    // become a hard step. The firework sparkle can produce equal edges when its hash is 0.
    if (a == b) return step(a, x);
    // Swapped edges give a falling ramp: with a = 1.0 and b = 0.1, the result is 1 at x = 0.1 and
    // 0 at x = 1.0.
    return a < b ? smoothstep(a, b, x) : 1.0 - smoothstep(b, a, x);
}
float fwAspect() { return iResolution.x / iResolution.y; }
);

const char* const kSmoke = FW_GLSL(
float fwN(vec2 p) { return fract(sin(p.x + 10000.0 * p.y) * 10000.0); }
float fwSn(vec2 p) {
    // On a whole coordinate floor and ceil agree, but f is 0 there, so the blend takes the lower
    // corner and stays continuous.
    vec2 lo = floor(p);
    vec2 hi = ceil(p);
    vec2 f = fract(p);
    // The cubic weight has zero slope at both ends, which hides the creases plain linear blending
    // would leave at cell borders.
    vec2 w = f * f * (3.0 - 2.0 * f);
    return mix(mix(fwN(lo), fwN(vec2(hi.x, lo.y)), w.x), mix(fwN(vec2(lo.x, hi.y)), fwN(hi), w.x), w.y);
}
float fwFractal(vec2 p) {
    // The octave weights 1 + 1/2 + 1/4 + 1/8 + 1/16 add up to 1.9375, so dividing by it keeps the
    // sum within 0 to 1. Adding an octave means changing the divisor.
    return (fwSn(p) + fwSn(2.0 * p) / 2.0 + fwSn(4.0 * p) / 4.0 + fwSn(8.0 * p) / 8.0 + fwSn(16.0 * p) / 16.0) / 1.9375;
}
vec4 transition(vec2 uv) {
    float x = fwFractal(6.0 * vec2(uv.x - global_time / 6.0, uv.y));
    // The power is the share of the source: 0 at uv.y = 0, where only smoke shows, about 0.54
    // halfway and 1 at uv.y = 1. abs is there because pow is undefined for a negative base.
    return vec4(mix(vec3(x), INPUT(uv).rgb, pow(abs(uv.y), 0.9)), 1.0);
}
);

const char* const kHeart = FW_GLSL(
uniform float seconds;
vec4 transition(vec2 uv) {
    float a = fwAspect();
    // Puts the frame's middle column at st.x = 1 whatever the aspect, so after the subtraction
    // below the heart is centred at uv.x = 0.5, uv.y = 0.55.
    vec2 st = vec2(2.0 * (uv.x * a - a / 2.0 + 0.5), 2.0 * uv.y - 0.1);
    float tau = fract(global_time / max(seconds, 0.01));
    vec2 P = st - vec2(1.0);
    P.x *= 0.7;
    // Scaling the coordinates up makes the shape smaller. tau runs from 0 to 1, so the factor goes
    // from 1 to about 3.1: the heart shrinks to a third, then jumps back to full size as the
    // period restarts.
    P *= 1.0 + 2.5 * abs(sin(tau));
    float r = length(P) - 0.1;
    // The angle from the +y axis, 0 to pi. atan(0, 0) is undefined, hence the test for the exact
    // centre.
    float w = dot(P, P) > 0.0 ? abs(atan(1.7 * P.x, P.y)) : 0.0;
    // The edge lies where the length equals 0.1 + 0.1 * w: 0.1 towards +y, which forms the notch,
    // and about 0.41 towards -y, which forms the tip. A band of 0.02 softens it.
    float c = 1.0 - smoothstep(0.0, 0.02, r - 0.1 * w);
    vec3 colour = mix(INPUT(uv).rgb, vec3(1.0, 0.0, 0.0), c) + vec3(1.0, 0.0, 0.298) * st.x * st.y * c;
    return vec4(colour, 1.0);
}
);

// One falling streak per column: its brightness at this pixel.
const char* const kStreak = FW_GLSL(
float fwStreak(float x, float y, float nearLength, float farLength) {
    const float PI = 3.14159;
    // The whole part of x names the column and seeds its phase and speed, so these stay constant
    // across one column.
    float k = floor(x);
    float d = fract(x);
    float o = sin(215.4 * k);
    // Lies between 0.4 and 1.0 and serves three times: as fall speed, as brightness and as the
    // weight between the two lengths.
    float s = 0.3 * cos(33.1 * k) + 0.7;
    float L = mix(nearLength, farLength, s);
    // The bound covers the instant when fract returns 0. A smaller L makes v fall off more slowly,
    // which gives a longer tail.
    float v = 1.0 / max(fract(y + 0.4 * global_time * s + o) * L, 0.0001);
    float sd = sin(PI * d);
    // Where v is 1 or more the smoothstep saturates and the sine is practically 0, so the streak
    // starts dark. It peaks at v * v = 0.5, then fades along the tail. sd * sd reaches 0 at the
    // column borders, which hides the jump between neighbouring columns' hashes.
    return sin(PI * smoothstep(0.0, 1.0, v * v)) * 5.0 * s * sd * sd;
}
);

const char* const kMeteor = FW_GLSL(
vec4 transition(vec2 uv) {
    vec2 c = (2.0 * uv * iResolution - iResolution) / iResolution.y;
    // Bending x by a sine of c.y before the columns are cut makes the streaks run along curves
    // instead of straight down.
    float v = fwStreak((c.x + 0.5 * sin(0.2 + 0.8 * c.y)) * 50.0, 0.15 * c.y, 95.0, 35.0);
    vec3 streak = vec3(0.55, 0.35, 1.225) * v;
    // The factor 1 - abs(c.y) fades the streaks out at the top and bottom edges. max must stay
    // inside sqrt, which is undefined for a negative argument.
    return vec4(INPUT(uv).rgb + sqrt(max(streak * (1.0 - abs(c.y)) / 5.0, 0.0)), 1.0);
}
);

const char* const kMeteorite = FW_GLSL(
vec4 transition(vec2 uv) {
    vec2 c = (2.0 * uv * iResolution - iResolution) / min(iResolution.x, iResolution.y);
    // The sine multiplies x here instead of shifting it, so columns fan out with height. Around
    // c.y = 0 there are about 27 per unit, against 50 in the meteor program, so the streaks are
    // wider.
    float v = fwStreak(c.x * 0.5 * sin(1.0 + 0.125 * c.y) * 64.0, 0.15 * c.y, 145.0, 15.0);
    return vec4(INPUT(uv).rgb + vec3(2.1, 0.6, 0.2) * v, 1.0);
}
);

const char* const kDigigrid = FW_GLSL(
vec2 fwR(vec2 p) { return fract(vec2(sin(591.32 * p.x + 154.077 * p.y), cos(391.32 * p.x + 49.077 * p.y))); }
float fwVoronoi(vec2 x) {
    vec2 n = floor(x);
    vec2 f = fract(x);
    float m = 1.0;
    // A moving point stays inside its own cell, so the 3 by 3 block around the pixel is searched
    // for the nearest one. Starting m at 1.0 also caps the distance.
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 b = vec2(float(i), float(j));
            vec2 point = b + 0.5 + 0.5 * sin(3.0 * global_time + 12.0 * fwR(n + b));
            m = min(m, length(point - f));
        }
    }
    return m;
}
vec4 transition(vec2 uv) {
    vec2 q = vec2(uv.x * fwAspect(), uv.y);
    // The seventh power leaves light only far from the points: a distance of 0.8 gives 2.0, while
    // 0.5 gives about 0.07.
    float v = pow(1.25 * fwVoronoi(8.0 * q), 7.0) * 2.0;
    // q is measured in frame heights on both axes, so this makes lines about 8 pixels wide in
    // either direction. Where two lines cross, the sum below is 2 and the glow doubles.
    float limit = 8.0 / iResolution.y;
    float lines = (mod(q.x, 0.1) <= limit ? 1.0 : 0.0) + (mod(q.y, 0.1) <= limit ? 1.0 : 0.0);
    return INPUT(uv) + vec4(0.0, v * lines, 0.0, 0.0);
}
);

const char* const kMatrix1 = FW_GLSL(
uniform int char_rows;
vec4 transition(vec2 uv) {
    vec2 g = uv * float(char_rows);
    // The hash of 0 is 0, so without the added 1 the first column would get speed 0 and stand
    // still.
    vec2 cell = floor(g) + vec2(1.0, 0.0);
    // Adding a whole number of rows moves the pattern by full cells, at a column's own rate of up
    // to 20 rows per second.
    cell.y += floor(20.0 * global_time * fwR1(cell.x));
    vec2 f = fract(g);
    bool inside = f.x > 0.2 && f.x < 0.8 && f.y > 0.05 && f.y < 0.95;
    // Splits the cell into 5 by 5 dots, each lit by its own hash. Multiplying the cell by 23 keeps
    // the seeds of neighbouring cells apart, since the dot index only reaches 4.
    float lit = inside && fwRand(23.0 * cell + floor(5.0 * f)) >= 0.5 ? 1.0 : 0.0;
    vec2 e = 0.5 - f;
    // The vignette is 1 at the cell centre. At the corner of the lit area e is (0.3, 0.45), which
    // still gives about 0.12, so lit dots never subtract light.
    float brightness = lit * fwRand(cell) * 2.0 * (1.0 - 3.0 * dot(e, e));
    return vec4(INPUT(uv).rgb + brightness, 1.0);
}
);

const char* const kGlowworm = FW_GLSL(
float fwH(vec2 p) {
    vec3 p3 = fract(vec3(p.x, p.y, p.x) * vec3(443.897, 441.423, 437.195));
    p3 += dot(p3, p3.yzx + 19.19);
    return fract((p3.x + p3.y) * p3.z);
}
vec4 transition(vec2 uv) {
    float t = global_time;
    float T = (t + 9000.0) / 12.0;
    vec2 q = (uv * iResolution - 0.5 * iResolution) / iResolution.y;
    // Turns the whole swarm slowly: T gains one radian every 12 seconds, so a full turn takes
    // about 75 seconds.
    q = q * mat2(vec2(cos(T), sin(T)), vec2(-sin(T), cos(T)));
    vec3 colour = INPUT(uv).rgb;
    // Each round draws one point and its three mirror images, 720 in total for every pixel. The
    // cost of this filter grows directly with this count.
    for (int n = 1; n <= 180; ++n) {
        float i = float(n);
        float u = fwH(vec2(i, i));
        float v = fwH(vec2(2.0 * i, i + 9.0));
        float w = fwH(vec2(i + 2.0, i + 3.0));
        vec2 P = vec2(sin(T + i * u) + v, cos(T + i) + v);
        // Ranges from 30 to 390. A worm's radius is 1 / spread, so it swells and shrinks between
        // about 0.033 and 0.0026 of the frame height.
        float spread = 300.0 - 180.0 * (sin(T * v) + 0.5);
        vec3 tint = vec3(1.0 + sin(t * u) / 2.0, 1.0 + sin(t * w) / 2.0, 1.0 + cos(t) / 2.0);
        // Outside the radius the term is negative and max keeps the present colour. Taking the
        // maximum instead of a sum keeps overlapping worms from adding up to white.
        colour = max(colour, tint * (1.0 - length(q - P) * spread));
        colour = max(colour, tint * (1.0 - length(q - vec2(-P.x, P.y)) * spread));
        colour = max(colour, tint * (1.0 - length(q + P) * spread));
        colour = max(colour, tint * (1.0 - length(q - vec2(P.x, -P.y)) * spread));
    }
    return vec4(colour, 1.0);
}
);

const char* const kColorBubble = FW_GLSL(
uniform float bub_num;
vec4 transition(vec2 uv) {
    float t = global_time;
    float a = fwAspect();
    vec2 q = -1.0 + 2.0 * gl_FragCoord.xy / iResolution;
    q.x *= a;
    vec3 sum = vec3(0.0);
    for (float i = 0.0; i < bub_num; i += 1.0) {
        // tan can become very large, but h is used only inside sin and mod, so the bubble's place
        // stays bounded.
        float h = tan(6.0 * i + 1.0) * 0.5 + 0.5;
        // The offset 0.54 keeps the base between 0.04 and 1.04, so pow never sees a negative base.
        float z = pow(cos(2.4 * i + 5.0) * 0.5 + 0.54, 4.0);
        float x = cos(3.55 * i + 4.1) * a;
        float r = 0.04 + 0.12 * sin(i) + 0.28;
        // The height runs from -1 - r to 1 + r, so a bubble is wholly outside the frame when mod
        // wraps it. With r = 0.3 it travels from -1.3 to 1.3. A larger z means a faster rise.
        vec2 centre = vec2(x + sin(t / 20.0 + h + z), -1.0 - r + (2.0 + 2.0 * r) * mod(h + 0.1 * t * (0.2 + 0.8 * z), 1.0));
        vec3 colour = mix(vec3(0.7, 0.2, 0.8), vec3(0.2, 0.8, 0.6), 0.5 + 0.5 * sin(i * sin(0.03 * t * x) + 1.9));
        // The inner edge stays between 0.45 r and 0.85 r, below the outer edge r as smoothstep
        // requires. The cosine factor makes a bubble fade in and out at a rate set by its x.
        sum += colour * (1.0 - smoothstep(r * (0.65 + 0.2 * sin(x * t)), r, length(q - centre))) * (1.0 - cos(x * t)) * 0.25;
    }
    vec4 s = INPUT(uv);
    return vec4(s.rgb + sum, s.a);
}
);

const char* const kRockRoll = FW_GLSL(
float fwKick(float m) { return m >= 0.05 ? pow(1.05 - m, 18.0) : 0.0; }
vec4 transition(vec2 uv) {
    float t = global_time;
    // Time counted in beats, at 106 per minute.
    float b = 106.0 * t / 60.0;
    float F = 0.0;
    // Six copies of the kick, one beat apart in a six-beat cycle, give one flash per beat. A kick
    // starts at m = 0.05, which is 0.3 of a beat in, at full strength, and has dropped to about 4
    // percent one beat later.
    for (int i = 0; i <= 5; ++i) F += fwKick(mod((b + float(i)) / 6.0, 1.0));
    vec2 shake = vec2(sin(3256.123 * b), sin(4256.365 * b)) * 0.025 * F;
    vec2 q = vec2(uv.x * fwAspect(), uv.y) + shake + 0.01 * t;
    // Shears the grid, so the square tiles appear slanted.
    q.x += 0.5 * q.y;
    vec2 m = mod(q, 0.14);
    vec2 corner = q - m;
    // The diagonal cuts a tile into two triangles. Different factors on the corner give the two
    // halves different hash seeds, hence different brightness.
    corner.x *= m.x / 0.14 <= m.y / 0.14 ? 3.0 : 2.0;
    // At rest a triangle adds at most 0.3. At F = 1 the limit rises to 0.6, which is the visible
    // flicker.
    float f = fract(sin(123.12 * corner.x) * 142.0 * cos(34.95 * corner.y) * 165.47) * 0.3 * (1.0 + F * F);
    return vec4(INPUT(uv).rgb + f, 1.0);
}
);

// The flake hash divides by a fraction that can be 0: it is kept above a small bound.
const char* const kSnow2 = FW_GLSL(
uniform int LAYERS;
uniform float speed;
vec4 transition(vec2 uv) {
    float t = global_time;
    float phi = 5.0 * sin(0.1 * t);
    const mat3 M = mat3(vec3(13.323122, 23.5112, 21.71123), vec3(21.1212, 28.7312, 11.9312), vec3(21.8112, 14.7212, 61.3934));
    float sum = 0.0;
    for (int n = 0; n < LAYERS; ++n) {
        float i = float(n);
        // Later layers are scaled up in coordinates, so their flakes look smaller and farther
        // away. With LAYERS at 0 the loop does not run and the colour is unchanged.
        vec2 q = uv * (1.0 + i);
        float w = mod(7.238917 * i, 1.0) - 0.1 * sin(2.0 * t + i);
        // Both components are computed from the old q: x is slanted by height, differently per
        // layer, and y advances with time, slightly slower in deeper layers.
        q += vec2(q.y * w, speed * t / (1.0 + 0.03 * i));
        vec3 cell = vec3(floor(q), 31.189 + i);
        vec3 m = floor(cell) * 0.00001 + fract(cell);
        vec3 r = fract((31415.9 + m) / max(fract(M * m), vec3(0.0001)));
        // Moves the flake's centre by up to 0.45 either way inside its cell. The last term, at
        // most 0.01, roughens the outline.
        vec2 s = abs(mod(q, 1.0) - 0.5 + 0.9 * r.xy - 0.45) + 0.01 * abs(2.0 * fract(10.0 * q.yx) - 1.0);
        float d = 0.6 * max(s.x - s.y, s.x + s.y) + max(s.x, s.y) - 0.01;
        // Edges are sharpest, 0.05, at layer 5 + phi and reach 0.1 two layers away. As phi swings
        // between -5 and 5, the focus wanders through layers 0 to 10.
        float edge = 0.05 + 0.05 * min(0.5 * abs(i - 5.0 - phi), 1.0);
        sum += fwSmoothstep(edge, -edge, d) * r.x / (1.0 + 0.02 * i);
    }
    return INPUT(uv) + vec4(sum, sum, sum, 1.0);
}
);

const char* const kFireworks1 = FW_GLSL(
uniform float NUM_EXPLOSIONS;
uniform float NUM_PARTICLES;
vec3 fwHash31(float x) {
    vec3 p = fract(x * vec3(0.1031, 0.11369, 0.13787));
    p += dot(p, p.yzx + 19.19);
    return fract(vec3((p.x + p.y) * p.z, (p.x + p.z) * p.y, (p.y + p.z) * p.x));
}
vec4 transition(vec2 uv) {
    vec2 q = vec2((uv.x - 0.5) * fwAspect(), uv.y);
    float T = 0.3 * global_time;
    vec3 sum = vec3(0.0);
    for (float i = 0.0; i < NUM_EXPLOSIONS; i += 1.0) {
        // The fractional part of the offset staggers the explosions. One lasts 1 / 0.3, about 3.3
        // seconds. When the whole part moves on, the next one gets a new place and colour.
        float e = T + 1234.45235 * i;
        float id = floor(e);
        float tau = fract(e);
        // One hash serves as colour, position and sparkle timing, so changing its use in one place
        // also alters the others.
        vec3 base = fwHash31(id);
        vec2 P = vec2((base.x - 0.5) * 1.6, base.y);
        for (float j = 0.0; j < NUM_PARTICLES; j += 1.0) {
            // Seeded by j alone, so the explosions share the same set of directions and distances.
            vec3 n = fwHash31(j) - 0.5;
            // normalize of a zero vector is undefined, so such a particle simply stays without a
            // direction.
            vec2 direction = dot(n.xy, n.xy) > 0.0 ? normalize(n.xy) : vec2(0.0);
            vec2 end = P - vec2(0.0, 0.1 * tau * tau) + direction * n.z;
            // Fast at first, then slowing down: tau = 0.5 has already covered 0.75 of the way.
            float s = 1.0 - (tau - 1.0) * (tau - 1.0);
            vec2 pos = mix(P, end, s);
            // The floor keeps the base above 0, because the exponent can be 0 and pow(0, 0) is
            // undefined.
            float sparkle = pow(max(sin((s + n.z) * 100.0) * 0.5 + 0.5, 0.000001), 50.0 * base.x * base.x * base.x);
            // The steady part fades out as s nears 1. The sparkle is switched on around tau =
            // base.x and off around tau = base.y, with base.z as the softness, so some bursts
            // hardly sparkle.
            float size = mix(0.01, 0.005, smoothstep(0.0, 0.1, s)) * fwSmoothstep(1.0, 0.1, s) +
                         0.01 * sparkle * fwSmoothstep(base.x - base.z, base.x + base.z, tau) *
                             fwSmoothstep(base.y + base.z, base.y - base.z, tau);
            vec2 d = q - pos;
            // An inverse-square glow: at a distance equal to size a particle adds exactly base.
            // The bound limits the peak when the pixel sits on the particle.
            sum += base * size * size / max(dot(d, d), 0.000001);
        }
    }
    vec4 s = INPUT(uv);
    return vec4(s.rgb + sum, s.a);
}
);

const char* const kFire = FW_GLSL(
vec2 fwGradient2(vec2 c) {
    return -1.0 + 2.0 * fract(sin(vec2(dot(c, vec2(127.1, 311.7)), dot(c, vec2(269.5, 183.3)))) * 43758.5453123);
}
float fwGn(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    // Gradient noise: a corner adds its random gradient dotted with the offset from that corner,
    // so the value is 0 on whole coordinates and takes both signs.
    return mix(mix(dot(fwGradient2(i), f), dot(fwGradient2(i + vec2(1.0, 0.0)), f - vec2(1.0, 0.0)), u.x),
               mix(dot(fwGradient2(i + vec2(0.0, 1.0)), f - vec2(0.0, 1.0)), dot(fwGradient2(i + vec2(1.0)), f - vec2(1.0)), u.x),
               u.y);
}
vec3 fwGradient3(vec3 c) {
    return -1.0 + 2.0 * fract(sin(vec3(dot(c, vec3(127.1, 311.7, 211.2) / 20.0), dot(c, vec3(269.5, 183.3, 157.1)),
                                       dot(c, vec3(269.5, 183.3, 17.1)))) * 43758.5453123);
}
float fwCorner(vec3 i, vec3 f, vec3 o) { return dot(fwGradient3(i + o), f - o); }
float fwGn3(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    vec3 u = smoothstep(0.0, 1.0, f);
    float bottom = mix(mix(fwCorner(i, f, vec3(0.0, 0.0, 0.0)), fwCorner(i, f, vec3(1.0, 0.0, 0.0)), u.x),
                       mix(fwCorner(i, f, vec3(0.0, 1.0, 0.0)), fwCorner(i, f, vec3(1.0, 1.0, 0.0)), u.x), u.y);
    float top = mix(mix(fwCorner(i, f, vec3(0.0, 0.0, 1.0)), fwCorner(i, f, vec3(1.0, 0.0, 1.0)), u.x),
                    mix(fwCorner(i, f, vec3(0.0, 1.0, 1.0)), fwCorner(i, f, vec3(1.0, 1.0, 1.0)), u.x), u.y);
    // Folding the signed noise at 0 gives sharp creases, which read as flame tongues.
    return abs(mix(bottom, top, u.z));
}
vec4 transition(vec2 uv) {
    float t = global_time;
    vec4 S = INPUT(uv);
    float h = clamp(fwGn(vec2(uv.x, 0.4 * t)) + 0.5, 0.0, 1.0);
    // The sideways shift is scaled by a power of uv.y, so the flames stay still at uv.y = 0 and
    // waver more with height.
    float x = uv.x + fwGn(vec2(7.0 * uv.y, t / 2.0 + uv.y + 10.0 * uv.x)) * pow(uv.y, 0.8) * 1.5 *
                         fwGn3(vec3(10.0 * uv.y, 7.0 * uv.y + 7.0 * uv.x, t));
    // Subtracting time from y moves the pattern towards larger uv.y. A larger h raises the base
    // level but flattens the noise: with noise 0 and 0.5 the result is 0.21 and 0.57 at h = 0, but
    // 0.30 and 0.36 at h = 1.
    float N = (fwGn3(vec3(15.0 * x, 15.0 * (uv.y - 0.3 * t), 1.6 * t)) + 0.3 + 1.9 * h) / (1.4 + 6.0 * h);
    vec4 K = vec4(0.9, 0.6, 0.3, 1.0);
    vec4 K1 = K;
    float grow = pow(1.6, N);
    K1.rg *= grow * grow;
    K1.g *= N;
    vec4 K2 = mix(K, K1, clamp(9.0 * uv.y - 0.2, 0.0, 1.0));
    float glow = pow(1.3, N);
    K2.rg *= glow * glow;
    float e = 0.15 * fwGn(vec2(t, 10.0 * uv.x)) + pow(uv.y, 0.7);
    // Flame shows where N exceeds the threshold e, which grows with uv.y. Near uv.y = 0 almost any
    // N passes, while at 0.5 the threshold is already about 0.62, so the source takes over higher
    // up.
    vec4 flame = mix(S, K2, smoothstep(e, e + 0.15, N));
    float inside = 1.0 - smoothstep(1.7, 1.701, length(vec2(uv.x, 0.2 * uv.y) - vec2(fwAspect() / 2.0, 0.5)));
    return mix(S, flame, inside);
}
);

// Seven segments a to g (top, upper right, lower right, bottom, lower left, upper left, middle) as
// bits 1, 2, 4, ...; local x runs mirrored, so a right-hand bar lies at negative x.
const char* const kTime = FW_GLSL(
uniform float textPositionX;
uniform float textPositionY;
float fwSegment(vec2 d) {
    // A vertical bar: the first factor limits its width, the second uses abs(d.y) + abs(d.x) to
    // give it pointed ends.
    return (1.0 - smoothstep(0.08, 0.11, abs(d.x))) * (1.0 - smoothstep(0.46, 0.49, abs(d.y) + abs(d.x)));
}
float fwDigit(vec2 d, int digit) {
    // Indexed by digit, using the bit order described above. For 2 the entry is 91 = 1 + 2 + 8 +
    // 16 + 64: top, upper right, bottom, lower left and middle.
    const int patterns[10] = int[10](63, 6, 91, 79, 102, 109, 125, 7, 127, 111);
    int bits = patterns[clamp(digit, 0, 9)];
    float v = 0.0;
    // Swapping x and y lays the upright bar on its side, here and for the bottom and middle bars.
    if ((bits & 1) != 0) v = max(v, fwSegment((d - vec2(0.0, 1.0)).yx));
    if ((bits & 2) != 0) v = max(v, fwSegment(d - vec2(-0.5, 0.5)));
    if ((bits & 4) != 0) v = max(v, fwSegment(d - vec2(-0.5, -0.5)));
    if ((bits & 8) != 0) v = max(v, fwSegment((d - vec2(0.0, -1.0)).yx));
    if ((bits & 16) != 0) v = max(v, fwSegment(d - vec2(0.5, -0.5)));
    if ((bits & 32) != 0) v = max(v, fwSegment(d - vec2(0.5, 0.5)));
    if ((bits & 64) != 0) v = max(v, fwSegment(d.yx));
    return v;
}
float fwDot(vec2 c) { return 1.0 - smoothstep(0.11, 0.13, length(c)); }
vec4 transition(vec2 uv) {
    float t = max(global_time, 0.0);
    // Hours, minutes and seconds: 3725 seconds gives 1, 2 and 5, drawn as 01:02:05.
    int values[3] = int[3](int(t) / 3600, int(mod(t, 3600.0) / 60.0), int(mod(t, 60.0)));
    // One unit is 0.015 of the frame on either axis. At the default X of 0.85 the last digit ends
    // near 0.98, so a larger X soon pushes it off the frame.
    vec2 f = (uv - vec2(textPositionX, textPositionY)) / 0.03 * 2.0;
    float lit = 0.0;
    for (int field = 0; field < 3; ++field) {
        // Fields are 3.5 units apart. The minus sign on f.x mirrors local x, so the tens digit at
        // +0.75 appears left of the units digit at -0.75.
        vec2 p = vec2(0.5 - f.x + 0.875 * 4.0 * float(field), f.y - 1.0);
        if (abs(p.x) <= 3.0 && abs(p.y) <= 1.2) {
            // The remainder keeps only the last two decimal digits, so 123 hours shows as 23.
            lit = max(lit, fwDigit(p - vec2(0.75, 0.0), (values[field] / 10) % 10));
            lit = max(lit, fwDigit(p + vec2(0.75, 0.0), values[field] % 10));
        }
        if (field < 2) {
            // Half of the 3.5 spacing puts the colon midway to the next field. The test above
            // skips it after the seconds.
            vec2 c = vec2(p.x + 1.75, p.y);
            lit = max(lit, max(fwDot(c - vec2(0.0, 0.5)), fwDot(c + vec2(0.0, 0.5))));
        }
    }
    // Any non-zero coverage turns fully white, so the soft edges computed above only widen the
    // strokes a little.
    return lit > 0.0 ? vec4(1.0) : INPUT(uv);
}
);

const char* const kMatrix3 = FW_GLSL(
uniform int char_rows;
float fwGlyph(vec2 p, float digit) {
    if (p.x < 0.0 || p.x >= 1.0 || p.y < 0.0 || p.y >= 1.0) return 0.0;
    const float codes[10] = float[10](31600.0, 9363.0, 31184.0, 31208.0, 23525.0, 29672.0, 29680.0, 31013.0, 31728.0,
                                      31717.0);
    // Counts the dots of a 3 by 5 glyph, three to a row, from 0 to 14.
    int i = int(floor(p.y * 5.0)) * 3 + int(floor(p.x * 3.0));
    float w = mod(codes[int(digit)], 33554432.0);
    // Halving with ceil walks the bits of w - 1, and an even result means the bit is set. With w =
    // 6, index 0 is even and lit, index 1 gives 3 and is dark, index 2 gives 2 and is lit,
    // matching 5 = 101 in binary.
    for (int k = 0; k < i; ++k) w = ceil(w / 2.0);
    return mod(w, 2.0) == 0.0 ? 1.0 : 0.0;
}
vec4 transition(vec2 uv) {
    vec2 g = vec2(uv.x * fwAspect(), uv.y) * float(char_rows);
    vec2 cell = floor(g);
    vec2 f = fract(g);
    cell.y += floor(20.0 * global_time * fwR1(cell.x + 1.0));
    float v = fwRand(cell);
    // Leaves a margin: the glyph fills f.x from 0.25 to 0.75 and f.y from about 0.08 to 0.92.
    // Pixels outside fail the range test in fwGlyph.
    float glyph = fwGlyph(vec2(2.0 * f.x - 0.5, 1.2 * f.y - 0.1), clamp(floor(mod(321.0 * v, 10.0)), 0.0, 9.0));
    vec3 colour = glyph * INPUT(uv).rgb;
    // The same hash that picks the digit marks about one cell in a hundred, which keeps only the
    // red channel. Elsewhere the glyph shows the source colour on black.
    return v >= 0.99 ? vec4(colour.r, 0.0, 0.0, 1.0) : vec4(colour, 1.0);
}
);

const char* const kMatrix2 = FW_GLSL(
vec3 fwGreen(float v) { return v < 0.8 ? vec3(0.0, v / 0.8, 0.0) : mix(vec3(0.0, 1.0, 0.0), vec3(1.0), (v - 0.8) / 0.2); }
vec3 fwLayer(vec2 uv, float rows, float shift) {
    float t = global_time;
    float X = uv.x / fwAspect() + shift;
    float m = 220.0 * fract(165.0 * X);
    // Only 66 of 220 units of a column carry dots, so the remaining 70 percent stays black as a
    // gap.
    if (m > 66.0) return vec3(0.0);
    float Y = rows * uv.y + 100000.0 * fwRand(vec2(0.0)) + 1.05 * t * fwRand(vec2(0.0, 23.0)) * 120.0;
    float y = floor(Y / 15.0);
    vec2 seed = floor(4.0 * vec2(m, mod(Y, 15.0)) / 12.0) + y;
    // About two rows in a hundred have a seed that changes with time, so their characters keep
    // flickering while the others just scroll.
    if (fwRand(vec2(y, 23.0)) > 0.98) seed += floor((1.05 * t + fwRand(vec2(y, 49.0))) * 3.0);
    float bit = fwRand(seed) > 0.5 ? 1.0 : 0.0;
    // Brightness repeats every 24 rows: the first 5 are dark, then it climbs by 0.05 a row to
    // 0.95, which fwGreen turns nearly white. That row is the head of the trail.
    return bit * fwGreen(max(mod(-y, 24.0) - 4.0, 0.0) / 20.0);
}
vec4 transition(vec2 uv) {
    vec4 S = INPUT(uv);
    vec3 colour = (fwLayer(uv, 600.0, 0.0) + fwLayer(uv, 700.0, 0.05)) * length(S.rgb) + 0.22 * vec3(0.0, S.g, 0.0);
    // Gives green cells a slight blue tint. The near-white heads already have more blue and are
    // mostly left alone.
    if (colour.b < 0.5) colour.b = colour.g / 2.0;
    return vec4(colour, 1.0);
}
);

const char* const kFireworks2 = FW_GLSL(
vec3 fwRandom3(vec3 c) {
    float j = 4096.0 * sin(dot(c, vec3(17.0, 59.4, 15.0)));
    return vec3(fract(64.0 * j), fract(8.0 * j), fract(512.0 * j)) - 0.5;
}
float fwSimplex(vec3 p) {
    const float F3 = 1.0 / 3.0;
    const float G3 = 1.0 / 6.0;
    // Simplex noise: the point is skewed to find its cell, then the unskewed offset from the
    // cell's first corner is taken.
    vec3 s = floor(p + dot(p, vec3(F3)));
    vec3 x = p - s + dot(s, vec3(G3));
    // The order of the offsets chooses one of six tetrahedra. For x = (0.5, 0.3, 0.1), e is (1, 1,
    // 0), so i1 is (1, 0, 0) and i2 is (1, 1, 0): the largest axis is stepped first.
    vec3 e = step(vec3(0.0), x - x.yzx);
    vec3 i1 = e * (1.0 - e.zxy);
    vec3 i2 = 1.0 - e.zxy * (1.0 - e);
    vec3 x1 = x - i1 + G3;
    vec3 x2 = x - i2 + 2.0 * G3;
    vec3 x3 = x - 1.0 + 3.0 * G3;
    // A corner's influence ends at a squared distance of 0.6. Clamping must come before the two
    // squarings, which would turn a negative weight positive.
    vec4 w = max(0.6 - vec4(dot(x, x), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
    vec4 d = vec4(dot(fwRandom3(s), x), dot(fwRandom3(s + i1), x1), dot(fwRandom3(s + i2), x2), dot(fwRandom3(s + 1.0), x3));
    w *= w;
    w *= w;
    return dot(d * w, vec4(52.0));
}
float fwPulse(float x) {
    float u = abs(x - 0.025) / 0.012;
    return u > 1.0 ? 0.0 : 1.0 - u * u * (3.0 - 2.0 * u);
}
vec4 transition(vec2 uv) {
    vec2 q = vec2(uv.x * fwAspect(), uv.y);
    float n = fwSimplex(vec3(10.5 * q, global_time));
    // Noise bends the pixel before it is folded into tiles of 0.05. The pulse is centred at 0.025,
    // the middle of a tile, so the lines of the grid come out wavy.
    q = mod(q + 0.08 * n, 0.05);
    // Where the noise is negative the result is 0 and the source passes unchanged, which breaks
    // the grid into patches.
    float v = clamp(smoothstep(0.0, 1.0, n * fwPulse(q.x) + n * fwPulse(q.y)), 0.0, 1.0);
    // Hue to RGB: the hue runs from 0.6, blue, at v = 0 up to 1.2, and mod wraps it past red.
    vec3 rgb = clamp(abs(mod(6.0 * (0.6 + 0.6 * v) + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    rgb = rgb * rgb * (3.0 - 2.0 * rgb);
    return vec4(INPUT(uv).rgb + v * rgb, 1.0);
}
);

const char* const kSnow1 = FW_GLSL(
uniform float speed;
uniform float distance;
vec4 fwPermute(vec4 x) { x = (34.0 * x + 1.0) * x; return x - floor(x / 289.0) * 289.0; }
float fwCellular(vec2 P) {
    const float K = 1.0 / 7.0;
    const float K2 = 0.5 / 7.0;
    const float jitter = 0.8;
    // fwPermute repeats after 289, so wrapping here keeps the numbers small without changing the
    // pattern.
    vec2 Pi = mod(floor(P), 289.0);
    vec2 Pf = fract(P);
    vec4 Pfx = Pf.x + vec4(-0.5, -1.5, -0.5, -1.5);
    vec4 Pfy = Pf.y + vec4(-0.5, -0.5, -1.5, -1.5);
    vec4 p = fwPermute(Pi.x + vec4(0.0, 1.0, 0.0, 1.0));
    p = fwPermute(p + Pi.y + vec4(0.0, 0.0, 1.0, 1.0));
    // Splits one hash into two offsets of seven levels each, centred between 0.07 and 0.93.
    vec4 ox = mod(p, 7.0) * K + K2;
    vec4 oy = mod(floor(p * K), 7.0) * K + K2;
    vec4 dx = Pfx + jitter * ox;
    vec4 dy = Pfy + jitter * oy;
    vec4 d = dx * dx + dy * dy;
    d.xy = min(d.xy, d.zw);
    // The squared distance to the nearest of four points is returned without a root, so the
    // thresholds in the caller are for squared distances.
    return min(d.x, d.y);
}
vec4 transition(vec2 uv) {
    vec2 q = gl_FragCoord.xy / iResolution;
    q.x *= fwAspect();
    vec2 G = vec2(-0.8 * global_time, 0.9 * global_time) * speed;
    float A = clamp(q.x - 0.3 * q.y, 0.0, distance);
    // One column across these five tables describes one layer, from small, slow and distant flakes
    // to large, fast and near ones. They must keep the same length as the loop.
    const float m[5] = float[5](0.1, 0.2, 0.4, 0.6, 1.0);
    const float z[5] = float[5](8.0, 6.0, 4.0, 3.0, 1.2);
    const float tau[5] = float[5](0.998, 0.995, 0.99, 0.98, 0.98);
    const float g[5] = float[5](1.0, 0.85, 0.65, 0.4, 0.45);
    const float f[5] = float[5](1.0, 0.8, 0.6, 1.0, 1.0);
    float sum = 0.0;
    for (int k = 0; k < 5; ++k) {
        float F = 1.0 - fwCellular((q + G * m[k]) * z[k]);
        // A flake shows only close to a point: 0.998 admits a squared distance under 0.002, 0.98
        // one under 0.02. The last factor dims the layer with A.
        sum += smoothstep(tau[k], 1.0, F) * g[k] * (1.0 - f[k] * A);
    }
    vec3 flakes = vec3(0.9, 1.0, 1.1) * (sum + 0.55);
    return mix(INPUT(uv), vec4(flakes, 1.0), sum);
}
);

// Rain over an invisible scene along a bent tunnel: the scene only ends the rain where a ray meets it.
// The lamp light keeps its distance above a small bound, so a sample inside a lamp head stays finite.
const char* const kRainStorm = FW_GLSL(
uniform int MARCH_STEPS;
uniform int RAIN_STEPS;
float fwR2(float x) { return fract(sin(745.523 * x) * 7894.552); }
vec3 fwTunnel(float z) { return vec3(sin(0.2 * z) + 3.0 * sin(0.137 * z), 0.2 * sin(0.5 * z) + 0.3 * z, 0.0); }
float fwBox(vec3 p, vec3 b) {
    vec3 d = abs(p) - b;
    return length(max(d, 0.0)) + min(max(d.x, max(d.y, d.z)), 0.0);
}
float fwSmin(float a, float b, float k) {
    float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    // Where both distances are equal the result lies k / 4 below them, which rounds the joint
    // between bricks and deck.
    return mix(b, a, h) - k * h * (1.0 - h);
}
vec3 fwLampLocal(vec3 p) {
    vec3 l = p - fwTunnel(p.z);
    return vec3(l.x + 1.0, l.y, mod(l.z, 4.0) - 2.0);
}
float fwScene(vec3 p) {
    vec3 q = p - fwTunnel(p.z);
    float water = 10.0 - q.y - 0.3 * q.z;
    // The deck repeats every 2 units along z. The box has a half length of 2.0, more than the
    // cell's 1, so the pieces join without a gap.
    vec3 b = vec3(q.x, q.y - 1.0, mod(q.z, 2.0) - 1.0);
    float a = -0.2 * q.z;
    b.yz = mat2(cos(a), sin(a), -sin(a), cos(a)) * b.yz;
    float deck = fwBox(b, vec3(1.0, 0.2, 2.0));
    vec3 brick = vec3(mod(b.x, 0.14) - 0.07, b.y - 0.2, mod(b.z, 0.14) - 0.07);
    float bricks = max(fwBox(brick, vec3(0.05)) - 0.015, fwBox(b, vec3(1.0, 0.3, 2.0)));
    deck = fwSmin(deck, bricks, 0.09);
    // Mirroring x about the centre lets one formula give the rails and posts on both sides.
    vec3 rail = vec3(abs(b.x) - 1.0, b.y - 0.5, b.z);
    float rails = fwBox(rail, vec3(0.05, 0.05, 2.0));
    vec3 post = vec3(abs(b.x) - 1.0, b.y - 0.8, mod(b.z, 0.2) - 0.1);
    rails = min(rails, fwBox(post, vec3(0.03, 0.3, 0.03)));
    vec3 l = fwLampLocal(p);
    float lamp = max(length(l.xz) - (0.05 + 0.02 * sin(20.0 * l.y)), abs(l.y) - 1.0);
    return min(min(water, deck), min(rails, lamp));
}
float fwRain(vec2 p) {
    float t = global_time;
    vec2 P = vec2(60.0 * p.x, 60.0 * (p.y - 4.0 * t) + 80.0 * fwR2(floor(60.0 * p.x)));
    // The light peaks in the middle of a column, where the cosine is 0, and reaches at most 0.3,
    // since the sine stays 0.7 short of 1.7. It is 0 at the column borders, which hides the change
    // of hash there.
    return clamp(1.0 - length(vec2(cos(3.1415926 * P.x), sin(0.1 * P.y) - 1.7)), 0.0, 1.0);
}
vec4 transition(vec2 uv) {
    float t = global_time;
    vec3 origin = vec3(1.0, 0.2 * sin(0.3 * t), -3.0);
    vec3 ray = normalize(vec3(-uv.x, -uv.y, 0.7));
    float depth = 0.0;
    for (int i = 0; i < MARCH_STEPS; ++i) {
        // Marches by the distance to the scene until it hits or passes 100. The resulting depth is
        // used only to stop the rain loop.
        float d = fwScene(origin + ray * depth);
        if (d < 0.001) break;
        depth += d;
        if (depth > 100.0) {
            depth = 100.0;
            break;
        }
    }
    float g = t / 0.2;
    // Time is cut into slots of 0.2 seconds, about one in ten of which is bright. Blending with
    // the next slot makes the flash swell and fade.
    float lightning = mix(step(fwR2(floor(g)), 0.1), step(fwR2(floor(g) + 1.0), 0.1), fract(g));
    // The samples span 30 units of z whatever the count, 0.6 apart at 50 steps. The sum is not
    // divided by the count, so more steps also mean brighter rain.
    float stride = 30.0 / float(max(RAIN_STEPS, 1));
    float rain = 0.0;
    for (int i = 0; i < RAIN_STEPS; ++i) {
        // Dividing by ray.z places the samples on planes of equal z. ray.z is always positive
        // because the ray is built with 0.7, and i + 1 keeps the first sample off the camera.
        vec3 p = origin + float(i + 1) * stride * ray / ray.z;
        float dist = length(p - origin);
        if (dist > depth) break;
        float fog = 1.0 - pow(clamp(dist / 40.0, 0.0, 1.0), 0.5);
        vec3 l = fwLampLocal(p);
        float head = max(length(vec3(l.x, l.y + 1.0, l.z)) - 0.12, 0.01);
        float light = 1.0 / (head * head);
        float angle = 0.01 * sin(0.2 * float(i)) + 0.009 * sin(t);
        vec2 r = mat2(cos(angle), sin(angle), -sin(angle), cos(angle)) * p.xy + fwR2(float(i)) * vec2(7.52, 13.84);
        rain += fwRain(r) * fog * (0.5 * lightning + light * light);
    }
    // The power applies to the source as well as the rain, so dry areas are brightened too: 0.5
    // becomes about 0.73.
    return vec4(pow(max(INPUT(uv).rgb + rain, 0.0), vec3(0.4545)), 1.0);
}
);

// Outlined digits drawn as distance fields: negative inside the strokes.
const char* const kDigitime = FW_GLSL(
float fwR6(float x) { return fract(sin(x) * 6124.7621); }
float fwValueNoise(vec3 x) {
    vec3 p = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    // A step along x, y or z adds 156, 12 or 5 to the index, and the constants below are sums of
    // these, such as 168 = 156 + 12. They must change together.
    float n = dot(p, vec3(156.0, 12.0, 5.0));
    return mix(mix(mix(fwR6(n), fwR6(n + 156.0), f.x), mix(fwR6(n + 12.0), fwR6(n + 168.0), f.x), f.y),
               mix(mix(fwR6(n + 5.0), fwR6(n + 161.0), f.x), mix(fwR6(n + 17.0), fwR6(n + 173.0), f.x), f.y), f.z);
}
float fwSeg(vec2 p) { return max(abs(p.x) - 0.1, abs(p.x) + abs(p.y) - 0.3); }
vec2 fwSwap(vec2 p) { return p.y > p.x ? p.yx : p; }
float fwEight(vec2 p) {
    // The folds map all seven bars onto a single one, so one distance describes the whole figure
    // 8.
    p = abs(p);
    p.y = abs(p.y - 0.3);
    p = fwSwap(p);
    p.x -= 0.3;
    return fwSeg(p);
}
float fwDigitDistance(vec2 p, int digit) {
    if (digit == 0) {
        // Unlike fwEight, y is not folded again after the shift, which is what leaves out the
        // middle bar.
        p = abs(p);
        p.y -= 0.3;
        p = fwSwap(p);
        p.x -= 0.3;
        return fwSeg(p);
    }
    if (digit == 1) {
        p.y = abs(p.y);
        return fwSeg(p - 0.3);
    }
    if (digit == 2) {
        // A half turn maps the figure 2 onto itself, so only its upper half needs describing. The
        // figure 5 uses the same trick.
        if (p.y < 0.0) p = -p;
        p.y = abs(p.y - 0.3);
        p = fwSwap(p);
        p.x -= 0.3;
        return fwSeg(p);
    }
    if (digit == 3) {
        p.y = abs(abs(p.y) - 0.3);
        p = fwSwap(p);
        p.x -= 0.3;
        return fwSeg(p);
    }
    if (digit == 4) {
        vec2 q = vec2(p.x, abs(p.y) - 0.3);
        if (q.y < -q.x) q = -q.yx;
        q.x -= 0.3;
        return min(fwSeg(p - vec2(-0.3, 0.3)), fwSeg(q));
    }
    if (digit == 5) {
        if (p.y < 0.0) p = -p;
        p.y = abs(p.y - 0.3);
        if (p.y > -p.x) p = -p.yx;
        p.x += 0.3;
        return fwSeg(p);
    }
    // max with a negated distance cuts a shape away: 6 is an 8 without its upper right bar, and 9
    // at the end an 8 without its lower left one.
    if (digit == 6) return max(fwEight(p), -fwSeg(p - vec2(0.3, 0.3)));
    if (digit == 7) {
        vec2 q = vec2(p.x, p.y - 0.3);
        q = fwSwap(q);
        q.x -= 0.3;
        return min(fwSeg(q), fwSeg(p - vec2(0.3, -0.3)));
    }
    if (digit == 8) return fwEight(p);
    return max(fwEight(p), -fwSeg(p - vec2(-0.3, -0.3)));
}
vec4 transition(vec2 uv) {
    float t = global_time;
    vec2 c = (2.0 * uv * iResolution - iResolution) / min(iResolution.x, iResolution.y);
    vec3 colour = INPUT(uv).rgb;
    for (int i = 0; i <= 12; ++i) {
        float L = 1.0 - fract(t) + float(i);
        vec2 z = c / atan(0.5, L);
        float fade = exp(-0.002 * (2.0 * dot(z, z) + L * L));
        float I = ceil(t) + float(i);
        float n = fwR6(I);
        z += 3.0 * vec2(cos(6.2831853 * n), sin(6.2831853 * n));
        vec3 id = vec3(ceil(z / vec2(3.0, 1.7)), I);
        z = mod(z, vec2(3.0, 1.7)) - vec2(1.5, 0.85);
        float digit = floor(10.0 * fract(sin(dot(id + 1.3834 * ceil(3.0 * t), vec3(123.4116, 162.3271, 137.1618))) * 6124.7621));
        // Done after the digit has been chosen, so the scrolling affects only which cells are
        // visible, not what they show.
        id.y += ceil(10.0 * t);
        float noise = fwValueNoise(0.316572 * id);
        if (noise >= 0.5) continue;
        float d = fwDigitDistance(z, int(clamp(digit, 0.0, 9.0)));
        // Only a band inside the stroke is coloured, which draws an outline and leaves the core,
        // down to -0.1, empty. The power 32 is nearly 0 unless its hash is close to 1, so white
        // flashes are rare.
        if (d > -0.08 && d < -0.02) colour += vec3(0.3, 1.0, 0.4) * fade + pow(fwR6(noise), 32.0);
    }
    return vec4(colour, 1.0);
}
);

std::string body(const char* program) { return std::string(kShared) + program; }

const std::string kSmokeBody = body(kSmoke);
const std::string kHeartBody = body(kHeart);
// The streak function has to come before the program that calls it, since GLSL needs a function
// declared before use.
const std::string kMeteorBody = body(kStreak) + kMeteor;
const std::string kMeteoriteBody = body(kStreak) + kMeteorite;
const std::string kDigigridBody = body(kDigigrid);
const std::string kMatrix1Body = body(kMatrix1);
const std::string kGlowwormBody = body(kGlowworm);
const std::string kColorBubbleBody = body(kColorBubble);
const std::string kRockRollBody = body(kRockRoll);
const std::string kSnow2Body = body(kSnow2);
const std::string kFireworks1Body = body(kFireworks1);
const std::string kFireBody = body(kFire);
const std::string kMatrix3Body = body(kMatrix3);
const std::string kMatrix2Body = body(kMatrix2);
const std::string kFireworks2Body = body(kFireworks2);
const std::string kSnow1Body = body(kSnow1);
// Calls none of the common helpers, so they are left out here and for the next one. Using fwRand
// or fwAspect there would require body().
const std::string kRainStormBody = std::string(kRainStorm);
const std::string kDigitimeBody = std::string(kDigitime);

constexpr VE_PROPERTY_TYPE kCate1OverlayFiltersDbl = VE_PROPERTY_DOUBLE;
constexpr VE_PROPERTY_TYPE kCate1OverlayFiltersInt = VE_PROPERTY_INT;

}  // namespace

// The quoted name after a parameter's label repeats a uniform of the program, and its type follows
// that uniform, so both sides must be changed together. The strings passed by c_str() are
// constants defined above, hence already built at this point and alive until the program ends.
FW_CATE1(smoke_filter, "smoke", kSmokeBody.c_str())
FW_CATE1(heart_filter, "heart_filter", kHeartBody.c_str(), {kCate1OverlayFiltersDbl, "Seconds:", "seconds", 1.0, 0.1, 10.0, 1.0})
FW_CATE1(meteor1_filter, "meteor", kMeteorBody.c_str())
FW_CATE1(meteorite_filter, "meteorite", kMeteoriteBody.c_str())
FW_CATE1(digigrid_filter, "digigrid", kDigigridBody.c_str())
FW_CATE1(matrix1_filter, "matrix_1", kMatrix1Body.c_str(), {kCate1OverlayFiltersInt, "Amount:", "char_rows", 64, 1, 128, 1})
FW_CATE1(glowworm_filter, "glowworm", kGlowwormBody.c_str())
FW_CATE1(color_bubble_filter, "color_bubble", kColorBubbleBody.c_str(),
         {kCate1OverlayFiltersDbl, "Bubble Number:", "bub_num", 35.0, 1.0, 50.0, 1.0})
FW_CATE1(rock_roll_filter, "rock_roll", kRockRollBody.c_str())
FW_CATE1(snow2_filter, "snow_2", kSnow2Body.c_str(), {kCate1OverlayFiltersInt, "Amount:", "LAYERS", 66, 0, 100, 1},
         {kCate1OverlayFiltersDbl, "Speed:", "speed", 0.5, 0.0, 1.0, 0.1})
FW_CATE1(fireworks1_filter, "fireworks_1", kFireworks1Body.c_str(),
         {kCate1OverlayFiltersDbl, "Explosions:", "NUM_EXPLOSIONS", 8.0, 1.0, 10.0, 1.0},
         {kCate1OverlayFiltersDbl, "Particles:", "NUM_PARTICLES", 70.0, 1.0, 100.0, 1.0})
FW_CATE1(fire_filter, "fire", kFireBody.c_str())
FW_CATE1(time_filter, "time", kTime, {kCate1OverlayFiltersDbl, "X:", "textPositionX", 0.85, 0.0, 1.0, 0.1},
         {kCate1OverlayFiltersDbl, "Y:", "textPositionY", 0.93, 0.0, 1.0, 0.1})
FW_CATE1(matrix3_filter, "matrix_3", kMatrix3Body.c_str(), {kCate1OverlayFiltersInt, "Amount:", "char_rows", 64, 1, 128, 1})
FW_CATE1(matrix2_filter, "matrix_2", kMatrix2Body.c_str())
FW_CATE1(fireworks2_filter, "fireworks_2", kFireworks2Body.c_str())
FW_CATE1(snow1_filter, "snow_1", kSnow1Body.c_str(), {kCate1OverlayFiltersDbl, "Speed:", "speed", 0.3, 0.0, 5.0, 0.1},
         {kCate1OverlayFiltersDbl, "Distance:", "distance", 0.5, 0.0, 5.0, 0.1})
FW_CATE1(rain_storm_filter, "rain_storm", kRainStormBody.c_str(), {kCate1OverlayFiltersInt, "March Steps:", "MARCH_STEPS", 100, 1, 100, 1},
         {kCate1OverlayFiltersInt, "Rain Steps:", "RAIN_STEPS", 50, 1, 100, 1})
FW_CATE1(digitime_filter, "digitime", kDigitimeBody.c_str())
