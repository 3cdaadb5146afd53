// Transitions that reveal the incoming image through a moving shape, a pattern or a fold.

#include "catalogue/TransitionSource.h"
#include "catalogue/Transitions.h"

// Supplies GLSL bodies that turn progress, running from 0 to 1, into a per-pixel choice or blend
// between getFromColor and getToColor. Most bodies define transition(uv) and return the colour;
// Bounce and ButterflyWaveScrawler define main instead, so they read texuv and write out_color
// themselves. Some warp the coordinates before sampling, others compare a distance, angle or noise
// value with a moving threshold. Where a divisor can reach zero during the run, as in Heart at the
// start, Pixelize at both ends and GridFlip at mid-turn, a guard must stay ahead of the division.
// Flyeye and ButterflyWaveScrawler share flyApart, which FW_FLY_APART places before their own code
// because GLSL needs it declared first.
FW_TRANSITION(Crosswarp, R"(
vec4 transition(vec2 uv) {
    float x = smoothstep(0.0, 1.0, progress * 2.0 + uv.x - 1.0);
    return mix(getFromColor((uv - 0.5) * (1.0 - x) + 0.5), getToColor((uv - 0.5) * x + 0.5), x);
}
)")

FW_TRANSITION(Pinwheel, R"(
const float speed = 2.0;
vec4 transition(vec2 uv) {
    float circPos = atan(uv.y - 0.5, uv.x - 0.5) + progress * speed;
    float modPos = mod(circPos, 3.1415 / 4.0);
    return progress > modPos ? getToColor(uv) : getFromColor(uv);
}
)")

FW_TRANSITION_WITH_MAIN(Bounce, R"(
const vec4 shadow_colour = vec4(0.0, 0.0, 0.0, 0.3);
const float shadow_height = 0.01;
const float bounces = 4.0;
void main() {
    vec2 uv = texuv;
    float y = abs(cos(progress * PI * bounces)) * (1.0 - sin(progress * PI / 2.0));
    float d = uv.y - y;
    if (d <= 0.0) {
        out_color = getFromColor(vec2(uv.x, uv.y + (1.0 - y)));
        return;
    }
    float k = 0.0;
    if (d <= shadow_height) {
        k = 1.0 - mix(d / shadow_height * shadow_colour.a + (1.0 - shadow_colour.a), 1.0,
                      smoothstep(0.95, 1.0, progress));
    }
    out_color = mix(getToColor(uv), shadow_colour, k);
}
)")

FW_TRANSITION(Directional, R"(
const vec2 direction = vec2(0.0, 1.0);
vec4 transition(vec2 uv) {
    vec2 q = uv + progress * sign(direction);
    vec2 f = fract(q);
    bool inside = q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0;
    return inside ? getFromColor(f) : getToColor(f);
}
)")

FW_TRANSITION(Doorway, FW_PANES("0.02", "black") R"(
const float perspective = 0.4;
const float depth = 3.0;
vec4 transition(vec2 uv) {
    vec2 pfr = vec2(-1.0);
    float middleSlit = 2.0 * abs(uv.x - 0.5) - progress;
    if (middleSlit > 0.0) {
        pfr = uv + (uv.x > 0.5 ? -1.0 : 1.0) * vec2(0.5 * progress, 0.0);
        float k = 1.0 / (1.0 + perspective * progress * (1.0 - middleSlit));
        pfr.y = (pfr.y - k / 2.0) * k + k / 2.0;
    }
    vec2 pto = (uv - 0.5) * mix(1.0, depth, 1.0 - progress) + 0.5;
    if (inBounds(pfr)) return getFromColor(pfr);
    if (inBounds(pto)) return getToColor(pto);
    return reflected(black, pto, true);
}
)")

FW_TRANSITION(Perlin, R"(
const float scale = 4.0;
const float smoothness = 0.01;
const float seed = 12.9898;
float random(vec2 co) { return fract(sin(mod(dot(co, vec2(seed, 78.233)), 3.14)) * 43758.5453); }
float noise(vec2 st) {
    vec2 i = floor(st);
    vec2 f = fract(st);
    float a = random(i);
    float b = random(i + vec2(1.0, 0.0));
    float c = random(i + vec2(0.0, 1.0));
    float d = random(i + vec2(1.0, 1.0));
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(a, b, u.x) + (c - a) * u.y * (1.0 - u.x) + (d - b) * u.x * u.y;
}
vec4 transition(vec2 uv) {
    float n = noise(uv * scale);
    float t = mix(-smoothness, 1.0 + smoothness, progress);
    float q = smoothstep(t - smoothness, t + smoothness, n);
    return mix(getFromColor(uv), getToColor(uv), 1.0 - q);
}
)")

