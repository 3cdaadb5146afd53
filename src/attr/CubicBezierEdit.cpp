// Edits of single key points of a speed curve, and fitting a curve to a clip's trimmed window.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "attr/CubicBezierUtil.h"

namespace {

// Works in place on a fixed-capacity array of curve records ordered by time in milliseconds, of
// which valid_points marks the run the user edits. Key indices passed in count from
// valid_points.start, while AddCurvePoint returns an index into the whole array. An edit changes
// records, clears `valid` where handles must be worked out anew, then calls BuildeCurve, so the
// geometry follows the records again. ValidateCurveDuration refits the array to a new window,
// using AddCurvePoint for window edges that have no record and running the curve flat outside the
// window.
constexpr double kTimeEpsilon = 1e-5;

// Length of one frame in milliseconds, the unit of the tolerances below: 25 fps gives 40.
float FrameMs(const CubicCurve* curve) {
    return 1000.0f / curve->fps;
}

// The marker stands in for a value and asks for a point lying on the curve as it already runs, so
// that adding it does not bend the curve.
bool IsOnCurveMarker(double value) {
    return std::fabs(value - kCurvePointOnCurve) < 1e-5;
}

float Distance(double dx, double dy) {
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    return std::sqrt(fx * fx + fy * fy);
}

// Both flags are set so that the builder keeps these handles and MoveCurvePoint does not clear
// `valid` when another point moves.
SpeedCurvePoint FlatPoint(double timeMs, double value, float inLength, float outLength) {
    SpeedCurvePoint p{};
    p.time = timeMs;
    p.value = value;
    p.tangent = CurvePoint{1.0, 0.0};
    p.in_length = inLength;
    p.out_length = outLength;
    p.valid = 1;
    p.manual = 1;
    return p;
}

// The tangent must point forward along the time axis; a zero tangent, as a split with coinciding
// handles leaves, does not count as flat.
bool IsFlatAt(const SpeedCurvePoint& p, double value) {
    return std::fabs(p.value - value) < 1e-5 && std::fabs(p.tangent.x - 1.0) < 1e-5 &&
           std::fabs(p.tangent.y) < 1e-5;
}

// The first record of the whole array within the tolerance of the time, or -1.
int32_t FindPointNear(const CubicCurve* curve, double timeMs, float toleranceMs) {
    for (int32_t i = 0; i < curve->num_point; ++i) {
        if (std::fabs(curve->points[i].time - timeMs) <= toleranceMs) {
            return i;
        }
    }
    return -1;
}

// A window of five frames or less: the curve runs flat at its constant speed (or 1x) throughout.
void FlattenToShortWindow(CubicCurve* curve, int64_t startMs, int64_t lengthMs) {
    double speed = GetCurveConstantSpeed(curve);
    if (speed <= 0.0) {
        speed = 1.0;
    }
    // Records hold encoded speeds, so a plain speed has to be encoded before it is stored or
    // compared.
    const double v = EncodeCurveSpeed(speed);
    const double a = static_cast<double>(startMs);
    const double end = static_cast<double>(startMs + lengthMs);
    int32_t n = 0;
    curve->points[n++] = FlatPoint(0.0, v, 0.0f, 0.0f);
    // The edge records are written only where they fall inside the curve. A window of 120 ms from
    // 1000 in a 5000 ms curve gives records at 0, 1000, 1120 and 5000; a window from 0 gives 0,
    // 120 and 5000.
    if (startMs > 0) {
        curve->points[n++] = FlatPoint(a, v, 0.0f, 0.0f);
    }
    if (end < curve->duration) {
        curve->points[n++] = FlatPoint(end, v, 0.0f, 0.0f);
    }
    curve->points[n++] = FlatPoint(curve->duration, v, 0.0f, 0.0f);
    curve->num_point = n;
    // The two window edges are the only key points: records 1 and 2 when a lead-in precedes them,
    // otherwise 0 and 1. When the window reaches the curve's end, the closing record serves as the
    // second edge.
    curve->valid_points = CurveRange{startMs > 0 ? 1 : 0, 2};
    curve->preset = kSpeedCurveCustomPreset;
    // The old records are gone, so an index kept from them would point at an unrelated one.
    curve->selected = -1;
    BuildeCurve(curve, true);
}

}  // namespace

