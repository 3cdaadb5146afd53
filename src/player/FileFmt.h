#pragma once
// One media file and the one stream to decode from it, with the free functions that open the file,
// open a stream decoder (optionally on a hardware device) and release the record, and the frame and
// packet wrappers of the engine.
//
// Ownership of the opened input follows `fileId`: -1 private to its holder; 0..1000 placeholder
// media owned by the timeline converter; above 1000 shared through the item watcher's cache.

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

struct AVBufferRef;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

struct FileFmt {
    AVFormatContext* formatContext = nullptr;
    int64_t fileId = -1;
    std::string path;
    int32_t streamIndex = -1;
    std::string hwDevice;
    int32_t threadCount = -1;
    int32_t kind = 0;  // 0 video of a movie, 1 audio, 2 still picture
    bool deinterlace = false;
    AVRational timeBase{0, 1};
    int32_t rotation = 0;
    double displayAspect = -1.0;
};

enum FileKind : int32_t { FILE_KIND_VIDEO = 0, FILE_KIND_AUDIO = 1, FILE_KIND_PICTURE = 2 };

constexpr int64_t kSharedFileIdFloor = 1000;  // ids above it are shared through the watcher

// Decoder threads of an export's video files. Each frame thread holds pictures of its own, and the
// export's encoder, not its decoders, sets its pace; a few threads keep the decoders ahead of it.
constexpr int32_t kExportDecoderThreads = 3;

// threadCount -1: one decoder thread per processor the process may run on (at most 6).
FileFmt* createFileFmt(int64_t fileId, int32_t kind, const std::string& path, int32_t streamIndex,
                       const std::string& hwDevice, int32_t threadCount);
void initFileFmt(FileFmt* record);
// Private, unopened, software-decoding copy.
FileFmt* copyFileFmt(const FileFmt* source);
bool ensureFileOpen(FileFmt* record);
// Opens and probes a local media file (never a URL, a concat list or a playlist). Failures are
// written to standard error.
bool openInputFile(const std::string& path, AVFormatContext** context);
void closeAVInput(AVFormatContext** context);
// Releases the record by its id (see above) and always clears `*record`.
void releaseFileFmt(FileFmt** record);
bool openStreamDecoder(AVFormatContext* context, int streamIndex, const std::string& hwDevice, int threadCount,
                       AVCodecContext** codecContext, AVBufferRef** deviceRef);

AVFrame* allocAVFrame();
void freeAVFrame(AVFrame** frame);
AVPacket* allocAVPacket();
void freeAVPacket(AVPacket** packet);
