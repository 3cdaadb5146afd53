// Speed curves as whole records: creation, copies, the stored blob, presets, constant speed, the
// builder of tangents and segments, and the read-only queries.

#include "attr/CubicBezierUtil.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/CLog.h"
#include "base/Md5.h"

// Edits to a speed curve turn a preset or a constant factor into a list of points, write it into
// the curve's fixed-capacity array and rebuild the geometry from it. Values are stored in an
// encoded form where 0 means normal speed, and are decoded when a speed is asked for. The array
// may hold an extra point before and after the key points, so valid_points marks which entries are
// keys. BuildeCurve derives tangents, handle lengths and segments, and must run after times or
// values change. Saving writes points at fixed byte offsets, and loading checks a blob before
// touching the curve, then rebuilds its segments.
static_assert(std::endian::native == std::endian::little, "the curve blob is little-endian");
// These checks tie the struct layout to the offsets used by the record encoder and decoder.
// Reordering or resizing a field stops the build here.
static_assert(sizeof(SpeedCurvePoint) == kSpeedCurvePointRecordSize);
static_assert(offsetof(SpeedCurvePoint, in_length) == 32);
static_assert(offsetof(SpeedCurvePoint, segment) == 40);
static_assert(offsetof(SpeedCurvePoint, valid) == 104);
static_assert(offsetof(SpeedCurvePoint, manual) == 105);

