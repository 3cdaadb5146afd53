extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "attr/AttrTestResource.h"
#include "attr/AudioTestSignals.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CubicBezierUtil.h"
#include "attr/audiospeed/AudioSpeedRateInterpolate.h"
#include "attr/audiospeed/AudioSpeedTempoWrap.h"
#include "support/SpeedCurves.h"

namespace {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// Everything a run produced: the samples in order and each frame's pts and length.
struct RunOutput {
    std::vector<float> samples;
    std::vector<long> pts;
    std::vector<int> lengths;
    long total = 0;

    void take(AVFrame* raw) {
        FramePtr frame(raw);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->format, 3);  // AV_SAMPLE_FMT_FLT
        EXPECT_EQ(frame->sample_rate, 44100);
        EXPECT_EQ(frame->ch_layout.nb_channels, 2);
        if (frame->nb_samples > 0) {
            pts.push_back(frame->pts);
            lengths.push_back(frame->nb_samples);
            const auto* data = reinterpret_cast<const float*>(frame->data[0]);
            samples.insert(samples.end(), data, data + frame->nb_samples * 2);
        }
        total += frame->nb_samples;
    }

    // Every frame starts where the previous one ended.
    void expectContiguousFrom(long first) const {
        long expected = first;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            EXPECT_EQ(pts[i], expected) << "frame " << i;
            expected += lengths[i];
        }
    }
};

// Feeds `input` in blocks, the last one flagged.
RunOutput feed(AudioSpeedBasic& filter, const std::vector<float>& input, int blockFrames) {
    RunOutput out;
    const int frames = static_cast<int>(input.size() / 2);
    for (int f = 0; f < frames; f += blockFrames) {
        const int count = std::min(blockFrames, frames - f);
        out.take(filter.audioSpeedFilter(input.data() + static_cast<std::size_t>(f) * 2, count,
                                         f + count >= frames));
    }
    return out;
}

