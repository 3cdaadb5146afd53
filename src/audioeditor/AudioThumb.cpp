/*
 * Builds peak files of media and turns them into waveform bars for display. `generate` decodes the
 * whole media file, keeps the lowest and highest value of each run of samples and writes these
 * points behind an 8-byte media size, by which a later call tells whether the file still fits.
 * `getThumb` maps the asked range to file time, then reads the peak file if it has at least one
 * point per pixel and decodes the media otherwise; variable speed has its own two readers. It does
 * not create a peak file, so `generate` has to run first.
 */
#include "audioeditor/AudioThumb.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "attr/CSpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "audioeditor/Directory.h"
#include "audioeditor/PeakDecoder.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/Md5.h"
#include "model/BlockResource.h"
#include "resource/MediaFileResource.h"

namespace {

constexpr size_t kStreamBufferSize = 1 << 20;
constexpr double kRate = 44100.0;
// The readers find a point by this spacing, so it has to equal the `samplesPerPoint` with which
// `generate` cuts its runs. A change on one side alone shifts the bars, and peak files already on
// disk would keep the old spacing unnoticed, because their header records only the media size.
constexpr double kPointSamples = 512.0;

// Accepts 36 hex digits and dashes, wherever the dashes stand, which is enough to keep slashes and
// dots out of a file name. The cast is needed because isxdigit is undefined for negative char
// values.
bool isCanonicalUuid(const std::string& text) {
    return text.size() == 36 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) || c == '-';
           });
}

// An empty folder becomes "/", which exists, so callers have to refuse empty text themselves
// instead of relying on the existence check.
std::string withSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// A clip time (seconds inside the block) as a time in its media file, through the speed attribute.
double clipToFileTime(CSpeedAttribute& speed, double clipSec) {
    return speed.clipTimeToFileTime(clipSec, true);
}

// Reads `bytes` bytes of point pairs from byte 8 + 2 x trunc(fileStart x 44100 / 512); a short file
// leaves zeros. False when the file cannot be opened.
bool readPoints(const AudioThumbRequest& request, std::vector<int8_t>& points) {
    std::ifstream in(request.thumbPath, std::ios::binary);
    if (!in.is_open()) {
        FW_LOG(LOG_WARN, "file open fail%s", request.thumbPath.c_str());
        return false;
    }
    // Two bytes per point: 10 s give trunc(2 x 10 x 44100 / 512) = 1722 bytes, that is 861 points.
    // A negative duration gives an empty buffer.
    const auto size = static_cast<int64_t>(2.0 * request.fileDuration * kRate / kPointSamples);
    points.assign(static_cast<size_t>(std::max<int64_t>(0, size)), 0);
    const auto first = static_cast<int64_t>(request.fileStart * kRate / kPointSamples);
    // The offset skips whole points, so low and high stay paired: a start of 1 s is point 86, at
    // byte 8 + 172 = 180. A negative start reads from the first point.
    in.seekg(8 + 2 * std::max<int64_t>(0, first));
    in.read(reinterpret_cast<char*>(points.data()), static_cast<std::streamsize>(points.size()));
    return true;
}

// Reverses the order of the byte pairs; each pair keeps its order.
void reversePairs(std::vector<int8_t>& bytes) {
    // `back` is one past the pair to swap: of three pairs the first and third change places, then
    // the loop ends at front 1, back 2. Counting this way also keeps the unsigned index from
    // wrapping when the vector is empty.
    for (size_t front = 0, back = bytes.size() / 2; front + 1 < back; ++front, --back) {
        std::swap(bytes[2 * front], bytes[2 * (back - 1)]);
        std::swap(bytes[2 * front + 1], bytes[2 * (back - 1) + 1]);
    }
}

void logRequest(const char* what, const AudioThumbRequest& request) {
    FW_LOG(LOG_DEBUG, "%s  info:\n%f\n%f\n%f\n%f\n%d", what, request.fileStart, request.fileDuration,
           request.blockStart, request.onePixTime, request.visibleWidth);
}

}  // namespace

