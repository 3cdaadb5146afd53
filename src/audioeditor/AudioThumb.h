#pragma once
// Waveform data of the timeline's audio clips. Once per media file, `GenerateAudioThumb` decodes the
// audio to mono 8-bit samples at 44100 Hz and keeps one (minimum, maximum) pair per 512 samples in
// a peak file "<id>.dpeak1" of a cache folder (an int64 media-file size, then the pairs).
// `GetAudioThumb` turns a visible range of a clip into one (maximum, minimum) pair per pixel, from
// the peak file when it is fine enough and by decoding otherwise, following the clip's speed and
// reverse play. Both run on the thumbnail workers; every call has its own FFmpeg state.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BlockBase;
class CSpeedAttribute;
class Resource;

// What the waveform of a clip needs of its block and media file, copied on the thread that owns the
// model: the workers read this copy, never the block, whose media file or speed the user may
// change meanwhile.
struct AudioThumbSource {
    std::string mediaPath;
    std::string mediaUuid;
    std::shared_ptr<CSpeedAttribute> speed;  // a private copy of the clip's speed; null for a bare file

    // The media file of a media file resource; none for another resource.
    static std::optional<AudioThumbSource> OfResource(Resource* resource);
    // The media file and speed of a media file block; none for a block without them.
    static std::optional<AudioThumbSource> OfBlock(BlockBase* block);
};

class AudioThumb {
public:
    virtual ~AudioThumb() = default;

    // True when the peak file's recorded size equals the media file's current size.
    static bool isThumbValid(const std::string& thumbPath, const std::string& mediaPath);
    // stat's size, -1 when the file cannot be read.
    static int64_t getFileSize(const std::string& path);
    // The peak file of a resource uuid in `folder` (which ends in "/"): the uuid when it is a
    // canonical uuid text, else the digest of the text, so a uuid never names a path.
    static std::string thumbPathFor(const std::string& folder, const std::string& uuid);

    int samplesPerPoint = 512;
    double sampleRate = 44100.0;
    std::string suffix = ".dpeak1";
};

class GenerateAudioThumb : public AudioThumb {
public:
    // Makes (or keeps, when still valid) the peak file of a media file resource. False on any
    // failure and when cancelled; the peak file is replaced only by a complete one.
    bool generate(Resource* resource, const std::string& folder, const std::atomic<bool>* cancel);
    bool generate(const AudioThumbSource& source, const std::string& folder, const std::atomic<bool>* cancel);
};

struct AudioThumbRequest {
    double fileStart = 0.0;     // seconds into the media file
    double fileDuration = 0.0;  // seconds of media file covered
    double blockStart = 0.0;    // seconds within the clip
    double onePixTime = 0.0;    // clip seconds per pixel
    int visibleWidth = 0;       // pixels
    std::string mediaPath;
    std::string thumbPath;
};

class GetAudioThumb : public AudioThumb {
public:
    // One (maximum, minimum) pair per pixel of [startMs, endMs) at msPerPoint. With timelineTimes
    // the times are clip play times, else media-file times.
    bool getThumb(std::vector<int8_t>& out, BlockBase* block, const std::string& folder, bool timelineTimes,
                  double startMs, double endMs, double msPerPoint);
    // The same from a copy of the block's media file and speed (which must be set).
    bool getThumb(std::vector<int8_t>& out, const AudioThumbSource& source, const std::string& folder,
                  bool timelineTimes, double startMs, double endMs, double msPerPoint);

    bool getAudioThumbFormThumb(std::vector<int8_t>& out, const AudioThumbRequest& request);
    bool getAudioThumbFromOriginalFile(std::vector<int8_t>& out, const AudioThumbRequest& request);
    bool getSpeedAudioThumb(std::vector<int8_t>& out, const AudioThumbRequest& request,
                            CSpeedAttribute& speed);
    bool getSpeedAudioThumbFromOriginalFile(std::vector<int8_t>& out, const AudioThumbRequest& request,
                                            CSpeedAttribute& speed);
};

// Entry points of the thumbnail tasks; an empty folder is refused.
bool generateAudioThumb(Resource* resource, const std::string& folder, const std::atomic<bool>* cancel);
bool getAudioThumb(std::vector<int8_t>& out, BlockBase* block, const std::string& folder, bool timelineTimes,
                   double startMs, double endMs, double msPerPoint);
bool generateAudioThumbOf(const AudioThumbSource& source, const std::string& folder, const std::atomic<bool>* cancel);
bool getAudioThumbOf(std::vector<int8_t>& out, const AudioThumbSource& source, const std::string& folder,
                     bool timelineTimes, double startMs, double endMs, double msPerPoint);