double rms(const std::vector<float>& s, std::size_t firstFrame, std::size_t lastFrame) {
    double sum = 0.0;
    for (std::size_t i = firstFrame * 2; i < lastFrame * 2; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(sum / static_cast<double>((lastFrame - firstFrame) * 2));
}

// A clip whose speed attribute runs the file at `speed`.
struct Clip {
    Clip(double fileSec, double speed) : resource(fileSec), attribute(&resource, false, fileSec, 25.0) {
        if (speed != 1.0) {
            attribute.setConstantSpeed(speed);
        }
    }
    AttrTestResource resource;
    CSpeedAttribute attribute;
};

TEST(AudioSpeedRate, DoubleSpeedTakesEveryOtherFrame) {
    Clip clip(10.0, 2.0);
    AudioSpeedRateInterpolate filter;
    filter.setSpeedAttribute(&clip.attribute);
    filter.initAudioSpeed(0.0);
    const auto input = audiotest::ramp(1000);
    RunOutput out;
    out.take(filter.audioSpeedFilter(input.data(), 1000, false));
    ASSERT_EQ(out.total, 500);
    for (std::size_t k = 0; k < 500; ++k) {
        ASSERT_EQ(out.samples[2 * k], input[2 * (2 * k)]) << k;  // bit-identical: weights 1 and 0
        ASSERT_EQ(out.samples[2 * k + 1], input[2 * (2 * k) + 1]) << k;
    }
    EXPECT_EQ(filter.bufferedFrames(), 0);
    EXPECT_EQ(out.pts, std::vector<long>{0});
}

TEST(AudioSpeedRate, HalfSpeedDoublesTheFramesAndKeepsTheLastInputBuffered) {
    Clip clip(10.0, 0.5);
    AudioSpeedRateInterpolate filter;
    filter.setSpeedAttribute(&clip.attribute);
    filter.initAudioSpeed(0.0);
    const auto input = audiotest::ramp(1000);
    RunOutput out;
    out.take(filter.audioSpeedFilter(input.data(), 1000, false));
    ASSERT_EQ(out.total, 2 * 999);
    for (std::size_t k = 0; k < 999; ++k) {
        for (std::size_t c = 0; c < 2; ++c) {
            const float a = input[2 * k + c];
            const float b = input[2 * (k + 1) + c];
            ASSERT_EQ(out.samples[2 * (2 * k) + c], a) << k;
            ASSERT_FLOAT_EQ(out.samples[2 * (2 * k + 1) + c], 0.5f * a + 0.5f * b) << k;
        }
    }
    EXPECT_EQ(filter.bufferedFrames(), 1);

    // The next block continues from the buffered frame without a gap.
    RunOutput next;
    const auto more = audiotest::ramp(10, 2, 1e-5f, input[2 * 999] + 2e-5f);
    next.take(filter.audioSpeedFilter(more.data(), 10, false));
    EXPECT_EQ(next.pts, std::vector<long>{1998});
    EXPECT_EQ(next.samples[0], input[2 * 999]);
}

TEST(AudioSpeedRate, ConstantSpeedEndsExactlyOnTheClipLength) {
    struct Case {
        double fileSec;
        double speed;
        double inputSec;  // decoded audio may be shorter or longer than the file says
        long expected;
    };
    const Case cases[] = {
        {2.0, 2.0, 2.0, 44100},                           // a 1 s clip
        {0.5, 0.5, 0.5, 44100},                           // a 1 s clip from half a second
        {1.0, 2.0, 0.25, 22050},                          // input ends early: silence makes up the rest
        {1.0, 1.0, 1.0, 44100},  {2.0, 2.0, 3.0, 44100},  // more input than the clip: never longer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Clip clip(c.fileSec, c.speed);
        AudioSpeedRateInterpolate filter;
        filter.setSpeedAttribute(&clip.attribute);
        filter.initAudioSpeed(0.0);
        EXPECT_EQ(filter.getExpectedLength(), c.expected);
        const auto input = audiotest::sine(static_cast<std::size_t>(c.inputSec * 44100), 440.0);
        const RunOutput out = feed(filter, input, 4410);
        EXPECT_EQ(out.total, c.expected);
        EXPECT_EQ(filter.getOutputPosition(), c.expected);
        out.expectContiguousFrom(0);
        // A block after the end yields an empty frame.
        RunOutput late;
        late.take(filter.audioSpeedFilter(input.data(), 100, true));
        EXPECT_EQ(late.total, 0);
    }
}

TEST(AudioSpeedRate, RunStartsAtItsOffset) {
    Clip clip(10.0, 2.0);
    AudioSpeedRateInterpolate filter;
    filter.setSpeedAttribute(&clip.attribute);
    filter.initAudioSpeed(2.5);
    EXPECT_EQ(filter.getOutputPosition(), 110250);
    const auto input = audiotest::ramp(100);
    RunOutput out;
    out.take(filter.audioSpeedFilter(input.data(), 100, false));
    EXPECT_EQ(out.pts, std::vector<long>{110250});
}

// A clip whose speed follows a varying curve (1x, 7x, 1/3x, 1x over the file).
struct CurveClip {
    explicit CurveClip(double fileSec) : resource(fileSec), attribute(&resource, false, fileSec, 25.0) {
        CubicCurve* curve = CreateSpeedCurve(static_cast<int32_t>(fileSec * 1000), 25.0f);
        EXPECT_EQ(SetCurvePreset(curve, 8), 0);
        attribute.setSpeedCurve(curve);
        FreeSpeedCurve(curve);
    }
    AttrTestResource resource;
    CSpeedAttribute attribute;
};

TEST(AudioSpeedRate, CurveRunEndsAtMostOnTheClipLengthAndStopsAtTheCurveEnd) {
    CurveClip clip(2.0);
    ASSERT_TRUE(clip.attribute.isVariableSpeed());
    AudioSpeedRateInterpolate filter;
    filter.setSpeedAttribute(&clip.attribute);
    filter.initAudioSpeed(0.0);
    const long expected = filter.getExpectedLength();
    EXPECT_EQ(expected, static_cast<long>(44100 * clip.attribute.GetDuration()));

    const RunOutput out = feed(filter, audiotest::sine(88200, 300.0), 1024);
    EXPECT_LE(out.total, expected);
    EXPECT_GT(out.total, expected - 4410);  // short by at most a step's rounding
    out.expectContiguousFrom(0);

    // A run from the curve's end meets a segment of no length: zero counts, nothing emitted, and
    // nothing read outside the buffer however much input arrives.
    filter.initAudioSpeed(clip.attribute.GetDuration() - 1e-3);
    const RunOutput tail = feed(filter, audiotest::ramp(3000), 1000);
    EXPECT_LE(tail.total, 45);
}

TEST(AudioSpeedTempoFilter, UnitSpeedPassesBlocksBitIdenticalWithCountingPts) {
    Clip clip(1.0, 1.0);
    AudioSpeedTempoWrap filter;
    filter.setSpeedAttribute(&clip.attribute);
    filter.initAudioSpeed(0.0);
    const auto input = audiotest::ramp(4000);
    const RunOutput out = feed(filter, input, 1024);
    ASSERT_EQ(out.samples.size(), input.size());
    EXPECT_EQ(std::memcmp(out.samples.data(), input.data(), input.size() * sizeof(float)), 0);
    EXPECT_EQ(out.pts, (std::vector<long>{0, 1024, 2048, 3072}));
    EXPECT_EQ(filter.getInputCounter(), 4000);
    EXPECT_EQ(filter.getOutputCounter(), 4000);
}

TEST(AudioSpeedTempoFilter, ConstantTempoPadsAOneSecondClipToExactlyOneSecond) {
    for (const double speed : {2.0, 0.5, 1.25}) {
        SCOPED_TRACE(speed);
        Clip clip(speed, speed);  // every clip lasts 1 s
        AudioSpeedTempoWrap filter;
        filter.setSpeedAttribute(&clip.attribute);
        filter.initAudioSpeed(0.0);
        ASSERT_EQ(filter.getExpectedLength(), 44100);
        const RunOutput out =
            feed(filter, audiotest::sine(static_cast<std::size_t>(speed * 44100), 440.0), 1024);
        EXPECT_EQ(out.total, 44100);
        EXPECT_EQ(filter.getOutputPosition(), 44100);
        out.expectContiguousFrom(0);
        // The clip's last input went through the stretcher: the tone lasts into the last tenth.
        ASSERT_EQ(out.samples.size(), 44100u * 2);
        EXPECT_GT(rms(out.samples, 44100 - 4410, 44100 - 1500), 0.25);
        EXPECT_NEAR(audiotest::estimateFrequencyHz(out.samples, 2, 10000, 30000), 440.0, 5.0);
    }
}

TEST(AudioSpeedTempoFilter, RunStartsAtItsOffset) {
    Clip clip(10.0, 2.0);
    AudioSpeedTempoWrap filter;
    filter.setSpeedAttribute(&clip.attribute);
    filter.initAudioSpeed(2.5);
    EXPECT_EQ(filter.getOutputPosition(), 110250);
    const RunOutput out = feed(filter, audiotest::sine(8192, 440.0), 1024);
    ASSERT_FALSE(out.pts.empty());
    out.expectContiguousFrom(110250);
}

TEST(AudioSpeedTempoFilter, CurveRunFollowsTheCurveWithinTheClipLength) {
    CurveClip clip(2.0);
    AudioSpeedTempoWrap filter;
    filter.setSpeedAttribute(&clip.attribute);
    filter.initAudioSpeed(0.0);
    const long expected = filter.getExpectedLength();
    const RunOutput out = feed(filter, audiotest::sine(88200, 440.0), 1024);
    EXPECT_LE(out.total, expected);
    EXPECT_GT(out.total, expected / 2);
    out.expectContiguousFrom(0);
}

}  // namespace

