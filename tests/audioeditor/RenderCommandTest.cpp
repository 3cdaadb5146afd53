/*
 * Runs the fade and gain commands on real cache files and checks the rendered audio, the track's
 * pieces and the files left on disk. Tests call prepare for a range in seconds, then read the
 * pieces and the new float file back; fades are compared with sox output, gain with a computed
 * value. Prepare already puts the rendered piece into the track, and the command manager comes
 * after it for undo, redo and release. The scratch folder is declared first so that it outlives
 * the sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "EditSupport.h"
#include "audioeditor/AudioRenderCommand.h"
#include "audioeditor/WavReader.h"
#include "base/CommandManager.h"
#include "support/RunTool.h"
#include "support/ScratchDir.h"

using namespace edittest;

namespace {

constexpr int64_t kRenderCommandTen = 441000;
constexpr int64_t kRenderCommandSec = 44100;

std::vector<float> sine(int64_t count, double hz) {
    std::vector<float> samples(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        samples[static_cast<size_t>(i)] = static_cast<float>(0.8 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 44100.0));
    }
    return samples;
}

// A failed open is reported with EXPECT because ASSERT returns without a value and cannot be used
// in a function that returns a vector.
std::vector<float> readCacheFile(const std::string& path) {
    WavReader reader;
    EXPECT_TRUE(reader.open(path));
    const int64_t bytes = reader.dataSize();
    std::vector<float> samples(static_cast<size_t>(bytes / 4));
    reader.seek(0);
    reader.read(samples.data(), bytes);
    return samples;
}

std::vector<float> readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

std::set<std::string> renderCommandListing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A sequence of `tracks` tracks, each one piece over its own sine file.
struct SineSequence {
    SineSequence(const std::string& parent, int tracks, int64_t samples) {
        EXPECT_TRUE(sequence.setTempFolder(parent));
        for (int c = 0; c < tracks; ++c) {
            // The folder must be set before this, as the files are written into the sequence's own
            // cache folder.
            files.push_back(storetest::writeCacheFile(sequence.getTempFolder(), sine(samples, 220.0 * (c + 1))));
            sequence.addTrack()->appendClip(storetest::piece(0, samples, 0, files.back()));
        }
        sequence.setChannels(tracks);
    }
    WavSequence sequence;
    // Keeps a share of the source files, so their addresses stay valid for comparing pieces even
    // after an edit has taken a clip out.
    std::vector<std::shared_ptr<FileNameManage>> files;
};

TEST(FadeCommand, RendersTheRangeLikeSoxAndSwapsPieces) {
    struct Case {
        const char* name;
        bool fadeIn;
        std::vector<std::string> soxEffect;
    };
    const std::vector<Case> cases = {
        {"in", true, {"fade", "q", "1"}},
        {"out", false, {"fade", "q", "0", "1", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        SineSequence s(dir.path(), 1, kRenderCommandTen);
        s.sequence.setRegion(1.0, 2.0);
        std::vector<AudioMark*> owner;
        const Snapshot before = snapshot(s.sequence, owner);
        CommandManager manager;
        FadeCommand* fade = c.fadeIn ? static_cast<FadeCommand*>(new FadeInCommand) : new FadeOutCommand;
        EXPECT_EQ(fade->getFadeType(), c.fadeIn ? 0 : 1);
        ASSERT_TRUE(fade->prepare(&s.sequence, 1.0, 2.0));
        const Snapshot after = runUndoRedo(manager, s.sequence, fade, before, owner);
        WavClipList clips = s.sequence.getTrack(0)->getClips();
        ASSERT_EQ(clips.size(), 3u);
        const FileNameManage* old = s.files[0].get();
        // The second from 1.0 to 2.0 is cut out: samples 0 to 44099 stay, 44100 to 88199 are
        // replaced, and the rest starts at 88200 with 441000 - 88200 = 352800 samples. Both outer
        // pieces still use the old file at their former offsets.
        EXPECT_EQ(after.pieces[0][0], (Piece{0, kRenderCommandSec, 0, old}));
        EXPECT_EQ(after.pieces[0][2], (Piece{88200, 352800, 88200, old}));
        ASSERT_NE(clips[1]->files, nullptr);
        EXPECT_NE(clips[1]->files.get(), old);
        EXPECT_EQ(after.pieces[0][1], (Piece{kRenderCommandSec, kRenderCommandSec, 0, clips[1]->files.get()}));
        EXPECT_TRUE(std::filesystem::exists(clips[1]->files->getThumbPath()));

        const std::string raw = dir / "ref.raw";
        // Trim cuts one second starting at second 1. For the fade out, the lengths 0, 1, 1 mean no
        // fade in, an end at 1 s and a fade out lasting 1 s.
        std::vector<std::string> args = {"sox", s.files[0]->getWavPath(), "-t", "f32", raw, "trim", "1", "1"};
        args.insert(args.end(), c.soxEffect.begin(), c.soxEffect.end());
        ASSERT_TRUE(fwtest::RunTool(args));
        const std::vector<float> want = readRaw(raw);
        const std::vector<float> got = readCacheFile(clips[1]->files->getWavPath());
        ASSERT_EQ(got.size(), want.size());
        double worst = 0.0;
        for (size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::fabs(static_cast<double>(got[i]) - want[i]));
        }
        EXPECT_LT(worst, 1e-4);

        const std::string created = clips[1]->files->getWavPath();
        // The local list shares ownership of the rendered piece. It must let go first, or the
        // files would outlive the command and the check below would fail.
        clips.clear();
        manager.Undo();
        manager.Clear();  // the undone fade goes with its files
        EXPECT_FALSE(std::filesystem::exists(created));
        EXPECT_TRUE(unusedCacheFiles(s.sequence).empty());
    }
}

TEST(GainCommand, RaisesByOneDecibelWithoutClippingAndKeepsSilence) {
    ScratchDir dir;
    WavSequence sequence;
    ASSERT_TRUE(sequence.setTempFolder(dir.path()));
    sequence.setSampleRate(1000);  // whole seconds are whole thousands of samples
    auto file = storetest::writeCacheFile(sequence.getTempFolder(), std::vector<float>(3000, 0.95f));
    WavTrack* track = sequence.addTrack();
    track->appendClip(storetest::piece(0, 3000, 0, file));
    track->appendClip(storetest::piece(3000, 2000, 0, nullptr));
    CommandManager manager;
    auto* gain = new GainUpDbCommand;
    EXPECT_EQ(gain->getGain(), 1.0f);
    EXPECT_STREQ(gain->GetName(), "GainCommand");
    // At 1000 samples a second this range covers samples 2000 to 3999: the last 1000 of the
    // recorded piece and the first 1000 of the silent one. Both end up in one rendered piece.
    ASSERT_TRUE(gain->prepare(&sequence, 2.0, 4.0));
    ASSERT_TRUE(manager.Call(gain));
    const WavClipList clips = track->getClips();
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(describe(clips)[2], (Piece{4000, 1000, 0, nullptr}));
    const std::vector<float> got = readCacheFile(clips[1]->files->getWavPath());
    ASSERT_EQ(got.size(), 2000u);
    // One decibel is a factor of 10^(1/20) = 1.12202, and 0.95 x 1.12202 = 1.0659. This lies above
    // 1.0, so limiting samples to full scale would fail here.
    EXPECT_NEAR(got[0], 1.0659, 1e-4);
    EXPECT_NEAR(got[999], 1.0659, 1e-4);
    EXPECT_EQ(got[1000], 0.0f);
    EXPECT_EQ(got[1999], 0.0f);

    GainDownDbCommand down;
    EXPECT_EQ(down.getGain(), -1.0f);
}

TEST(FadeCommand, ProgressRunsThroughFourPhasesAndOnlyEnabledTracksChange) {
    ScratchDir dir;
    SineSequence s(dir.path(), 2, kRenderCommandTen);
    s.sequence.setTrackEnabled(1, false);
    std::vector<double> seen;
    FadeOutCommand fade;
    fade.setProgressCallback([&](double p) { seen.push_back(p); });
    ASSERT_TRUE(fade.prepare(&s.sequence, 1.0, 2.0));
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], seen[i - 1] - 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    // At least one report must fall inside the first quarter, which shows that the render reports
    // while it works and not just at phase ends.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0.0 && p < 0.25; }));
    for (const double phaseEnd : {0.25, 0.5}) {  // track 0's render and thumb; track 1's two pass at once
        EXPECT_NE(std::find(seen.begin(), seen.end(), phaseEnd), seen.end()) << phaseEnd;
    }
    // No command manager is involved here: prepare alone has split the track into three pieces.
    EXPECT_EQ(pieces(s.sequence, 0).size(), 3u);
    EXPECT_EQ(pieces(s.sequence, 1), (std::vector<Piece>{{0, kRenderCommandTen, 0, s.files[1].get()}}));

    FadeInCommand quiet;  // no progress callback: runs all the same
    EXPECT_TRUE(quiet.prepare(&s.sequence, 3.0, 4.0));
}

TEST(FadeCommand, CancelOrAFailedWriteLeavesTheStoreAndFolderAsTheyWere) {
    struct Case {
        const char* name;
        bool cancel;
    };
    for (const Case& c : {Case{"cancel", true}, Case{"write fails", false}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        SineSequence s(dir.path(), 2, kRenderCommandTen);
        s.sequence.setRegion(0.5, 0.75);
        const auto folderBefore = renderCommandListing(s.sequence.getTempFolder());
        const auto before0 = pieces(s.sequence, 0);
        const auto before1 = pieces(s.sequence, 1);
        auto* fade = new FadeInCommand;
        if (c.cancel) {
            // Cancels from inside prepare, at the first report above 0.1. The captured pointer
            // stays valid because the command is deleted after prepare returns.
            fade->setProgressCallback([fade](double p) {
                if (p > 0.1) {
                    fade->cancel();
                }
            });
        } else {
            int calls = 0;
            // The counter is a copy held by the lambda, and mutable lets it grow between calls.
            // Blocks one and two are really written before the third reports -1, so the failure
            // comes midway.
            fade->setBlockWriter([calls](WavWriter& writer, const void* data, int32_t bytes) mutable -> int64_t {
                return ++calls == 3 ? -1 : writer.write(data, bytes);
            });
        }
        EXPECT_FALSE(fade->prepare(&s.sequence, 1.0, 2.0));
        EXPECT_EQ(pieces(s.sequence, 0), before0);
        EXPECT_EQ(pieces(s.sequence, 1), before1);
        EXPECT_EQ(s.sequence.getRegion(), (std::pair<double, double>{0.5, 0.75}));
        // No manager received this command, so the test deletes it. The listing comes afterwards
        // so that files the command might still hold do not count.
        delete fade;
        EXPECT_EQ(renderCommandListing(s.sequence.getTempFolder()), folderBefore);
    }
}

TEST(GainCommand, RefusedRangeWritesNothing) {
    ScratchDir dir;
    SineSequence s(dir.path(), 1, kRenderCommandSec);
    const auto folderBefore = renderCommandListing(s.sequence.getTempFolder());
    // The sequence lasts one second: the first range starts past its end, the second starts before
    // zero and the third is empty.
    for (const auto& [start, end] : std::vector<std::pair<double, double>>{{2.0, 3.0}, {-1.0, 0.5}, {0.5, 0.5}}) {
        GainUpDbCommand gain;
        EXPECT_FALSE(gain.prepare(&s.sequence, start, end));
    }
    EXPECT_EQ(renderCommandListing(s.sequence.getTempFolder()), folderBefore);
}

}  // namespace
