#include "audioeditor/WavTrackReadThr.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "audioeditor/WavReader.h"
#include "base/CLog.h"

namespace {

std::unique_ptr<AudioSampleBuffer> newBlock(size_t bytes, int64_t position) {
    auto block = std::make_unique<AudioSampleBuffer>();
    block->setChannels(1);
    block->setFormatSize(WavTrackReadThr::kSampleBytes);
    block->resize(bytes);
    block->samplePosition = position;
    return block;
}

}  // namespace

WavTrackReadThr::~WavTrackReadThr() {
    stop();
}

void WavTrackReadThr::start(const WavTrack& track, int64_t startSample) {
    start(track.getClips(), startSample);
}

void WavTrackReadThr::start(WavClipList pieces, int64_t startSample) {
    stop();
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        done_ = false;
        queue_.clear();
    }
    producer_ = std::thread(&WavTrackReadThr::produce, this, std::move(pieces), std::max<int64_t>(0, startSample));
}

void WavTrackReadThr::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    notFull_.notify_all();
    if (producer_.joinable()) {
        producer_.join();
    }
    std::lock_guard lock(mutex_);
    queue_.clear();
    done_ = true;
}

std::unique_ptr<AudioSampleBuffer> WavTrackReadThr::nextBlock() {
    std::unique_lock lock(mutex_);
    notEmpty_.wait(lock, [this] { return !queue_.empty() || done_ || stop_; });
    if (queue_.empty()) {
        return nullptr;
    }
    auto block = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    notFull_.notify_one();
    return block;
}

size_t WavTrackReadThr::queuedBlocks() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

size_t WavTrackReadThr::peakQueuedBlocks() const {
    std::lock_guard lock(mutex_);
    return peakQueued_;
}

bool WavTrackReadThr::stopping() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

bool WavTrackReadThr::push(std::unique_ptr<AudioSampleBuffer> block) {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock, [this] { return stop_ || queue_.size() < kQueueCapacity; });
    if (stop_) {
        return false;
    }
    queue_.push_back(std::move(block));
    peakQueued_ = std::max(peakQueued_, queue_.size());
    lock.unlock();
    notEmpty_.notify_one();
    return true;
}

void WavTrackReadThr::produce(WavClipList pieces, int64_t startSample) {
    pthread_setname_np(pthread_self(), "fw-track-read");
    for (const WavClipPtr& piece : pieces) {
        if (piece == nullptr || piece->position + piece->length <= startSample) {
            continue;
        }
        const int64_t skip = std::max<int64_t>(0, startSample - piece->position);
        if (!readPiece(*piece, skip)) {
            break;
        }
    }
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    notEmpty_.notify_all();
}

bool WavTrackReadThr::readPiece(const WavClip& piece, int64_t skip) {
    int64_t bytesLeft = kSampleBytes * (piece.length - skip);
    int64_t position = piece.position + skip;
    const std::string path = piece.files != nullptr ? piece.files->getWavPath() : std::string();
    WavReader reader;
    if (!path.empty()) {
        if (!reader.open(path)) {
            FW_LOG(LOG_ERROR, "audio-log:WavTrackReadThr reader open fail");
            return false;
        }
        reader.seek(kSampleBytes * (skip + piece.fileOffset));
    }
    bool shortFile = false;
    while (bytesLeft > 0) {
        if (stopping()) {
            return false;
        }
        const auto bytes = static_cast<size_t>(std::min<int64_t>(bytesLeft, kBlockBytes));
        auto block = newBlock(bytes, position);  // zeros: silence, or the part a short file lacks
        if (!path.empty() && !shortFile) {
            const int64_t got = reader.read(block->data(), static_cast<int64_t>(bytes));
            if (got < static_cast<int64_t>(bytes)) {
                shortFile = true;
                FW_LOG(LOG_WARN, "audio-log:WavTrackReadThr cache file shorter than its piece: %s", path.c_str());
                std::memset(block->data() + std::max<int64_t>(0, got), 0, bytes - static_cast<size_t>(std::max<int64_t>(0, got)));
            }
        }
        bytesLeft -= static_cast<int64_t>(bytes);
        position += static_cast<int64_t>(bytes) / kSampleBytes;
        if (!push(std::move(block))) {
            return false;
        }
    }
    return true;
}

size_t interleaveTracks(WavTrackReadThr* readers, TrackBlockCursor* cursors, size_t tracks, float* out,
                        size_t frames, bool& ended) {
    ended = false;
    size_t delivered = frames;
    for (size_t c = 0; c < tracks; ++c) {
        TrackBlockCursor& cursor = cursors[c];
        size_t done = 0;
        while (done < frames) {
            if (cursor.cache == nullptr) {
                cursor.cache = readers[c].nextBlock();
                cursor.offset = 0;
                if (cursor.cache == nullptr) {
                    FW_LOG(LOG_DEBUG, "audioFrameDataCache[var].cache null");
                    ended = true;
                    break;
                }
            }
            const auto* in = reinterpret_cast<const float*>(cursor.cache->data());
            const size_t n = std::min(cursor.cache->size() / sizeof(float) - cursor.offset, frames - done);
            for (size_t i = 0; i < n; ++i) {
                out[(done + i) * tracks + c] = in[cursor.offset + i];
            }
            done += n;
            cursor.offset += n;
            if (cursor.offset * sizeof(float) >= cursor.cache->size()) {
                cursor.reset();
            }
        }
        delivered = std::min(delivered, done);
    }
    return delivered;
}
