#pragma once
// The speed-curve library: a variable playback speed over one media clip, described as key points
// joined by cubic Bezier segments. The x axis is media time in milliseconds, the y axis an encoded
// speed (s > 1 stored as s - 1, s <= 1 as 1 - 1/s: 1x is 0, 2x is 1, half speed is -1).
//
// Plain C-style functions on a record. Results are 0 or -1, or a null pointer; every array the
// library returns is allocated with malloc and freed by the caller with free. The library holds no
// lock and no global state: the owner of a curve serialises access to it.

#include <cstdint>

struct CurvePoint {
    double x = 0.0;
    double y = 0.0;
};

// A control line through a key point: the end of its in handle, then the end of its out handle.
struct CurveLine {
    CurvePoint in;
    CurvePoint out;
};

// The cubic Bezier from a key point to the next one.
struct CurveSegment {
    CurvePoint ctrl1;
    CurvePoint ctrl2;
    CurvePoint start;
    CurvePoint end;
};

// One key point with the segment that starts at it. The in-memory layout equals the stored record.
struct SpeedCurvePoint {
    double time;   // ms
    double value;  // encoded speed
    CurvePoint tangent;
    float in_length;
    float out_length;
    CurveSegment segment;
    uint8_t valid;   // tangent and handle lengths are current
    uint8_t manual;  // the user shaped the handles; they survive neighbour moves
};

struct CurveRange {
    int32_t start;
    int32_t len;
};

struct CubicCurve {
    int32_t version;
    int32_t num_point;
    SpeedCurvePoint* points;  // owned, `capacity` records
    int32_t capacity;
    double duration;          // ms
    CurveRange valid_points;  // the key points: records start .. start + len - 1
    int32_t preset;
    int32_t selected;  // index into the whole array, -1 for none
    float fps;
};

constexpr int32_t kSpeedCurveVersion = 20210510;
constexpr int32_t kSpeedCurveFirstFormVersion = 210420;
constexpr int32_t kSpeedCurveCapacity = 100;
constexpr int32_t kSpeedCurvePointRecordSize = 112;
constexpr int32_t kSpeedCurveHeaderSize = 40;
constexpr int32_t kSpeedCurveFirstFormHeaderSize = 32;
constexpr int32_t kSpeedCurveCustomPreset = 7;
constexpr int32_t kSpeedCurvePresetCount = 24;
// A point value that means "on the curve": the point takes the curve's own value at its time.
constexpr double kCurvePointOnCurve = 100000.0;

// Speed encoding.
double EncodeCurveSpeed(double speedFactor);
double DecodeCurveSpeed(double value);

// Whole curves.
CubicCurve* CreateSpeedCurve(int32_t durationMs, float fps);
// The frame rate a curve made with `fps` takes: `fps` when above 1, else 25.
float SpeedCurveFrameRate(float fps);
CubicCurve* CreateDefaultSpeedCurve(int32_t durationMs);
CubicCurve* CloneSpeedCurve(const CubicCurve* source);
void CopySpeedCurveValue(const CubicCurve* source, CubicCurve* destination);
void FreeSpeedCurve(CubicCurve* curve);
uint8_t* SerializeSpeedCurve(const CubicCurve* curve, int32_t* outSize);
// Loads a blob written by SerializeSpeedCurve. A blob that is not a whole, consistent record is
// refused with -1 (and logged); the curve is then left as it was.
int DeserializeSpeedCurve(CubicCurve* curve, const uint8_t* blob, int32_t size);
void BuildeCurve(CubicCurve* curve, bool rebuild);
int SetCurvePreset(CubicCurve* curve, int32_t preset);
int32_t GetCurvePreset(const CubicCurve* curve);
int SetCurveConstantSpeed(CubicCurve* curve, double speedFactor);
double GetCurveConstantSpeed(const CubicCurve* curve);
int32_t SpeedToPresetType(double speedFactor);

// Queries.
int32_t GetCurveSelectedPoint(const CubicCurve* curve);
void SetCurveSelectedPoint(CubicCurve* curve, int32_t keyIndex);
SpeedCurvePoint** GetCurveKeyPoints(CubicCurve* curve, int32_t* outCount);
CurveSegment** GetCurveSegments(CubicCurve* curve, int32_t* outCount);
void GetCurveControlLine(const CubicCurve* curve, CurvePoint outEnds[2], int32_t index);
void GetSpeedCurveHash(const CubicCurve* curve, uint8_t outDigest[16]);
CurvePoint* MakePresetCurvePoints(int32_t preset, int32_t* outCount, double start, double length);
CurvePoint* MakeConstantCurvePoints(int32_t* outCount, double start, double length, double value);
CurvePoint MakeCurvePoint(double x, double y);
CurveLine MakeCurveLine(double x1, double y1, double x2, double y2);
void PrintSpeedCurve(const CubicCurve* curve);

// Evaluation.
double SolveCubicEquation(double a, double b, double c, double d, double x);
double SolveCurveParameter(const CubicCurve* curve, double timeMs);
CurvePoint EvalCubicBezier(CurvePoint start, CurvePoint ctrl1, CurvePoint ctrl2, CurvePoint end, float t);
CurvePoint GetCurveValueAt(const CubicCurve* curve, double timeMs);
CurvePoint GetCurveValueAtRatio(const CubicCurve* curve, double ratio);
double GetCurveSpeedAt(const CubicCurve* curve, double timeMs);
// Splits the segment strictly covering point->x; point becomes the point on the curve. Answers
// (left control x, y, right control x, y) or null.
double* SplitCurveSegment(const CubicCurve* curve, CurvePoint* point, float* outFirstLength,
                          float* outSecondLength);
CurvePoint AlignControlHandle(CurvePoint keyPoint, CurvePoint handleEnd, CurvePoint draggedEnd);

// Edits. Key indices count from valid_points.start.
int CanAddCurvePoint(const CubicCurve* curve, double timeMs, double value);
int AddCurvePoint(CubicCurve* curve, double timeMs, double value);
void RemoveCurvePoint(CubicCurve* curve, int32_t keyIndex);
void MoveCurvePoint(CubicCurve* curve, int32_t keyIndex, double timeMs, double value);
void MoveCurveControlLine(CubicCurve* curve, int32_t keyIndex, CurveLine line);
void ValidateCurveDuration(CubicCurve* curve, int64_t windowStartMs, int64_t windowLengthMs);