FW_TRANSITION(Polar_function, R"(
const int segments = 5;
vec4 transition(vec2 uv) {
    float angle = atan(uv.y - 0.5, uv.x - 0.5) - 0.5 * PI;
    float radius = (cos(float(segments) * angle) + 4.0) / 4.0;
    return length(uv - vec2(0.5)) > radius * progress ? getFromColor(uv) : getToColor(uv);
}
)")

FW_TRANSITION(Heart, R"(
vec4 transition(vec2 uv) {
    if (progress <= 0.0) {
        return getFromColor(uv);  // the heart has no size yet
    }
    vec2 o = (uv - vec2(0.5, 0.4)) / (1.6 * progress);
    float t = o.x * o.x + o.y * o.y - 0.3;
    return t * t * t <= o.x * o.x * o.y * o.y * o.y ? getToColor(uv) : getFromColor(uv);
}
)")

FW_TRANSITION(Circle, R"(
const vec2 center = vec2(0.5);
const vec3 backColor = vec3(0.1);
vec4 transition(vec2 uv) {
    float radius = sqrt(8.0) * abs(progress - 0.5);
    if (length(uv - center) > radius) {
        return vec4(backColor, 1.0);
    }
    return progress < 0.5 ? getFromColor(uv) : getToColor(uv);
}
)")

FW_TRANSITION(Circleopen, R"(
const float smoothness = 0.3;
vec4 transition(vec2 uv) {
    float m = smoothstep(-smoothness, 0.0, sqrt(2.0) * distance(vec2(0.5), uv) - progress * (1.0 + smoothness));
    return mix(getFromColor(uv), getToColor(uv), 1.0 - m);
}
)")

FW_TRANSITION(PolkaDotsCurtain, R"(
const float dots = 20.0;
const vec2 center = vec2(0.0);
vec4 transition(vec2 uv) {
    // d < p / r, multiplied out so that the centre (r = 0) divides nothing.
    float r = distance(uv, center);
    bool inDot = distance(fract(uv * dots), vec2(0.5)) * r < progress;
    return inDot ? getToColor(uv) : getFromColor(uv);
}
)")

FW_TRANSITION(Squareswire, R"(
const vec2 squares = vec2(10.0);
const vec2 direction = vec2(1.0, -0.5);
const float smoothness = 1.6;
const vec2 center = vec2(0.5);
vec4 transition(vec2 uv) {
    vec2 v = normalize(direction);
    v /= abs(v.x) + abs(v.y);
    float d = v.x * center.x + v.y * center.y;
    float r = smoothstep(-smoothness, 0.0, v.x * uv.x + v.y * uv.y - (d - 0.5 + progress * (1.0 + smoothness)));
    vec2 f = fract(uv * squares);
    vec2 lo = vec2(r / 2.0);
    vec2 hi = vec2(1.0 - r / 2.0);
    bool inside = progress > 0.0 && all(greaterThanEqual(f, lo)) && all(lessThanEqual(f, hi));
    return inside ? getToColor(uv) : getFromColor(uv);
}
)")

FW_TRANSITION(DoomScreenTransition, R"(
const int bars = 30;
const float amplitude = 2.0;
const float noise = 0.1;
const float frequency = 0.5;
const float dripScale = 0.5;
float barRand(int num) { return fract(mod(float(num) * 67123.313, 12.0) * sin(float(num) * 10.3) * cos(float(num))); }
float wave(int num) {
    float fn = float(num) * frequency * 0.1 * float(bars);
    return cos(fn * 0.5) * cos(fn * 0.13) * sin((fn + 10.0) * 0.3) / 2.0 + 0.5;
}
float drip(int num) { return sin(float(num) / float(bars - 1) * PI) * dripScale; }
float barPos(int num) { return mix(wave(num), barRand(num), noise) + drip(num); }
vec4 transition(vec2 uv) {
    int bar = int(uv.x * float(bars));
    float phase = progress * (1.0 + barPos(bar) * amplitude);
    if (phase + uv.y < 1.0) {
        return getFromColor(vec2(uv.x, uv.y + phase));
    }
    return getToColor(uv);
}
)")

