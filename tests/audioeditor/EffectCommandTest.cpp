/*
 * Checks how ApplyEffectCommand runs an effect over a time range and swaps the result into a
 * sequence. PassThrough shows which blocks the command feeds, while TempoPlugin supplies a real
 * effect whose output is shorter than its input. A test calls prepare() with the range in seconds,
 * then compares pieces, samples, region, marks or cache files. Two of the tests also take the
 * command through undo and redo with runUndoRedo(), against a snapshot taken before prepare().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AudioEffect.h"
#include "AudioEffectInfo.h"
#include "AudioEffectProperties.h"
#include "EditSupport.h"
#include "audioeditor/AudioEffectCommand.h"
#include "audioeditor/AudioEffectManage.h"
#include "base/BuildPlace.h"
#include "base/CommandManager.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

using namespace edittest;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kEffectCommandTen = 441000;
constexpr int64_t kEffectCommandSec = 44100;

// Leaves the audio as it is and records what it was given.
class PassThrough : public AudioEffect {
public:
    // Sizes are in bytes: 1024 stereo float frames are recorded as 8192. The flag tells whether
    // the input has ended.
    void filter(AudioSampleBuffer& buffer) override { calls.emplace_back(buffer.size(), buffer.getIsEndFrame()); }
    void flush(AudioSampleBuffer& buffer) override {
        ++flushes;
        flushedFrom = buffer.size();
    }
    AudioEffectProperties* getAudioEffectProperties() override { return nullptr; }
    void updateAudioEffectProperties(AudioEffectProperties*) override {}

    std::vector<std::pair<size_t, bool>> calls;
    int flushes = 0;
    // Starts at 1, so that a 0 proves flush() ran and got an empty buffer.
    size_t flushedFrom = 1;
};

std::set<std::string> effectCommandListing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The staged tempo plug-in, loaded through the host from a private copy of its bundle.
struct TempoPlugin {
    explicit TempoPlugin(const std::string& folder) {
        fs::copy(std::string(FW_AUDIO_BUNDLE_DIR) + "/Sonatempo.component", folder + "/Sonatempo.component",
                 fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            fs::permissions(entry.path(), fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
        }
        host.setPluginPath(folder);
        host.moduleLoad([this](AudioEffectInfo* info, int, int, const char*) { infos.emplace_back(info); }, "en");
    }
    // Returns null if the host reported no effect with this id. The caller owns the effect; the
    // property list is a temporary that carries the speed back to the effect as property 0 and is
    // freed on return.
    std::unique_ptr<AudioEffect> make(uint8_t channels, float speed) {
        for (auto& info : infos) {
            if (std::string(info->getEffectID()) == "Sonatempo-id") {
                std::unique_ptr<AudioEffect> effect(info->creatAudioEffect());
                effect->setAudioParameters(channels, 44100);
                std::unique_ptr<AudioEffectProperties> list(effect->getAudioEffectProperties());
                list->setPropertyFloatValue(0, speed);
                effect->updateAudioEffectProperties(list.get());
                return effect;
            }
        }
        return nullptr;
    }
    AudioEffectManage host;
    std::vector<std::unique_ptr<AudioEffectInfo>> infos;
};

TEST(ApplyEffectCommand, PassThroughReplacesTheRangeByNewPiecesWithTheSameAudio) {
    ScratchDir dir;
    EditSequence s(dir.path(), 2, kEffectCommandTen);
    s.sequence.setRegion(1.0, 2.0);
    std::vector<AudioMark*> owner;
    const Snapshot before = snapshot(s.sequence, owner);
    PassThrough effect;
    std::vector<double> seen;
    size_t beforeThumbs = 0;
    CommandManager manager;
    auto* apply = new ApplyEffectCommand;
    apply->setProgressCallback([&](double p) {
        seen.push_back(p);
        // Remembers how many values had come at the last one not above 0.9, the share of the work
        // before the thumb files; 1e-12 allows for rounding.
        if (p <= 0.9 + 1e-12) {
            beforeThumbs = seen.size();
        }
    });
    ASSERT_TRUE(apply->prepare(&s.sequence, &effect, {}, {}, 1.0, 2.0));
    const Snapshot after = runUndoRedo(manager, s.sequence, apply, before, owner);
    EXPECT_TRUE(after.samples == before.samples);
    for (size_t t = 0; t < 2; ++t) {
        const WavClipList clips = s.sequence.getTrack(t)->getClips();
        ASSERT_EQ(clips.size(), 3u);
        // A piece holds track position, length, offset in its file and the file. The outer two
        // keep the old file, the last at offset 88200 with 441000 - 88200 = 352800 samples, and
        // the middle one starts at 0 of a new file.
        EXPECT_EQ(after.pieces[t][0], (Piece{0, kEffectCommandSec, 0, s.files[t].get()}));
        EXPECT_EQ(after.pieces[t][1], (Piece{kEffectCommandSec, kEffectCommandSec, 0, clips[1]->files.get()}));
        EXPECT_EQ(after.pieces[t][2], (Piece{88200, 352800, 88200, s.files[t].get()}));
        EXPECT_TRUE(fs::exists(clips[1]->files->getThumbPath()));
    }
    EXPECT_EQ(after.region, (std::pair<double, double>{1.0, 2.0}));
    ASSERT_GT(beforeThumbs, 0u);
    EXPECT_NEAR(seen[beforeThumbs - 1], 0.9, 1e-3);
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], seen[i - 1] - 1e-12);
    }
    // Undo takes the new pieces out of the sequence and Clear() empties the history, after which
    // no unused cache file may be left.
    manager.Undo();
    manager.Clear();
    EXPECT_TRUE(unusedCacheFiles(s.sequence).empty());
}

TEST(ApplyEffectCommand, ExactBlockRangeEndsWithAnEmptyEndBlockThenFlush) {
    ScratchDir dir;
    EditSequence s(dir.path(), 2, kEffectCommandSec);
    PassThrough effect;
    ApplyEffectCommand apply;
    // The half sample keeps rounding in the division from losing one: 1024.5 truncates to 1024
    // frames, exactly one block, so the end shows up as an empty block of its own.
    ASSERT_TRUE(apply.prepare(&s.sequence, &effect, {}, {}, 0.0, 1024.5 / 44100));
    ASSERT_GT(effect.calls.size(), 2u);
    EXPECT_EQ(std::vector(effect.calls.begin(), effect.calls.begin() + 2),
              (std::vector<std::pair<size_t, bool>>{{1024 * 2 * 4, false}, {0, true}}));
    // Then blocks of silence (its input has ended) until what rings on has died away, which for an
    // effect that passes its input on is at once, but for the room that echoes need: the rest of
    // the track here.
    const std::pair<size_t, bool> silence{1024 * 2 * 4, true};
    EXPECT_EQ(std::count(effect.calls.begin() + 2, effect.calls.end(), silence),
              static_cast<std::ptrdiff_t>(effect.calls.size() - 2));
    // Rounded up: 43076 frames remain after the range, which makes 43 blocks of 1024.
    EXPECT_EQ(effect.calls.size() - 2, static_cast<size_t>((kEffectCommandSec - 1024 + 1023) / 1024));
    EXPECT_EQ(effect.flushes, 1);
    EXPECT_EQ(effect.flushedFrom, 0u);
    // Silence rang on: nothing after the range changed.
    EXPECT_EQ(pieces(s.sequence, 0).front().length, 1024);
}

TEST(ApplyEffectCommand, AChannelEndingEarlyIsCompletedWithSilence) {
    ScratchDir dir;
    EditSequence s(dir.path(), 2, kEffectCommandTen);
    s.sequence.getTrack(1)->setClips({storetest::piece(0, 66150, 0, s.files[1])});  // ends at 1.5 s
    PassThrough effect;
    ApplyEffectCommand apply;
    ASSERT_TRUE(apply.prepare(&s.sequence, &effect, {}, {}, 1.0, 2.0));
    // The new piece lasts the full second although the track had only 22050 samples left for it;
    // it is now the last piece.
    EXPECT_EQ(pieces(s.sequence, 1).back().length, kEffectCommandSec);
    EXPECT_EQ(pieces(s.sequence, 0)[1].length, kEffectCommandSec);
    const std::vector<float> all = readBack(s.sequence);
    // Interleaved stereo, so frame f of channel 1 is at 2 * f + 1. Frame 66149 is the last with
    // sound, 66150 the first of the silence.
    EXPECT_EQ(all[2 * 66149 + 1], distinctSamples(kEffectCommandTen, 1)[66149]);
    EXPECT_EQ(all[2 * 66150 + 1], 0.0f);
}

TEST(ApplyEffectCommand, TempoChangeShortensTheRangeAndRetimesMarksWhenItSaysSo) {
    for (const bool changesLength : {true, false}) {
        SCOPED_TRACE(changesLength);
        ScratchDir dir;
        fs::create_directories(dir / "plugins");
        TempoPlugin plugin(dir / "plugins");
        std::unique_ptr<AudioEffect> tempo = plugin.make(1, 2.0f);
        ASSERT_NE(tempo, nullptr);
        ASSERT_TRUE(tempo->changesLength);
        // Overrides what the plug-in says of itself, so that the same effect is applied under both
        // promises.
        tempo->changesLength = changesLength;
        EditSequence s(dir.path(), 1, kEffectCommandTen);
        s.sequence.setRegion(1.0, 2.0);
        std::vector<AudioMark*> owner;
        OwnedMark inRange(owner, 1.5);
        OwnedMark later(owner, 3.0);
        inRange.addMark();
        later.addMark();
        const Snapshot before = snapshot(s.sequence, owner);
        CommandManager manager;
        auto* apply = new ApplyEffectCommand;
        ASSERT_TRUE(apply->prepare(&s.sequence, tempo.get(), {&inRange}, {&later}, 1.0, 2.0));
        const Snapshot after = runUndoRedo(manager, s.sequence, apply, before, owner);
        const int64_t created = after.pieces[0][1].length;
        // An effect that says it keeps the length fills the range: its sound, then what it makes of
        // the silence after it.
        EXPECT_NEAR(static_cast<double>(created), changesLength ? 22050.0 : 44100.0, 64.0);
        EXPECT_EQ(s.sequence.getTrack(0)->getLength(), kEffectCommandTen - kEffectCommandSec + created);
        const double newEnd = 1.0 + static_cast<double>(created) / 44100;
        EXPECT_DOUBLE_EQ(after.region.second, newEnd);
        if (changesLength) {
            // A mark in the range keeps its relative place: 1.5 lay half way, so it goes to 1.25
            // when the end moves from 2.0 to 1.5. A later mark shifts by what the range lost, from
            // 3.0 to 2.5.
            EXPECT_NEAR(after.marks[0], 1.0 + 0.5 * (newEnd - 1.0), 1e-9);
            EXPECT_NEAR(after.marks[1], 3.0 - (2.0 - newEnd), 1e-9);
            // 2 ms covers the 64 samples (about 1.45 ms) by which the created length may differ.
            EXPECT_NEAR(after.marks[0], 1.25, 2e-3);
            EXPECT_NEAR(after.marks[1], 2.5, 2e-3);
        } else {
            EXPECT_EQ(after.marks, (std::vector<double>{1.5, 3.0}));
        }
    }
}

TEST(ApplyEffectCommand, CancelAndRefusalLeaveEverythingAsItWas) {
    ScratchDir dir;
    EditSequence s(dir.path(), 2, kEffectCommandTen);
    // Differs from the range given to prepare(), so a region set by the cancelled command would
    // show.
    s.sequence.setRegion(0.5, 0.75);
    const auto folderBefore = effectCommandListing(s.sequence.getTempFolder());
    const auto before0 = pieces(s.sequence, 0);
    PassThrough effect;
    auto* apply = new ApplyEffectCommand;
    // The cancel comes from the progress callback, while prepare() is still running and part of
    // the range has been worked on.
    apply->setProgressCallback([apply](double p) {
        if (p > 0.2) {
            apply->cancel();
        }
    });
    EXPECT_FALSE(apply->prepare(&s.sequence, &effect, {}, {}, 1.0, 5.0));
    EXPECT_EQ(pieces(s.sequence, 0), before0);
    EXPECT_EQ(s.sequence.getRegion(), (std::pair<double, double>{0.5, 0.75}));
    delete apply;
    // Compared after the command is deleted, so what it holds until its destruction does not
    // count.
    EXPECT_EQ(effectCommandListing(s.sequence.getTempFolder()), folderBefore);

    LogCapture log;
    ApplyEffectCommand beyond;
    EXPECT_FALSE(beyond.prepare(&s.sequence, &effect, {}, {}, 10.5, 11.0));
    EXPECT_TRUE(log.Has(LOG_WARN, "audioApplyEffect error!"));
    EXPECT_EQ(effectCommandListing(s.sequence.getTempFolder()), folderBefore);
}

}  // namespace
