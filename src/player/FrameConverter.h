#pragma once
// What a clip decoder does to each decoded frame before it reaches a frame queue: a frame on a
// hardware device is copied to memory; a video frame the renderer cannot draw, or that needs
// deinterlacing or downscaling, passes through a filter graph; an audio frame is trimmed at the
// start of the requested range and resampled into the engine's audio format.
//
// One converter per decoder. The forward and the reverse decoder differ only in their mode: the
// reverse mode also keeps full-range 4:2:0 frames, never downscales, and counts its audio without
// a budget. No null or half-made frame is ever handed on: a failed conversion yields null.

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

struct AVBufferRef;
struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;
struct AVStream;
struct FileFmt;
struct SwrContext;

class FrameConverter {
public:
    enum Mode { FORWARD, REVERSE };

    explicit FrameConverter(Mode mode);
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // The stream the next frames come from. A different file drops the graph; the resampler goes
    // with `resetResampler` when a run uses another file.
    void setSource(const FileFmt* file, AVCodecContext* codec, const AVStream* stream, AVBufferRef* hwDevice);
    void setExport(bool forExport) { exporting = forExport; }
    // -1 keeps the decoded format (converted to RGBA only when the renderer cannot draw it).
    void setPixelFormat(int format) { pixelFormat = format; }
    void setAudioFormat(uint64_t layoutMask, int rate, int format);
    // The size in pixels that the preview shows the next frames at (forward mode, not for export; 0 or
    // less: none). A frame that would be shown at most 3/4 of its size is scaled down to that size
    // here, once, instead of being converted and reduced at full size by the renderer. A change
    // drops the graph.
    void setPreviewBox(int width, int height);
    // Starts an audio run that may produce `budget` samples (forward mode).
    void beginAudioRun(int64_t budget);

    AVFrame* transferHwFrame(AVFrame* frame);
    void configureFilter(const AVFrame* frame);
    bool buildFilterGraph(const std::string& description, int inputFormat, int outputFormat);
    // A new converted frame or null; the input stays with the caller.
    AVFrame* runFilter(const AVFrame* frame, int outputFormat, int outputWidth, int outputHeight);
    // Configures on the first frame and converts when a graph is needed: the input frame is then
    // freed and the converted one returned (null on failure); otherwise the input passes.
    AVFrame* convertVideo(AVFrame* frame);
    // Cuts the part of `*frame` before `startPts` (in `timeBase`); false when nothing is left.
    bool trimAudioStart(AVFrame** frame, int64_t startPts, AVRational timeBase);
    // Resamples into the target audio format; frees the input. Null when the frame is dropped.
    AVFrame* convertAudio(AVFrame* frame);
    AVFrame* audioTransform(const AVFrame* frame, SwrContext* resampler);
    void resetFilter();
    void resetResampler();

    bool isFilterConfigured() const { return filterConfigured; }
    bool hasGraph() const { return filterGraph != nullptr; }
    const std::string& filterDescription() const { return description; }
    int outputWidth() const { return filterWidth; }
    int outputHeight() const { return filterHeight; }
    int outputFormat() const { return filterFormat; }
    int64_t producedSamples() const { return samplesOut; }

private:
    bool rendererDraws(int format) const;
    // Sets the output size for the preview box; true when the frame is reduced.
    bool fitPreviewBox(const AVFrame* frame);
    void dropGraph();

    Mode mode;
    bool exporting = false;
    const FileFmt* file = nullptr;
    AVCodecContext* codec = nullptr;
    const AVStream* stream = nullptr;
    AVBufferRef* hwDevice = nullptr;

    bool filterConfigured = false;
    int filterInputFormat = -1;
    int filterWidth = -1;
    int filterHeight = -1;
    int filterFormat = -1;
    AVFilterGraph* filterGraph = nullptr;
    AVFilterContext* bufferSource = nullptr;
    AVFilterContext* bufferSink = nullptr;
    bool graphReady = false;  // configured: frames may be fed
    std::string description;

    int pixelFormat = -1;
    int previewWidth = 0;
    int previewHeight = 0;
    uint64_t channelLayout = 0;
    int sampleRate = 44100;
    int sampleFormat = -1;
    SwrContext* resampler = nullptr;
    int64_t samplesOut = 0;
    int64_t expectedSamples = 0;
};
