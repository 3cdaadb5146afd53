#include "audioeditor/WavThumb.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <new>

#include "audioeditor/WavReader.h"
#include "audioeditor/WavSequence.h"
#include "base/CLog.h"

namespace {

constexpr size_t kStreamBufferSize = 1 << 20;

// The part of one piece a request covers.
struct Overlap {
    WavClipPtr clip;
    int64_t firstFileSample = 0;
    int64_t count = 0;
};

std::vector<Overlap> overlaps(const WavClipList& clips, const AudioThumbParam& param) {
    std::vector<Overlap> found;
    const int64_t s = param.startSample;
    const int64_t end = param.startSample + param.sampleCount;
    for (const WavClipPtr& clip : clips) {
        const int64_t t = clip->position;
        const int64_t u = clip->position + clip->length - 1;
        if (u < s) {
            continue;
        }
        if (t >= end) {
            break;
        }
        const int64_t k = std::min(u, end - 1) - std::max(t, s) + 1;
        found.push_back({clip, clip->fileOffset + std::max<int64_t>(0, s - t), k});
    }
    return found;
}

// The overlapping parts of a request; false (no columns at all) for a track without pieces or a
// request without columns.
bool requestedParts(const WavTrack& track, const AudioThumbParam& param, std::vector<Overlap>& parts) {
    const WavClipList clips = track.getClips();
    if (clips.empty() || param.visibleWidth < 1) {
        return false;
    }
    parts = overlaps(clips, param);
    return true;
}

bool hasWav(const WavClipPtr& clip) {
    return clip->files != nullptr && !clip->files->getWavPath().empty();
}

bool isSet(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load();
}

}  // namespace

int8_t quantizeThumbSample(float sample) {
    const float scaled = std::nearbyint(sample * 127.0f);
    if (!(scaled >= -128.0f)) {  // also NaN
        return scaled > 0 ? 127 : -128;
    }
    return static_cast<int8_t>(std::min(scaled, 127.0f));
}

bool GenerateWavThumb::generate(const std::string& wavPath, const std::string& thumbPath,
                                const std::atomic<bool>* cancel) {
    WavReader reader;
    if (!reader.open(wavPath)) {
        FW_LOG(LOG_WARN, "audio-log:GenerateWavThumb::generate: cannot read %s", wavPath.c_str());
        return false;
    }
    const int64_t dataBytes = reader.dataSize();
    reader.seek(0);
    std::vector<int8_t> points;
    points.reserve(static_cast<size_t>(dataBytes / 4096 + 1) * 4);
    std::vector<float> block(1024);
    int64_t done = 0;
    while (true) {
        if (isSet(cancel)) {
            return false;
        }
        const int64_t got = reader.read(block.data(), 4096);
        if (got <= 0) {
            break;
        }
        int8_t minimum = 127;
        int8_t maximum = -128;
        float squares = 0.0f;
        if (dataBytes >= 4 && got >= 4) {
            for (int64_t i = 0; i < got / 4; ++i) {
                const int8_t v = quantizeThumbSample(block[static_cast<size_t>(i)]);
                minimum = std::min(minimum, v);
                maximum = std::max(maximum, v);
                squares += static_cast<float>(v) * static_cast<float>(v);
            }
        }
        const float root = std::sqrt(squares / static_cast<float>(got) * 0.25f);
        points.push_back(minimum);
        points.push_back(maximum);
        points.push_back(static_cast<int8_t>(std::trunc(-root)));
        points.push_back(static_cast<int8_t>(std::trunc(root)));
        done += got;
        if (progressCallback && dataBytes > 0) {
            progressCallback(static_cast<double>(done) / static_cast<double>(dataBytes));
        }
    }
    reader.close();

    auto buffer = std::make_unique<char[]>(kStreamBufferSize);
    std::ofstream out;
    if (out.rdbuf()->pubsetbuf(buffer.get(), kStreamBufferSize) == nullptr) {
        FW_LOG(LOG_WARN, "GenerateWavThumb::generate: pubsetbuf fail!");
    }
    out.open(thumbPath, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
        FW_LOG(LOG_WARN, "file create fail%s", thumbPath.c_str());
        return false;
    }
    out.write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size()));
    out.flush();
    if (out.fail() || out.tellp() < 0) {
        FW_LOG(LOG_WARN, "file write error%s", thumbPath.c_str());
        out.close();
        return false;
    }
    out.close();
    if (out.fail()) {
        FW_LOG(LOG_WARN, "file write error%s", thumbPath.c_str());
        return false;
    }
    return !isSet(cancel);
}

