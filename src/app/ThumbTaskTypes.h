#pragma once
// The records that the timeline's thumbnail and waveform work passes around: the source key, the
// slots a clip needs pictures for, decoded pictures and waveforms, the request the timeline sends
// and the arguments the decode tasks are built from.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BlockBase;

// One media file shown at one zoom, height and speed. Requests with equal keys share pictures.
struct TaskDecKey {
    std::string path;
    double onePixtime = 0.0;     // timeline ms per pixel
    double blockH = 0.0;         // row height in pixels
    double constantSpeed = 0.0;  // 0 when the speed varies or the clip has no speed attribute
    std::array<uint8_t, 16> speedCurveDigest = {};  // MD5 of a varying speed curve, else zero
    bool useSpeedAttr = false;
    bool videoIsRevplay = false;

    // Both paths non-empty and equal, zooms within 0.1, heights and speeds within 0.01, flags and
    // digests equal. A key with an empty path equals nothing, not even itself.
    bool Equals(const TaskDecKey& other) const;
};

// One place on a clip that needs a picture. Made by the clip's sampler, shared with the slot lists
// of its source group and task; only the video task writes `done`.
struct ThumbSlot {
    ThumbSlot(int64_t positionMs, double mediaTimeSec) : position(positionMs), mediaTime(mediaTimeSec) {}

    const int64_t position;   // ms from the block start: the thumbnail's left edge
    const double mediaTime;   // seconds in the media file
    std::atomic<bool> done{false};
};
using ThumbSlotList = std::vector<std::shared_ptr<ThumbSlot>>;

// One decoded thumbnail: RGB24, rows from the top, no padding.
struct DecodedFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;  // 3 x width
    int32_t bufferSize = 0;   // bytesPerRow x height
    int64_t position = 0;     // the slot position it was decoded for (ms from the block start)
    double mediaTime = 0.0;   // seconds
    std::vector<uint8_t> pixels;  // empty until a picture was decoded

    bool HasPixels() const { return !pixels.empty(); }
};
using DecodedFramePtr = std::shared_ptr<DecodedFrame>;
using DecodedFrameList = std::vector<DecodedFramePtr>;

// One waveform strip: for each pixel column from `start`, the column's highest then lowest level
// (signed 8-bit, +-128 full scale).
struct AudioWaveData {
    double start = 0.0;  // visible start the task ran with, ms from the block start
    double end = 0.0;
    std::vector<int8_t> samples;
};

// A thumbnail request of the timeline: one per clip.
struct TaskDecArg {
    enum TaskType : int32_t { TASK_VIDEO = 1, TASK_WAVE = 2, TASK_BOTH = 3, TASK_REALTIME = 4 };
    enum Status : int32_t { STATUS_FRAME = 1, STATUS_WAVE = 2, STATUS_REALTIME = 3 };
    // status 1 and 3 (the picture of a real-time request): data is a DecodedFrame; status 2: data
    // is an AudioWaveData. Called on a pool thread
    // with the manager's lock held: it must copy what it keeps and never call the manager.
    using Callback = void (*)(void* userdata, const void* data, int32_t status);

    void* userdata = nullptr;
    BlockBase* blockRes = nullptr;
    std::string tempFilePath;      // the cache folder of waveform files
    double onePixtime = 0.0;       // timeline ms per pixel
    double blockH = 0.0;           // row height, pixels
    double blockW = 0.0;           // clip width on screen, pixels
    double blockStartTime = 0.0;   // ms; with useSpeedAttr false the media range slot times count from
    double blockEndTime = 0.0;     // ms
    double visibelStartTime = 0.0; // ms from the block start; -1 when not visible
    double visibelEndTime = 0.0;   // ms from the block start; -1 when not visible
    bool videoIsRevplay = false;
    bool useSpeedAttr = true;
    int32_t cpuThread = 4;
    int64_t realTime = 0;          // ms, with taskType 4
    int32_t taskType = 0;
    Callback callbackFun = nullptr;
};

// What a video task is built from.
struct TaskDecVideoArg {
    TaskDecKey key;
    double width = 0.0;   // thumbnail width before rotation, pixels
    double height = 0.0;  // thumbnail height before rotation, pixels
    int32_t cpuThread = 4;
    int32_t streamIndex = -1;  // -1: take the first video stream
    int32_t rotation = 0;      // 0, 90, 180 or 270
    ThumbSlotList slots;
};

struct AudioThumbSource;

// What a waveform task works on.
struct TaskDecAudioArg {
    BlockBase* blockRes = nullptr;
    // The block's media file and speed, copied by TakeSource on the thread that owns the model; the
    // task reads only this copy (null: the block has no media file to show).
    std::shared_ptr<const AudioThumbSource> source;
    double visibelStartTime = 0.0;
    double visibelEndTime = 0.0;
    double blockStartTime = 0.0;
    double blockEndTime = 0.0;
    double onePixtime = 0.0;
    std::string tempFilePath;
    bool useSpeedAttr = true;

    // The same request: both folders non-empty and equal, exactly equal zoom and visible range,
    // the same block object and the same flag.
    bool Equals(const TaskDecAudioArg& other) const;
    static TaskDecAudioArg FromRequest(const TaskDecArg& request);
    // Copies blockRes's media file and speed into source.
    void TakeSource();
};

// The decoder thread count for a thread budget: below 6 one, 6..15 (budget - 2) / 2, above 6.
int DecoderThreadCount(int32_t cpuThread);

// The source key of a request: the media file of a media-file block, the request's zoom, height and
// flags, and the clip's speed (constant factor or the digest of its varying curve).
TaskDecKey MakeTaskDecKey(const TaskDecArg& request);