namespace {

// A beep of `length` seconds every `period` seconds, stereo, from `first` seconds on.
std::vector<float> clicks(double seconds, double period, double first, double length) {
    std::vector<float> s(static_cast<std::size_t>(seconds * 44100) * 2, 0.0f);
    const auto frames = static_cast<std::size_t>(length * 44100);
    for (double t = first; t < seconds; t += period) {
        const auto at = static_cast<std::size_t>(std::lround(t * 44100));
        for (std::size_t i = 0; i < frames && at + i < s.size() / 2; ++i) {
            const float v = 0.8f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / 44100.0f);
            s[(at + i) * 2] = v;
            s[(at + i) * 2 + 1] = v;
        }
    }
    return s;
}

// The frames where the level first passes 0.1 after at least `quietFrames` below it.
std::vector<long> onsets(const std::vector<float>& s, long quietFrames = 4410) {
    std::vector<long> found;
    long quiet = quietFrames;
    for (std::size_t f = 0; f < s.size() / 2; ++f) {
        if (std::fabs(s[f * 2]) > 0.1f) {
            if (quiet >= quietFrames) {
                found.push_back(static_cast<long>(f));
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

}  // namespace

namespace {

// `input` (stereo, `fileSec` long) through the pitch-keeping filter of a clip at a constant `speed`,
// from the clip's start, in blocks of 1024 frames.
RunOutput stretchAtSpeed(const std::vector<float>& input, double fileSec, double speed) {
    Clip clip(fileSec, speed);
    AudioSpeedTempoWrap filter;
    filter.setSpeedAttribute(&clip.attribute);
    filter.initAudioSpeed(0.0);
    return feed(filter, input, 1024);
}

}  // namespace

// Beeps through the stretcher at every offered constant speed come out when their play time is due:
// the mean within 10 ms, none more than 20 ms off (the stretcher's sequences move a single start).
TEST(AudioSpeedTempoFilter, ABeepStartsAtItsPlayTime) {
    for (const double speed : {0.25, 0.33, 0.5, 0.75, 0.9, 1.1, 1.25, 1.5, 2.0, 3.0, 4.0}) {
        SCOPED_TRACE(speed);
        const double fileSec = 8.0 * std::max(1.0, speed);
        const double period = 0.5 * std::max(1.0, speed);
        const RunOutput out = stretchAtSpeed(clicks(fileSec, period, 0.25 * speed, 0.05 * speed), fileSec, speed);
        const std::vector<long> at = onsets(out.samples);
        double sum = 0.0;
        double worst = 0.0;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const double expected = (0.25 * speed + static_cast<double>(i) * period) / speed;
            const double offset = static_cast<double>(at[i]) / 44100.0 - expected;
            sum += offset;
            worst = std::max(worst, std::fabs(offset));
        }
        ASSERT_GT(at.size(), 4u);
        EXPECT_LT(std::fabs(sum / static_cast<double>(at.size())), 0.010);
        EXPECT_LT(worst, 0.020);
    }
}

namespace {

// What a slowed or sped-up beep looks like around its start in the stretched sound `s` (stereo).
struct BeepStart {
    double offsetSec = 0.0;  // where it passes 0.1 against where it is due
    float before = 0.0f;     // the largest sample in the 30 ms before that
    double lowest = 0.0;     // the lowest 1 ms level in the 50 ms after it
};

BeepStart beepStartNear(const std::vector<float>& s, double dueSec) {
    BeepStart b;
    const long frames = static_cast<long>(s.size() / 2);
    const long from = std::max(0L, static_cast<long>((dueSec - 0.04) * 44100));
    long at = -1;
    for (long f = from; f < std::min(frames, static_cast<long>((dueSec + 0.04) * 44100)); ++f) {
        if (std::fabs(s[static_cast<std::size_t>(f) * 2]) > 0.1f) {
            at = f;
            break;
        }
    }
    if (at < 0) {
        b.offsetSec = 1.0;
        return b;
    }
    b.offsetSec = static_cast<double>(at) / 44100.0 - dueSec;
    // The sine starts at 0 and passes 0.1 in its second sample.
    for (long f = std::max(0L, at - 1323); f < at - 2; ++f) {
        b.before = std::max(b.before, std::fabs(s[static_cast<std::size_t>(f) * 2]));
    }
    b.lowest = 1e9;
    for (long w = at; w + 44 <= std::min(frames, at + 2205); w += 22) {
        b.lowest = std::min(b.lowest, rms(s, static_cast<std::size_t>(w), static_cast<std::size_t>(w + 44)));
    }
    return b;
}

}  // namespace

// A 0.3 s beep out of silence every second, slowed and sped up with the pitch kept: each one starts
// on its time (within 5 ms), nothing of it sounds before (no fragment above -40 dB of its level in
// the 30 ms before its start) and it does not dip after (no 1 ms below half its level in the 50 ms
// after), wherever it falls against the stretcher's sequences.
TEST(AudioSpeedTempoFilter, ABeepStartsOnceAndWholeAtItsTime) {
    for (const double speed : {0.25, 0.33, 0.5, 0.75, 1.5, 2.0}) {
        SCOPED_TRACE(speed);
        const double fileSec = 6.0 * std::max(1.0, speed);
        const RunOutput out = stretchAtSpeed(clicks(fileSec, 1.0 + 0.0137, 0.237, 0.3), fileSec, speed);
        int counted = 0;
        for (double start = 0.237; start < fileSec - 0.5; start += 1.0137) {
            SCOPED_TRACE(start);
            const BeepStart b = beepStartNear(out.samples, start / speed);
            EXPECT_NEAR(b.offsetSec, 0.0, 0.005);
            EXPECT_LT(b.before, 0.008f);  // -40 dB of 0.8
            EXPECT_GT(b.lowest, 0.5 * 0.8 / std::sqrt(2.0));
            ++counted;
        }
        EXPECT_GE(counted, 5);
    }
}

// A 1 kHz tone of 0.3 s entering every second over a steady 300 Hz tone as loud (a rise of 3 dB, no
// sharp onset), slowed and sped up with the pitch kept: the new tone reaches half its level when it
// is due, as a sequence first holding it can put it (the mean within 12 ms, none more than 30 ms
// off). The stretcher's reading trails its map to put such starts on time.
TEST(AudioSpeedTempoFilter, AToneEnteringOverAnotherComesInOnTime) {
    for (const double speed : {0.25, 0.5, 2.0}) {
        SCOPED_TRACE(speed);
        const double fileSec = 6.0 * std::max(1.0, speed);
        std::vector<float> input = audiotest::sine(static_cast<std::size_t>(fileSec * 44100), 300.0, 2, 0.25f);
        const std::vector<float> entering = clicks(fileSec, 1.0137, 0.237, 0.3);
        for (std::size_t i = 0; i < input.size(); ++i) {
            input[i] += entering[i] * (0.25f / 0.8f);
        }
        const RunOutput out = stretchAtSpeed(input, fileSec, speed);
        double sum = 0.0;
        double worst = 0.0;
        int counted = 0;
        for (double start = 0.237 + 1.0137; start < fileSec - 0.5; start += 1.0137) {
            const double due = start / speed;
            // The 1 kHz level over 2 ms windows, every 1 ms.
            double reached = 1e9;
            for (auto w = static_cast<long>((due - 0.15) * 44100); w < static_cast<long>((due + 0.1) * 44100); w += 44) {
                double re = 0.0;
                double im = 0.0;
                for (long f = w; f < w + 88; ++f) {
                    const double a = 2.0 * M_PI * 1000.0 * static_cast<double>(f) / 44100.0;
                    re += out.samples[static_cast<std::size_t>(f) * 2] * std::cos(a);
                    im += out.samples[static_cast<std::size_t>(f) * 2] * std::sin(a);
                }
                if (2.0 * std::sqrt(re * re + im * im) / 88.0 > 0.125) {
                    reached = static_cast<double>(w) / 44100.0 - due;
                    break;
                }
            }
            sum += reached;
            worst = std::max(worst, std::fabs(reached));
            ++counted;
        }
        ASSERT_GE(counted, 4);
        EXPECT_LT(std::fabs(sum / counted), 0.012);
        EXPECT_LT(worst, 0.030);
    }
}

namespace {

// A clip whose speed follows `shape` (a preset or the hand-drawn curve).
struct ShapedClip {
    ShapedClip(double fileSec, int shape) : resource(fileSec), attribute(&resource, false, fileSec, 25.0) {
        CubicCurve* curve = CreateSpeedCurve(static_cast<int32_t>(fileSec * 1000), 25.0f);
        EXPECT_EQ(fwtest::ShapeSpeedCurve(curve, shape), 0);
        attribute.setSpeedCurve(curve);
        FreeSpeedCurve(curve);
    }
    AttrTestResource resource;
    CSpeedAttribute attribute;
};

}  // namespace

// Along every varying curve the sound of each source moment comes out when the speed model plays
// that moment, the map the pictures follow: the mean within 10 ms, none more than 20 ms off, from
// the clip's start, from a run started in its middle (a seek) and on a clip whose start is trimmed
// off (its runs count from the trimmed start), from the run's third tenth of a second of media on.
TEST(AudioSpeedTempoFilter, ABeepStartsAtItsPlayTimeAlongEveryCurve) {
    constexpr double kFileSec = 10.0;
    const std::vector<float> input = clicks(kFileSec, 0.5, 0.25, 0.12);
    for (const int shape : fwtest::VaryingSpeedCurves()) {
        for (const double startFile : {0.0, 4.37, -1.0}) {
            const bool trimmed = startFile < 0.0;
            SCOPED_TRACE(fwtest::SpeedCurveName(shape) +
                         (trimmed ? std::string(" trimmed") : " from " + std::to_string(startFile)));
            ShapedClip clip(kFileSec, shape);
            ASSERT_TRUE(clip.attribute.isVariableSpeed());
            if (trimmed) {
                // A third of the played clip off its start.
                ASSERT_TRUE(clip.attribute.Cut(clip.attribute.playDuration() / 3.0, 0.0));
            }
            AudioSpeedTempoWrap filter;
            filter.setSpeedAttribute(&clip.attribute);
            const double cutStart = clip.attribute.getHandledCuttedStart();
            const double startPlay = trimmed ? 0.0 : clip.attribute.fileTimeToPlayTime(startFile, false);
            filter.initAudioSpeed(startPlay);
            const double firstFile = clip.attribute.playTimeToFileTime(cutStart + startPlay);
            const auto from = static_cast<std::size_t>(firstFile * 44100);
            const std::vector<float> rest(input.begin() + static_cast<std::ptrdiff_t>(from * 2), input.end());
            const RunOutput out = feed(filter, rest, 1024);
            // At 7x the half second between two beeps passes in 70 ms.
            const std::vector<long> at = onsets(out.samples, 1100);
            double sum = 0.0;
            double worst = 0.0;
            std::size_t counted = 0;
            std::string offsets;
            for (double beep = 0.25; beep < kFileSec - 0.3; beep += 0.5) {
                // The sounds of a run's first tenths of a second of media on a slow piece may come
                // early: the run has no earlier output to put them later with.
                if (beep < firstFile + (startFile == 0.0 ? 0.05 : 0.2)) {
                    continue;
                }
                const double due = clip.attribute.fileTimeToPlayTime(beep, false) - cutStart - startPlay;
                double nearest = 1e9;
                for (const long a : at) {
                    const double t = static_cast<double>(a) / 44100.0;
                    nearest = std::fabs(t - due) < std::fabs(nearest - due) ? t : nearest;
                }
                sum += nearest - due;
                worst = std::max(worst, std::fabs(nearest - due));
                ++counted;
                offsets += " " + std::to_string(beep).substr(0, 4) + ":" +
                           std::to_string(std::lround((nearest - due) * 1000));
            }
            ASSERT_GT(counted, 3u);
            const double mean = sum / static_cast<double>(counted);
            std::printf("%s from %.2f s of the file: mean %+.1f ms, worst %.1f ms\n",
                        fwtest::SpeedCurveName(shape).c_str(), firstFile, mean * 1000.0, worst * 1000.0);
            EXPECT_LT(std::fabs(mean), 0.010) << "ms off by file second:" << offsets;
            EXPECT_LT(worst, 0.020) << "ms off by file second:" << offsets;
        }
    }
}

// Eight short beeps at every offered speed above 1x with the pitch kept: each one is heard at its
// time, with some length, however the stretcher's sequences fall on it (the beeps lie at uneven
// places against the sequences' grid).
TEST(AudioSpeedTempoFilter, EveryShortBeepIsHeardUpToFourTimesFaster) {
    for (const double speed : {1.25, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0}) {
        SCOPED_TRACE(speed);
        constexpr double kFileSec = 6.0;
        constexpr double kBeepSec = 0.05;
        std::vector<float> input(static_cast<std::size_t>(kFileSec * 44100) * 2, 0.0f);
        std::vector<double> starts;
        for (int i = 0; i < 8; ++i) {
            starts.push_back(0.3 + 0.6 * i + 0.037 * (i * i % 5));
            const auto at = static_cast<std::size_t>(starts.back() * 44100);
            for (std::size_t k = 0; k < static_cast<std::size_t>(kBeepSec * 44100); ++k) {
                const float v =
                    0.8f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(k) / 44100.0f);
                input[(at + k) * 2] = v;
                input[(at + k) * 2 + 1] = v;
            }
        }
        const RunOutput out = stretchAtSpeed(input, kFileSec, speed);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const double due = starts[i] / speed;
            // How long the level stays above 0.1 near the beep's time, and where it first does.
            long loud = 0;
            long first = -1;
            const auto from = static_cast<std::size_t>(std::max(0.0, due - 0.03) * 44100);
            const auto to = std::min(out.samples.size() / 2, static_cast<std::size_t>((due + 0.06) * 44100));
            for (std::size_t f = from; f < to; ++f) {
                if (std::fabs(out.samples[f * 2]) > 0.1f) {
                    first = first < 0 ? static_cast<long>(f) : first;
                    ++loud;
                }
            }
            EXPECT_GT(loud, 0.008 * 44100) << "beep " << i << " at " << due << " s";
            if (first >= 0) {
                EXPECT_NEAR(static_cast<double>(first) / 44100.0, due, 0.020) << "beep " << i;
            }
        }
    }
}
