// The export window's FLAC measurement off the GUI thread, over a real project's sound: the figure
// that arrives answers the latest request only, and an estimator that goes while it measures
// reports nothing afterwards.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ExportWindowFixture.h"
#include "bridge/LosslessSizeEstimator.h"
#include "encoder/LosslessSizeProbe.h"

namespace {

class LosslessSizeEstimatorTest : public ExportWindowFixture {
protected:
    // A project of 30 s of white noise: its FLAC size follows the number of samples.
    void PutNoise() {
        StartProject();
        const std::string clip = scratch / "noise.wav";
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "anoisesrc=color=white:amplitude=0.5:sample_rate=44100",
                                       "-t", "30", "-ac", "2", "-c:a", "pcm_s16le", clip}));
        ImportAndDrop(clip);
    }
    static void SpinFor(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
};

TEST_F(LosslessSizeEstimatorTest, OnlyTheLatestRequestIsAnsweredAndAGoneEstimatorIsSilent) {
    PutNoise();
    const LosslessProbeSettings fast{48000, 2, 5};
    const LosslessProbeSettings slow{32000, 2, 5};
    std::atomic<bool> keep{false};
    const LosslessProbeResult direct = LosslessSizeProbe(timeline()->c_timeline()).measure(slow, keep);
    ASSERT_TRUE(direct.ok);

    int readies = 0;
    auto estimator = std::make_unique<LosslessSizeEstimator>(timeline(), QSize(160, 120), [&readies] { ++readies; });
    EXPECT_FALSE(estimator->pending());
    estimator->request(fast);
    EXPECT_TRUE(estimator->pending());
    EXPECT_FALSE(estimator->result().has_value());
    // Without the event loop running, the 48 kHz measurement (well under a second) ends and its
    // result waits in the queue when the 32 kHz request comes: it must be dropped.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    estimator->request(slow);
    ASSERT_TRUE(SpinUntil([&] { return !estimator->pending(); }, 60000));
    SpinFor(300);
    EXPECT_EQ(readies, 1);
    ASSERT_TRUE(estimator->result().has_value());
    EXPECT_NEAR(static_cast<double>(estimator->result()->fileBytes()), static_cast<double>(direct.fileBytes()),
                direct.fileBytes() * 0.01)
        << "the 32 kHz figure, not the 48 kHz one (half as much again)";
    // Asking again for the same settings keeps the figure; a request cancelled by the next one
    // gives way to it.
    estimator->request(slow);
    EXPECT_FALSE(estimator->pending());
    EXPECT_TRUE(estimator->result().has_value());
    estimator->request(LosslessProbeSettings{44100, 2, 0});
    estimator->request(fast);
    ASSERT_TRUE(SpinUntil([&] { return !estimator->pending(); }, 60000));
    EXPECT_EQ(readies, 2);
    ASSERT_TRUE(estimator->result().has_value());
    EXPECT_GT(estimator->result()->fileBytes(), direct.fileBytes() * 1.3) << "the 48 kHz figure";

    // Gone while it measures: nothing reaches the callback afterwards.
    estimator->request(LosslessProbeSettings{48000, 2, 8});
    estimator.reset();
    SpinFor(500);
    EXPECT_EQ(readies, 2);
}

}  // namespace