// ---- AudioThumb ----

int64_t AudioThumb::getFileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Reads only the header: the peak file fits while its first eight bytes equal the present size of
// the media file. A file too short to hold the header is refused, which makes `generate` rebuild
// it.
bool AudioThumb::isThumbValid(const std::string& thumbPath, const std::string& mediaPath) {
    std::ifstream in(thumbPath, std::ios::binary);
    if (!in.is_open()) {
        FW_LOG(LOG_WARN, "audio-log:file create fail%s", thumbPath.c_str());
        return false;
    }
    unsigned char field[8] = {};
    in.read(reinterpret_cast<char*>(field), 8);
    if (in.gcount() != 8) {
        return false;
    }
    uint64_t value = 0;
    // The size is stored lowest byte first, so the bytes are joined from the last to the first: 10
    // 27 00 00 00 00 00 00 (hex) becomes 0x27, then 0x2710, which is 10000.
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | field[i];
    }
    return static_cast<int64_t>(value) == getFileSize(mediaPath);
}

// Generator and reader both take the name from here, so they agree on the file. An id that is no
// plain uuid is hashed, which keeps its characters out of the path. `folder` must already end with
// a slash.
std::string AudioThumb::thumbPathFor(const std::string& folder, const std::string& uuid) {
    const std::string name = isCanonicalUuid(uuid) ? uuid : MD5HexOfNSString(uuid);
    return folder + name + ".dpeak1";
}

// ---- GenerateAudioThumb ----

std::optional<AudioThumbSource> AudioThumbSource::OfResource(Resource* resource) {
    auto* media = dynamic_cast<MediaFileResource*>(resource);
    // The cast also yields null for a null resource, so one test covers both cases. `speed` stays
    // unset here: `generate` does not need it, while `getThumb` refuses a source without it.
    if (media == nullptr) {
        return std::nullopt;
    }
    AudioThumbSource source;
    source.mediaPath = media->GetPath();
    source.mediaUuid = media->GetUuid();
    return source;
}

std::optional<AudioThumbSource> AudioThumbSource::OfBlock(BlockBase* block) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    if (resourceBlock == nullptr) {
        FW_LOG(LOG_WARN, "getThumb:BlockResource null");
        return std::nullopt;
    }
    auto* attribute = dynamic_cast<MediaAttribute*>(resourceBlock->GetAttribute());
    if (attribute == nullptr) {
        FW_LOG(LOG_WARN, "getThumb:MediaAttribute null");
        return std::nullopt;
    }
    auto* speed = dynamic_cast<CSpeedAttribute*>(attribute->getSpeedAttribute());
    if (speed == nullptr) {
        FW_LOG(LOG_WARN, "getThumb:ISpeedAttribute null");
        return std::nullopt;
    }
    std::optional<AudioThumbSource> source = OfResource(resourceBlock->GetResource());
    if (!source) {
        FW_LOG(LOG_WARN, "getThumb:MediaFileResource null");
        return std::nullopt;
    }
    // The source owns a copy of the speed attribute, so `getThumb` can work from the source alone,
    // without going back to the block.
    source->speed.reset(dynamic_cast<CSpeedAttribute*>(speed->Clone()));
    return source;
}

bool GenerateAudioThumb::generate(Resource* resource, const std::string& folderText,
                                  const std::atomic<bool>* cancel) {
    const std::optional<AudioThumbSource> source = AudioThumbSource::OfResource(resource);
    if (!source) {
        FW_LOG(LOG_WARN, "audio-log:GenerateAudioThumb::generate: no media file resource");
        return false;
    }
    return generate(*source, folderText, cancel);
}

