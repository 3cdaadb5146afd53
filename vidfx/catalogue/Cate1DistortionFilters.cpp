// The animated distortion filters: glitches, old television looks, ripples, shakes and ghosts. All
// but "off_signal" move with the time; "off_signal" plays once over the effect's progress. Periods
// and divisors are kept off zero, so stored projects with a zero period still draw.

#include "catalogue/Cate1Filters.h"

namespace {

// Repeatable hashes with results from 0 up to but not including 1: the same input gives the same
// value in every pixel. They are joined in front of the programs that call them.
const char* const kRand = FW_GLSL(
float fwRand(vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }
float fwR1(float n) { return fract(sin(n) * 43758.5453123); }
);

// Red trails behind a picture that circles once per duration. Older positions on the circle are
// added with weights that fade with age, and the present position fills up the rest.
const char* const kIllusion = FW_GLSL(
uniform float duration;
const float PI = 3.1415926;
vec4 fwMoved(vec2 c, float x, float D) { return INPUT(c + 0.08333 * vec2(sin(2.0 * PI * x / D), cos(2.0 * PI * x / D))); }
vec4 transition(vec2 uv) {
    float D = max(duration, 0.01);
    float tau = mod(global_time, D);
    // Enlarging by 1.2 leaves c between 0.0833 and 0.9167, just enough margin for the circling
    // shift of 0.08333 to stay inside the frame. The two numbers must change together.
    vec2 c = 0.5 + (uv - 0.5) / 1.2;
    vec3 weights = vec3(1.0);
    vec4 result = vec4(0.0);
    for (float f = 0.0; f < D; f += 0.2) {
        // Age is the time since the circle passed position f, wrapped into one period and capped
        // at 0.9, where the weight reaches zero. With D 2, tau 0.5 and f 0.2 the age is 0.3 and
        // the red weight is 0.5 * (1 - 1/3) = 0.333.
        float age = min(mod(D + tau - f, D), 0.9);
        vec3 w = vec3(0.5, 0.05, 0.05) * (1.0 - age / 0.9);
        result += vec4(fwMoved(c, f, D).rgb * w, 1.0);
        weights -= w;
    }
    // What the trail took from each channel is taken off the present position's weight, so the
    // weights of a channel sum to 1 and a still, even area keeps its brightness.
    result.rgb += fwMoved(c, tau, D).rgb * weights;
    result.a = 1.0;
    return result;
}
);

const char* const kWave = FW_GLSL(
uniform float HERZ;
uniform float SPEED;
vec4 transition(vec2 uv) {
    float T = 0.3 * global_time;
    float l = length(uv - vec2(0.5));
    // Rings show only inside a disc of radius T / 2 that grows from the centre. At time 2, T is
    // 0.6 and the disc reaches 0.3; the corners, 0.707 away, are reached at about 4.7. The max
    // drops the dark half of the sine, so light is added, up to 0.28, and never taken away.
    float light = 2.0 * l < T ? 0.28 * max(sin(6.2831853 * l / max(HERZ, 0.0001) - T * SPEED), 0.0) : 0.0;
    return vec4(INPUT(uv).rgb + light, 1.0);
}
);

const char* const kSplitPic = FW_GLSL(
uniform float splitTimes;
vec4 transition(vec2 uv) {
    float offset = 0.0;
    // Step i moves two neighbouring bands, each 0.01 high, in opposite directions. The pairs start
    // at 0.01 and follow every 0.02, so the default of 50 reaches the far edge and larger values
    // add nothing visible; the first 0.01 of the height stays still.
    for (float i = 0.0; i < splitTimes; i += 1.0) {
        float y = 0.02 * i;
        if (uv.y > 0.01 + y && uv.y < 0.02 + y) offset = -0.02 * sin(global_time);
        if (uv.y > 0.02 + y && uv.y < 0.03 + y) offset = 0.02 * sin(global_time);
    }
    // The shifted read would fall outside the picture here, so the strip of up to 0.02 at the side
    // is left transparent.
    if (uv.x < -offset || uv.x > 1.0 - offset) return vec4(0.0);
    return INPUT(uv + vec2(offset, 0.0));
}
);

const char* const kQuake = FW_GLSL(
uniform float maxshake;
float fwHash(vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453123); }
float fwNoise(vec2 q) {
    // Hashes at the four corners of the cell are blended with a weight whose slope is zero at both
    // ends, so the noise has no creases at cell borders.
    vec2 i = floor(q);
    vec2 f = fract(q);
    vec2 w = f * f * (3.0 - 2.0 * f);
    return mix(mix(fwHash(i), fwHash(i + vec2(1.0, 0.0)), w.x), mix(fwHash(i + vec2(0.0, 1.0)), fwHash(i + vec2(1.0)), w.x),
               w.y);
}
float fwFbm(vec2 q) {
    float sum = 0.0;
    float frequency = 1.13;
    float amplitude = 0.57;
    // Three layers of noise, each finer and weaker than the last. The amplitudes add up to 0.57 *
    // (1 + 0.47 + 0.2209), about 0.964, so the sum stays below 1.
    for (int i = 0; i < 3; ++i) {
        sum += amplitude * fwNoise((q - 1.0) * frequency);
        frequency *= 1.61;
        amplitude *= 0.47;
    }
    return sum;
}
float fwPattern(vec2 q) {
    float u = 0.75 * global_time;
    // Each result displaces the point at which the next noise is read, which bends the pattern
    // instead of merely sliding it.
    float a = fwFbm(3.25 * q + 3.0 * vec2(sin(0.035 * u), sin(0.05 * u)));
    float b = fwFbm(0.75 * (q + a) + 1.2 * vec2(sin(0.09 * u), sin(0.11 * u)));
    return fwFbm(1.25 * (q + b) + vec2(-0.6, -0.5) + 1.9 * vec2(sin(-0.01 * u), sin(0.1 * u)));
}
vec4 transition(vec2 uv) {
    float m = 0.5 + 0.5 * sin(global_time);
    float k = 20.0 * m * global_time;
    // The picture is scaled down by the same amount that the shift may add, so reads stay in the
    // frame. With maxshake 0.1 and m 1, uv covers 0 to 0.9 and the shift adds between 0 and 0.1.
    vec2 shake = maxshake * m * vec2(clamp(fwPattern(vec2(0.25) + k), 0.0, 1.0), clamp(fwPattern(vec2(0.75) + k), 0.0, 1.0));
    return vec4(INPUT(uv * (1.0 - maxshake * m) + shake).rgb, 1.0);
}
);

