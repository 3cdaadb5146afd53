#pragma once
// Helpers of the piece-store tests: tracks built from piece lengths, real cache files, and a mark
// double that records its owner's collection.

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audioeditor/AudioMark.h"
#include "audioeditor/FileNameManage.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavWriter.h"

namespace storetest {

// Appends pieces of the given lengths, each over its own file offset (1000 x index).
inline void fillTrack(WavTrack& track, const std::vector<int64_t>& lengths) {
    int64_t position = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        auto clip = std::make_shared<WavClip>();
        clip->length = lengths[i];
        clip->position = position;
        clip->fileOffset = 1000 * static_cast<int64_t>(i);
        position += lengths[i];
        track.appendClip(std::move(clip));
    }
}

// A cache file of the samples with a FileNameManage over it (thumb path made beside it).
inline std::shared_ptr<FileNameManage> writeCacheFile(const std::string& folder,
                                                      const std::vector<float>& samples) {
    const std::string wav = makeCacheFilePath(folder, WAV_PREFIX);
    WavWriter writer;
    writer.open(wav, 44100, 1, 32);
    writer.write(samples.data(), static_cast<int32_t>(samples.size() * 4));
    writer.close();
    auto files = std::make_shared<FileNameManage>();
    files->setPaths(wav, makeCacheFilePath(folder, THUMB_PREFIX));
    return files;
}

inline WavClipPtr piece(int64_t position, int64_t length, int64_t fileOffset,
                        std::shared_ptr<FileNameManage> files) {
    auto clip = std::make_shared<WavClip>();
    clip->position = position;
    clip->length = length;
    clip->fileOffset = fileOffset;
    clip->files = std::move(files);
    return clip;
}

// Counts live marks and how many sit in the collection.
struct MarkBook {
    std::atomic<int> alive{0};
    std::atomic<int> inCollection{0};
};

class TestMark : public AudioMark {
public:
    TestMark(MarkBook& book, double timeSec) : book_(book), time_(timeSec) { ++book_.alive; }
    ~TestMark() override { --book_.alive; }
    bool addMark() override {
        ++book_.inCollection;
        return true;
    }
    bool removeMark() override {
        --book_.inCollection;
        return true;
    }
    bool moveMark(double offsetSec) override {
        time_ += offsetSec;
        return true;
    }
    AudioMark* copyMark() override { return new TestMark(book_, time_); }
    double getMarkTime() override { return time_; }
    void setMarkTime(double timeSec) override { time_ = timeSec; }

private:
    MarkBook& book_;
    double time_;
};

}  // namespace storetest