// Returns 0 when a point may be added, -1 when not. Stricter than AddCurvePoint, which does not
// call it: the time must also lie between the first and last key point, because
// ValidateCurveDuration needs to add points outside that run.
int CanAddCurvePoint(const CubicCurve* curve, double timeMs, double value) {
    const int32_t len = curve->valid_points.len;
    if (len <= 0) {
        return -1;
    }
    const SpeedCurvePoint* keys = curve->points + curve->valid_points.start;
    const float frame = FrameMs(curve);
    // Key points spanning five frames or less take no more points; at 25 fps that is 200 ms. The
    // curves FlattenToShortWindow makes fall under this.
    if (keys[len - 1].time - keys[0].time <= frame * 5.0f) {
        return -1;
    }
    if (timeMs < 0.0001 || curve->num_point >= curve->capacity || timeMs > curve->duration ||
        timeMs < keys[0].time || timeMs > keys[len - 1].time) {
        return -1;
    }
    const double tolerance = curve->duration < frame ? 1.0 : frame / 2.0f;
    const bool marker = IsOnCurveMarker(value);
    for (int32_t k = 0; k < len; ++k) {
        // A point close in time is refused only if its value matches too, or if the marker is
        // given, since a point on the curve so near an existing one would add nothing.
        if (std::fabs(keys[k].time - timeMs) <= tolerance &&
            (marker || std::fabs(keys[k].value - value) < 1e-5)) {
            return -1;
        }
    }
    return 0;
}

// Returns the new record's index in the whole array, or -1 with the curve unchanged when the time
// is out of range or already taken, or the array is full.
int AddCurvePoint(CubicCurve* curve, double timeMs, double value) {
    if (timeMs < 0.0001 || curve->num_point >= curve->capacity || timeMs > curve->duration) {
        return -1;
    }
    int32_t i = curve->num_point;
    for (int32_t k = 0; k < curve->num_point; ++k) {
        // Two records at one time would leave a segment of no length, so a time already present is
        // refused. The scan stops at the first later record, which is where the new one goes.
        if (std::fabs(curve->points[k].time - timeMs) < kTimeEpsilon) {
            return -1;
        }
        if (curve->points[k].time > timeMs) {
            i = k;
            break;
        }
    }
    SpeedCurvePoint* pts = curve->points;
    std::memmove(pts + i + 1, pts + i, sizeof(SpeedCurvePoint) * static_cast<size_t>(curve->num_point - i));
    // Zeroing also leaves `manual` at 0, so a later MoveCurvePoint lets the builder recompute this
    // point's handles, even those a split gives it.
    std::memset(static_cast<void*>(pts + i), 0, sizeof(SpeedCurvePoint));
    pts[i].time = timeMs;
    pts[i].value = value;
    curve->num_point += 1;
    curve->valid_points.len += 1;
    if (i < curve->selected) {
        curve->selected += 1;
    }

    bool split = false;
    // A split needs a segment on both sides, hence a neighbour before and after the new record,
    // which is already in the array at this stage.
    if (IsOnCurveMarker(value) && i > 0 && i + 1 < curve->num_point) {
        CurvePoint onCurve{timeMs, 0.0};
        float firstLength = 0.0f;
        float secondLength = 0.0f;
        double* controls = SplitCurveSegment(curve, &onCurve, &firstLength, &secondLength);
        if (controls) {
            const CurvePoint q0{controls[0], controls[1]};
            const CurvePoint q1{controls[2], controls[3]};
            // The returned control array belongs to the caller; the two points needed are copied
            // out before it is freed.
            std::free(controls);
            const float handle = Distance(q1.x - q0.x, q1.y - q0.y);
            pts[i].time = onCurve.x;
            pts[i].value = onCurve.y;
            // The tangent is the unit vector from the incoming handle's end to the outgoing one's.
            // With q0 at (100, 1), q1 at (160, 1) and the point at (120, 1), it is (1, 0) with
            // lengths 20 and 40. Coinciding ends give a zero tangent instead of a division by
            // zero.
            pts[i].tangent = handle == 0.0f ? CurvePoint{0.0, 0.0}
                                            : CurvePoint{(q1.x - q0.x) / handle, (q1.y - q0.y) / handle};
            pts[i].in_length = Distance(onCurve.x - q0.x, onCurve.y - q0.y);
            pts[i].out_length = Distance(onCurve.x - q1.x, onCurve.y - q1.y);
            pts[i].valid = 1;
            // Only the neighbours' handles facing the new point change length; their directions
            // and `valid` stay, which keeps the curve's shape.
            pts[i - 1].out_length = firstLength;
            pts[i + 1].in_length = secondLength;
            split = true;
        }
    }
    if (!split) {
        if (IsOnCurveMarker(value)) {
            // No segment to split: the point takes the curve's value at its time rather than the marker.
            pts[i].value = GetCurveValueAt(curve, timeMs).y;
        }
        // Without a split the neighbours' handles no longer suit the new segments, so they are
        // handed to the builder along with the new point's own.
        if (i > 0) {
            pts[i - 1].valid = 0;
        }
        if (i + 1 < curve->num_point) {
            pts[i + 1].valid = 0;
        }
    }
    curve->preset = kSpeedCurveCustomPreset;
    BuildeCurve(curve, false);
    return i;
}