namespace {

// Two times closer than this count as the same, which decides whether a lead-in or tail point is
// needed.
constexpr double kCubicBezierUtilTimeEpsilon = 1e-5;

// One preset point: its place as a fraction of the key span, and its encoded speed. A value of 1
// decodes to 2x and -1 to 0.5x.
struct PresetPair {
    double fraction;
    double value;
};

// These two apply the slow branch of the encoding by hand, so they decode back to 0.3x and 0.75x.
const double kPresetW = 1.0 - 1.0 / 0.3;
const double kPresetU = 1.0 - 1.0 / 0.75;

struct PresetTable {
    const PresetPair* pairs;
    int32_t count;
};

// The first seven presets are flat, in the order SpeedToPresetType uses: 1, 2, 4, 8, 0.5, 0.25 and
// 0.125 times. Both places must change together.
const PresetPair kP0[] = {{0, 0}, {1, 0}};
const PresetPair kP1[] = {{0, 1}, {1, 1}};
const PresetPair kP2[] = {{0, 3}, {1, 3}};
const PresetPair kP3[] = {{0, 7}, {1, 7}};
const PresetPair kP4[] = {{0, -1}, {1, -1}};
const PresetPair kP5[] = {{0, -3}, {1, -3}};
const PresetPair kP6[] = {{0, -7}, {1, -7}};
const PresetPair kP7[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};  // k-th point at k quarters
const PresetPair kP8[] = {{0, 0}, {0.1, 0}, {0.5, 6}, {0.6, -2}, {0.8, 0}, {1, 0}};
const PresetPair kP9[] = {{0, 0}, {0.1, 0}, {0.3, -2}, {0.7, 2}, {0.9, 0}, {1, 0}};
const PresetPair kP10[] = {{0, 0},           {0.05, 0},  {0.3, 4.5}, {0.45, kPresetW},
                           {0.55, kPresetW}, {0.7, 4.5}, {0.95, 0},  {1, 0}};
const PresetPair kP11[] = {{0, 4}, {0.3, 4}, {0.45, -1}, {0.55, -1}, {0.7, 4}, {1, 4}};
const PresetPair kP12[] = {{0, -1}, {0.3, -1}, {0.45, 2}, {0.55, 2}, {0.7, -1}, {1, -1}};
const PresetPair kP13[] = {{0, 4}, {0.4, 4}, {0.6, 0}, {1, 0}};
const PresetPair kP14[] = {{0, 0}, {0.4, 0}, {0.6, 4}, {1, 4}};
const PresetPair kP15[] = {{0, 0}, {1, 4}};
const PresetPair kP16[] = {{0, 4}, {1, 0}};
const PresetPair kP17[] = {{0, 0},     {0.15, 1.5}, {0.25, -1}, {0.3, 1.5},  {0.4, -1}, {0.45, 1.5},
                           {0.55, -1}, {0.6, 1.5},  {0.7, -1},  {0.75, 1.5}, {0.92, 0}, {1, 0}};
const PresetPair kP18[] = {{0, 0.5},  {0.18, 2},    {0.23, -1.5}, {0.28, 2},
                           {0.72, 2}, {0.77, -1.5}, {0.82, 2},    {1, 0.5}};
const PresetPair kP19[] = {{0, 1.5}, {0.15, 1.5}, {0.25, kPresetU}, {0.75, kPresetU}, {0.85, 1.5}, {1, 1.5}};
// Three entries share the time 0.4 and three share 0.6, so the segments between them have no width
// in time and the value jumps. Their order within the list matters.
const PresetPair kP20[] = {{0, 0},      {0.2, 5},   {0.4, -1.5}, {0.4, -19}, {0.4, 4},
                           {0.6, -1.5}, {0.6, -19}, {0.6, 3},    {0.8, 0},   {1, 0}};
const PresetPair kP21[] = {{0, -1.5}, {0.15, -1.5}, {0.25, 2}, {0.75, 2}, {0.85, -1.5}, {1, -1.5}};
const PresetPair kP22[] = {{0, 0}, {0.3, -1}, {0.7, 1}, {1, 0}};
const PresetPair kP23[] = {{0, 0}, {0.2, 0}, {0.3, 2}, {0.4, -1}, {0.6, -1}, {0.7, 2}, {0.8, 0}, {1, 0}};

// The count comes from the array's own size, so adding a point to a preset needs no other edit.
template <size_t N>
constexpr PresetTable Table(const PresetPair (&pairs)[N]) {
    return PresetTable{pairs, static_cast<int32_t>(N)};
}

// The position in this table is the preset number stored in curves and blobs, so reordering
// entries would change what saved numbers refer to.
const PresetTable kPresets[kSpeedCurvePresetCount] = {
    Table(kP0),  Table(kP1),  Table(kP2),  Table(kP3),  Table(kP4),  Table(kP5),  Table(kP6),  Table(kP7),
    Table(kP8),  Table(kP9),  Table(kP10), Table(kP11), Table(kP12), Table(kP13), Table(kP14), Table(kP15),
    Table(kP16), Table(kP17), Table(kP18), Table(kP19), Table(kP20), Table(kP21), Table(kP22), Table(kP23),
};

// Distance in the (time, value) plane, in single precision as the stored handle lengths are.
float PlaneDistance(double dx, double dy) {
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    return std::sqrt(fx * fx + fy * fy);
}

// Coinciding points have no direction. A zero tangent avoids the division and puts both control
// points on the point itself.
CurvePoint UnitOrZero(double dx, double dy, float length) {
    if (length == 0.0f) {
        return CurvePoint{0.0, 0.0};
    }
    return CurvePoint{dx / length, dy / length};
}

// At 25 frames per second this is 200 ms.
float FiveFramesMs(const CubicCurve* curve) {
    return (1000.0f / curve->fps) * 5.0f;
}

// Writes the lead-in, the listed key points and the tail into the array (steps shared by presets,
// constant speed and nothing else), then rebuilds.
void ApplyKeyList(CubicCurve* curve, const CurvePoint* list, int32_t count, int32_t preset) {
    int32_t index = 0;
    // A lead-in is needed only when the first key is not at time 0. Keys at 1000 and 3000 in a
    // 4000 ms curve give points at 0, 1000, 3000 and 4000, with valid_points starting at 1 and
    // holding 2. The array must therefore have room for count plus two points.
    if (std::fabs(list[0].x) >= kCubicBezierUtilTimeEpsilon) {
        curve->points[0].time = 0.0;
        curve->points[0].value = list[0].y;
        index = 1;
    }
    curve->valid_points.start = index;
    for (int32_t k = 0; k < count; ++k) {
        curve->points[index].time = list[k].x;
        curve->points[index].value = list[k].y;
        ++index;
    }
    curve->valid_points.len = count;
    if (std::fabs(list[count - 1].x - curve->duration) >= kCubicBezierUtilTimeEpsilon) {
        curve->points[index].time = curve->duration;
        curve->points[index].value = list[count - 1].y;
        ++index;
    }
    curve->num_point = index;
    // The rebuild is forced because overwritten slots may still carry a set valid flag, along with
    // tangents of the points they held before.
    BuildeCurve(curve, true);
    curve->preset = preset;
    // The old selection was an index into the replaced points, so it is dropped.
    curve->selected = -1;
}

// The span runs from the first key to the last and leaves out any lead-in and tail. Without keys
// it returns false and leaves the outputs unset.
bool KeySpan(const CubicCurve* curve, double* startMs, double* spanMs) {
    if (curve->valid_points.len <= 0) {
        return false;
    }
    const SpeedCurvePoint& first = curve->points[curve->valid_points.start];
    const SpeedCurvePoint& last = curve->points[curve->valid_points.start + curve->valid_points.len - 1];
    *startMs = first.time;
    *spanMs = last.time - first.time;
    return true;
}

// --- blob records ---

template <typename T>
void Put(uint8_t* out, size_t offset, T value) {
    std::memcpy(out + offset, &value, sizeof(T));
}

template <typename T>
T Get(const uint8_t* in, size_t offset) {
    T value{};
    std::memcpy(&value, in + offset, sizeof(T));
    return value;
}

void EncodePointRecord(const SpeedCurvePoint& p, uint8_t* out) {
    // Clearing the whole record first gives the bytes after the last field a fixed value, so equal
    // points encode to equal bytes.
    std::memset(out, 0, kSpeedCurvePointRecordSize);
    Put(out, 0, p.time);
    Put(out, 8, p.value);
    Put(out, 16, p.tangent.x);
    Put(out, 24, p.tangent.y);
    Put(out, 32, p.in_length);
    Put(out, 36, p.out_length);
    Put(out, 40, p.segment.ctrl1.x);
    Put(out, 48, p.segment.ctrl1.y);
    Put(out, 56, p.segment.ctrl2.x);
    Put(out, 64, p.segment.ctrl2.y);
    Put(out, 72, p.segment.start.x);
    Put(out, 80, p.segment.start.y);
    Put(out, 88, p.segment.end.x);
    Put(out, 96, p.segment.end.y);
    Put(out, 104, p.valid);
    Put(out, 105, p.manual);
}

// Offsets and types must mirror EncodePointRecord exactly.
SpeedCurvePoint DecodePointRecord(const uint8_t* in) {
    SpeedCurvePoint p{};
    p.time = Get<double>(in, 0);
    p.value = Get<double>(in, 8);
    p.tangent.x = Get<double>(in, 16);
    p.tangent.y = Get<double>(in, 24);
    p.in_length = Get<float>(in, 32);
    p.out_length = Get<float>(in, 36);
    p.segment.ctrl1.x = Get<double>(in, 40);
    p.segment.ctrl1.y = Get<double>(in, 48);
    p.segment.ctrl2.x = Get<double>(in, 56);
    p.segment.ctrl2.y = Get<double>(in, 64);
    p.segment.start.x = Get<double>(in, 72);
    p.segment.start.y = Get<double>(in, 80);
    p.segment.end.x = Get<double>(in, 88);
    p.segment.end.y = Get<double>(in, 96);
    p.valid = Get<uint8_t>(in, 104);
    p.manual = Get<uint8_t>(in, 105);
    return p;
}

// The numbers a loaded point keeps (its segment is always recomputed).
bool PointNumbersFinite(const SpeedCurvePoint& p) {
    return std::isfinite(p.time) && std::isfinite(p.value) && std::isfinite(p.tangent.x) &&
           std::isfinite(p.tangent.y) && std::isfinite(p.in_length) && std::isfinite(p.out_length);
}

// Zeroed memory leaves valid at 0, so BuildeCurve computes a new point even without a forced
// rebuild.
SpeedCurvePoint* AllocatePoints(int32_t capacity) {
    return static_cast<SpeedCurvePoint*>(std::calloc(static_cast<size_t>(capacity), sizeof(SpeedCurvePoint)));
}

}  // namespace

