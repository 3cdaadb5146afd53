// The export names, the settings view over the real encoder's settings, and the export wrapper:
// reports fed through its engine callbacks in a forced order, and real exports of a generated clip
// read back with ffprobe.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BridgeMediaSupport.h"
#include "util/MainThread.h"
#include "bridge/MediaEncoderNames.h"
#include "bridge/MediaEncoderWrapper.h"
#include "encoder/IEncoder.h"
#include "encoder/IEncoderProfile.h"
#include "gl/GlTestSupport.h"
#include "support/SpawnCapture.h"

namespace {


// Everything the wrapper told its delegate, with the wrapper's status at each call.
class RecordingDelegate : public MediaEncoderDelegate {
public:
    // The two verdicts and their messages stay apart, so a test can tell a run whose video
    // succeeded and whose audio failed from one where the flags were swapped.
    struct Finish {
        bool videoOk;
        QString videoMessage;
        bool audioOk;
        QString audioMessage;
    };
    // Reading the status inside the call records what the wrapper had already become when it
    // notified, which a check made after the run could no longer show.
    void encodingStart(MediaEncoderWrapper* encoder) override {
        EXPECT_TRUE(IsGuiThread());
        events.push_back("start");
        statuses.push_back(encoder->status());
        wrappers.push_back(encoder);
    }
    // The expectation on the thread matters as much as the values: the vectors have no lock, so
    // they rely on the callbacks running on the thread that also reads them.
    void encodingProcess(MediaEncoderWrapper* encoder, double p, double fps) override {
        EXPECT_TRUE(IsGuiThread());
        events.push_back("progress");
        progress.push_back(p);
        lastFps = fps;
        statuses.push_back(encoder->status());
    }
    void encodingFinish(MediaEncoderWrapper* encoder, bool v, const QString& vmsg, bool a,
                        const QString& amsg) override {
        EXPECT_TRUE(IsGuiThread());
        events.push_back("finish");
        finishes.push_back({v, vmsg, a, amsg});
        statuses.push_back(encoder->status());
    }

    // events and statuses grow by one entry in all three callbacks, so the same index in both
    // describes the same call. The other vectors grow in their own callback and must not be
    // indexed by event number.
    std::vector<std::string> events;
    std::vector<unsigned> statuses;
    std::vector<double> progress;
    std::vector<Finish> finishes;
    std::vector<MediaEncoderWrapper*> wrappers;
    // A negative start value shows that no progress report has arrived yet.
    double lastFps = -1.0;
};

class ExportWrapperTest : public ::testing::Test {
protected:
    // The context check comes first because it may skip the test, and then the timeline and the
    // delegate stay null. The dispatcher has to be in place before a test sends a report from
    // another thread.
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        InstallMainThreadDispatcher();
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        delegate = std::make_shared<RecordingDelegate>();
    }
    // Pending events run while the dispatcher is still installed and the fixture's members still
    // exist, so a report left over from a test cannot spill into the next one.
    void TearDown() override {
        QCoreApplication::processEvents();
        RemoveMainThreadDispatcher();
    }
    // The source carries a raw timeline pointer, so the caller has to keep the timeline alive for
    // as long as a wrapper uses it.
    MediaEncoderSource Source(MainTimeline* t) {
        MediaEncoderSource source;
        source.timeline = t;
        source.background = QColor(0, 0, 0);
        source.frameRate = {25, 1};
        return source;
    }

