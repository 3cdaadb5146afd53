#pragma once
// Decodes the audio of a media file to mono unsigned 8-bit samples at 44100 Hz, for the waveform
// thumbnails. The file is opened through OpenLocalMediaInput (plain local files only).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/CLog.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Opens `path` (a plain local file, through OpenLocalMediaInput), picks its best audio stream (else
// its first audio stream) and opens that stream's decoder; a channel count without a layout gets
// FFmpeg's default layout. Failures are logged at `level`, a file without audio at `noStreamLevel`;
// on failure the objects already made are left in `*format` and `*codec` for the caller to free.
bool OpenAudioDecoder(const std::string& path, LOGLEVEL level, LOGLEVEL noStreamLevel, AVFormatContext** format,
                      AVCodecContext** codec, int* stream);

class PeakDecoder {
public:
    enum class Result { End, Stopped, Cancelled, Failed };
    // Receives converted samples and the start time (seconds) of the decoded frame they came from;
    // returns false to stop.
    using Sink = std::function<bool(const uint8_t* samples, int count, double frameSec)>;

    PeakDecoder() = default;
    ~PeakDecoder();
    PeakDecoder(const PeakDecoder&) = delete;
    PeakDecoder& operator=(const PeakDecoder&) = delete;

    // Opens the file and its audio decoder; failures are logged (a missing audio stream at
    // `noStreamLevel`).
    bool open(const std::string& path, LOGLEVEL noStreamLevel);
    // Seeks backward to `seconds`; false when the demuxer refuses.
    bool seek(double seconds);
    // Decodes until the end, a false from the sink, or `cancel` (tested after every packet).
    // Frames starting before `skipBeforeSec` are dropped. A failed conversion ends the run with
    // Failed when `strict`, else it is logged and skipped.
    Result run(const Sink& sink, const std::atomic<bool>* cancel, double skipBeforeSec, bool strict);

private:
    Result deliver(AVFrame* frame, const Sink& sink, double skipBeforeSec, bool strict);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* converted_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    double timeBase_ = 0.0;
};
