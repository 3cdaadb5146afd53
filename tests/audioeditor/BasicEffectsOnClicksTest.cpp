// The reverbs and the echo of the basic effects bundle over click tracks, through the audio editor's
// own path: the bundle loaded by the plug-in host, the effect applied to a range by the editor, the
// edited audio exported, and the exported WAV read back by sox. Both channels of a stereo click track
// get the reverb alike; an effect on a short range keeps the sound's length and what follows the
// range in place, with what its sound rang on past the range over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AudioEffect.h"
#include "AudioEffectInfo.h"
#include "EditorSupport.h"
#include "audioeditor/AudioEffectManage.h"
#include "base/BuildPlace.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"

namespace fs = std::filesystem;
using namespace editortest;

namespace {

constexpr int kRate = 44100;

// The effects of the basic bundle, loaded from a copy of the staged bundle.
class BasicBundle {
public:
    BasicBundle() {
        const std::string bundle = "Sonabase.component";
        fs::copy(std::string(FW_AUDIO_BUNDLE_DIR) + "/" + bundle, folder_.File(bundle), fs::copy_options::recursive);
        host_.setPluginPath(folder_.Path());
        loaded_ = host_.moduleLoad([this](AudioEffectInfo* info, int, int, const char*) { infos_.push_back(info); },
                                   "en");
    }
    ~BasicBundle() {
        for (AudioEffectInfo* info : infos_) {
            delete info;
        }
    }
    BasicBundle(const BasicBundle&) = delete;
    BasicBundle& operator=(const BasicBundle&) = delete;

    bool loaded() const { return loaded_; }
    // A new effect of the bundle with this identifier, null when there is none.
    std::unique_ptr<AudioEffect> make(const std::string& id) const {
        for (AudioEffectInfo* info : infos_) {
            if (info != nullptr && info->getEffectID() == id) {
                return std::unique_ptr<AudioEffect>(info->creatAudioEffect());
            }
        }
        return nullptr;
    }

private:
    fwtest::TempFolder folder_;
    AudioEffectManage host_;
    std::vector<AudioEffectInfo*> infos_;
    bool loaded_ = false;
};

// A click track: 1 ms pulses of 0.8 at the given seconds, in every channel, silence between.
bool MakeClicks(const std::string& path, int channels, double seconds, const std::vector<double>& at) {
    std::string expr = "0";
    for (double t : at) {
        expr += "+0.8*between(t," + std::to_string(t) + "," + std::to_string(t + 0.001) + ")";
    }
    std::string all = expr;
    for (int c = 1; c < channels; ++c) {
        all += "|" + expr;
    }
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                              "aevalsrc='" + all + "':s=" + std::to_string(kRate) + ":d=" + std::to_string(seconds),
                              "-c:a", "pcm_f32le", path});
}

// The channels of a WAV file as sox decodes it.
struct Decoded {
    int channels = 0;
    std::vector<float> samples;
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    // Sum of squares of channel c over frames [first, last).
    double energy(int c, std::size_t first, std::size_t last) const {
        double sum = 0;
        for (std::size_t f = first; f < std::min(last, frames()); ++f) {
            const double v = samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            sum += v * v;
        }
        return sum;
    }
};

Decoded DecodeWithSox(const std::string& path, const std::string& raw) {
    Decoded out;
    const auto probe = fwtest::RunCapture({"soxi", "-c", path});
    if (!probe || !fwtest::RunTool({"sox", "-V1", path, "-t", "raw", "-e", "floating-point", "-b", "32", raw})) {
        return out;
    }
    out.channels = std::stoi(*probe);
    out.samples = readRawFloats(raw);
    return out;
}

// Applies `effect` to [start, end) of the loaded clip and exports the edited audio.
std::string ApplyAndExport(LoadedEditor& e, AudioEffect& effect, double start, double end) {
    EXPECT_TRUE(effect.setAudioParameters(static_cast<std::uint8_t>(e.editor.getChannels()), kRate));
    e.recorder.reset();
    if (!e.editor.audioApplyEffect(&effect, start, end, {}, {})) {
        ADD_FAILURE() << "the effect was refused";
        return {};
    }
    if (!e.recorder.waitUntil([&] { return !e.recorder.effectResults.empty(); }) || !e.recorder.effectResults[0]) {
        ADD_FAILURE() << "the effect failed";
        return {};
    }
    if (e.editor.applyExport(e.dir.path(), false) != 0 ||
        !e.recorder.waitUntil([&] { return !e.recorder.exportResults.empty(); }) || !e.recorder.exportResults[0].first) {
        ADD_FAILURE() << "the export failed";
        return {};
    }
    return e.recorder.exportResults[0].second;
}

