/*
 * Turns cache files into the columns of a drawn waveform. `GenerateWavThumb::write` reads a WAV
 * once and stores four bytes per 1024 samples in the thumb file; on request it also keeps those
 * points and finer per-block extremes in memory as a `WavSummary`. `getWavThumb` builds columns
 * from the points, while `getWavThumbFromWav` works to the sample, using summaries when each file
 * involved has one and the WAV files otherwise. Both first cut the request into its overlaps with
 * the track's pieces. Values are 8-bit, quantised by `quantizeThumbSample`.
 */
#include "audioeditor/WavThumb.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <new>

#include "audioeditor/WavReader.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavWriter.h"
#include "base/CLog.h"

namespace {

constexpr size_t kWavThumbStreamBufferSize = 1 << 20;

// The part of one piece a request covers.
struct Overlap {
    // Shared ownership keeps the piece and its file names alive even if the track's list is
    // replaced while columns are being built.
    WavClipPtr clip;
    int64_t firstFileSample = 0;
    int64_t count = 0;
};

// Relies on the pieces being in order of position: the first one starting at or after `end` stops
// the search.
std::vector<Overlap> overlaps(const WavClipList& clips, const AudioThumbParam& param) {
    std::vector<Overlap> found;
    const int64_t s = param.startSample;
    const int64_t end = param.startSample + param.sampleCount;
    for (const WavClipPtr& clip : clips) {
        const int64_t t = clip->position;
        // `u` is the piece's last sample, inclusive, hence the + 1 in `k` below.
        const int64_t u = clip->position + clip->length - 1;
        if (u < s) {
            continue;
        }
        if (t >= end) {
            break;
        }
        // A piece at 100 of length 50 and a request for 100 samples from 120: `u` is 149 and `end`
        // 220, so `k` = 149 - 120 + 1 = 30, read from 20 samples into the piece.
        const int64_t k = std::min(u, end - 1) - std::max(t, s) + 1;
        found.push_back({clip, clip->fileOffset + std::max<int64_t>(0, s - t), k});
    }
    return found;
}

// The overlapping parts of a request; false (no columns at all) for a track without pieces or a
// request without columns.
bool requestedParts(const WavTrack& track, const AudioThumbParam& param, std::vector<Overlap>& parts) {
    // Works on a copy of the list, so the track's lock is not held while files are read.
    const WavClipList clips = track.getClips();
    if (clips.empty() || param.visibleWidth < 1) {
        return false;
    }
    parts = overlaps(clips, param);
    return true;
}

// False for silence, whose samples stay at the zeros the callers fill in beforehand.
bool hasWav(const WavClipPtr& clip) {
    return clip->files != nullptr && !clip->files->getWavPath().empty();
}

bool isSet(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load();
}

// The summaries of the parts' files, in part order (null for silence); false when a part that
// reads a file has none, so the columns come from the files instead.
bool summariesOf(const std::vector<Overlap>& parts, std::vector<std::shared_ptr<const WavSummary>>& summaries) {
    summaries.clear();
    for (const Overlap& part : parts) {
        std::shared_ptr<const WavSummary> summary;
        if (hasWav(part.clip)) {
            summary = part.clip->files->getSummary();
            if (summary == nullptr) {
                return false;
            }
        }
        summaries.push_back(std::move(summary));
    }
    return true;
}

// Folds the quantised value of a run of float samples into (low, high). Quantising is monotonic,
// so the run's lowest and highest floats give its lowest and highest values; a NaN quantises to
// -128.
void foldFloats(const float* samples, int64_t count, int8_t& low, int8_t& high) {
    // NaN is kept apart because it has no place in an ordering and would upset `min` and `max`.
    // The two flags also leave `low` and `high` untouched for an empty run.
    bool any = false;
    bool nan = false;
    float least = 0.0f;
    float most = 0.0f;
    for (int64_t i = 0; i < count; ++i) {
        const float v = samples[i];
        if (std::isnan(v)) {
            nan = true;
        } else if (!any) {
            least = most = v;
            any = true;
        } else {
            least = std::min(least, v);
            most = std::max(most, v);
        }
    }
    if (any) {
        low = std::min(low, quantizeThumbSample(least));
        high = std::max(high, quantizeThumbSample(most));
    }
    if (nan) {
        low = -128;
        high = std::max<int8_t>(high, -128);
    }
}

// One cache file's samples read by windows of 1024 samples, keeping the last window read (the place
// a column ends is where the next one starts). Samples past the file's end, or that cannot be read,
// count as 0 like the zero-filled buffer of a plain read.
class BlockReader {
public:
    static constexpr int64_t kBlock = WavSummary::kBlockSamples;
    static constexpr int64_t kWindow = 1024;