FW_TRANSITION(UndulatingBurnOut, R"(
const float smoothness = 0.03;
const vec2 center = vec2(0.5);
const vec3 color = vec3(0.0);
float quadraticInOut(float t) {
    float p = 2.0 * t * t;
    return t < 0.5 ? p : -p + (4.0 * t) - 1.0;
}
float gradient(float r, float dist) {
    float d = r - dist;
    if (d < 0.005 && d >= -0.005) return -1.0;
    if (d >= 0.005 && d <= 0.01) return -2.0;
    return smoothstep(-smoothness, 0.0, r - dist * (1.0 + smoothness));
}
float wave(vec2 uv) {
    vec2 d = uv - center;
    float degs = (degrees(atan(d.y, d.x)) + 180.0) * (PI * 30.0) / 360.0;
    float x = progress * 1.5;
    float magnitude = mix(0.02, 0.09, smoothstep(0.0, 1.0, x));
    float offset = mix(40.0, 30.0, smoothstep(0.0, 1.0, x));
    return x + quadraticInOut(sin(degs)) * magnitude * sin(x * offset);
}
vec4 transition(vec2 uv) {
    float m = gradient(wave(uv), distance(center, uv));
    if (m == -2.0) {
        return mix(getFromColor(uv), vec4(color, 1.0), 0.75);
    }
    return mix(getFromColor(uv), getToColor(uv), m);
}
)")

FW_TRANSITION(Mosaic, R"(
const int endx = 2;
const int endy = -1;
vec2 rotate(vec2 v, float a) { return mat2(cos(a), -sin(a), sin(a), cos(a)) * v; }
float cosInterpolation(float x) { return -cos(x * PI) / 2.0 + 0.5; }
vec4 transition(vec2 uv) {
    vec2 rp = uv - 0.5;
    float rpr = progress * 2.0 - 1.0;
    float z = -(rpr * rpr * 2.0) + 3.0;
    rp *= abs(z);
    rp += mix(vec2(0.5), vec2(float(endx) + 0.5, float(endy) + 0.5), pow(cosInterpolation(progress), 2.0));
    vec2 f = mod(rp, 1.0);
    vec2 cell = floor(rp);
    bool onEnd = int(cell.x) == endx && int(cell.y) == endy;
    if (!onEnd) {
        float a = float(int(rand(cell) * 4.0)) * 0.5 * PI;
        f = vec2(0.5) + rotate(f - vec2(0.5), a);
    }
    return onEnd || rand(cell) > 0.5 ? getToColor(f) : getFromColor(f);
}
)")

FW_TRANSITION(GridFlip, R"(
const vec2 size = vec2(4.0);
const float pause = 0.1;
const float dividerWidth = 0.05;
const vec4 bgcolor = vec4(0.0, 0.0, 0.0, 1.0);
const float randomness = 0.1;
float delta(vec2 q) {
    vec2 cell = floor(size * q);
    vec2 cellSize = 1.0 / size;
    float top = cellSize.y * (cell.y + 1.0);
    float bottom = cellSize.y * cell.y;
    float left = cellSize.x * cell.x;
    float right = cellSize.x * (cell.x + 1.0);
    return min(min(abs(q.x - left), abs(q.x - right)), min(abs(q.y - top), abs(q.y - bottom)));
}
float dividerSize() { vec2 cellSize = 1.0 / size; return min(cellSize.x, cellSize.y) * dividerWidth; }
vec4 transition(vec2 uv) {
    bool divider = delta(uv) < dividerSize();
    if (progress < pause) {
        return mix(bgcolor, getFromColor(uv), divider ? 1.0 - progress / pause : 1.0);
    }
    if (progress < 1.0 - pause) {
        if (divider) return bgcolor;
        float t = (progress - pause) / (1.0 - pause * 2.0);
        vec2 cell = floor(size * uv);
        float r = rand(cell) - randomness;
        float c = smoothstep(0.0, 1.0 - r, t);
        float cellWidth = 1.0 / size.x;
        float edge = cell.x * cellWidth;
        float middle = cellWidth / 2.0 + edge;
        float halfWidth = max(abs(c - 0.5), 1e-6);  // an edge-on cell shows the background only
        vec2 q = vec2((uv.x - middle) / halfWidth * 0.5 + middle, uv.y);
        float s = step(abs(size.x * (uv.x - edge) - 0.5), abs(c - 0.5));
        return mix(bgcolor, mix(getToColor(q), getFromColor(q), step(c, 0.5)), s);
    }
    return mix(bgcolor, getToColor(uv), divider ? (progress - 1.0 + pause) / pause : 1.0);
}
)")

