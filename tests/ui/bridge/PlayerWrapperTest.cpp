// The player wrapper over the real engine player (EGL surfaceless, silent audio sink) and a real
// timeline of a generated clip: playback reports, the seek-record filter and the stop flag fed
// through the wrapper's engine callbacks in forced orders, histogram paths, the control mask, the
// screenshot's size rules, and the deferred pool of callback records on an injected clock.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BridgeMediaSupport.h"
#include "bridge/DeferredUserDataPool.h"
#include "util/MainThread.h"
#include "bridge/MediaPlayerWrapper.h"
#include "gl/EglGLDevice.h"
#include "gl/GlTestSupport.h"
#include "player/IPlayer.h"

namespace {


// Marker times (seconds) of fed reports, far beyond anything the real player reports.
constexpr double kFirstSeekReport = 777.0;
constexpr double kSecondSeekReport = 778.0;
constexpr double kNoSeekReport = 779.0;

class RecordingPlayerDelegate : public MediaPlayerDelegate {
public:
    void onTimeChanged3(MediaPlayerWrapper*, double current, double total) override {
        EXPECT_TRUE(IsGuiThread());
        times.push_back(current);
        totals.push_back(total);
    }
    void onFileTimeChanged3(MediaPlayerWrapper*, double current, double) override { fileTimes.push_back(current); }
    void onStateChanged(MediaPlayerWrapper*, int state) override {
        EXPECT_TRUE(IsGuiThread());
        states.push_back(state);
        stateTimes.push_back(times.empty() ? -1.0 : times.back());
    }
    void onAspectChanged(MediaPlayerWrapper*, double aspect, bool) override { aspects.push_back(aspect); }
    void onFileChoosed(MediaPlayerWrapper*, BlockResource*, bool) override {}
    void onExportAvalibleChanged(MediaPlayerWrapper* player) override {
        exportChanges.push_back({player->haveVideo(), player->haveAudio()});
    }
    void onLongRunningMsg(MediaPlayerWrapper*, double progress, bool finish) override {
        std::lock_guard<std::mutex> guard(progressLock);
        progress_.push_back({progress, finish});
    }
    void onHistogramPaint(MediaPlayerWrapper*, const QPainterPath& r, const QPainterPath& g,
                          const QPainterPath& b) override {
        EXPECT_TRUE(IsGuiThread());
        histograms.push_back({r, g, b});
    }
    void onFullScreenExited(MediaPlayerWrapper*) override {}
    void showGeomotryEditor() override {}
    void hiddenGeomotryEditor() override {}
    void showRefLines() override {}

    // Whether a time report of `ms` arrived.
    bool sawTime(double ms) const { return std::find(times.begin(), times.end(), ms) != times.end(); }

    std::vector<double> times;
    std::vector<double> totals;
    std::vector<double> fileTimes;
    std::vector<int> states;
    std::vector<double> stateTimes;
    std::vector<double> aspects;
    std::vector<std::pair<bool, bool>> exportChanges;
    std::mutex progressLock;
    std::vector<std::pair<double, bool>> progress_;
    std::vector<std::vector<QPainterPath>> histograms;
};

// A clip of the timeline as the editors bind it.
class ClipObject : public PlayerMediaObject {
public:
    explicit ClipObject(GraphicItem* block) : block_(block) {}
    GraphicItem* c_pointer() const override { return block_; }

private:
    GraphicItem* block_;
};

class PlayerWrapperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folder = new fwtest::TempFolder(); }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        InstallMainThreadDispatcher();
        ASSERT_TRUE(clip.Build(folder->Path(), 2.0));
    }
    void TearDown() override {
        if (player != nullptr) {
            player->stop();
            player->prepareRemove();
            player.reset();
        }
        DeferredUserDataPool::instance().setClock(nullptr);
        QCoreApplication::processEvents();
        RemoveMainThreadDispatcher();
    }

    // The main player over the clip's timeline, its view given a size as a shown view would.
    void MakeMainPlayer() {
        player = MediaPlayerWrapper::initMainPlayer(nullptr, &delegate, PlayerEngineContext{},
                                                    clip.timeline.get());
        ASSERT_NE(player->mainDevice(), nullptr);
        EglGLDevice* device = player->mainDevice()->getDisplayDevice();
        ASSERT_NE(device, nullptr);
        ViewFrameState frame;
        frame.width = 160;
        frame.height = 120;
        device->setFrame(frame);
    }
    // Binds the whole timeline (the content report follows at once).
    void BindTimeline() { player->setTimelineClip(clip.timeline.get(), nullptr); }
    // Feeds one time report of `seconds` carrying `seekRecord` from an engine thread.
    void FeedTime(void* seekRecord, double seconds) {
        void* record = player->timeRecord();
        std::thread([record, seekRecord, seconds] {
            MediaPlayerWrapper::EngineTime(record, seekRecord, seconds, 2.0, -1.0, -1.0);
        }).join();
    }
    // Lets every queued report run.
    static void Drain() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    static fwtest::TempFolder* folder;
    double clockNow = 1.0e9;  // the pool's clock where a test sets it
    bridgetest::ClipTimeline clip;
    RecordingPlayerDelegate delegate;
    std::shared_ptr<MediaPlayerWrapper> player;
};