bool GenerateAudioThumb::generate(const AudioThumbSource& source, const std::string& folderText,
                                  const std::atomic<bool>* cancel) {
    if (folderText.empty()) {
        FW_LOG(LOG_WARN, "audio-log:GenerateAudioThumb::generate: no folder");
        return false;
    }
    const std::string mediaPath = source.mediaPath;
    const std::string folder = withSlash(folderText);
    const std::string thumbPath = thumbPathFor(folder, source.mediaUuid);
    if (!Directory::pathExists(folder)) {
        FW_LOG(LOG_ERROR, "GenerateAudioThumb::generate:Directory does not exist:%s ", folder.c_str());
        return false;
    }
    if (FileExists(thumbPath) && isThumbValid(thumbPath, mediaPath)) {
        return true;
    }
    // The size is taken before decoding. If the media file grows meanwhile, the header holds the
    // old size and the next validity test fails, so the peaks are built again.
    const int64_t mediaSize = getFileSize(mediaPath);
    PeakDecoder decoder;
    if (!decoder.open(mediaPath, LOG_WARN)) {
        return false;
    }
    std::vector<int8_t> points;
    int runLength = 0;
    // The extremes start inverted, so the first sample of a run replaces both. They and
    // `runLength` live outside the sink because a run may begin in one block of samples and end in
    // a later one.
    uint8_t low = 255;
    uint8_t high = 0;
    const auto sink = [&](const uint8_t* samples, int count, double) {
        for (int i = 0; i < count; ++i) {
            low = std::min(low, samples[i]);
            high = std::max(high, samples[i]);
            if (++runLength == samplesPerPoint) {
                // Samples are unsigned around 128 and points signed around 0: a run between 100
                // and 200 is stored as -28, 72. The low value goes first, and the readers depend
                // on that order.
                points.push_back(static_cast<int8_t>(low - 128));
                points.push_back(static_cast<int8_t>(high - 128));
                runLength = 0;
                low = 255;
                high = 0;
            }
        }
        return true;
    };
    const PeakDecoder::Result result = decoder.run(sink, cancel, -1.0e300, true);
    if (result == PeakDecoder::Result::Failed) {
        return false;
    }
    // The flag is tested again after a complete decode, so a cancel that arrives at the very end
    // still prevents the file from being written.
    if (result == PeakDecoder::Result::Cancelled || (cancel != nullptr && cancel->load())) {
        FW_LOG(LOG_INFO, "audio-log:peak file of %s cancelled", mediaPath.c_str());
        return false;
    }
    // The rest of the stream becomes a point of its own: at 512 samples per point, 1100 samples
    // give two full points and a third over the last 76.
    if (runLength > 0) {
        points.push_back(static_cast<int8_t>(low - 128));
        points.push_back(static_cast<int8_t>(high - 128));
    }

    // Written to a file of its own and renamed over the peak file once complete.
    std::string temporary = thumbPath + ".XXXXXX";
    // mkstemp fills in the X's in place and creates the file, so two runs for the same media get
    // different names. The name extends `thumbPath`, so both files share a folder and the rename
    // replaces the old peak file in one step. The descriptor is closed at once because the stream
    // opens the file by name.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        FW_LOG(LOG_WARN, "file create fail%s", thumbPath.c_str());
        return false;
    }
    ::close(fd);
    bool written = false;
    {
        // Declared before the stream so that it is destroyed after it; the stream may use the
        // buffer until it is gone. The buffer is also set before `open`, since setting it on an
        // open file may have no effect.
        auto buffer = std::make_unique<char[]>(kStreamBufferSize);
        std::ofstream out;
        if (out.rdbuf()->pubsetbuf(buffer.get(), kStreamBufferSize) == nullptr) {
            FW_LOG(LOG_WARN, "GenerateWavThumb::generate: pubsetbuf fail!");
        }
        out.open(temporary, std::ios::binary | std::ios::trunc);
        if (out.is_open()) {
            char field[8];
            for (int i = 0; i < 8; ++i) {
                field[i] = static_cast<char>((static_cast<uint64_t>(mediaSize) >> (8 * i)) & 0xFF);
            }
            out.write(field, 8);
            out.write(reinterpret_cast<const char*>(points.data()),
                      static_cast<std::streamsize>(points.size()));
            // Small writes can stay in the buffer, so an error such as a full disk may show up
            // only at the flush or the close. Both are tested before the file counts as written.
            out.flush();
            written = !out.fail();
            out.close();
            written = written && !out.fail();
        }
    }
    // The rename is tried only after a complete write. On failure the temporary file is removed
    // and an existing peak file stays as it was.
    if (!written || std::rename(temporary.c_str(), thumbPath.c_str()) != 0) {
        FW_LOG(LOG_WARN, "audio-log:file write error%s", thumbPath.c_str());
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool generateAudioThumb(Resource* resource, const std::string& folder, const std::atomic<bool>* cancel) {
    if (folder.empty()) {
        FW_LOG(LOG_WARN, "audio-log:generateAudioThumb null");
        return false;
    }
    GenerateAudioThumb generator;
    return generator.generate(resource, folder, cancel);
}

bool generateAudioThumbOf(const AudioThumbSource& source, const std::string& folder, const std::atomic<bool>* cancel) {
    if (folder.empty()) {
        FW_LOG(LOG_WARN, "audio-log:generateAudioThumb null");
        return false;
    }
    GenerateAudioThumb generator;
    return generator.generate(source, folder, cancel);
}

// ---- GetAudioThumb ----

bool getAudioThumb(std::vector<int8_t>& out, BlockBase* block, const std::string& folder, bool timelineTimes,
                   double startMs, double endMs, double msPerPoint) {
    if (folder.empty()) {
        FW_LOG(LOG_WARN, "audio-log:getAudioThumb null");
        return false;
    }
    GetAudioThumb reader;
    return reader.getThumb(out, block, folder, timelineTimes, startMs, endMs, msPerPoint);
}

bool getAudioThumbOf(std::vector<int8_t>& out, const AudioThumbSource& source, const std::string& folder,
                     bool timelineTimes, double startMs, double endMs, double msPerPoint) {
    if (folder.empty()) {
        FW_LOG(LOG_WARN, "audio-log:getAudioThumb null");
        return false;
    }
    GetAudioThumb reader;
    return reader.getThumb(out, source, folder, timelineTimes, startMs, endMs, msPerPoint);
}

bool GetAudioThumb::getThumb(std::vector<int8_t>& out, BlockBase* block, const std::string& folderText,
                             bool timelineTimes, double startMs, double endMs, double msPerPoint) {
    const std::optional<AudioThumbSource> source = AudioThumbSource::OfBlock(block);
    return source && getThumb(out, *source, folderText, timelineTimes, startMs, endMs, msPerPoint);
}

bool GetAudioThumb::getThumb(std::vector<int8_t>& out, const AudioThumbSource& source, const std::string& folderText,
                             bool timelineTimes, double startMs, double endMs, double msPerPoint) {
    if (source.speed == nullptr) {
        FW_LOG(LOG_WARN, "getThumb:ISpeedAttribute null");
        return false;
    }
    CSpeedAttribute* speed = source.speed.get();
    // Refusals from here on leave `out` empty; a missing source or speed attribute returns earlier
    // and leaves its old content.
    out.clear();
    const std::string folder = withSlash(folderText);
    if (folderText.empty() || !Directory::pathExists(folder)) {
        FW_LOG(LOG_ERROR, "GetAudioThumb::getThumb:Directory does not exist:%s ", folder.c_str());
        return false;
    }
    // Written as negated comparisons so that NaN is refused as well.
    if (!(msPerPoint > 0.0) || !(endMs > startMs)) {
        FW_LOG(LOG_WARN, "audio-log:getThumb: empty range %f-%f at %f ms per point", startMs, endMs,
               msPerPoint);
        return false;
    }
    AudioThumbRequest request;
    request.mediaPath = source.mediaPath;
    request.thumbPath = thumbPathFor(folder, source.mediaUuid);
    const bool reverse = speed->isReversePlay();
    if (timelineTimes) {
        // Timeline times are cut to whole milliseconds before mapping: 1500.7 ms is looked up as
        // 1.5 s.
        const double mappedStart = clipToFileTime(*speed, std::trunc(startMs) / 1000.0);
        const double mappedEnd = clipToFileTime(*speed, std::trunc(endMs) / 1000.0);
        // In reverse play the later clip time lies earlier in the file. If the range starts at 8 s
        // and ends at 6 s of file time, it is read from 6 s for 2 s, so the duration stays
        // positive.
        request.fileStart = reverse ? mappedEnd : mappedStart;
        request.fileDuration = reverse ? mappedStart - mappedEnd : mappedEnd - mappedStart;
    } else {
        request.fileStart = startMs / 1000.0;
        request.fileDuration = (endMs - startMs) / 1000.0;
    }
    request.blockStart = startMs / 1000.0;
    request.onePixTime = msPerPoint / 1000.0;
    // Rounded down: 1000 ms at 3 ms per point are 333 pixels. A range shorter than one point gives
    // 0, which the readers have to cope with.
    request.visibleWidth = static_cast<int>((endMs - startMs) / msPerPoint);
    // True when the peak file has at least one point for each pixel. At closer zoom its points are
    // too coarse and the samples themselves are decoded.
    const bool fineEnough = request.visibleWidth <= request.fileDuration * sampleRate / samplesPerPoint;

    // Variable speed spreads the pixels unevenly over the file, so each pixel is mapped on its
    // own. Those readers reverse their input themselves, which is why this branch returns before
    // the reversal below; otherwise the bars would be turned twice.
    if (timelineTimes && speed->isVariableSpeed()) {
        if (fineEnough) {
            getSpeedAudioThumb(out, request, *speed);
        } else {
            getSpeedAudioThumbFromOriginalFile(out, request, *speed);
        }
        return true;
    }
    bool result = true;
    if (fineEnough) {
        result = getAudioThumbFormThumb(out, request);
    } else {
        getAudioThumbFromOriginalFile(out, request);
    }
    // The file was read forwards, so the finished bars are turned round. Pairs move as a whole,
    // which keeps high before low.
    if (reverse) {
        reversePairs(out);
    }
    return result;
}

bool GetAudioThumb::getAudioThumbFormThumb(std::vector<int8_t>& out, const AudioThumbRequest& request) {
    logRequest("getAudioThumbFormThumb", request);
    std::vector<int8_t> points;
    if (!readPoints(request, points)) {
        return false;
    }
    const size_t count = points.size() / 2;
    const double ratio = request.visibleWidth > 0 ? static_cast<double>(count) / request.visibleWidth : 0.0;
    // At a ratio of 1 or more the group borders strictly increase, so each bar covers at least one
    // point and the equality test in the loop cannot miss a border. A width of 0 gives ratio 0 and
    // is refused here too.
    if (ratio < 1.0) {
        FW_LOG(LOG_WARN, "getAudioThumbFormThumb interval too small");
        return false;
    }
    int64_t group = 1;
    int8_t high = -128;
    int8_t low = 127;
    for (size_t i = 0; i < count; ++i) {
        // Borders are computed from the group number, so rounding does not add up. With 5 points
        // on 2 pixels the ratio is 2.5: the first bar closes at point 2 and covers points 0 and 1,
        // the second covers 2 to 4.
        if (static_cast<int64_t>(i) == static_cast<int64_t>(static_cast<double>(group) * ratio)) {
            out.push_back(high);
            out.push_back(low);
            ++group;
            high = -128;
            low = 127;
        }
        low = std::min(low, points[2 * i]);
        high = std::max(high, points[2 * i + 1]);
    }
    // The border of the last group normally lies at `count`, which the loop does not reach, so the
    // last bar is added here.
    if (group <= request.visibleWidth) {
        out.push_back(high);
        out.push_back(low);
    }
    return true;
}

namespace {

// A pixel's bar joined to its neighbour's: its maximum reaches at least the previous minimum and its
// minimum at most the previous maximum.
struct JoinedBars {
    // These start values leave the first bar unchanged, as no high is below -128 and no low above
    // 127.
    int previousHigh = 127;
    int previousLow = -128;

    // Keeps a trace of single samples connected where neighbouring bars would not touch. After a
    // bar from 10 to 40, one from -3 to 5 becomes -3 to 10. The joined values are remembered, not
    // the raw ones, because they are what the next bar has to meet.
    void append(std::vector<int8_t>& out, int high, int low) {
        const int joinedHigh = std::max(high, previousLow);
        const int joinedLow = std::min(previousHigh, low);
        out.push_back(static_cast<int8_t>(joinedHigh));
        out.push_back(static_cast<int8_t>(joinedLow));
        previousHigh = joinedHigh;
        previousLow = joinedLow;
    }
    void repeat(std::vector<int8_t>& out) const {
        out.push_back(static_cast<int8_t>(previousHigh));
        out.push_back(static_cast<int8_t>(previousLow));
    }
};

}  // namespace

bool GetAudioThumb::getAudioThumbFromOriginalFile(std::vector<int8_t>& out,
                                                  const AudioThumbRequest& request) {
    PeakDecoder decoder;
    if (!decoder.open(request.mediaPath, LOG_WARN)) {
        return false;
    }
    if (!decoder.seek(request.fileStart)) {
        FW_LOG(LOG_WARN, "av_seek_frame fail");
        return false;
    }
    const double perPixel =
        request.visibleWidth > 0 ? request.fileDuration * kRate / request.visibleWidth : 0.0;
    // With at least one sample per pixel, successive borders differ, so the equality test in the
    // sink meets each of them.
    if (perPixel < 1.0) {
        FW_LOG(LOG_WARN, "getAudioThumbFromOriginalFile interval too small");
        return false;
    }
    int64_t number = 0;
    int pixel = 1;
    int high = -128;
    int low = 127;
    JoinedBars bars;
    const auto sink = [&](const uint8_t* samples, int count, double) {
        for (int i = 0; i < count; ++i) {
            const int value = samples[i] - 128;
            high = std::max(high, value);
            low = std::min(low, value);
            ++number;
            // `number` counts from the start of the range and is not reset per pixel, so fractions
            // do not build up. At 4.41 samples per pixel the bars close after samples 4, 8 and 13.
            if (number == static_cast<int64_t>(std::floor(pixel * perPixel))) {
                bars.append(out, high, low);
                high = -128;
                low = 127;
                // The sink answers false once the last pixel is done, as nothing further is needed
                // from the decoder.
                if (++pixel > request.visibleWidth) {
                    return false;
                }
            }
        }
        return true;
    };
    decoder.run(sink, nullptr, request.fileStart, false);
    // If the samples end before the last border, the unfinished bar is added from what has
    // arrived. This adds one pair at most, so `out` can stay shorter than the width.
    if (static_cast<int>(out.size() / 2) < request.visibleWidth) {
        out.push_back(static_cast<int8_t>(high));
        out.push_back(static_cast<int8_t>(low));
    }
    return true;
}

bool GetAudioThumb::getSpeedAudioThumb(std::vector<int8_t>& out, const AudioThumbRequest& request,
                                       CSpeedAttribute& speed) {
    logRequest("getSpeedAudioThumb", request);
    std::vector<int8_t> points;
    if (!readPoints(request, points)) {
        return false;
    }
    const size_t count = points.size() / 2;
    // The points are turned before the bars are built, so that their index grows with play time as
    // the indexes below expect.
    if (speed.isReversePlay()) {
        reversePairs(points);
    }
    const double cutStart = speed.getHandledCuttedStart();
    auto pointAt = [&](double clipSec) {
        return static_cast<int64_t>(speed.playTimeToFileTime(cutStart + clipSec) * kRate / kPointSamples);
    };
    // The indexes from `pointAt` count from the start of the file, while `points` begins at the
    // range. Subtracting the index at the block start brings them to 0.
    const int64_t base = pointAt(request.blockStart);
    int pending = 0;
    for (int k = 0; k < request.visibleWidth; ++k) {
        const double t = request.blockStart + k * request.onePixTime;
        const int64_t from = pointAt(t);
        const int64_t n = pointAt(t + request.onePixTime) - from;
        // A pixel in which no new point begins waits for the next bar and then gets a copy of it:
        // point counts of 0, 0 and 2 give three equal bars.
        if (n == 0) {
            ++pending;
            continue;
        }
        const int64_t first = from - base;
        int8_t high = -128;
        int8_t low = 127;
        // The lower bound of 1 lets a negative count enter the loop once, where the test refuses
        // it. An index outside the points read is refused too; bars already added stay in `out`.
        for (int64_t i = first; i < first + std::max<int64_t>(n, 1); ++i) {
            if (i < 0 || i >= static_cast<int64_t>(count) || n < 0) {
                return false;
            }
            low = std::min(low, points[static_cast<size_t>(2 * i)]);
            high = std::max(high, points[static_cast<size_t>(2 * i + 1)]);
        }
        for (int repeat = 0; repeat <= pending; ++repeat) {
            out.push_back(high);
            out.push_back(low);
        }
        pending = 0;
    }
    return true;
}

bool GetAudioThumb::getSpeedAudioThumbFromOriginalFile(std::vector<int8_t>& out,
                                                       const AudioThumbRequest& request,
                                                       CSpeedAttribute& speed) {
    logRequest("getSpeedAudioThumbFromOriginalFile", request);
    PeakDecoder decoder;
    if (!decoder.open(request.mediaPath, LOG_INFO)) {
        return false;
    }
    if (!decoder.seek(request.fileStart)) {
        FW_LOG(LOG_ERROR, "av_seek_frame fail");
    }
    // One byte per sample, so 2 s of file time are 88200 bytes. The range is collected whole
    // before drawing because reverse play needs its last sample first.
    const auto wanted = static_cast<int64_t>(request.fileDuration * kRate);
    std::vector<int8_t> samples;
    const auto sink = [&](const uint8_t* values, int count, double) {
        for (int i = 0; i < count && static_cast<int64_t>(samples.size()) < wanted; ++i) {
            samples.push_back(static_cast<int8_t>(values[i] - 128));
        }
        return static_cast<int64_t>(samples.size()) < wanted;
    };
    decoder.run(sink, nullptr, -1.0e300, false);
    if (speed.isReversePlay()) {
        // Elements are single samples here, not low and high pairs, so a plain reversal is right.
        std::reverse(samples.begin(), samples.end());
    }
    const double cutStart = speed.getHandledCuttedStart();
    auto sampleAt = [&](double clipSec) {
        return static_cast<int64_t>(speed.playTimeToFileTime(cutStart + clipSec) * kRate);
    };
    JoinedBars bars;
    int64_t position = 0;
    for (int k = 0; k < request.visibleWidth; ++k) {
        const double t = request.blockStart + k * request.onePixTime;
        const int64_t n = sampleAt(t + request.onePixTime) - sampleAt(t);
        // A pixel without a sample of its own repeats the bar before it, so the output keeps
        // exactly one pair per pixel.
        if (n < 1) {
            bars.repeat(out);
            continue;
        }
        int high = -128;
        int low = 127;
        for (int64_t i = position; i < position + n && i < static_cast<int64_t>(samples.size()); ++i) {
            high = std::max<int>(high, samples[static_cast<size_t>(i)]);
            low = std::min<int>(low, samples[static_cast<size_t>(i)]);
        }
        bars.append(out, high, low);
        position += n - 1;
    }
    return true;
}