#define FW_FLY_APART(displacement) \
    "\n" \
    "const float colorSeparation = 0.3;\n" \
    "vec4 flyApart(vec2 uv, vec2 disp) {\n" \
    "    float inv = 1.0 - progress;\n" \
    "    vec4 texTo = getToColor(uv + inv * disp);\n" \
    "    vec4 texFrom = vec4(getFromColor(uv + progress * disp * (1.0 - colorSeparation)).r,\n" \
    "                        getFromColor(uv + progress * disp).g,\n" \
    "                        getFromColor(uv + progress * disp * (1.0 + colorSeparation)).b, 1.0);\n" \
    "    return texTo * progress + texFrom * inv;\n" \
    "}\n" \
    displacement

FW_TRANSITION(Flyeye, FW_FLY_APART(R"(
const float size = 0.04;
const float zoom = 50.0;
vec4 transition(vec2 uv) { return flyApart(uv, size * vec2(cos(zoom * uv.x), sin(zoom * uv.y))); }
)"))

FW_TRANSITION(Pixelize, R"(
const vec2 squaresMin = vec2(20.0);
const int steps = 50;
vec4 transition(vec2 uv) {
    float d = min(progress, 1.0 - progress);
    float dist = ceil(d * float(steps)) / float(steps);
    vec2 squareSize = 2.0 * dist / squaresMin;
    vec2 q = dist > 0.0 ? (floor(uv / squareSize) + 0.5) * squareSize : uv;
    return mix(getFromColor(q), getToColor(q), progress);
}
)")

FW_TRANSITION(CrazyParametricFun, R"(
const float a = 4.0;
const float b = 1.0;
const float amplitude = 120.0;
const float smoothness = 0.1;
vec4 transition(vec2 uv) {
    vec2 dir = uv - vec2(0.5);
    float dist = length(dir);
    float x = (a - b) * cos(progress) + b * cos(progress * ((a / b) - 1.0));
    float y = (a - b) * sin(progress) - b * sin(progress * ((a / b) - 1.0));
    vec2 offset = dir * vec2(sin(progress * dist * amplitude * x), sin(progress * dist * amplitude * y)) / smoothness;
    return mix(getFromColor(uv + offset), getToColor(uv), smoothstep(0.2, 1.0, progress));
}
)")

FW_TRANSITION(Swirl, R"(
const float radius = 1.0;
vec4 transition(vec2 uv) {
    vec2 d = uv - vec2(0.5);
    float dist = length(d);
    if (dist < radius) {
        float percent = (radius - dist) / radius;
        float w = progress <= 0.5 ? progress / 0.5 : 1.0 - (progress - 0.5) / 0.5;
        float theta = percent * percent * w * 8.0 * 3.14159;
        float s = sin(theta);
        float c = cos(theta);
        d = vec2(dot(d, vec2(c, -s)), dot(d, vec2(s, c)));
    }
    d += vec2(0.5);
    return mix(getFromColor(d), getToColor(d), progress);
}
)")

FW_TRANSITION_WITH_MAIN(ButterflyWaveScrawler, FW_FLY_APART(R"(
const float amplitude = 1.0;
const float waves = 10.0;
float compute(vec2 q) {
    vec2 o = q * sin(progress * amplitude) - vec2(0.5);
    float theta = acos(clamp(o.x, -1.0, 1.0)) * waves;
    float s = sin((2.0 * theta - PI) / 24.0);
    return (exp(cos(theta)) - 2.0 * cos(4.0 * theta) + s * s * s * s * s) / 10.0;
}
void main() { out_color = flyApart(texuv, vec2(compute(texuv))); }
)"))

#undef FW_FLY_APART