    BlockReader(const std::string& path, const WavSummary& summary)
        : summary_(summary), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) {
            FW_LOG(LOG_WARN, "getWavThumbFromWav cannot read %s", path.c_str());
        }
    }
    ~BlockReader() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Any [from, to) inside the file: whole blocks from the summary (whole runs of 1024 samples from
    // the thumb points), then the partial blocks at either end from the samples, which are read
    // only when their block's extremes lie outside what the column has already.
    void fold(int64_t from, int64_t to, int8_t& low, int8_t& high) {
        // Summary blocks per thumb point. A point can stand in for its blocks just where a block
        // index is a multiple of this.
        constexpr int64_t kPerPoint = 1024 / kBlock;
        const int64_t firstWhole = (from + kBlock - 1) / kBlock;
        const int64_t endWhole = to / kBlock;
        // No whole block fits: the range lies in one block or crosses one border. `split` is that
        // border clamped into the range, so one of the two calls may be empty, and neither spans
        // two blocks, as `foldPartial` requires.
        if (firstWhole >= endWhole) {
            const int64_t split = std::min(to, std::max(from, firstWhole * kBlock));
            foldPartial(from, split, low, high);
            foldPartial(split, to, low, high);
            return;
        }
        const std::vector<int8_t>& points = summary_.points;
        // For example, from = kBlock + 1 and to = 3 * kBlock + 1 leave block 2 as the one whole
        // block; one partial run lies in block 1 and a single sample in block 3.
        for (int64_t b = firstWhole; b < endWhole;) {
            const auto point = static_cast<size_t>(b / kPerPoint) * 4;
            // A point is used when it starts here, ends within the whole blocks and is present in
            // the list; otherwise the loop steps by one block. Of its four bytes, the first two
            // are the lowest and highest value.
            if (b % kPerPoint == 0 && b + kPerPoint <= endWhole && point + 1 < points.size()) {
                low = std::min(low, points[point]);
                high = std::max(high, points[point + 1]);
                b += kPerPoint;
            } else {
                foldBlock(b, low, high);
                ++b;
            }
        }
        // The partial runs come last on purpose: the wider `low` and `high` already are, the more
        // often `foldPartial` can return without touching the file.
        foldPartial(from, firstWhole * kBlock, low, high);
        foldPartial(endWhole * kBlock, to, low, high);
    }

private:
    void foldBlock(int64_t index, int8_t& low, int8_t& high) const {
        // Extremes lie in pairs, lowest first, so block 3 is at entries 6 and 7. An index beyond
        // the list adds nothing.
        const auto at = static_cast<size_t>(index) * 2;
        if (at + 1 < summary_.blocks.size()) {
            low = std::min(low, summary_.blocks[at]);
            high = std::max(high, summary_.blocks[at + 1]);
        }
    }

    // [from, to) within one block.
    void foldPartial(int64_t from, int64_t to, int8_t& low, int8_t& high) {
        if (from >= to) {
            return;
        }
        const auto at = static_cast<size_t>(from / kBlock) * 2;
        if (at + 1 < summary_.blocks.size() && summary_.blocks[at] >= low && summary_.blocks[at + 1] <= high) {
            return;  // a part of the block cannot reach past the whole block's extremes
        }
        // The run must fit in one window, which holds as long as `kBlock` divides `kWindow`;
        // otherwise the fold below would run past `window_`.
        const int64_t index = from / kWindow;
        if (index != cached_) {
            // Cleared before reading, so whatever the file does not supply stays 0, including the
            // whole window when the open failed.
            std::fill(std::begin(window_), std::end(window_), 0.0f);
            const int64_t first = index * kWindow;
            const int64_t count = std::min(kWindow, summary_.sampleCount - first);
            int64_t done = 0;
            // `pread` may deliver fewer bytes than asked, so the loop goes on until the window is
            // full, the file ends or an error comes back.
            while (fd_ >= 0 && done < count * 4) {
                const ssize_t got = ::pread(fd_, reinterpret_cast<char*>(window_) + done,
                                            static_cast<size_t>(count * 4 - done),
                                            static_cast<off_t>(WavWriter::kHeaderSize + first * 4 + done));
                if (got <= 0) {
                    break;
                }
                done += got;
            }
            // Set even after a failed read, so the same window is not tried again for the next run
            // that falls in it.
            cached_ = index;
        }
        foldFloats(window_ + (from - index * kWindow), to - from, low, high);
    }

    // Held by reference: the summary must outlive the reader. The list of shared pointers behind
    // `SummarySpan` sees to that.
    const WavSummary& summary_;
    int fd_ = -1;
    int64_t cached_ = -1;
    float window_[kWindow] = {};
};