// Maps normal speed to 0 and treats fast and slow evenly: 4x becomes 3 and 0.25x becomes -3. The
// factor must be above zero, because the slow branch divides by it.
double EncodeCurveSpeed(double speedFactor) {
    if (speedFactor > 1.0) {
        return speedFactor - 1.0;
    }
    return 1.0 - 1.0 / speedFactor;
}

// Inverse of EncodeCurveSpeed: 3 gives 4x, -3 gives 1 / 4 and 0 gives 1. The result is positive
// for every finite value.
double DecodeCurveSpeed(double value) {
    if (value > 0.0) {
        return value + 1.0;
    }
    return 1.0 / (std::fabs(value) + 1.0);
}

float SpeedCurveFrameRate(float fps) {
    // Rates of 1 or less become 25, and so does NaN, because the comparison is false for it.
    return fps > 1.0f ? fps : 25.0f;
}

// Returns null if either allocation fails. The result owns its point array and is released with
// FreeSpeedCurve.
CubicCurve* CreateSpeedCurve(int32_t durationMs, float fps) {
    auto* curve = static_cast<CubicCurve*>(std::calloc(1, sizeof(CubicCurve)));
    if (!curve) {
        return nullptr;
    }
    curve->version = kSpeedCurveVersion;
    curve->duration = durationMs;
    curve->fps = SpeedCurveFrameRate(fps);
    curve->capacity = kSpeedCurveCapacity;
    curve->points = AllocatePoints(curve->capacity);
    if (!curve->points) {
        std::free(curve);
        return nullptr;
    }
    // Two provisional points, at 0 and at the duration, give SetCurvePreset a key span to read. It
    // then replaces them with its own list.
    curve->points[1].time = durationMs;
    curve->num_point = 2;
    curve->valid_points = CurveRange{0, 2};
    SetCurvePreset(curve, kSpeedCurveCustomPreset);
    return curve;
}

