#pragma once
// Helpers of the edit-command tests: a sequence over real cache files with distinct samples, piece
// lists in a comparable form, whole-sequence read-back, and a mark double that keeps an owner list.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AudioSampleBuffer.h"
#include "StoreSupport.h"
#include "audioeditor/AudioMark.h"
#include "audioeditor/AudioSequenceRead.h"
#include "audioeditor/WavSequence.h"
#include "base/CommandManager.h"

namespace edittest {

// Sample i of channel c is c + 1 + i / 2^20: exact in float and different everywhere.
inline std::vector<float> distinctSamples(int64_t count, int channel) {
    std::vector<float> samples(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        samples[static_cast<size_t>(i)] = static_cast<float>(channel + 1 + static_cast<double>(i) / 1048576.0);
    }
    return samples;
}

// A sequence in its own cache folder; track c holds one piece over file c.
struct EditSequence {
    EditSequence(const std::string& parent, int tracks, int64_t samples) {
        EXPECT_TRUE(sequence.setTempFolder(parent));
        for (int c = 0; c < tracks; ++c) {
            files.push_back(storetest::writeCacheFile(sequence.getTempFolder(), distinctSamples(samples, c)));
            sequence.addTrack()->appendClip(storetest::piece(0, samples, 0, files.back()));
        }
        sequence.setChannels(tracks);
    }
    WavSequence sequence;
    std::vector<std::shared_ptr<FileNameManage>> files;
};

// A piece as the tables write it; `file` is null for silence.
struct Piece {
    int64_t position;
    int64_t length;
    int64_t offset;
    const FileNameManage* file;
    bool operator==(const Piece& o) const {
        return position == o.position && length == o.length && offset == o.offset && file == o.file;
    }
};

inline void PrintTo(const Piece& p, std::ostream* os) {
    *os << "{pos " << p.position << ", len " << p.length << ", off " << p.offset << (p.file ? ", file" : ", silent")
        << "}";
}

inline std::vector<Piece> describe(const WavClipList& list) {
    std::vector<Piece> out;
    for (const auto& c : list) {
        out.push_back({c->position, c->length, c->fileOffset, c->files.get()});
    }
    return out;
}

inline std::vector<Piece> pieces(const WavSequence& sequence, size_t track) {
    return describe(sequence.getTrack(track)->getClips());
}

// Every frame of the sequence, interleaved, read through the export reader.
inline std::vector<float> readBack(WavSequence& sequence) {
    AudioSequenceRead reader;
    reader.open(&sequence);
    std::vector<float> all;
    AudioSampleBuffer buffer;
    for (int guard = 0; guard < 100000; ++guard) {
        const int frames = reader.readNextAudioFrame(buffer, 8192);
        if (frames <= 0) {
            break;
        }
        const auto* data = reinterpret_cast<const float*>(buffer.data());
        all.insert(all.end(), data, data + buffer.size() / 4);
    }
    return all;
}

// A user mark in an owner's list: addMark puts it in, removeMark takes it out; clones share the
// owner.
class OwnedMark : public AudioMark {
public:
    OwnedMark(std::vector<AudioMark*>& owner, double timeSec, int* alive = nullptr)
        : owner_(owner), time_(timeSec), alive_(alive) {
        if (alive_ != nullptr) {
            ++*alive_;
        }
    }
    ~OwnedMark() override {
        if (alive_ != nullptr) {
            --*alive_;
        }
    }
    bool addMark() override {
        if (std::find(owner_.begin(), owner_.end(), this) != owner_.end()) {
            return false;
        }
        owner_.push_back(this);
        return true;
    }
    bool removeMark() override {
        const auto it = std::find(owner_.begin(), owner_.end(), this);
        if (it == owner_.end()) {
            return false;
        }
        owner_.erase(it);
        return true;
    }
    bool moveMark(double offsetSec) override {
        time_ += offsetSec;
        return true;
    }
    AudioMark* copyMark() override { return new OwnedMark(owner_, time_, alive_); }
    double getMarkTime() override { return time_; }
    void setMarkTime(double timeSec) override { time_ = timeSec; }

private:
    std::vector<AudioMark*>& owner_;
    double time_;
    int* alive_;
};

// Times of the marks in the owner list, sorted.
inline std::vector<double> markTimes(const std::vector<AudioMark*>& owner) {
    std::vector<double> times;
    for (AudioMark* m : owner) {
        times.push_back(m->getMarkTime());
    }
    std::sort(times.begin(), times.end());
    return times;
}

// What an edit may change: pieces, samples, region and marks.
struct Snapshot {
    std::vector<std::vector<Piece>> pieces;
    std::vector<float> samples;
    std::pair<double, double> region;
    std::vector<double> marks;
};

inline Snapshot snapshot(WavSequence& sequence, const std::vector<AudioMark*>& owner) {
    Snapshot s;
    for (size_t i = 0; i < sequence.getTrackCount(); ++i) {
        s.pieces.push_back(pieces(sequence, i));
    }
    s.samples = readBack(sequence);
    s.region = sequence.getRegion();
    s.marks = markTimes(owner);
    return s;
}

inline void expectSameState(const Snapshot& want, const Snapshot& got, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(want.pieces, got.pieces);
    EXPECT_TRUE(want.samples == got.samples) << "samples differ";
    EXPECT_DOUBLE_EQ(want.region.first, got.region.first);
    EXPECT_DOUBLE_EQ(want.region.second, got.region.second);
    ASSERT_EQ(want.marks.size(), got.marks.size());
    for (size_t i = 0; i < want.marks.size(); ++i) {
        EXPECT_NEAR(want.marks[i], got.marks[i], 1e-9);
    }
}

// Runs a prepared command through the manager, then undo and redo: undo gives `before` back, redo
// the state after the first run. Returns that state.
inline Snapshot runUndoRedo(CommandManager& manager, WavSequence& sequence, CBaseCommand* command,
                            const Snapshot& before, const std::vector<AudioMark*>& owner) {
    EXPECT_TRUE(manager.Call(command));
    const Snapshot after = snapshot(sequence, owner);
    manager.Undo();
    expectSameState(before, snapshot(sequence, owner), "after undo");
    manager.Redo();
    expectSameState(after, snapshot(sequence, owner), "after redo");
    return after;
}

// Cache files in the sequence's folder that no piece or clipboard piece refers to.
inline std::vector<std::string> unusedCacheFiles(const WavSequence& sequence) {
    std::set<std::string> used;
    for (size_t i = 0; i < sequence.getTrackCount(); ++i) {
        for (const WavClipList& list : {sequence.getTrack(i)->getClips(), sequence.getTrack(i)->getClipboard()}) {
            for (const auto& c : list) {
                if (c->files) {
                    used.insert(c->files->getWavPath());
                    used.insert(c->files->getThumbPath());
                }
            }
        }
    }
    std::vector<std::string> unused;
    for (const auto& entry : std::filesystem::directory_iterator(sequence.getTempFolder())) {
        if (used.count(entry.path().string()) == 0) {
            unused.push_back(entry.path().string());
        }
    }
    return unused;
}

}  // namespace edittest