const char* const kColorNoise = FW_GLSL(
uniform float strength;
vec4 transition(vec2 uv) {
    vec2 p = uv * iResolution;
    float t = global_time;
    // The hash takes the time alone, so all pixels of a frame share one r and the pattern jumps as
    // a whole from frame to frame.
    float r = fwRand(vec2(t, t));
    // The tangent is divided by the width, so it usually moves a row by about a pixel; near its
    // poles it grows without bound and tears single rows.
    vec2 q = vec2((p.x + tan(p.y * t * 1000.0 * r)) / iResolution.x, p.y / iResolution.y);
    float e = 0.01 * tan(500.0 * p.y * r);
    vec4 T = INPUT(q);
    // Red and blue are products of three samples, green is a plain half. If all samples are 0.5
    // and strength is 2, red and blue give 0.375 and green 0.5. Alpha is scaled by strength as
    // well.
    return strength * vec4(T.r * INPUT(q - e).r * T.r * 1.5, T.g / 2.0, T.b * INPUT(q + e).b * T.b * 1.5, T.a);
}
);

const char* const kOffSignal = FW_GLSL(
vec4 transition(vec2 uv) {
    const vec4 F = vec4(0.0859, 0.0937, 0.1328, 1.0);
    // Just under 1, so that 1 - s never falls below one pixel row of height. This keeps the
    // division by 1 - s finite.
    float k = (iResolution.y - 1.0) / iResolution.y;
    // The timeline of the effect. Up to progress 0.5, e is 0 and the picture is unchanged; it then
    // rises to 1.667 at progress 0.917 and holds.
    float e = clamp(mod(4.0 * progress, 1.0 / 1.5 + 1.0 + 4.0) - 2.0, 0.0, 1.0 / 1.5 + 1.0);
    // First s squeezes the picture to a single row while stretching and brightening it, finishing
    // at about progress 0.667. Only then does f rise from 0 to 1, fading that row into the
    // background colour F.
    float s = clamp(1.5 * e, 0.0, k);
    float f = clamp(e - k / 1.5, 0.0, 1.0);
    vec4 C = INPUT(vec2((uv.x - 0.5) * (1.0 - s) + 0.5, (uv.y - 0.5) / (1.0 - s) + 0.5)) + vec4(s, s, s, 0.0);
    // The visible half height is (1 - s) / 2 and the half width is 1 - f, so the sides start to
    // close in only after f passes 0.5.
    float crop = abs(s / 2.0 - 0.5) > abs(uv.y - 0.5) && 1.0 - f > abs(uv.x - 0.5) ? 1.0 : 0.0;
    return mix(F, mix(F, C, 1.0 - f), crop);
}
);