    std::unique_ptr<MainTimeline> timeline;  // empty: nothing is encoded from it
    // This is the owning reference. One test resets it and sees the object die while a wrapper
    // made with it lives on, so a wrapper does not keep its delegate alive.
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST(ExportNames, TablesAndExtensions) {
    const std::vector<std::pair<int, const char*>> extensions = {
        {0, "mp4"}, {1, "mkv"}, {2, "avi"}, {3, "webm"}, {4, "gif"}, {5, "mp3"}, {6, "m4a"},
        {7, "wav"}, {8, "flac"}, {9, "ac3"}, {10, "ogg"}, {11, ""}, {12, ""}, {-1, ""}, {95, ""}};
    for (const auto& [index, extension] : extensions) {
        EXPECT_EQ(GetOutputFileExtension(index), QString::fromLatin1(extension)) << index;
    }
    EXPECT_EQ(GetOutputFormatName(0), "MP4");
    EXPECT_EQ(GetOutputFormatName(10), "OGG");
    EXPECT_EQ(GetOutputFormatName(11), "");
    EXPECT_EQ(GetVideoCodecName(0), "AVC (H.264)");
    EXPECT_EQ(GetVideoCodecName(6), "GIF");
    // "None" sits at the end of the video table but at index 0 of the audio table, so an index
    // from one must not be used with the other.
    EXPECT_EQ(GetVideoCodecName(7), "None");
    EXPECT_EQ(GetAudioCodecName(0), "None");
    EXPECT_EQ(GetAudioCodecName(6), "VORBIS");
    // Beyond each table, and below it.
    for (int index : {-1, 13, 100}) {
        EXPECT_EQ(GetOutputFormatName(index), "") << index;
        EXPECT_EQ(GetVideoCodecName(index), "") << index;
        EXPECT_EQ(GetAudioCodecName(index), "") << index;
    }
}

TEST_F(ExportWrapperTest, SettingsViewConvertsFormatsAndAcceleration) {
    auto wrapper = MediaEncoderWrapper::create(delegate, Source(timeline.get()), QSizeF(320.7, 240.2), false);
    MediaEncoderProfile* view = wrapper->getProfile();
    ASSERT_EQ(view, wrapper->getProfile()) << "one settings view per wrapper";
    IEncoderProfile* engine = wrapper->EncoderInst()->getProfile();
    // The view and the engine must share one settings object, because the checks below write
    // through one side and read through the other.
    ASSERT_EQ(view->profile(), engine);

    // The view speaks in the indexes of the extension table, the engine in its own constants: 6 is
    // m4a, 7 is wav, 3 is webm and 0 is mp4. Both directions are tried, since each needs its own
    // conversion.
    view->setOutputFmt(6);
    EXPECT_EQ(engine->outputFormat(), EXPORT_FORMAT_M4A);
    engine->setOutputFormat(EXPORT_FORMAT_WAV);
    EXPECT_EQ(view->getOutputFmt(), 7);
    engine->setOutputFormat(EXPORT_FORMAT_WEBM);
    EXPECT_EQ(view->getOutputFmt(), 3);
    view->setOutputFmtForce(0);
    EXPECT_EQ(engine->outputFormat(), EXPORT_FORMAT_MP4);
    for (int index : view->supportedVideoFormat()) {
        // The two ranges meet at 4 and 5, so together they accept 0 to 10, exactly the indexes
        // that have a file extension. An engine format without an index would show up here as a
        // number outside them.
        EXPECT_TRUE((index >= 0 && index <= 4) || (index >= 5 && index <= 10)) << index;
    }

    view->setHardwareAccel(0);
    EXPECT_EQ(engine->hardwareAccel(), HW_ACCEL_NONE);
    EXPECT_EQ(view->getHardwareAccel(), 0);

    // Letters outside ASCII take two bytes in UTF-8, so a conversion through a one-byte encoding
    // on either leg would change the text that comes back.
    view->setOutputDir(QStringLiteral("/tmp/ünïcode"));
    view->setOutputName(QStringLiteral("Démo"));
    EXPECT_EQ(view->getOutputDir(), QStringLiteral("/tmp/ünïcode"));
    EXPECT_EQ(view->getOutputName(), QStringLiteral("Démo"));

    // The channel entries follow the engine's list, names converted from UTF-8.
    const auto engineChannels = engine->supportedChannelLayouts();
    const std::vector<AudioChannelWrapper> channels = view->supportedAudioChannels();
    // Both lists are indexed together below and back() is called on one, so a wrong size or an
    // empty list has to end the test here.
    ASSERT_EQ(channels.size(), engineChannels.size());
    ASSERT_FALSE(channels.empty());
    for (size_t i = 0; i < channels.size(); ++i) {
        EXPECT_EQ(channels[i].channel(), engineChannels[i].first);
        EXPECT_EQ(channels[i].name(), QString::fromStdString(engineChannels[i].second));
    }
    // The value is taken from the engine's own list, so the setter is tried with a layout the
    // engine says it supports.
    view->setAudioChannels(channels.back().channel());
    EXPECT_EQ(view->getAudioChannels(), channels.back().channel());
}

TEST_F(ExportWrapperTest, ReportsFromAnEngineThreadKeepTheirOrderAndSetTheStatus) {
    auto wrapper = MediaEncoderWrapper::create(delegate, Source(timeline.get()), QSizeF(320, 240), false);
    EXPECT_EQ(wrapper->status(), MediaEncoderWrapper::Ready);
    // The status is set by hand because no real export is started here. The start report then has
    // a state to move on from, and the first recorded status shows that it became Encoding.
    wrapper->setStatus(MediaEncoderWrapper::StartAsked);
    // The callbacks take an untyped pointer that owns nothing. The local shared pointer keeps the
    // wrapper alive until the thread has been joined.
    void* user = wrapper.get();
    std::thread engine([user] {
        MediaEncoderWrapper::EngineStart(user);
        for (int i = 1; i <= 5; ++i) {
            // The reported progress runs from 0.1 to 0.5. The 99.0 appears nowhere in what the
            // delegate records, while the 12.5 arrives as its frame rate.
            MediaEncoderWrapper::EngineProgress(user, i / 10.0, 99.0, 12.5);
        }
        // Video succeeds and audio fails, so the checks on the finish entry would notice the two
        // flags changing places.
        MediaEncoderWrapper::EngineFinish(user, true, std::string(), false, std::string());
    });
    // After the join all seven reports have been made, yet this thread has not run its event loop,
    // so an empty event list proves that they were queued and not delivered from the engine
    // thread.
    engine.join();
    EXPECT_TRUE(delegate->events.empty()) << "nothing reaches the delegate off the GUI thread";
    // The finish report is sent last, so once it has arrived the start and the five progress
    // reports must have come before it if the order holds.
    ASSERT_TRUE(SpinUntil([&] { return !delegate->finishes.empty(); }));
    const std::vector<std::string> expected = {"start",    "progress", "progress", "progress",
                                               "progress", "progress", "finish"};
    EXPECT_EQ(delegate->events, expected);
    EXPECT_EQ(delegate->statuses.front(), MediaEncoderWrapper::Encoding);
    EXPECT_EQ(delegate->statuses.back(), MediaEncoderWrapper::Finished);
    EXPECT_EQ(delegate->progress, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}));
    EXPECT_EQ(delegate->lastFps, 12.5);
    EXPECT_EQ(delegate->wrappers.front(), wrapper.get());
    // Empty engine messages arrive as two empty strings.
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_TRUE(delegate->finishes[0].videoMessage.isEmpty());
    // A null QString also counts as empty, so this second check is what tells an empty message
    // from a missing one.
    EXPECT_FALSE(delegate->finishes[0].videoMessage.isNull());
    EXPECT_TRUE(delegate->finishes[0].audioMessage.isEmpty());
    EXPECT_TRUE(delegate->finishes[0].videoOk);
    EXPECT_FALSE(delegate->finishes[0].audioOk);
}

