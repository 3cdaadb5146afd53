// Reading a speed curve at a time: the covering segment, its parameter, the point and the speed
// there; splitting a segment for a new key point; keeping two handles opposite each other.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "attr/CubicBezierUtil.h"

namespace {

// Readings start by scanning the point array for the segment that covers a time, then invert that
// segment's x cubic to get a parameter, and evaluate the Bezier there. The closed-form solver is
// tried first. When it gives no usable root, a split falls back to a stepped search and a value
// reading falls back to a linear guess. The curve is read through const pointers throughout, and
// its segments must have been built beforehand. A split returns new control points for the caller
// to store and does not insert them itself.
constexpr double kNoRoot = 100.0;
constexpr double kSearchToleranceMs = 15.0;

// The sign is taken out first because std::pow gives NaN for a negative base with a fractional
// exponent.
double SignedCubeRoot(double v) {
    if (v < 0.0) {
        return -std::pow(-v, 1.0 / 3.0);
    }
    return std::pow(v, 1.0 / 3.0);
}

// The first segment whose time range holds the time; inclusive or strict bounds.
const CurveSegment* FindSegment(const CubicCurve* curve, double timeMs, bool strict) {
    for (int32_t i = 0; i + 1 < curve->num_point; ++i) {
        const CurveSegment& s = curve->points[i].segment;
        const bool inside =
            strict ? (s.start.x < timeMs && timeMs < s.end.x) : (s.start.x <= timeMs && timeMs <= s.end.x);
        if (inside) {
            return &s;
        }
    }
    return nullptr;
}

double SegmentX(const CurveSegment& s, float t) {
    return EvalCubicBezier(s.start, s.ctrl1, s.ctrl2, s.end, t).x;
}

// Keeps the parameter whose x lies closest to the target.
struct BestCandidate {
    float t = 0.0f;
    double error = 0.0;
    // The comparison is strict, so on a tie the earlier candidate stays.
    void Offer(float candidate, double x, double target) {
        const double e = std::fabs(x - target);
        if (e < error) {
            t = candidate;
            error = e;
        }
    }
};

// Fine scan of [from, to) in 10000 steps; answers true with the first parameter within tolerance.
bool ScanRange(const CurveSegment& s, double target, float from, float to, BestCandidate& best,
               float* found) {
    const float step = (to - from) / 10000.0f;
    for (int k = 0; k < 10000; ++k) {
        const float t = from + static_cast<float>(k) * step;
        const double x = SegmentX(s, t);
        if (std::fabs(x - target) < kSearchToleranceMs) {
            *found = t;
            return true;
        }
        best.Offer(t, x, target);
    }
    return false;
}

// Stepped search along a segment when the closed form finds no inner root.
float SearchParameter(const CurveSegment& s, double target) {
    // The linear share of the segment is the first guess. The walk then goes down or up from it,
    // on the expectation that x grows with t.
    const float t0 = static_cast<float>((target - s.start.x) / (s.end.x - s.start.x));
    const double x0 = SegmentX(s, t0);
    BestCandidate best{t0, std::fabs(x0 - target)};
    float found = 0.0f;
    if (target <= x0) {
        for (float t = t0 - 0.001f; t > 0.0f; t -= 0.001f) {
            const double x = SegmentX(s, t);
            if (std::fabs(x - target) < kSearchToleranceMs) {
                return t;
            }
            best.Offer(t, x, target);
            // The walk has passed the target without landing in the tolerance window, so the
            // stretch between here and t0 is scanned finely. On a straight 60000 ms segment a step
            // of 0.001 moves x by 60 ms, which can jump over the 30 ms wide window.
            if (x <= target - kSearchToleranceMs) {
                return ScanRange(s, target, t, t0, best, &found) ? found : best.t;
            }
        }
        return best.t;
    }
    for (float t = t0 + 0.001f; t < 1.0f; t += 0.001f) {
        const double x = SegmentX(s, t);
        if (std::fabs(x - target) < kSearchToleranceMs) {
            return t;
        }
        best.Offer(t, x, target);
        if (x >= target + kSearchToleranceMs) {
            return ScanRange(s, target, t0, t, best, &found) ? found : best.t;
        }
    }
    return best.t;
}

}  // namespace