void RemoveCurvePoint(CubicCurve* curve, int32_t keyIndex) {
    if (keyIndex < 0 || keyIndex >= curve->valid_points.len) {
        return;
    }
    const int32_t i = keyIndex + curve->valid_points.start;
    // The first and last records of the whole array hold the curve's ends and cannot be removed,
    // even when they are key points.
    if (i <= 0 || i >= curve->num_point - 1) {
        return;
    }
    SpeedCurvePoint* pts = curve->points;
    // Must come before the memmove, while i - 1 and i + 1 still name the removed point's
    // neighbours.
    pts[i - 1].valid = 0;
    pts[i + 1].valid = 0;
    std::memmove(pts + i, pts + i + 1,
                 sizeof(SpeedCurvePoint) * static_cast<size_t>(curve->num_point - i - 1));
    curve->num_point -= 1;
    curve->valid_points.len -= 1;
    BuildeCurve(curve, false);
    if (i < curve->selected) {
        // The selection follows its record one place down, and is dropped when that record is the
        // one removed.
        curve->selected -= 1;
    } else if (i == curve->selected) {
        curve->selected = -1;
    }
    curve->preset = kSpeedCurveCustomPreset;
}

void MoveCurvePoint(CubicCurve* curve, int32_t keyIndex, double timeMs, double value) {
    const int32_t i = keyIndex + curve->valid_points.start;
    if (i < 0 || i >= curve->num_point) {
        return;
    }
    SpeedCurvePoint* pts = curve->points;
    // A point cannot pass its neighbours, which keeps the array in time order: between records at
    // 1000 and 3000, a request for 3500 lands on 3000. The last record cannot move later than it
    // is.
    const double lower = static_cast<float>(i > 0 ? pts[i - 1].time : 0.0);
    const double upper = static_cast<float>(i < curve->num_point - 1 ? pts[i + 1].time : pts[i].time);
    double t = std::max(timeMs, lower);
    t = std::min(t, upper);
    // A change of time gives up the hand-set handles of the point and of the neighbour it
    // approaches; a change of value alone keeps them. This compares with the old time, so it has
    // to precede the assignment below.
    if (std::fabs(t - pts[i].time) >= kTimeEpsilon) {
        pts[i].manual = 0;
        if (t < pts[i].time && i > 0) {
            pts[i - 1].manual = 0;
        } else if (t > pts[i].time && i < curve->num_point - 1) {
            pts[i + 1].manual = 0;
        }
    }
    pts[i].time = t;
    pts[i].value = value;
    for (int32_t k = 0; k < curve->num_point; ++k) {
        if (!pts[k].manual) {
            pts[k].valid = 0;
        }
    }
    BuildeCurve(curve, false);
    curve->preset = kSpeedCurveCustomPreset;
}