const char* const kDisturb = FW_GLSL(
float fwNoiseTex(vec2 x) {
    // The input picture itself is the source of the noise, read at a place that moves with the
    // time. Squaring weakens the darker values.
    float t = global_time;
    float r = INPUT(vec2(1.0, 2.0 * cos(t)) * 8.0 * t + x).r;
    return r * r;
}
float fwOn(float a, float b, float c) { return step(c, sin(global_time + a * cos(b * global_time))); }
float fwRamp(float y, float a, float b) { return y >= a && y < b ? 1.0 - (y - a) / (b - a) : 0.0; }
vec4 transition(vec2 uv) {
    float t = global_time;
    vec2 q = uv - 0.5;
    // Bulges the corners and leaves the two centre axes as they are: the factor works out as 1 +
    // 2.4 * x * x * y * y, which moves a corner from 0.5 to 0.575 off centre.
    q = q * 1.2 * (1.0 / 1.2 + 2.0 * q.x * q.x * q.y * q.y) + 0.5;
    // A band that sweeps the height once in 4 units of time. The ripple has full strength on its
    // line and 1/6 of it half a frame away.
    float w = 1.0 / (1.0 + 20.0 * pow(q.y - mod(t / 4.0, 1.0), 2.0));
    // fwOn is 1 while its wobbling sine reaches the threshold and 0 otherwise, so the ripple and
    // the vertical roll come in bursts. The roll has the higher threshold, 0.9 against 0.3, and
    // wraps round with mod.
    vec2 at = vec2(q.x + sin(10.0 * q.y + t) / 50.0 * fwOn(4.0, 4.0, 0.3) * (1.0 + cos(80.0 * t)) * w,
                   mod(q.y + 0.4 * fwOn(2.0, 3.0, 0.9) * (sin(t) * sin(20.0 * t) + 0.5 + 0.1 * sin(200.0 * t) * cos(t)), 1.0));
    vec3 video = INPUT(at).rgb;
    video += fwRamp(mod(4.0 * q.y + t / 2.0 + sin(t + sin(0.63 * t)), 1.0), 0.5, 0.6) *
             fwNoiseTex(q * vec2(0.5, 1.0) + vec2(1.0, 3.0));
    video += fwNoiseTex(2.0 * q) / 2.0;
    float v = 3.0 + 0.3 * sin(t + 5.0 * cos(5.0 * t));
    // Darkens towards the edges: with v at 3 the middle of a side keeps 0.25 of its brightness and
    // a corner 0.0625.
    video *= (1.0 - v * pow(q.y - 0.5, 2.0)) * (1.0 - v * pow(q.x - 0.5, 2.0));
    video *= (12.0 + mod(30.0 * q.y + t, 1.0)) / 13.0;
    return vec4(video, 1.0);
}
);

// Outside the tube the pixel is transparent black, so a reused target shows nothing stale there.
const char* const kOldTv1 = FW_GLSL(
vec4 transition(vec2 uv) {
    vec2 c = (uv - 0.5) * 2.0 * 1.1;
    // The y line uses the x already bent by this one, so swapping the two changes the shape of the
    // tube.
    c.x *= 1.0 + pow(abs(c.y) / 3.2, 2.0);
    c.y *= 1.0 + pow(abs(c.x) / 3.2, 2.0);
    c = c / 2.0 + 0.5;
    if (c.x < 0.0 || c.x > 1.0 || c.y < 0.0 || c.y > 1.0) return vec4(0.0);
    float t = global_time;
    // Red and blue are read at opposite sides of the pixel, up to 0.01 apart from green, and swing
    // with the time.
    vec3 col = vec3(INPUT(vec2(c.x - 0.01 * sin(t), c.y)).r, INPUT(c).g, INPUT(vec2(c.x + 0.01 * sin(t), c.y)).b);
    col -= 0.02 * sin(c.y * iResolution.y + 29.0 * t);
    return vec4(col, 1.0);
}
);