fwtest::TempFolder* PlayerWrapperTest::folder = nullptr;

TEST_F(PlayerWrapperTest, PlaysTheTimelineToItsEndAndShowsItsPicture) {
    MakeMainPlayer();
    BindTimeline();
    ASSERT_EQ(delegate.exportChanges.size(), 1u) << "the content report runs inside the binding";
    EXPECT_EQ(delegate.exportChanges[0], std::make_pair(true, true));
    EXPECT_NEAR(player->getTotalTime3(), 2000.0, 50.0);
    player->seek(0.0);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(SpinUntil(
        [&] { return std::find(delegate.states.begin(), delegate.states.end(), 2) != delegate.states.end(); }, 20000));
    ASSERT_FALSE(delegate.states.empty());
    EXPECT_EQ(delegate.states.front(), 0) << "playing first";
    ASSERT_GE(delegate.times.size(), 5u);
    EXPECT_TRUE(std::is_sorted(delegate.times.begin(), delegate.times.end())) << "times rise while playing";
    EXPECT_NEAR(delegate.times.back(), 2000.0, 120.0);
    EXPECT_NEAR(delegate.totals.back(), 2000.0, 50.0);
    EXPECT_EQ(delegate.fileTimes.size(), delegate.times.size());
    {
        std::lock_guard<std::mutex> guard(delegate.progressLock);
        EXPECT_FALSE(delegate.progress_.empty()) << "the source rebuild is announced";
    }

    // The screenshot at the device's own size shows testsrc2's colours, not black.
    const QImage shot = player->takeScreenshot(QSizeF(-1, -1));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(160, 120));
    int coloured = 0;
    int hues[6] = {};
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            if (c.saturation() > 100 && c.value() > 80) {
                ++coloured;
                ++hues[std::clamp(c.hue() / 60, 0, 5)];
            }
        }
    }
    EXPECT_GT(coloured, 200) << "saturated pixels of the test picture";
    EXPECT_GE(std::count_if(std::begin(hues), std::end(hues), [](int n) { return n > 5; }), 3) << "several hues";
}

TEST_F(PlayerWrapperTest, ReportsOfASupersededSeekAreDroppedInTimelineModeOnly) {
    MakeMainPlayer();
    BindTimeline();
    player->seek(500.0);
    SeekUserData* first = player->seekRecord();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mode.load(), MediaPlayerWrapper::TimelineMode);
    EXPECT_EQ(first->time, 500.0);
    player->seek(700.0);
    SeekUserData* second = player->seekRecord();
    ASSERT_NE(second, first);
    EXPECT_TRUE(player->isCurrSeekData(second));
    EXPECT_FALSE(player->isCurrSeekData(first));
    EXPECT_TRUE(DeferredUserDataPool::instance().holds(first)) << "the superseded record waits in the pool";

    FeedTime(first, kFirstSeekReport);
    FeedTime(second, kSecondSeekReport);
    FeedTime(nullptr, kNoSeekReport);
    ASSERT_TRUE(SpinUntil([&] { return delegate.sawTime(kNoSeekReport * 1000.0); }));
    Drain();
    EXPECT_FALSE(delegate.sawTime(kFirstSeekReport * 1000.0));
    EXPECT_TRUE(delegate.sawTime(kSecondSeekReport * 1000.0));

    // Bound to a clip, the current record turns to clip mode, and a superseded clip-mode record
    // no longer holds its reports back.
    player->setTimelineClip(clip.timeline.get(), clip.block);
    EXPECT_TRUE(player->isClipPlayer());
    EXPECT_EQ(second->mode.load(), MediaPlayerWrapper::ClipMode);
    EXPECT_EQ(second->time, 0.0);
    player->seek(100.0);
    FeedTime(second, kFirstSeekReport);
    ASSERT_TRUE(SpinUntil([&] { return delegate.sawTime(kFirstSeekReport * 1000.0); }));
}