// Finds t in [0, 1] where the Bezier with control values a, b, c, d equals x, or returns kNoRoot,
// which lies outside that range. Ends that match within 1e-6 return exactly 0 or 1 before any root
// finding.
double SolveCubicEquation(double a, double b, double c, double d, double x) {
    if (std::fabs(a - x) < 1e-6) {
        return 0.0;
    }
    if (std::fabs(d - x) < 1e-6) {
        return 1.0;
    }
    // These are the power-form coefficients of A*t^3 + B*t^2 + C*t + D = 0. For 0, 100, 200, 300
    // and x = 150, A and B are 0, C is 300 and D is -150, so the linear branch gives t = 0.5.
    const double A = -a + 3.0 * b - 3.0 * c + d;
    const double B = 3.0 * a - 6.0 * b + 3.0 * c;
    const double C = 3.0 * b - 3.0 * a;
    const double D = a - x;

    double roots[3] = {kNoRoot, kNoRoot, kNoRoot};
    int count = 0;
    // Near-zero leading coefficients drop the degree first, since the cubic formulas divide by A
    // and the quadratic ones by B.
    if (std::fabs(A) < 1e-6) {
        if (std::fabs(B) < 1e-6) {
            if (std::fabs(C) > 1e-6) {
                roots[count++] = -D / C;
            }
        } else {
            const double disc = C * C - 4.0 * B * D;
            if (disc > 0.0) {
                roots[count++] = (std::sqrt(disc) - C) / (2.0 * B);
                roots[count++] = (-C - std::sqrt(disc)) / (2.0 * B);
            } else if (std::fabs(disc) < 1e-6) {
                roots[count++] = -C / (2.0 * B);
            }
        }
    } else {
        // Substituting t = y - B/(3A) removes the square term and leaves y^3 + 3py + 2q = 0. The
        // sign of delta then tells one real root (positive), three (negative) or repeated ones
        // (zero).
        const double q = (2.0 * B * B * B / (27.0 * A * A * A) + D / A - B * C / (3.0 * A * A)) / 2.0;
        const double p = (C / A - B * B / (3.0 * A * A)) / 3.0;
        const double delta = q * q + p * p * p;
        double y[3] = {0.0, 0.0, 0.0};
        int n = 0;
        if (delta > 0.0) {
            y[n++] = SignedCubeRoot(std::sqrt(delta) - q) + SignedCubeRoot(-q - std::sqrt(delta));
        } else if (delta < 0.0) {
            // A negative delta forces p below zero, so the square roots here are real and the
            // three roots come from cosines a third of a turn apart.
            const double phi = std::acos(-q * std::sqrt(-p) / (p * p));
            const double r = 2.0 * std::sqrt(-p);
            y[n++] = r * std::cos(phi / 3.0);
            y[n++] = r * std::cos(phi / 3.0 + 2.0 * std::numbers::pi / 3.0);
            y[n++] = r * std::cos(phi / 3.0 + 4.0 * std::numbers::pi / 3.0);
        } else if (std::fabs(q) < 1e-6) {
            y[n++] = 0.0;
        } else {
            y[n++] = SignedCubeRoot(q);
            y[n++] = -2.0 * SignedCubeRoot(q);
        }
        for (int i = 0; i < n; ++i) {
            roots[count++] = y[i] - B / (3.0 * A);
        }
    }
    // Roots are tested in the order they were computed, not sorted, so with several in range the
    // first computed one wins.
    for (int i = 0; i < count; ++i) {
        if (roots[i] >= 0.0 && roots[i] <= 1.0) {
            return roots[i];
        }
    }
    return kNoRoot;
}

// Returns -1 when no segment covers the time. The search also runs when the solver returns exactly
// 0 or 1, since only inner roots are accepted here, and its answer may be off by up to the search
// tolerance or more.
double SolveCurveParameter(const CubicCurve* curve, double timeMs) {
    const CurveSegment* s = FindSegment(curve, timeMs, false);
    if (!s) {
        return -1.0;
    }
    const double t = SolveCubicEquation(s->start.x, s->ctrl1.x, s->ctrl2.x, s->end.x, timeMs);
    if (t > 0.0 && t < 1.0) {
        return t;
    }
    return SearchParameter(*s, timeMs);
}

// The four weights are the cubic Bernstein polynomials, which add up to 1 apart from rounding. At
// t = 0 the result is start and at t = 1 it is end.
CurvePoint EvalCubicBezier(CurvePoint start, CurvePoint ctrl1, CurvePoint ctrl2, CurvePoint end, float t) {
    const float u = 1.0f - t;
    const double w0 = u * u * u;
    const double w1 = 3.0f * t * u * u;
    const double w2 = 3.0f * t * t * u;
    const double w3 = t * t * t;
    return CurvePoint{start.x * w0 + ctrl1.x * w1 + ctrl2.x * w2 + end.x * w3,
                      start.y * w0 + ctrl1.y * w1 + ctrl2.y * w2 + end.y * w3};
}