// The requested samples as the concatenation of the parts, folded range by range from the
// summaries. Ranges are asked for left to right.
class SummarySpan {
public:
    SummarySpan(const std::vector<Overlap>& parts, const std::vector<std::shared_ptr<const WavSummary>>& summaries)
        : parts_(parts), summaries_(summaries), readers_(parts.size()) {
        // Parts are laid end to end without gaps: counts of 30 and 50 begin at 0 and 30. The
        // positions used in `fold` are offsets into this row, not track positions.
        int64_t begin = 0;
        for (const Overlap& part : parts) {
            begins_.push_back(begin);
            begin += part.count;
        }
    }

    // The quantised (low, high) of samples [from, to) of the concatenation folded in.
    void fold(int64_t from, int64_t to, int8_t& low, int8_t& high) {
        // The cursor moves forward and never back, so `from` must not fall between calls. A part
        // that ends exactly at `from` is passed over, being half-open.
        while (cursor_ < parts_.size() && begins_[cursor_] + parts_[cursor_].count <= from) {
            ++cursor_;
        }
        for (size_t p = cursor_; p < parts_.size() && begins_[p] < to; ++p) {
            const int64_t s = std::max(from, begins_[p]) - begins_[p];
            const int64_t e = std::min(to, begins_[p] + parts_[p].count) - begins_[p];
            if (s >= e) {
                continue;
            }
            const WavSummary* summary = summaries_[p].get();
            if (summary == nullptr) {  // silence
                low = std::min<int8_t>(low, 0);
                high = std::max<int8_t>(high, 0);
                continue;
            }
            // The part's offset in the row becomes a sample number in its cache file, which is how
            // summary and reader count.
            const int64_t fileFrom = parts_[p].firstFileSample + s;
            int64_t fileTo = parts_[p].firstFileSample + e;
            if (fileTo > summary->sampleCount) {  // past the file's end: zeros
                low = std::min<int8_t>(low, 0);
                high = std::max<int8_t>(high, 0);
                fileTo = summary->sampleCount;
            }
            if (fileFrom < fileTo) {
                // Opened when a column first reaches the part and then kept, so the reader's
                // window serves the neighbouring columns too.
                if (readers_[p] == nullptr) {
                    readers_[p] = std::make_unique<BlockReader>(parts_[p].clip->files->getWavPath(), *summary);
                }
                readers_[p]->fold(fileFrom, fileTo, low, high);
            }
        }
    }

private:
    const std::vector<Overlap>& parts_;
    const std::vector<std::shared_ptr<const WavSummary>>& summaries_;
    std::vector<std::unique_ptr<BlockReader>> readers_;
    std::vector<int64_t> begins_;
    size_t cursor_ = 0;
};

// Columns of n samples over `width` columns (width < n): column i takes the next whole part of
// i x n / width samples; its (low, high) come from `fold` and are joined to the previous column's
// so that neighbouring strokes meet.
template <typename Fold>
void joinColumns(std::vector<AudioThumbRecord>& result, int64_t n, int64_t width, Fold&& fold) {
    result.assign(static_cast<size_t>(width), AudioThumbRecord{});
    // 10 samples over 4 columns give a step of 2.5: the columns take 2, 3, 2 and 3 samples, as the
    // fraction left in `acc` carries over.
    const double step = static_cast<double>(n) / static_cast<double>(width);
    double acc = 0.0;
    // The full range as a start value leaves the first column as it was folded, there being no
    // neighbour to join.
    int8_t previousMin = -128;
    int8_t previousMax = 127;
    int64_t remaining = n;
    int64_t next = 0;
    for (int64_t i = 0; i < width && remaining > 1; ++i) {
        acc += step;
        const int64_t whole = static_cast<int64_t>(acc);
        const int64_t k = std::min(remaining, whole);
        // Starts inverted, so the first value folded in replaces both ends.
        int8_t m = 127;
        int8_t big = -128;
        fold(next, next + k, m, big);
        AudioThumbRecord& record = result[static_cast<size_t>(i)];
        // If the previous column spans -5 to 10 and this one folds to 20 to 30, it is stretched to
        // 10 to 30 and the strokes touch. Columns that overlap already are not changed.
        record.minimum = std::min(m, previousMax);
        record.maximum = std::max(big, previousMin);
        previousMin = record.minimum;
        previousMax = record.maximum;
        acc -= static_cast<double>(whole);
        next += k;
        remaining -= k;
    }
}

}  // namespace