class BasicEffectsOnClicks : public ::testing::Test {
protected:
    BasicEffectsOnClicks() { setenv("FW_AUDIO_OUTPUT", "null", 1); }
    fwtest::TempFolder media;
};

TEST_F(BasicEffectsOnClicks, TheStereoReverbSoundsInBothChannelsAlikeAndMonoStaysOneChannel) {
    BasicBundle bundle;
    ASSERT_TRUE(bundle.loaded());
    const std::vector<double> clicks = {0.5, 2.0};
    for (const int channels : {2, 1}) {
        SCOPED_TRACE(channels);
        const std::string source = media.File("clicks" + std::to_string(channels) + ".wav");
        ASSERT_TRUE(MakeClicks(source, channels, 4.0, clicks));
        LoadedEditor e(source);
        ASSERT_TRUE(e.loaded);
        ASSERT_EQ(e.editor.getChannels(), channels);
        std::unique_ptr<AudioEffect> reverb = bundle.make("NonlinearSpaceReverb");
        ASSERT_NE(reverb, nullptr);
        const std::string out = ApplyAndExport(e, *reverb, 0.0, 4.0);
        ASSERT_FALSE(out.empty());
        const Decoded got = DecodeWithSox(out, e.dir / "out.raw");
        ASSERT_EQ(got.channels, channels);
        ASSERT_EQ(got.frames(), static_cast<std::size_t>(4 * kRate));
        const double click = 0.8 * 0.8 * 44;  // the energy of one click
        for (double t : clicks) {
            const auto at = static_cast<std::size_t>(t * kRate);
            for (int c = 0; c < channels; ++c) {
                // Fully wet: the dry click is gone and the reverb follows after its pre-delay.
                EXPECT_LT(got.energy(c, at, at + 1000), 0.01 * click) << "channel " << c << " at " << t;
                EXPECT_GT(got.energy(c, at + 1681, at + kRate), 0.02 * click) << "channel " << c << " at " << t;
            }
        }
        if (channels == 2) {
            // The same click in both channels comes out the same in both: the sound stays in the middle.
            double difference = 0;
            for (std::size_t f = 0; f < got.frames(); ++f) {
                const double d = static_cast<double>(got.samples[2 * f]) - got.samples[2 * f + 1];
                difference += d * d;
            }
            EXPECT_LT(difference, 1e-6 * got.energy(0, 0, got.frames()));
        }
    }
}