// The callback is made from the test's own thread and the result is read on the next line without
// spinning, so a report that was queued here would fail the test.
TEST_F(ExportWrapperTest, AReportOnTheGuiThreadRunsBeforeTheCallReturns) {
    auto wrapper = MediaEncoderWrapper::create(delegate, Source(timeline.get()), QSizeF(320, 240), false);
    MediaEncoderWrapper::EngineFinish(wrapper.get(), false, "None video.", true, "");
    ASSERT_EQ(delegate->finishes.size(), 1u);
    EXPECT_EQ(delegate->finishes[0].videoMessage, "None video.");
    EXPECT_EQ(wrapper->status(), MediaEncoderWrapper::Finished);
}

TEST_F(ExportWrapperTest, AQueuedReportKeepsTheWrapperAliveAndAGoneDelegateGetsNothing) {
    auto wrapper = MediaEncoderWrapper::create(delegate, Source(timeline.get()), QSizeF(320, 240), false);
    std::weak_ptr<MediaEncoderWrapper> watch = wrapper;
    void* user = wrapper.get();
    // The join finishes within this statement, so the report is already waiting when the wrapper
    // is released below.
    std::thread([user] { MediaEncoderWrapper::EngineStart(user); }).join();
    wrapper.reset();
    EXPECT_FALSE(watch.expired()) << "the queued report holds the wrapper";
    // The reference goes away once the report has run. The single "start" recorded afterwards
    // shows that it was delivered and not dropped together with the wrapper.
    ASSERT_TRUE(SpinUntil([&] { return watch.expired(); }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start"}));

    // A delegate released before its report runs receives nothing; the status still changes.
    auto second = MediaEncoderWrapper::create(delegate, Source(timeline.get()), QSizeF(320, 240), false);
    void* secondUser = second.get();
    std::thread([secondUser] { MediaEncoderWrapper::EngineFinish(secondUser, true, "", true, ""); }).join();
    std::weak_ptr<RecordingDelegate> gone = delegate;
    // The weak pointer expires at once, which proves that neither the second wrapper nor its
    // queued report holds the delegate.
    delegate.reset();
    EXPECT_TRUE(gone.expired());
    ASSERT_TRUE(SpinUntil([&] { return second->status() == MediaEncoderWrapper::Finished; }));
}

class RealExportTest : public ExportWrapperTest {
protected:
    void SetUp() override {
        ExportWrapperTest::SetUp();
        // A skip or a fatal failure in the base only leaves the base's SetUp, so it has to be
        // asked for here before more work is done.
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        // Exports get their own subfolder, apart from the clip that is generated in the folder
        // above it.
        out = std::filesystem::path(folder.Path()) / "out";
        std::filesystem::create_directories(out);
    }
    // A wrapper writing "<name>.mp4" into out/ from `clip`.
    std::shared_ptr<MediaEncoderWrapper> Prepare(bridgetest::ClipTimeline& clip, const QString& name) {
        auto wrapper = MediaEncoderWrapper::create(delegate, Source(clip.timeline.get()), QSizeF(320, 240), false);
        MediaEncoderProfile* view = wrapper->getProfile();
        view->setOutputFmtForce(0);
        view->setOutputDir(QString::fromStdString(out.string()));
        view->setOutputName(name);
        return wrapper;
    }

    fwtest::TempFolder folder;
    std::filesystem::path out;
};

TEST_F(RealExportTest, ATwoSecondTimelineExportsAnMp4OfTwoSeconds) {
    // The clip is declared before the wrapper and so is destroyed after it, which keeps the
    // timeline behind the wrapper's raw pointer valid until the end.
    bridgetest::ClipTimeline clip;
    ASSERT_TRUE(clip.Build(folder.Path(), 2.0));
    auto wrapper = Prepare(clip, "Demo");
    wrapper->startEncoding();
    // This can be checked without a race: the engine's start report changes the status only when
    // this thread runs its events, which first happens in the wait below.
    EXPECT_EQ(wrapper->status(), MediaEncoderWrapper::StartAsked);
    ASSERT_TRUE(SpinUntil([&] { return !delegate->finishes.empty(); }, 120000));
    EXPECT_EQ(wrapper->status(), MediaEncoderWrapper::Finished);
    ASSERT_FALSE(delegate->events.empty());
    EXPECT_EQ(delegate->events.front(), "start");
    EXPECT_EQ(delegate->statuses.front(), MediaEncoderWrapper::Encoding);
    EXPECT_EQ(delegate->events.back(), "finish");
    ASSERT_TRUE(delegate->finishes[0].videoOk) << delegate->finishes[0].videoMessage.toStdString();
    ASSERT_TRUE(delegate->finishes[0].audioOk) << delegate->finishes[0].audioMessage.toStdString();
    // With fewer than two reports the comparison loop below would run no round and pass without
    // checking anything.
    ASSERT_GE(delegate->progress.size(), 2u);
    EXPECT_DOUBLE_EQ(delegate->progress.back(), 1.0);
    for (size_t i = 0; i + 1 < delegate->progress.size(); ++i) {
        EXPECT_LE(delegate->progress[i], delegate->progress[i + 1]) << "progress never falls";
    }

    const std::string file = (out / "Demo.mp4").string();
    ASSERT_TRUE(std::filesystem::exists(file));
    // The output options strip the section wrapper and the key, leaving a bare number that
    // std::stod can read.
    auto probed = fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                      "default=nw=1:nk=1", file});
    ASSERT_TRUE(probed.has_value());
    // The tolerance of 0.1 seconds is two and a half frames at 25 frames per second, which leaves
    // room for container rounding.
    EXPECT_NEAR(std::stod(*probed), 2.0, 0.1);
}