CubicCurve* CreateDefaultSpeedCurve(int32_t durationMs) {
    return CreateSpeedCurve(durationMs, 25.0f);
}

CubicCurve* CloneSpeedCurve(const CubicCurve* source) {
    if (!source) {
        return nullptr;
    }
    auto* curve = static_cast<CubicCurve*>(std::calloc(1, sizeof(CubicCurve)));
    if (!curve) {
        return nullptr;
    }
    // The zeroed curve has no point array yet, so the copy allocates one. A null array afterwards
    // is the only sign that the copy failed.
    CopySpeedCurveValue(source, curve);
    if (!curve->points) {
        std::free(curve);
        return nullptr;
    }
    return curve;
}

void CopySpeedCurveValue(const CubicCurve* source, CubicCurve* destination) {
    if (!source || !destination || source == destination) {
        return;
    }
    assert(source->capacity > 0 && "pointSize");
    if (source->capacity <= 0 || !source->points) {
        return;
    }
    SpeedCurvePoint* points = destination->points;
    // An array of the same capacity is reused, which keeps pointers to its elements usable. A
    // different capacity frees it, and pointers handed out earlier then dangle.
    if (points && destination->capacity != source->capacity) {
        std::free(points);
        points = nullptr;
    }
    if (!points) {
        points = AllocatePoints(source->capacity);
        if (!points) {
            // Any old array has been freed by now, so the pointer is cleared to prevent a later
            // use or second free.
            destination->points = nullptr;
            destination->capacity = 0;
            return;
        }
    }
    *destination = *source;
    // The struct assignment has just brought over the source's pointer. Without this line both
    // curves would own the same array and free it twice.
    destination->points = points;
    std::memcpy(points, source->points, static_cast<size_t>(source->capacity) * sizeof(SpeedCurvePoint));
}

void FreeSpeedCurve(CubicCurve* curve) {
    if (!curve) {
        return;
    }
    std::free(curve->points);
    std::free(curve);
}

// Stores only the points in use, not the whole capacity. The caller frees the blob; outSize is set
// even when the allocation fails and null is returned.
uint8_t* SerializeSpeedCurve(const CubicCurve* curve, int32_t* outSize) {
    const int32_t size = kSpeedCurveHeaderSize + kSpeedCurvePointRecordSize * curve->num_point;
    if (outSize) {
        *outSize = size;
    }
    auto* blob = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(size)));
    if (!blob) {
        return nullptr;
    }
    Put(blob, 0, curve->version);
    Put(blob, 4, curve->num_point);
    Put(blob, 8, curve->duration);
    Put(blob, 16, curve->valid_points.start);
    Put(blob, 20, curve->valid_points.len);
    Put(blob, 24, curve->preset);
    Put(blob, 28, curve->selected);
    Put(blob, 32, curve->fps);
    for (int32_t i = 0; i < curve->num_point; ++i) {
        EncodePointRecord(curve->points[i], blob + kSpeedCurveHeaderSize + i * kSpeedCurvePointRecordSize);
    }
    return blob;
}