// fwCut suppresses small swings and stretches the rest back to full range: with a limit of 0.7,
// 0.5 gives 0 and 0.85 gives 0.5. This makes the jitter and colour shifts occasional.
const char* const kOldTv2 = FW_GLSL(
uniform float FREQUENCY;
float fwNoise1(float x) { return mix(fwR1(floor(x)), fwR1(floor(x) + 1.0), fract(x)); }
float fwSn(float x) { return 2.0 * fwNoise1(x) - 1.0; }
float fwCut(float v, float c) { return sign(v) * clamp(abs(v) - c, 0.0, 1.0) / (1.0 - c); }
vec3 fwCol(vec2 x) {
    vec3 c = INPUT(x).rgb;
    c = mix(c, vec3((c.r + c.g + c.b) / 3.0), 0.95);
    return pow(max(c, 0.0), vec3(1.5, 1.4, 1.5));
}
vec4 transition(vec2 uv) {
    float t = global_time;
    // Whole steps of time: at the default 11, the grain offset and the flicker hold for 1/11 of a
    // unit and then jump.
    float k = float(int(t * FREQUENCY));
    vec2 q = (uv - 0.5) * 2.4;
    q.x *= 1.0 + pow(abs(q.y) / 5.0, 2.0);
    q.y *= 1.0 + pow(abs(q.x) / 4.0, 2.0);
    q = q / 1.15 / 2.0 + 0.5;
    // Keeps the position on the tube from before the jitter and the roll. The vignette and the
    // black surround use it, so they stay still while the picture moves.
    vec2 o = q;
    q += vec2(fwCut(fwSn(10.0 * t), 0.7) * 0.05, fwCut(fwSn((500.0 + t) * 10.0), 0.7) * 0.05) *
         fwRand(q + (k + 100.0) * 0.01);
    // Noise above 1/7 is clamped to 2, a whole number of turns, which mod removes. The picture
    // therefore rolls only while the noise dips below that.
    q.y = mod(q.y + clamp(fwNoise1(200.0 + 2.0 * t) * 14.0, 0.0, 2.0), 1.0);
    float line = (clamp((sin(10.0 * q.y + fwSn(6.0 * t)) + 1.0) / 2.0, 0.9, 1.0) - 0.9) * 10.0;
    q.x = mod(q.x + line * 0.03 * fwCut(fwSn(10.0 * t), 0.5), 1.0);
    vec3 col = vec3(fwCol(q + vec2(0.05 * fwCut(fwSn(10.0 * t), 0.85), 0.0)).r,
                    fwCol(q + vec2(0.05 * fwCut(fwSn(2000.0 + 10.0 * t), 0.85), 0.0)).g,
                    fwCol(q + vec2(0.0, 0.05 * fwCut(fwSn(3000.0 + 10.0 * t), 0.85))).b);
    col *= 0.75 + 0.25 * (sin(q.y * 3.1415 * iResolution.y / 2.7) + 1.0) / 2.0;
    col *= 0.96 + 0.04 * (sin(100.0 * t) + 1.0) / 2.0;
    // The product is largest at the centre, where 44 / 16 = 2.75 gives a factor of up to 1.7; at
    // the tube's edge it falls to 0.6.
    col *= 0.6 + 0.4 * 44.0 * o.x * (1.0 - o.x) * o.y * (1.0 - o.y) * mix(0.7, 1.0, fwR1(k + 0.5));
    col *= 1.0 + 0.2 * fwRand(q + 0.01 * k);
    if (o.x < 0.0 || o.x > 1.0 || o.y < 0.0 || o.y > 1.0) col = vec3(0.0);
    return vec4(col, 1.0);
}
);