TEST_F(PlayerWrapperTest, NoReportReachesTheDelegateAfterStopAlsoNoneQueuedBefore) {
    MakeMainPlayer();
    BindTimeline();
    Drain();
    delegate.states.clear();
    delegate.times.clear();
    void* stateRecord = player->stateRecord();
    std::thread([stateRecord] { MediaPlayerWrapper::EngineState(stateRecord, 1); }).join();
    FeedTime(nullptr, kNoSeekReport);
    player->stop();
    Drain();
    EXPECT_TRUE(delegate.states.empty());
    EXPECT_FALSE(delegate.sawTime(kNoSeekReport * 1000.0));
    // On the GUI thread after the stop: nothing either.
    MediaPlayerWrapper::EngineState(stateRecord, 2);
    EXPECT_TRUE(delegate.states.empty());
    EXPECT_EQ(player->stateRecord()->stopped.load(), 1);
    EXPECT_EQ(player->timeRecord()->stopped.load(), 1);
}

TEST_F(PlayerWrapperTest, HistogramPathsAreBuiltAndTheArraysFreed) {
    player = MediaPlayerWrapper::initColorPlayer(nullptr, &delegate, PlayerEngineContext{}, clip.timeline.get(),
                                                 std::make_shared<ClipObject>(clip.block));
    EXPECT_EQ(player->playerDetail(), MediaPlayerWrapper::ColorPlayer);
    EXPECT_TRUE(player->isClipPlayer());
    const auto make = [](int32_t bins, float value) {
        ColorHistogram h;
        h.bins = bins;
        h.red = new float[static_cast<size_t>(bins)];
        h.green = new float[static_cast<size_t>(bins)];
        h.blue = new float[static_cast<size_t>(bins)];
        std::fill(h.red, h.red + bins, value);
        std::fill(h.green, h.green + bins, value / 2);
        std::fill(h.blue, h.blue + bins, value / 4);
        return h;
    };
    // Two bins: nothing drawn (the first and last bins never are); the arrays are freed all the same
    // (the leak checker would tell).
    PlayerDevice* device = player->mainDevice();
    std::thread([device, h = make(2, 1.0f)] { device->sendHistPaintMsg(h); }).join();
    EXPECT_TRUE(delegate.histograms.empty()) << "delivered on the GUI thread";
    ASSERT_TRUE(SpinUntil([&] { return delegate.histograms.size() == 1; }));
    // Five bins, on the GUI thread (delivered at once): bins 1 to 3 drawn as vertical lines of
    // value x 94.
    player->deviceHistPaintCB(device, make(5, 0.5f));
    ASSERT_EQ(delegate.histograms.size(), 2u);
    const auto& empty = delegate.histograms[0];
    ASSERT_EQ(empty.size(), 3u);
    for (const QPainterPath& path : empty) {
        EXPECT_TRUE(path.isEmpty());
        EXPECT_EQ(path.elementCount(), 0);
    }
    const auto& drawn = delegate.histograms[1];
    EXPECT_EQ(drawn[0].elementCount(), 6);
    EXPECT_EQ(drawn[0].boundingRect(), QRectF(1, 0, 2, 47));
    EXPECT_EQ(drawn[2].boundingRect(), QRectF(1, 0, 2, 11.75));

    player->showColorOriginal(true);
    EXPECT_EQ(player->mainDevice()->getModes(), 12);
    player->showColorOriginal(false);
    EXPECT_EQ(player->mainDevice()->getModes(), 14);
}