// Returns 0 on success and -1 on refusal. The checks and the decoding run before the first write
// to the curve, and a failure after that restores the old state, so a refused blob leaves the
// curve as it was.
int DeserializeSpeedCurve(CubicCurve* curve, const uint8_t* blob, int32_t size) {
    if (!curve || !curve->points) {
        FW_LOG(LOG_ERROR, "speed curve blob: no receiving curve");
        return -1;
    }
    if (!blob || size < kSpeedCurveFirstFormHeaderSize) {
        FW_LOG(LOG_ERROR, "speed curve blob refused: %d bytes is shorter than a header", size);
        return -1;
    }
    const int32_t version = Get<int32_t>(blob, 0);
    const int32_t numPoint = Get<int32_t>(blob, 4);
    const double duration = Get<double>(blob, 8);
    const CurveRange valid{Get<int32_t>(blob, 16), Get<int32_t>(blob, 20)};
    const int32_t preset = Get<int32_t>(blob, 24);
    const int32_t selected = Get<int32_t>(blob, 28);
    // Blobs up to the first-form version have a header of a different size, so the version must be
    // known before the length check and before the points are located.
    const bool firstForm = version <= kSpeedCurveFirstFormVersion;
    const int64_t headerSize = firstForm ? kSpeedCurveFirstFormHeaderSize : kSpeedCurveHeaderSize;

    // A curve needs two points to form a segment. The upper limit is the receiving array's
    // capacity, as loading does not grow it.
    if (numPoint < 2 || numPoint > curve->capacity) {
        FW_LOG(LOG_ERROR, "speed curve blob refused: %d points (capacity %d)", numPoint, curve->capacity);
        return -1;
    }
    // The sum is done in 64 bits so a large point count cannot wrap, and the size must match
    // exactly, so trailing bytes are refused as well.
    if (static_cast<int64_t>(size) != headerSize + int64_t{kSpeedCurvePointRecordSize} * numPoint) {
        FW_LOG(LOG_ERROR, "speed curve blob refused: %d bytes do not hold %d points of version %d", size,
               numPoint, version);
        return -1;
    }
    // Comparing len with numPoint - start avoids adding two numbers from the blob, which could
    // overflow.
    if (valid.start < 0 || valid.len < 1 || valid.len > numPoint - valid.start) {
        FW_LOG(LOG_ERROR, "speed curve blob refused: key points (%d, %d) outside %d points", valid.start,
               valid.len, numPoint);
        return -1;
    }
    if (selected < -1 || selected >= numPoint) {
        FW_LOG(LOG_ERROR, "speed curve blob refused: selection %d outside %d points", selected, numPoint);
        return -1;
    }
    if (!std::isfinite(duration)) {
        FW_LOG(LOG_ERROR, "speed curve blob refused: duration is not a number");
        return -1;
    }
    // Points are decoded into a scratch array, so a bad record halfway through does not leave the
    // curve half loaded.
    std::unique_ptr<SpeedCurvePoint[]> loaded(new SpeedCurvePoint[static_cast<size_t>(numPoint)]());
    for (int32_t i = 0; i < numPoint; ++i) {
        loaded[i] = DecodePointRecord(blob + headerSize + int64_t{i} * kSpeedCurvePointRecordSize);
        if (!PointNumbersFinite(loaded[i])) {
            FW_LOG(LOG_ERROR, "speed curve blob refused: point %d is not a number", i);
            return -1;
        }
    }

    // Kept so that a curve whose geometry overflows can be put back as it was.
    const CubicCurve previousHeader = *curve;
    // Saving numPoint entries is enough, because neither the copy below nor BuildeCurve writes
    // past that index.
    const std::unique_ptr<SpeedCurvePoint[]> previousPoints(
        new SpeedCurvePoint[static_cast<size_t>(numPoint)]());
    std::memcpy(static_cast<void*>(previousPoints.get()), curve->points,
                sizeof(SpeedCurvePoint) * static_cast<size_t>(numPoint));

    curve->num_point = numPoint;
    curve->duration = duration;
    curve->valid_points = valid;
    curve->preset = preset;
    curve->selected = selected;
    for (int32_t i = 0; i < numPoint; ++i) {
        curve->points[i] = loaded[i];
    }
    if (firstForm) {
        curve->fps = 25.0f;
    }
    curve->version = kSpeedCurveVersion;
    // Without a forced rebuild, points stored as valid keep their tangents and handle lengths,
    // including hand-adjusted ones. Segments are recomputed for all of them.
    BuildeCurve(curve, false);
    // Finite input can still overflow: a time difference beyond the float range becomes infinite
    // in PlaneDistance. The last point starts no segment, so only its own numbers are tested.
    for (int32_t i = 0; i < numPoint; ++i) {
        const CurveSegment& seg = curve->points[i].segment;
        const bool segmentFinite =
            i == numPoint - 1 || (std::isfinite(seg.ctrl1.x) && std::isfinite(seg.ctrl1.y) &&
                                  std::isfinite(seg.ctrl2.x) && std::isfinite(seg.ctrl2.y));
        if (!PointNumbersFinite(curve->points[i]) || !segmentFinite) {
            FW_LOG(LOG_ERROR, "speed curve blob refused: point %d gives no finite curve", i);
            std::memcpy(static_cast<void*>(curve->points), previousPoints.get(),
                        sizeof(SpeedCurvePoint) * static_cast<size_t>(numPoint));
            *curve = previousHeader;
            return -1;
        }
    }
    return 0;
}