CurvePoint GetCurveValueAt(const CubicCurve* curve, double timeMs) {
    const CurveSegment* s = FindSegment(curve, timeMs, false);
    // Outside the curve the value is 0, which GetCurveSpeedAt decodes to normal speed, 1.0.
    if (!s) {
        return CurvePoint{0.0, 0.0};
    }
    // A segment with almost no width in time would make the division below blow up, so its start
    // point stands for it.
    if (s->end.x - s->start.x < 1e-5) {
        return s->start;
    }
    double t = SolveCubicEquation(s->start.x, s->ctrl1.x, s->ctrl2.x, s->end.x, timeMs);
    // kNoRoot lands here too. The linear parameter keeps a reading available, but the x of the
    // returned point may then differ from timeMs.
    if (t > 1.0 || t < 0.0) {
        std::puts("curve warning!!!");
        t = (timeMs - s->start.x) / (s->end.x - s->start.x);
    }
    return EvalCubicBezier(s->start, s->ctrl1, s->ctrl2, s->end, static_cast<float>(t));
}

CurvePoint GetCurveValueAtRatio(const CubicCurve* curve, double ratio) {
    return GetCurveValueAt(curve, ratio * curve->duration);
}

double GetCurveSpeedAt(const CubicCurve* curve, double timeMs) {
    return DecodeCurveSpeed(GetCurveValueAt(curve, timeMs).y);
}

// Splits by de Casteljau's construction and returns four malloc'd doubles that the caller must
// free: the inner handle ends on either side of the new point. On null, neither the point nor the
// lengths have been written.
double* SplitCurveSegment(const CubicCurve* curve, CurvePoint* point, float* outFirstLength,
                          float* outSecondLength) {
    const CurveSegment* s = FindSegment(curve, point->x, true);
    if (!s) {
        return nullptr;
    }
    const float t = static_cast<float>(SolveCurveParameter(curve, point->x));
    if (t <= 0.0f) {
        return nullptr;
    }
    const float u = 1.0f - t;
    const float u2 = u * u;
    const float t2 = t * t;
    const double ut2 = 2.0 * u * t;
    // For x values 0, 100, 200, 300 and t = 0.5, q0.x is 100, q1.x is 200 and the new point's x is
    // 150.
    const CurvePoint q0{s->start.x * u2 + s->ctrl1.x * ut2 + s->ctrl2.x * t2,
                        s->start.y * u2 + s->ctrl1.y * ut2 + s->ctrl2.y * t2};
    const CurvePoint q1{s->ctrl1.x * u2 + s->ctrl2.x * ut2 + s->end.x * t2,
                        s->ctrl1.y * u2 + s->ctrl2.y * ut2 + s->end.y * t2};
    // The outer handles shrink by t at the segment start and by 1 - t at its end. These
    // differences are the shortened handles, whose lengths go to the two outputs.
    const double firstX = s->start.x * u + s->ctrl1.x * t - s->start.x;
    const double firstY = s->start.y * u + s->ctrl1.y * t - s->start.y;
    const double secondX = s->ctrl2.x * u + s->end.x * t - s->end.x;
    const double secondY = s->ctrl2.y * u + s->end.y * t - s->end.y;
    const float firstLength = static_cast<float>(firstX);
    const float firstLengthY = static_cast<float>(firstY);
    const float secondLength = static_cast<float>(secondX);
    const float secondLengthY = static_cast<float>(secondY);
    auto* controls = static_cast<double*>(std::malloc(sizeof(double) * 4));
    if (!controls) {
        return nullptr;
    }
    if (outFirstLength) {
        *outFirstLength = std::sqrt(firstLength * firstLength + firstLengthY * firstLengthY);
    }
    if (outSecondLength) {
        *outSecondLength = std::sqrt(secondLength * secondLength + secondLengthY * secondLengthY);
    }
    *point = CurvePoint{u * q0.x + t * q1.x, u * q0.y + t * q1.y};
    controls[0] = q0.x;
    controls[1] = q0.y;
    controls[2] = q1.x;
    controls[3] = q1.y;
    return controls;
}

// Turns the other handle to point directly away from the dragged one while keeping its own length.
// With the key at (0, 0), the drag at (3, 4) and the handle at (-20, 0), the result is (-12, -16).
CurvePoint AlignControlHandle(CurvePoint keyPoint, CurvePoint handleEnd, CurvePoint draggedEnd) {
    const double ex = keyPoint.x - draggedEnd.x;
    const double ey = keyPoint.y - draggedEnd.y;
    const double dragged = std::sqrt(ex * ex + ey * ey);
    // A drag this close to the key gives no usable direction, so the other handle stays where it
    // is.
    if (dragged <= 0.001) {
        return handleEnd;
    }
    const double cx = keyPoint.x - handleEnd.x;
    const double cy = keyPoint.y - handleEnd.y;
    double length = std::sqrt(cx * cx + cy * cy);
    // A handle shorter than 10 collapses onto the key point.
    if (length < 10.0) {
        length = 0.0;
    }
    return CurvePoint{keyPoint.x + ex / dragged * length, keyPoint.y + ey / dragged * length};
}