const char* const kRag = FW_GLSL(
uniform float duration;
vec4 transition(vec2 uv) {
    float D = max(duration, 0.01);
    float tau = mod(global_time, 4.0 * D);
    // The lower half of the sine is cut off, so the tearing swells and fades for one duration and
    // rests for the next. Duration sets this timing and not the strength.
    float a = max(sin(tau * 3.1415926 / D), 0.0);
    float j = 2.0 * fwR1(uv.y) - 1.0;
    // Every row has its own j from -1 to 1. Few rows jump by the whole of it: at a 1, j 0.05
    // shifts by 0.05, while j 0.5 shifts by just 0.003.
    float shift = abs(j) < 0.06 * a ? j : j * a * 0.006;
    vec2 k = vec2(uv.x + shift, uv.y);
    vec4 s = INPUT(k);
    return vec4(INPUT(k + vec2(0.01 * a, 0.0)).r, s.g, INPUT(k + vec2(-0.025 * a, 0.0)).b, s.a);
}
);

const char* const kGhost = FW_GLSL(
uniform float duration;
uniform float maxAlpha;
uniform float maxScale;
vec4 transition(vec2 uv) {
    float D = max(duration, 0.01);
    float f = mod(global_time, D) / D;
    float alpha = maxAlpha * (1.0 - f);
    // The ghost starts at the size of the picture and grows to maxScale as it fades. Halfway
    // through with the defaults, alpha is 0.2 and the scale 1.4. The floor keeps the division
    // below off zero.
    float s = max(1.0 + (maxScale - 1.0) * f, 0.0001);
    return INPUT(uv) * (1.0 - alpha) + INPUT(0.5 + (uv - 0.5) / s) * alpha;
}
);

const char* const kShake = FW_GLSL(
vec4 transition(vec2 uv) {
    vec2 d = vec2(0.25) - uv;
    float r = length(d);
    // For r up to 1 the clamp equals r, so the point (0.25, 0.25) stays still and the movement
    // grows with the distance from it, to at most 0.2.
    float amount = (sin(r + 10.0 * global_time) + 1.0) * 0.1 * clamp(1.0 - abs(1.0 - r), 0.0, 1.0);
    vec2 o = (r > 0.0 ? d / r : vec2(0.0)) * amount;
    // The nested mixes weigh the unshifted picture 0.49, the shifted one 0.21 and the farthest one
    // 0.3.
    return mix(INPUT(uv + 1.2 * o), mix(INPUT(uv + o), INPUT(uv), 0.7), 0.7);
}
);

const char* const kBwNoise = FW_GLSL(
float fwH(vec2 x) { return fract(sin(x.x + 57.1235 * x.y) * 54671.57391); }
vec4 transition(vec2 uv) {
    const float sigma = 7.0;
    float k[5];
    float Z = 0.0;
    for (int j = -2; j <= 2; ++j) {
        // With sigma 7 over a reach of 2 pixels the weights are nearly equal, the outermost being
        // about 0.96 of the middle one.
        k[j + 2] = 0.39894 * exp(-0.5 * float(j * j) / (sigma * sigma)) / sigma;
        Z += k[j + 2];
    }
    vec3 sum = vec3(0.0);
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            vec2 o = (gl_FragCoord.xy + vec2(float(i), float(j))) / iResolution;
            // Noise goes in before the blur, so it is softened with the picture. Its seed contains
            // the time, which renews the grain.
            vec3 c = INPUT(o).rgb * 0.78 + 0.28 * fwH(o * global_time);
            sum += k[i + 2] * k[j + 2] * vec3(c.b);
        }
    }
    // The weights are products of a row and a column weight, so they sum to Z * Z.
    return vec4(sum / (Z * Z), 1.0);
}
);