int8_t quantizeThumbSample(float sample) {
    // Full scale is 127 on both sides: 1.0 gives 127 and -1.0 gives -127, while 2.0 is capped at
    // 127 and -2.0 at -128.
    const float scaled = std::nearbyint(sample * 127.0f);
    // Written as a negated comparison because each comparison with NaN is false, so NaN ends up
    // here and not in the cast, where it would be undefined.
    if (!(scaled >= -128.0f)) {  // also NaN
        return scaled > 0 ? 127 : -128;
    }
    return static_cast<int8_t>(std::min(scaled, 127.0f));
}

bool GenerateWavThumb::write(const std::string& wavPath, const std::string& thumbPath, const std::atomic<bool>* cancel,
                             WavSummary* summary) {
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
    std::vector<int8_t> blocks;
    if (summary != nullptr) {
        blocks.reserve(static_cast<size_t>(dataBytes / 4 / WavSummary::kBlockSamples + 1) * 2);
    }
    int64_t sampleCount = 0;
    int64_t done = 0;
    while (true) {
        // Checked once per 4096 bytes and before the thumb file is opened, so a cancel seen here
        // leaves an existing thumb file as it was.
        if (isSet(cancel)) {
            return false;
        }
        // 4096 bytes are 1024 float samples, one thumb point. The readers of the points depend on
        // this size.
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
                if (summary != nullptr) {
                    // Counts across reads, so blocks keep their borders whatever the size of a
                    // read. Sample 0 always opens a pair, which is why the indexing from the end
                    // of `blocks` below finds one.
                    if ((sampleCount + i) % WavSummary::kBlockSamples == 0) {
                        blocks.push_back(127);
                        blocks.push_back(-128);
                    }
                    int8_t& blockLow = blocks[blocks.size() - 2];
                    int8_t& blockHigh = blocks[blocks.size() - 1];
                    blockLow = std::min(blockLow, v);
                    blockHigh = std::max(blockHigh, v);
                }
            }
        }
        sampleCount += got / 4;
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

    // Declared before the stream so that it is destroyed after it; the stream uses this memory
    // until it is closed. It is also handed over before `open`, since a buffer set later may be
    // ignored.
    auto buffer = std::make_unique<char[]>(kWavThumbStreamBufferSize);
    std::ofstream out;
    if (out.rdbuf()->pubsetbuf(buffer.get(), kWavThumbStreamBufferSize) == nullptr) {
        FW_LOG(LOG_WARN, "GenerateWavThumb::generate: pubsetbuf fail!");
    }
    out.open(thumbPath, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
        FW_LOG(LOG_WARN, "file create fail%s", thumbPath.c_str());
        return false;
    }
    out.write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size()));
    // Flushed here so that a full disk or similar error shows in the test below rather than going
    // unnoticed until the close.
    out.flush();
    if (out.fail() || out.tellp() < 0) {
        FW_LOG(LOG_WARN, "file write error%s", thumbPath.c_str());
        out.close();
        return false;
    }
    // Closing can fail as well, so the state is tested once more before success is reported.
    out.close();
    if (out.fail()) {
        FW_LOG(LOG_WARN, "file write error%s", thumbPath.c_str());
        return false;
    }
    if (isSet(cancel)) {
        return false;
    }
    // Filled in just on success; after a failure or a cancel the caller's summary is as it was
    // passed in.
    if (summary != nullptr) {
        summary->sampleCount = sampleCount;
        summary->blocks = std::move(blocks);
        summary->points = std::move(points);
    }
    return true;
}

bool GenerateWavThumb::generate(const std::string& wavPath, const std::string& thumbPath,
                                const std::atomic<bool>* cancel) {
    return write(wavPath, thumbPath, cancel, nullptr);
}