// The basic bundle's reverbs, its echo and its equaliser (which holds frames back until its flush) at
// their defaults over a short range (0.92 to 1.31 s) holding a click in a 4 s click track: none of
// them changes the length, so the sound keeps its 4 s and the audio before and after the range stays
// where it was, sample for sample, with the clicks at 2 s and 3 s in their places. What an effect's
// sound rings on past the range lies over the audio after it, up to the sound's end, and goes on from
// where the range ended without a step: the allpass reverb holds most of the click in its lines when
// the range ends, the comb reverb is still sounding, and the echo's repeat falls after the range.
TEST_F(BasicEffectsOnClicks, AnEffectOnAShortRangeKeepsTheLengthAndWhatFollowsInPlace) {
    BasicBundle bundle;
    ASSERT_TRUE(bundle.loaded());
    const std::string source = media.File("clicks.wav");
    const std::vector<double> clicks = {1.1, 2.0, 3.0};
    ASSERT_TRUE(MakeClicks(source, 2, 4.0, clicks));
    const Decoded original = DecodeWithSox(source, media.File("source.raw"));
    ASSERT_EQ(original.frames(), static_cast<std::size_t>(4 * kRate));
    const double click = 0.8 * 0.8 * 44;  // the energy of one click
    struct Case {
        const char* id;
        bool ringsOn;   // its sound outlasts the range
        double holds;  // at least this share of the click's energy is in its sound, range and tail
    };
    for (const Case& c : {Case{"MVEffect", true, 0.8}, Case{"echo", true, 0.8}, Case{"NonlinearSpaceReverb", true, 0.2},
                          Case{"Equalizer", false, 0.8}}) {
        SCOPED_TRACE(c.id);
        LoadedEditor e(source);
        ASSERT_TRUE(e.loaded);
        std::unique_ptr<AudioEffect> effect = bundle.make(c.id);
        ASSERT_NE(effect, nullptr);
        ASSERT_FALSE(effect->changesLength);
        const std::string out = ApplyAndExport(e, *effect, 0.92, 1.31);
        ASSERT_FALSE(out.empty());
        const Decoded got = DecodeWithSox(out, e.dir / "out.raw");
        ASSERT_EQ(got.channels, 2);
        EXPECT_EQ(got.frames(), original.frames()) << "the sound keeps its length";
        EXPECT_NEAR(e.editor.getDuration(), 4.0, 1e-6);
        ASSERT_EQ(got.samples.size(), original.samples.size());
        const auto rangeStart = static_cast<std::size_t>(0.92 * kRate);
        const auto rangeEnd = static_cast<std::size_t>(1.31 * kRate);
        // Before the range nothing changed; after it only the tail was added.
        double before = 0;
        double added = 0;
        for (std::size_t f = 0; f < got.frames(); ++f) {
            for (int ch = 0; ch < 2; ++ch) {
                const std::size_t at = f * 2 + static_cast<std::size_t>(ch);
                const double d = static_cast<double>(got.samples[at]) - original.samples[at];
                if (f < rangeStart) {
                    before += d * d;
                } else if (f >= rangeEnd) {
                    added += d * d;
                }
            }
        }
        EXPECT_EQ(before, 0.0);
        for (const double t : {2.0, 3.0}) {
            // Each later click starts where it did, standing out of whatever rings over it.
            const auto from = static_cast<std::size_t>((t - 0.2) * kRate);
            std::size_t onset = from;
            while (onset < got.frames() && std::fabs(got.samples[onset * 2]) < 0.5f) {
                ++onset;
            }
            EXPECT_NEAR(static_cast<double>(onset) / kRate, t, 0.001) << "the click at " << t;
        }
        for (int ch = 0; ch < 2; ++ch) {
            const double inRange = got.energy(ch, rangeStart, rangeEnd);
            // The effect's own sound around the range's end (what the source holds there is silence):
            // the largest step between neighbouring samples in the 10 ms before the end and after it,
            // and the step across it.
            const auto wet = [&](std::size_t f) {
                const std::size_t at = f * 2 + static_cast<std::size_t>(ch);
                return static_cast<double>(got.samples[at]) - original.samples[at];
            };
            const std::size_t span = kRate / 100;
            double ownStep = 0;
            for (std::size_t f = rangeEnd - span; f + 1 < rangeEnd + span; ++f) {
                if (f + 1 != rangeEnd) {
                    ownStep = std::max(ownStep, std::fabs(wet(f + 1) - wet(f)));
                }
            }
            const double acrossEnd = std::fabs(wet(rangeEnd) - wet(rangeEnd - 1));
            EXPECT_LE(acrossEnd, ownStep + 1e-6) << "channel " << ch << ": a step at the range's end";
            // What rings on starts at the level the range ended with: no drop across the end.
            const double lastBefore = got.energy(ch, rangeEnd - span, rangeEnd) -
                                      original.energy(ch, rangeEnd - span, rangeEnd);
            double firstAfter = 0;
            for (std::size_t f = rangeEnd; f < rangeEnd + span; ++f) {
                firstAfter += wet(f) * wet(f);
            }
            EXPECT_GE(firstAfter, 0.3 * lastBefore) << "channel " << ch << ": the sound drops at the range's end";
            // The click's sound is there: what the range holds and what rang on after it.
            EXPECT_GT(inRange + added / 2, c.holds * click) << "channel " << ch;
            if (c.ringsOn) {
                EXPECT_GT(added / 2, 0.2 * (inRange + added / 2)) << "channel " << ch << ": the tail lies after the range";
            }
        }
        if (!c.ringsOn) {
            EXPECT_EQ(added, 0.0) << "nothing after the range changed";
        }
    }
}

}  // namespace