const char* const kRainScreen = FW_GLSL(
vec2 fwH2(vec2 v) { return fract(sin(vec2(dot(v, vec2(127.1, 311.7)), dot(v, vec2(269.5, 183.3)))) * 18.5453); }
float fwCells(vec2 v) {
    vec2 cell = floor(v);
    vec2 f = fract(v);
    float best = 8.0;
    // Nine cells are enough: a point two cells away is at least 1 off, and fwDrops treats
    // distances from 0.5 upwards alike.
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec2 offset = vec2(float(x), float(y));
            vec2 point = offset + 0.5 + 0.5 * cos(6.2831853 * (0.1 * global_time + fwH2(cell + offset)) + vec2(0.0, 1.6));
            best = min(best, length(point - f));
        }
    }
    return best;
}
float fwDrops(vec2 v) {
    float sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        float n = float(i + 1);
        // A drop is 1 at its centre and falls smoothly to 0 at distance 0.5. The layers are 1, 2
        // and 3 times as fine, and the finer ones move faster.
        sum += 0.5 + 0.5 * cos(3.1415926 * clamp(2.0 * fwCells((v + vec2(0.0, global_time * n / 3.0)) * n), 0.0, 1.0));
    }
    return sum / 3.0;
}
vec4 transition(vec2 uv) {
    // 25 cells across the width; the second factor keeps the cells square on a frame of any shape.
    vec2 v = 25.0 * uv * vec2(1.0, iResolution.y / iResolution.x);
    // The slope of the drops, from differences across and along, becomes a surface normal. The
    // fixed 0.01 gives the vector a length where the surface is flat, and there the picture is
    // read unshifted.
    vec3 n = normalize(vec3(fwDrops(v + vec2(0.01, 0.0)) - fwDrops(v - vec2(0.01, 0.0)),
                            fwDrops(v + vec2(0.0, 0.01)) - fwDrops(v - vec2(0.0, 0.01)), 0.01));
    return INPUT(uv + 0.05 * n.xy);
}
);

// The filter constructors read these strings, which are built at run time, so no filter may be
// created by another unit's static initialiser: that could run first.
const std::string kColorNoiseBody = std::string(kRand) + kColorNoise;
const std::string kOldTv2Body = std::string(kRand) + kOldTv2;
const std::string kRagBody = std::string(kRand) + kRag;

constexpr VE_PROPERTY_TYPE kDbl = VE_PROPERTY_DOUBLE;

}  // namespace

// The name in a row must match a uniform declared in the program. The four numbers are default,
// minimum, maximum and step, so this duration starts at 2 and runs from 0.1 to 10. Filters without
// rows get an item without properties.
FW_CATE1(douyin_illusion_filter, "douyin_illusion", kIllusion, {kDbl, "Duration:", "duration", 2.0, 0.1, 10.0, 0.1})
FW_CATE1(wave_filter, "wave", kWave, {kDbl, "Herz:", "HERZ", 0.3, 0.1, 1.0, 0.1},
         {kDbl, "Speed:", "SPEED", 6.1, 1.0, 10.0, 1.0})
FW_CATE1(split_pic_filter, "split_pic", kSplitPic, {kDbl, "Amount:", "splitTimes", 50.0, 1.0, 100.0, 1.0})
FW_CATE1(quake_filter, "quake", kQuake, {kDbl, "Amount:", "maxshake", 0.1, 0.01, 1.0, 0.1})
FW_CATE1(color_noise_filter, "color_noise", kColorNoiseBody.c_str(), {kDbl, "Strength:", "strength", 2.0, 0.0, 10.0, 0.1})
FW_CATE1(off_signal_filter, "off_signal", kOffSignal)
FW_CATE1(disturb_filter, "disturb", kDisturb)
FW_CATE1(old_tv1_filter, "old_tv_1", kOldTv1)
FW_CATE1(old_tv2_filter, "old_tv_2", kOldTv2Body.c_str(), {kDbl, "Frequency:", "FREQUENCY", 11.0, 1.0, 50.0, 1.0})
// The period's minimum is above 0: a zero period has no phase.
FW_CATE1(douyin_rag_filter, "douyin_rag", kRagBody.c_str(), {kDbl, "Strength:", "duration", 0.3, 0.01, 1.0, 0.1})
FW_CATE1(douyin_ghost_filter, "douyin_ghost", kGhost, {kDbl, "Duration:", "duration", 0.7, 0.1, 10.0, 0.1},
         {kDbl, "Max Alpha:", "maxAlpha", 0.4, 0.0, 1.0, 0.1}, {kDbl, "Max Scale:", "maxScale", 1.8, 0.1, 10.0, 0.1})
FW_CATE1(douyin_shake_filter, "douyin_shake", kShake)
FW_CATE1(bw_noise_filter, "bw_noise", kBwNoise)
FW_CATE1(rain_screen_filter, "rain_screen", kRainScreen)