// `line` holds the two handle ends as absolute positions, not offsets from the point. One tangent
// is taken from both, so the handles always share a direction and differ only in length.
void MoveCurveControlLine(CubicCurve* curve, int32_t keyIndex, CurveLine line) {
    const int32_t i = keyIndex + curve->valid_points.start;
    if (i < 0 || i >= curve->num_point) {
        return;
    }
    SpeedCurvePoint& p = curve->points[i];
    const CurvePoint at{p.time, p.value};
    const float frame = FrameMs(curve);
    CurvePoint in = line.in;
    CurvePoint out = line.out;
    // A handle end dragged to the wrong side of its point collapses onto it if the handle was at
    // most a frame long; otherwise the whole edit is ignored. At 25 fps a 30 ms handle collapses
    // and a 120 ms one stops the edit.
    if (in.x > p.time) {
        if (p.in_length > frame) {
            return;
        }
        in = at;
    }
    if (out.x < p.time) {
        if (p.out_length > frame) {
            return;
        }
        out = at;
    }
    float inLength = Distance(in.x - at.x, in.y - at.y);
    // A handle reaching past the neighbouring record keeps its former length, though its direction
    // still follows the drag.
    if (i > 0 && curve->points[i - 1].time > in.x) {
        inLength = p.in_length;
    }
    float outLength = Distance(out.x - at.x, out.y - at.y);
    if (i < curve->num_point - 1 && curve->points[i + 1].time < out.x) {
        outLength = p.out_length;
    }
    const float d = Distance(out.x - in.x, out.y - in.y);
    // Ends this close give no dependable direction and could divide by zero, so the point becomes
    // flat without handles.
    if (d < 0.1f) {
        p.tangent = CurvePoint{1.0, 0.0};
        p.in_length = 0.0f;
        p.out_length = 0.0f;
    } else {
        p.tangent = CurvePoint{(out.x - in.x) / d, (out.y - in.y) / d};
        p.in_length = inLength;
        p.out_length = outLength;
    }
    p.manual = 1;
    p.valid = 1;  // the handles were just set; the builder must keep them
    BuildeCurve(curve, false);
    curve->preset = kSpeedCurveCustomPreset;
}