std::vector<AudioThumbRecord>& getWavThumbFromWav(std::vector<AudioThumbRecord>& result,
                                                  const WavThumb& thumb, const WavTrack& track,
                                                  AudioThumbParam param) {
    result.clear();
    std::vector<Overlap> parts;
    if (!requestedParts(track, param, parts)) {
        return result;
    }
    int64_t total = 0;
    for (const Overlap& part : parts) {
        total += part.count;
    }
    std::vector<float> samples;
    try {
        samples.assign(static_cast<size_t>(total), 0.0f);
    } catch (const std::bad_alloc&) {
        return result;
    }
    int64_t offset = 0;
    for (const Overlap& part : parts) {
        if (hasWav(part.clip)) {
            WavReader reader;
            reader.open(part.clip->files->getWavPath());
            reader.seek(part.firstFileSample * thumb.bytesPerPoint);
            const int64_t want = part.count * thumb.bytesPerPoint;
            if (reader.read(samples.data() + offset, want) < want) {
                FW_LOG(LOG_WARN, "getWavThumbFromWav clip data deficiencies");
            }
            reader.close();
        }
        offset += part.count;
    }
    const int64_t n = total;
    const int64_t width = param.visibleWidth;
    result.assign(static_cast<size_t>(width), AudioThumbRecord{});
    if (width >= n) {
        for (int64_t i = 0; i < n; ++i) {
            const int8_t v = quantizeThumbSample(samples[static_cast<size_t>(i)]);
            result[static_cast<size_t>(i)].minimum = v;
            result[static_cast<size_t>(i)].maximum = v;
        }
        return result;
    }
    const double step = static_cast<double>(n) / static_cast<double>(width);
    double acc = 0.0;
    int8_t previousMin = -128;
    int8_t previousMax = 127;
    int64_t remaining = n;
    int64_t next = 0;
    for (int64_t i = 0; i < width && remaining > 1; ++i) {
        acc += step;
        const int64_t whole = static_cast<int64_t>(acc);
        const int64_t k = std::min(remaining, whole);
        int8_t m = 127;
        int8_t big = -128;
        for (int64_t j = 0; j < k; ++j) {
            const int8_t v = quantizeThumbSample(samples[static_cast<size_t>(next + j)]);
            m = std::min(m, v);
            big = std::max(big, v);
        }
        AudioThumbRecord& record = result[static_cast<size_t>(i)];
        record.minimum = std::min(m, previousMax);
        record.maximum = std::max(big, previousMin);
        previousMin = record.minimum;
        previousMax = record.maximum;
        acc -= static_cast<double>(whole);
        next += k;
        remaining -= k;
    }
    return result;
}

std::vector<AudioThumbRecord>& getWavThumb(std::vector<AudioThumbRecord>& result, const WavThumb& thumb,
                                           const WavTrack& track, AudioThumbParam param) {
    result.clear();
    std::vector<Overlap> parts;
    if (!requestedParts(track, param, parts)) {
        return result;
    }
    std::vector<int64_t> pointCounts;
    double acc = 0.0;
    int64_t bytes = 0;
    for (const Overlap& part : parts) {
        acc += static_cast<double>(part.count) / thumb.samplesPerPoint;
        const auto p = static_cast<int64_t>(acc);
        acc -= static_cast<double>(p);
        pointCounts.push_back(p);
        bytes += p * thumb.bytesPerPoint;
    }
    std::vector<int8_t> buffer;
    try {
        buffer.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return result;
    }
    int64_t offset = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const int64_t want = pointCounts[i] * thumb.bytesPerPoint;
        if (hasWav(parts[i].clip) && want > 0) {
            std::ifstream in(parts[i].clip->files->getThumbPath(), std::ios::binary);
            if (!in.is_open()) {
                FW_LOG(LOG_WARN, "getWavThumb fileopen fail.");
            } else {
                in.seekg((parts[i].firstFileSample / thumb.samplesPerPoint) * thumb.bytesPerPoint);
                in.read(reinterpret_cast<char*>(buffer.data() + offset), want);
            }
        }
        offset += want;
    }
    const int64_t width = param.visibleWidth;
    result.reserve(static_cast<size_t>(width));
    const int64_t pairs = bytes / 2;
    const double step = static_cast<double>(pairs) / static_cast<double>(width);
    int64_t group = 1;
    int8_t low = 127;
    int8_t high = -128;
    auto emit = [&] {
        AudioThumbRecord record;
        record.minimum = low;
        record.maximum = high;
        result.push_back(record);
        low = 127;
        high = -128;
    };
    for (int64_t j = 0; j < pairs; ++j) {
        if (j == static_cast<int64_t>(std::floor(static_cast<double>(group) * step))) {
            if (static_cast<int64_t>(result.size()) < width) {
                emit();
            }
            ++group;
        }
        low = std::min(low, buffer[static_cast<size_t>(2 * j)]);
        high = std::max(high, buffer[static_cast<size_t>(2 * j + 1)]);
    }
    if (static_cast<int64_t>(result.size()) < width) {
        emit();
    }
    result.resize(static_cast<size_t>(width));
    return result;
}