TEST_F(RealExportTest, AStopDuringALongExportFinishesWithoutAFile) {
    bridgetest::ClipTimeline clip;
    ASSERT_TRUE(clip.Build(folder.Path(), 20.0));
    auto wrapper = Prepare(clip, "Long");
    wrapper->startEncoding();
    // Waiting for a first progress report makes sure that the stop meets a running encode and not
    // one that has yet to begin. The clip's 20 seconds leave time for that.
    ASSERT_TRUE(SpinUntil([&] { return !delegate->progress.empty(); }, 60000));
    wrapper->stopEncoding();
    EXPECT_EQ(wrapper->status(), MediaEncoderWrapper::StopAsked);
    ASSERT_TRUE(SpinUntil([&] { return !delegate->finishes.empty(); }, 60000));
    EXPECT_EQ(wrapper->status(), MediaEncoderWrapper::Finished);
    EXPECT_EQ(delegate->events.back(), "finish");
    // The file is looked for only after the finish report, since a stop is a request and the
    // engine may still be writing until then.
    EXPECT_FALSE(std::filesystem::exists(out / "Long.mp4"));
    // The release comes after the finish report. From then on the wrapper has no encoder to hand
    // out, so a pointer fetched earlier must not be used again.
    wrapper->cppRelease();
    EXPECT_EQ(wrapper->EncoderInst(), nullptr);
}

}  // namespace