void ValidateCurveDuration(CubicCurve* curve, int64_t windowStartMs, int64_t windowLengthMs) {
    const float frame = FrameMs(curve);
    if (static_cast<float>(windowLengthMs) <= frame * 5.0f) {
        FlattenToShortWindow(curve, windowStartMs, windowLengthMs);
        return;
    }
    const double a = static_cast<double>(windowStartMs);
    const double end = static_cast<double>(windowStartMs + windowLengthMs);
    const float tolerance = frame / 2.0f;
    int32_t g = FindPointNear(curve, a, tolerance);
    int32_t h = FindPointNear(curve, end, tolerance);
    if (g >= 0 && h >= 0 && h <= g) {
        return;
    }
    double speed = GetCurveConstantSpeed(curve);
    if (speed < 0.0001) {
        speed = 1.0;
    }
    const double v = EncodeCurveSpeed(speed);
    // A key point moved to the window's edge changes the segments that meet it: a curve left as it
    // is after such a move must still be built, or its geometry (what plays, and what is written)
    // differs from the same curve read back.
    bool moved = false;
    const auto leaveBuilt = [curve, &moved] {
        if (moved) {
            BuildeCurve(curve, false);
        }
    };

    SpeedCurvePoint& firstKey = curve->points[curve->valid_points.start];
    // A first key that is merely flat at the constant speed is pulled back to the window's start,
    // which saves adding a record there.
    if (firstKey.time > a && IsFlatAt(firstKey, v)) {
        firstKey.time = a;
        g = curve->valid_points.start;
        moved = true;
    }
    if (g < 0) {
        g = AddCurvePoint(curve, a, kCurvePointOnCurve);
        if (g < 0) {
            leaveBuilt();
            return;
        }
        // The insertion pushed every record from g on up by one, so an end index found earlier
        // must follow: g = 1 and h = 2 makes h 3. An h of -1 stays as it is.
        if (h >= g) {
            h += 1;
        }
    }
    // Taken after the insertion above, which also lengthened the key run by one.
    const int32_t lastKeyIndex = curve->valid_points.start + curve->valid_points.len - 1;
    assert(lastKeyIndex >= 0 && "last_point_idx >= 0");
    if (lastKeyIndex < 0) {
        leaveBuilt();
        return;
    }
    SpeedCurvePoint& lastKey = curve->points[lastKeyIndex];
    if (end > lastKey.time && IsFlatAt(lastKey, v)) {
        lastKey.time = end;
        h = lastKeyIndex;
        moved = true;
    }
    if (h < 0) {
        h = AddCurvePoint(curve, end, kCurvePointOnCurve);
        if (h <= 0) {
            leaveBuilt();
            return;
        }
    }
    if (h <= g) {
        leaveBuilt();
        return;
    }

    // The fitted records are written back over the same array, so they are assembled from a copy.
    const std::vector<SpeedCurvePoint> copy(curve->points, curve->points + curve->num_point);
    SpeedCurvePoint head = copy[static_cast<size_t>(g)];
    SpeedCurvePoint tail = copy[static_cast<size_t>(h)];
    const double duration = curve->duration;
    const bool needsLeadIn = std::fabs(head.time) >= kTimeEpsilon;
    // If the window's edge does not run at the constant speed, two records share its time, one at
    // each value, and the speed jumps there instead of sloping through the flat part.
    const bool leadInSteps = needsLeadIn && std::fabs(head.value - v) >= 1e-5;
    const bool needsTail = std::fabs(tail.time - duration) >= kTimeEpsilon;
    const bool tailSteps = needsTail && std::fabs(tail.value - v) >= 1e-5;
    const int32_t needed = (needsLeadIn ? 1 : 0) + (leadInSteps ? 1 : 0) + (h - g + 1) + (needsTail ? 1 : 0) +
                           (tailSteps ? 1 : 0);
    if (needed > curve->capacity) {
        // The fitted curve would not fit the point array; keep the curve as it is.
        leaveBuilt();
        return;
    }

    std::vector<SpeedCurvePoint> fitted;
    fitted.reserve(static_cast<size_t>(needed));
    if (needsLeadIn) {
        // Handles a third of the segment long make a flat cubic advance evenly in time.
        fitted.push_back(FlatPoint(0.0, v, 0.0f, static_cast<float>(head.time / 3.0)));
        if (!leadInSteps) {
            head.in_length = 0.0f;
            head.valid = 1;
        } else {
            fitted.push_back(FlatPoint(head.time, v, static_cast<float>(head.time / 3.0), 0.0f));
            head.in_length = 0.0f;
        }
    }
    // Lead-in records are not key points. With a window from 2000, this is 2 when the speed jumps
    // at the edge, 1 when it does not, and 0 when the window starts at 0.
    const int32_t keyStart = static_cast<int32_t>(fitted.size());
    if (needsTail) {
        if (!tailSteps) {
            tail.out_length = 0.0f;
            tail.valid = 1;
        } else {
            tail.out_length = 0.0f;
        }
    }
    fitted.push_back(head);
    for (int32_t k = g + 1; k < h; ++k) {
        fitted.push_back(copy[static_cast<size_t>(k)]);
    }
    fitted.push_back(tail);
    if (needsTail) {
        const auto tailHandle = static_cast<float>((duration - tail.time) / 3.0);
        if (tailSteps) {
            fitted.push_back(FlatPoint(tail.time, v, 0.0f, tailHandle));
        }
        fitted.push_back(FlatPoint(duration, v, tailHandle, 0.0f));
    }
    std::copy(fitted.begin(), fitted.end(), curve->points);
    curve->num_point = static_cast<int32_t>(fitted.size());
    curve->valid_points = CurveRange{keyStart, h - g + 1};
    BuildeCurve(curve, false);
}