// Works in two passes, tangents and handle lengths first, then segments. With rebuild false a
// point marked valid keeps its tangent even if a neighbour moved, so its flag must be cleared to
// have it recomputed.
void BuildeCurve(CubicCurve* curve, bool rebuild) {
    assert(curve->num_point > 1 && "curve->num_point > 1");
    const int32_t n = curve->num_point;
    if (n < 2) {
        return;
    }
    SpeedCurvePoint* pts = curve->points;
    for (int32_t i = 0; i < n; ++i) {
        SpeedCurvePoint& p = pts[i];
        if (!rebuild && p.valid) {
            continue;
        }
        // An end point aims straight at its only neighbour with a handle of a third of the
        // distance. Between two such points the segment is a straight line with x running evenly
        // in t.
        if (i == 0) {
            const double dx = pts[1].time - p.time;
            const double dy = pts[1].value - p.value;
            const float length = PlaneDistance(dx, dy);
            p.tangent = UnitOrZero(dx, dy, length);
            p.in_length = 0.0f;
            p.out_length = length / 3.0f;
        } else if (i == n - 1) {
            const double dx = p.time - pts[i - 1].time;
            const double dy = p.value - pts[i - 1].value;
            const float length = PlaneDistance(dx, dy);
            p.tangent = UnitOrZero(dx, dy, length);
            p.in_length = length / 3.0f;
            p.out_length = 0.0f;
        } else {
            const SpeedCurvePoint& prev = pts[i - 1];
            const SpeedCurvePoint& next = pts[i + 1];
            const float a = PlaneDistance(p.time - prev.time, p.value - prev.value);
            const float b = PlaneDistance(next.time - p.time, next.value - p.value);
            // The tangent of an inner point follows the line from its previous to its next
            // neighbour. Halving the difference does not alter that direction, only the length
            // used for the handles below.
            const double mx = (next.time - prev.time) / 2.0;
            const double my = (next.value - prev.value) / 2.0;
            const float length = PlaneDistance(mx, my);
            p.tangent = UnitOrZero(mx, my, length);
            double inFactor = 0.6;
            double outFactor = 0.6;
            // A neighbour closer than 0.1 gets no handle on its side. This also keeps both
            // distances well above zero in the divisions below.
            if (a < 0.1f || b < 0.1f) {
                inFactor = a < 0.1f ? 0.0 : 0.6;
                outFactor = b < 0.1f ? 0.0 : 0.6;
            } else if (a > b) {
                // The handle on the nearer side shrinks in proportion, so it does not reach far
                // past a close neighbour. For keys at 0, 1000 and 3000 with equal values, length
                // is 1500 and the factors are 0.3 and 0.6, giving handles of 225 and 450.
                outFactor = 0.6 * b / a;
            } else {
                inFactor = 0.6 * a / b;
            }
            p.in_length = static_cast<float>(inFactor * length / 2.0);
            p.out_length = static_cast<float>(outFactor * length / 2.0);
        }
        p.valid = 1;
    }
    // A segment uses the tangents of both its ends, so this pass must wait until all points are
    // done. With the handles of 225 and 450 at time 1000, the segment before it has ctrl2 at 775
    // and the one after it has ctrl1 at 1450. The last point's segment is not written.
    for (int32_t i = 0; i + 1 < n; ++i) {
        SpeedCurvePoint& p = pts[i];
        const SpeedCurvePoint& next = pts[i + 1];
        p.segment.start = CurvePoint{p.time, p.value};
        p.segment.ctrl1 =
            CurvePoint{p.time + p.tangent.x * p.out_length, p.value + p.tangent.y * p.out_length};
        p.segment.ctrl2 = CurvePoint{next.time - next.tangent.x * next.in_length,
                                     next.value - next.tangent.y * next.in_length};
        p.segment.end = CurvePoint{next.time, next.value};
    }
}