bool GenerateWavThumb::generate(FileNameManage& files, const std::atomic<bool>* cancel) {
    auto summary = std::make_shared<WavSummary>();
    if (!write(files.getWavPath(), files.getThumbPath(), cancel, summary.get())) {
        return false;
    }
    // Installed after the thumb file is complete, and as a whole. A failed or cancelled run leaves
    // the summary `files` had before.
    files.setSummary(std::move(summary));
    return true;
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
    const int64_t width = param.visibleWidth;
    std::vector<std::shared_ptr<const WavSummary>> summaries;
    // Summaries pay off when a column covers more than one sample. At one sample per column or
    // finer, the samples themselves are needed.
    if (thumb.useSummaries && width < total && summariesOf(parts, summaries)) {
        SummarySpan span(parts, summaries);
        joinColumns(result, total, width,
                    [&](int64_t from, int64_t to, int8_t& low, int8_t& high) { span.fold(from, to, low, high); });
        return result;
    }
    std::vector<float> samples;
    // One float per requested sample: ten minutes at 44100 Hz are 26,460,000 samples, about 106
    // MB. If that cannot be had, the result stays empty instead of the exception reaching the
    // caller.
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
            // Here `bytesPerPoint` serves as the size of a sample and has to match a float's 4
            // bytes: `samples` has one float per sample and `offset` counts floats.
            reader.seek(part.firstFileSample * thumb.bytesPerPoint);
            const int64_t want = part.count * thumb.bytesPerPoint;
            // A short read is logged and not treated as failure; the samples it did not deliver
            // remain 0.
            if (reader.read(samples.data() + offset, want) < want) {
                FW_LOG(LOG_WARN, "getWavThumbFromWav clip data deficiencies");
            }
            reader.close();
        }
        offset += part.count;
    }
    const int64_t n = total;
    // With 3 samples over 5 columns, the first three get one sample each and the last two keep the
    // record's default. A request that meets no piece ends here too, with `width` default records.
    if (width >= n) {
        result.assign(static_cast<size_t>(width), AudioThumbRecord{});
        for (int64_t i = 0; i < n; ++i) {
            const int8_t v = quantizeThumbSample(samples[static_cast<size_t>(i)]);
            result[static_cast<size_t>(i)].minimum = v;
            result[static_cast<size_t>(i)].maximum = v;
        }
        return result;
    }
    // Uses the same column borders as the summary path and differs just in where the extremes come
    // from.
    joinColumns(result, n, width, [&](int64_t from, int64_t to, int8_t& low, int8_t& high) {
        for (int64_t j = from; j < to; ++j) {
            const int8_t v = quantizeThumbSample(samples[static_cast<size_t>(j)]);
            low = std::min(low, v);
            high = std::max(high, v);
        }
    });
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
        // The fraction of a point is carried to the next part, so many short pieces do not lose
        // width. At 1024 samples per point, two parts of 1536 samples give 1 and 2 points, 3 in
        // all.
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
            const std::shared_ptr<const WavSummary> summary =
                thumb.useSummaries ? parts[i].clip->files->getSummary() : nullptr;
            if (summary != nullptr) {
                // The thumb file's bytes, kept in memory.
                const auto from = static_cast<size_t>((parts[i].firstFileSample / thumb.samplesPerPoint) *
                                                      thumb.bytesPerPoint);
                // Sample 5120 at 1024 samples and 4 bytes per point starts at byte 20. A start
                // beyond the points, or fewer points than wanted, leaves zeros in the buffer.
                if (from < summary->points.size()) {
                    const size_t count = std::min(static_cast<size_t>(want), summary->points.size() - from);
                    std::copy_n(summary->points.begin() + static_cast<std::ptrdiff_t>(from), count,
                                buffer.begin() + offset);
                }
                // Moves on by the full `want` even if less was copied, so that later parts keep
                // their place.
                offset += want;
                continue;
            }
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
    // Columns are folded from pairs of bytes, low then high, and a 4-byte point supplies two of
    // them.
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
        // Group borders are computed from the group number, so rounding errors do not add up. 8
        // pairs over 4 columns give a step of 2 and close a column before pairs 2, 4 and 6.
        if (j == static_cast<int64_t>(std::floor(static_cast<double>(group) * step))) {
            if (static_cast<int64_t>(result.size()) < width) {
                emit();
            }
            ++group;
        }
        low = std::min(low, buffer[static_cast<size_t>(2 * j)]);
        high = std::max(high, buffer[static_cast<size_t>(2 * j + 1)]);
    }
    // No border follows the last group, so its column is written here; in the example above this
    // is the fourth.
    if (static_cast<int64_t>(result.size()) < width) {
        emit();
    }
    // Guarantees exactly `width` records, with default ones at the end when the pairs gave fewer
    // columns.
    result.resize(static_cast<size_t>(width));
    return result;
}