// Records the size each capture asks for and answers with a buffer of the configured size.
class RecordingDevice : public PlayerDevice {
public:
    using PlayerDevice::PlayerDevice;
    void captureFrame(uint8_t** buffer, int32_t* width, int32_t* height, int32_t* bytesPerRow) override {
        asked.emplace_back(*width, *height);
        *width = answer.width();
        *height = answer.height();
        *bytesPerRow = answer.width() * 4;
        const size_t bytes = static_cast<size_t>(std::max(1, answer.width() * answer.height() * 4));
        *buffer = static_cast<uint8_t*>(std::malloc(bytes));
        std::memset(*buffer, 0, bytes);
        if (answer.width() > 0 && answer.height() > 0) {
            // The last row read back (GL's bottom row) is red: it becomes the image's top row.
            uint8_t* last = *buffer + static_cast<size_t>(answer.height() - 1) * *bytesPerRow;
            for (int x = 0; x < answer.width(); ++x) {
                last[x * 4] = 255;
                last[x * 4 + 3] = 255;
            }
        }
    }
    std::vector<std::pair<int, int>> asked;
    QSize answer{4, 2};
};

TEST_F(PlayerWrapperTest, ScreenshotSizesFollowTheScreenScaleRules) {
    MakeMainPlayer();
    auto device = std::make_unique<RecordingDevice>(player->mainDevice()->cppObject(), player.get());
    RecordingDevice* recording = device.get();
    player->setMainDevice(std::move(device));
    struct Case {
        QSizeF size;
        double scale;
        std::pair<int, int> asked;
    };
    const std::vector<Case> cases = {
        {QSizeF(-1, -1), 2.0, {-1, -1}},     // the device's own size
        {QSizeF(0, 100), 2.0, {0, 100}},     // a zero width is not divided
        {QSizeF(-5, 100), 2.0, {-5, 100}},   // nor a negative one
        {QSizeF(200, 101), 2.0, {100, 50}},  // both positive: divided, truncated
        {QSizeF(200.9, 100), 1.0, {200, 100}},
    };
    for (const Case& c : cases) {
        player->setScreenScaleProvider([scale = c.scale] { return scale; });
        recording->asked.clear();
        const QImage image = player->takeScreenshot(c.size);
        ASSERT_EQ(recording->asked.size(), 1u);
        EXPECT_EQ(recording->asked[0], c.asked) << c.size.width() << "x" << c.size.height() << " at " << c.scale;
        ASSERT_EQ(image.size(), QSize(4, 2));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0)) << "rows flipped";
        EXPECT_EQ(image.pixelColor(0, 1), QColor(0, 0, 0, 0));
    }
    // A capture of zero size gives no image (and its buffer is freed).
    recording->answer = QSize(0, 120);
    EXPECT_TRUE(player->takeScreenshot(QSizeF(160, 120)).isNull());
}

TEST_F(PlayerWrapperTest, ARetiredWrappersRecordsLiveTenSecondsAndGoAtTheFirstPurgeAfter) {
    DeferredUserDataPool& pool = DeferredUserDataPool::instance();
    double& now = clockNow;
    pool.setClock([this] { return clockNow; });
    pool.purge(now + 1.0e6);  // whatever earlier tests left
    MakeMainPlayer();
    player->seek(0.0);
    const std::vector<PlayerRecordHeader*> records = {player->timeRecord(), player->stateRecord(),
                                                      player->seekRecord()};
    player->stop();
    player->prepareRemove();
    player.reset();
    for (PlayerRecordHeader* record : records) {
        ASSERT_TRUE(pool.holds(record));
        EXPECT_EQ(record->expiry, now + 10.0);
    }

    // A new wrapper within the 10 s: its seeks purge, the old records stay.
    now += 9.5;
    MakeMainPlayer();
    player->seek(0.0);
    player->seek(100.0);
    for (PlayerRecordHeader* record : records) {
        EXPECT_TRUE(pool.holds(record));
    }
    // The first purge after 10 s frees them.
    now += 0.5;
    player->seek(200.0);
    for (PlayerRecordHeader* record : records) {
        EXPECT_FALSE(pool.holds(record));
    }

    // Null entries are skipped.
    const size_t before = pool.size();
    pool.retire({nullptr, nullptr});
    EXPECT_EQ(pool.size(), before);
}

}  // namespace