// Spreads the preset over the time between the current first and last key, so those two times are
// kept while the keys in between are replaced. A return of -1 means the curve was not changed.
int SetCurvePreset(CubicCurve* curve, int32_t preset) {
    assert(curve->valid_points.len > 0 && "curve->valid_points.len > 0");
    double startMs = 0.0;
    double spanMs = 0.0;
    if (!KeySpan(curve, &startMs, &spanMs)) {
        return -1;
    }
    const bool shortSpan = spanMs <= FiveFramesMs(curve);
    // On a span of five frames or less the custom preset is swapped for flat preset 0. This comes
    // before the check below, which lets only the flat presets through on such a span.
    if (preset == kSpeedCurveCustomPreset && shortSpan) {
        preset = 0;
    }
    if (shortSpan && (preset < 0 || preset > 6)) {
        return -1;
    }
    int32_t count = 0;
    // An unknown preset number gives null here and leaves count at 0. The list is a separate
    // buffer, so the curve stays intact until it is complete.
    CurvePoint* list = MakePresetCurvePoints(preset, &count, startMs, spanMs);
    if (!list || count <= 0) {
        std::free(list);
        return -1;
    }
    ApplyKeyList(curve, list, count, preset);
    std::free(list);
    return 0;
}

int32_t GetCurvePreset(const CubicCurve* curve) {
    return curve->preset;
}

// Replaces the keys with two of equal value at the old first and last key times. The negated
// comparison also refuses NaN.
int SetCurveConstantSpeed(CubicCurve* curve, double speedFactor) {
    // A factor that is not a positive number has no encoding.
    if (!(speedFactor > 0.0) || !std::isfinite(speedFactor)) {
        return -1;
    }
    double startMs = 0.0;
    double spanMs = 0.0;
    if (!KeySpan(curve, &startMs, &spanMs)) {
        return -1;
    }
    int32_t count = 0;
    CurvePoint* list = MakeConstantCurvePoints(&count, startMs, spanMs, EncodeCurveSpeed(speedFactor));
    if (!list) {
        return -1;
    }
    // A factor of 2 is recorded as preset 1, while 3 matches no flat preset and is recorded as
    // custom.
    ApplyKeyList(curve, list, count, SpeedToPresetType(speedFactor));
    std::free(list);
    return 0;
}

// Returns the factor if all keys share one value, or -1 if the speed varies or there are no keys.
// Lead-in and tail points are not examined.
double GetCurveConstantSpeed(const CubicCurve* curve) {
    const int32_t len = curve->valid_points.len;
    if (len <= 0) {
        return -1.0;
    }
    const SpeedCurvePoint* keys = curve->points + curve->valid_points.start;
    const double first = keys[0].value;
    for (int32_t k = 0; k < len; ++k) {
        // Equal values are not enough: a sloped tangent bends the curve between two keys of the
        // same height.
        if (std::fabs(keys[k].tangent.y) >= 1e-5 || std::fabs(keys[k].value - first) >= 1e-5) {
            return -1.0;
        }
    }
    return DecodeCurveSpeed(first);
}

// The index in this list is the preset number, matching the flat tables at the top. A tolerance of
// 1e-6 absorbs rounding in the factor.
int32_t SpeedToPresetType(double speedFactor) {
    const double speeds[] = {1.0, 2.0, 4.0, 8.0, 0.5, 0.25, 0.125};
    for (int32_t i = 0; i < 7; ++i) {
        if (std::fabs(speedFactor - speeds[i]) < 1e-6) {
            return i;
        }
    }
    return kSpeedCurveCustomPreset;
}

// The stored selection indexes the whole array, while callers count keys. With keys starting at 1,
// a stored 3 is returned as 2; lead-in, tail or no selection gives -1.
int32_t GetCurveSelectedPoint(const CubicCurve* curve) {
    const int32_t key = curve->selected - curve->valid_points.start;
    if (curve->selected < 0 || key < 0 || key >= curve->valid_points.len) {
        return -1;
    }
    return key;
}

// Stores the whole-array index without a range check. A key index of -1 reads back as -1 whatever
// the start is.
void SetCurveSelectedPoint(CubicCurve* curve, int32_t keyIndex) {
    curve->selected = keyIndex + curve->valid_points.start;
}

// The caller frees the returned array but not what it points to, since the entries lie inside the
// curve. They stop being valid when the curve's point array is freed or replaced. The count is
// written even when null is returned.
SpeedCurvePoint** GetCurveKeyPoints(CubicCurve* curve, int32_t* outCount) {
    const int32_t len = curve->valid_points.len;
    *outCount = len;
    if (len <= 0) {
        return nullptr;
    }
    auto* keys =
        static_cast<SpeedCurvePoint**>(std::malloc(sizeof(SpeedCurvePoint*) * static_cast<size_t>(len)));
    if (!keys) {
        return nullptr;
    }
    for (int32_t k = 0; k < len; ++k) {
        keys[k] = &curve->points[curve->valid_points.start + k];
    }
    return keys;
}

// Gives the segments between keys, one fewer than the keys, under the same ownership as
// GetCurveKeyPoints. Here outCount is written only on success, so test the pointer first.
CurveSegment** GetCurveSegments(CubicCurve* curve, int32_t* outCount) {
    const int32_t len = curve->valid_points.len;
    if (len < 2) {
        return nullptr;
    }
    auto* segments =
        static_cast<CurveSegment**>(std::malloc(sizeof(CurveSegment*) * static_cast<size_t>(len - 1)));
    if (!segments) {
        return nullptr;
    }
    // A segment is stored in the point where it starts, so the last key's own segment, which leads
    // into the tail, is left out.
    for (int32_t k = 0; k + 1 < len; ++k) {
        segments[k] = &curve->points[curve->valid_points.start + k].segment;
    }
    *outCount = len - 1;
    return segments;
}

// The index counts from the start of the whole array, not from the first key. The incoming
// handle's end goes first and the outgoing one second; an index out of range leaves both
// untouched.
void GetCurveControlLine(const CubicCurve* curve, CurvePoint outEnds[2], int32_t index) {
    if (index < 0 || index >= curve->num_point) {
        return;
    }
    const SpeedCurvePoint& p = curve->points[index];
    outEnds[0] = CurvePoint{p.time - p.tangent.x * p.in_length, p.value - p.tangent.y * p.in_length};
    outEnds[1] = CurvePoint{p.time + p.tangent.x * p.out_length, p.value + p.tangent.y * p.out_length};
}

void GetSpeedCurveHash(const CubicCurve* curve, uint8_t outDigest[16]) {
    // The records are hashed in their stored form, so padding never makes two equal curves differ.
    std::vector<uint8_t> records(static_cast<size_t>(curve->capacity) * kSpeedCurvePointRecordSize);
    // The loop covers the full capacity, including slots beyond num_point, and no header field
    // such as duration or preset enters the digest.
    for (int32_t i = 0; i < curve->capacity; ++i) {
        EncodePointRecord(curve->points[i],
                          records.data() + static_cast<size_t>(i) * kSpeedCurvePointRecordSize);
    }
    ComputeMD5(records.data(), records.size(), outDigest);
}

// Returns a malloc'd list that the caller frees. On failure it returns null and leaves outCount
// alone, so callers set their count to 0 beforehand.
CurvePoint* MakePresetCurvePoints(int32_t preset, int32_t* outCount, double start, double length) {
    if (preset < 0 || preset >= kSpeedCurvePresetCount) {
        return nullptr;
    }
    const PresetTable& table = kPresets[preset];
    auto* list = static_cast<CurvePoint*>(std::malloc(sizeof(CurvePoint) * static_cast<size_t>(table.count)));
    if (!list) {
        return nullptr;
    }
    for (int32_t k = 0; k < table.count; ++k) {
        // The custom preset is spaced by index, a quarter of the span apart, and its fraction
        // column is not used. From 1000 over 2000 ms its second point lies at 1500, while a table
        // fraction of 0.1 would give 1200.
        const double x = preset == kSpeedCurveCustomPreset ? start + k * (0.25 * length)
                                                           : start + table.pairs[k].fraction * length;
        list[k] = CurvePoint{x, table.pairs[k].value};
    }
    *outCount = table.count;
    return list;
}

// The value must already be encoded. The two points mark the ends of the span, and the caller
// frees the list.
CurvePoint* MakeConstantCurvePoints(int32_t* outCount, double start, double length, double value) {
    auto* list = static_cast<CurvePoint*>(std::malloc(sizeof(CurvePoint) * 2));
    if (!list) {
        return nullptr;
    }
    list[0] = CurvePoint{start, value};
    list[1] = CurvePoint{start + length, value};
    *outCount = 2;
    return list;
}

CurvePoint MakeCurvePoint(double x, double y) {
    return CurvePoint{x, y};
}

CurveLine MakeCurveLine(double x1, double y1, double x2, double y2) {
    return CurveLine{CurvePoint{x1, y1}, CurvePoint{x2, y2}};
}

void PrintSpeedCurve(const CubicCurve* curve) {
    std::printf("\tcurve point: %p\n", static_cast<const void*>(curve->points));
    std::printf("\tkey points: ");
    for (int32_t k = 0; k < curve->valid_points.len; ++k) {
        const SpeedCurvePoint& p = curve->points[curve->valid_points.start + k];
        // The format has no decimals, so an encoded value of 1.5 prints as 2. What is shown is the
        // encoded value, not the speed factor.
        std::printf("(%.f, %.f) ", p.time, p.value);
    }
    std::printf("\n");
    std::printf("\tduration: %.f\n", curve->duration);
}
