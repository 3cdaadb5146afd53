// The crop of the video wrapper over a real clip: ratio names, the geometry of the current node and
// of key frames in milliseconds, crop news reaching the player's delegate on the GUI thread (also
// from an engine thread, and keeping the wrapper alive until delivered), crop mode ended when the
// wrapper goes, motion presets, and key-frame changes recorded on a sub-editor's stack.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PropertyWrapperFixture.h"
#include "attr/CVideoAttribute.h"
#include "base/BuildPlace.h"
#include "base/CBaseCommand.h"
#include "base/CommandManager.h"
#include "bridge/CropPlayerDelegate.h"
#include "bridge/SubChangeCommands.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "gl/CVideoFilterMgr.h"
#include "vfilter/CMotionPreset.h"
#include "vfilter/CVideoCropper.h"

namespace proptest {
namespace {

// A player delegate that edits crops: which news came, and on which thread.
class CropRecorder : public QuietPlayerDelegate, public CropPlayerDelegate {
public:
    // The three reports differ only in the word they record, so a test can compare one list of
    // words for both content and order.
    void onCropGeometryChanged(MediaPlayerWrapper* p) override { record("geometry", p); }
    void onCropOperationStart(MediaPlayerWrapper* p) override { record("start", p); }
    void onCropOperationEnd(MediaPlayerWrapper* p) override { record("end", p); }

    std::vector<std::string> news;
    // Stays true once a single report has come on another thread; clearing news does not reset it.
    bool offGuiThread = false;
    MediaPlayerWrapper* lastPlayer = nullptr;

private:
    void record(const char* what, MediaPlayerWrapper* p) {
        news.emplace_back(what);
        // The GUI thread is taken to be the one the application object lives in.
        offGuiThread = offGuiThread || QThread::currentThread() != QCoreApplication::instance()->thread();
        lastPlayer = p;
    }
};

// The engine side of a wrapper, for checking its milliseconds against the engine's seconds. The
// wrapper must not be null; the result is null if the attribute is of another type.
CVideoAttribute* Video(const std::shared_ptr<VideoPropertyMgrWrapper>& w) {
    return dynamic_cast<CVideoAttribute*>(w->c_videoAttribute());
}

class CropWrapper : public PropertyWrapperTest {
protected:
    // The recorder is a member of this class and is destroyed before the members of the base, so
    // the player gets the fixture's own delegate back first. The player is null if the set-up did
    // not get that far.
    void TearDown() override {
        if (player != nullptr) {
            player->setDelegate(&delegate);
        }
        PropertyWrapperTest::TearDown();
    }
    // A video wrapper over 4 s of 20 fps video (frames every 50 ms) on the main track.
    std::shared_ptr<VideoPropertyMgrWrapper> Video4() {
        // These statics are set up on the first call, in this order, since each needs the one
        // before. Later tests reuse the clip, and a failed generation is remembered and reported
        // again by each of them.
        static fwtest::TempFolder* folder = new fwtest::TempFolder();  // kept to the end of the run
        static const std::string path = folder->Path() + "/v4at20.mp4";
        static const bool made = fwtest::MakeVideoOnly(path, 4.0, "20");
        EXPECT_TRUE(made);
        PropertyClip* clip = PlaceFile(path, kMainRow, 0.0);
        auto w = clip != nullptr ? VideoPropertyMgrWrapper::create(player, clip) : nullptr;
        EXPECT_NE(w, nullptr);
        return w;
    }
    CropRecorder recorder;
};

TEST(CropRatioNames, EveryModeHasItsNameAndOthersAreCustom) {
    // Modes 0 to 9 have names of their own. 10 is the free ratio, and numbers beyond it or below 0
    // must fall back to the same word.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "Original"}, {1, "16:9"},    {2, "4:3"},     {3, "1:1"},     {4, "3:4"},
        {5, "9:16"},     {6, "1.85:1"},  {7, "2.35:1"},  {8, "3:5"},     {9, "5.8 inch"},
        {10, "Custom"},  {11, "Custom"}, {57, "Custom"}, {-1, "Custom"}, {-1000, "Custom"}};
    for (const auto& [mode, name] : cases) {
        EXPECT_EQ(VideoPropertyMgrWrapper::ratioName(mode), QString::fromLatin1(name)) << mode;
    }
}

TEST_F(CropWrapper, StaticNodeGeometryInPixelsWithRangesAndRefreshes) {
    auto w = Video4();
    ASSERT_NE(w, nullptr);
    CVideoAttribute* video = Video(w);
    ASSERT_NE(video, nullptr);
    // False selects static mode, with one crop for the whole clip. A time of -1 then addresses the
    // current node in the calls below.
    w->startCrop(false);
    EXPECT_TRUE(w->inCropMode());
    // Read before the first change, because the last reset is compared with it.
    const QSizeF full = w->cropSize(-1);  // the whole frame as the cropper knows it
    EXPECT_GT(full.width(), 0.0);
    EXPECT_TRUE(video->getCropper()->isStaticCrop());

    // Ratio -1 is "nothing chosen": no change and no refresh.
    const int ratio = w->getSelectedCropRatio(-1);
    int refreshes = Refreshes();
    w->setCropRatio(-1, -1);
    EXPECT_EQ(w->getSelectedCropRatio(-1), ratio);
    EXPECT_EQ(Refreshes(), refreshes);
    w->setCropRatio(-1, 3);
    EXPECT_EQ(w->getSelectedCropRatio(-1), 3);
    EXPECT_EQ(video->getCropRatio(-1.0), 3);
    EXPECT_EQ(Refreshes(), refreshes + 1);
    w->setCropRatio(-1, 10);  // free, so width and height go their own ways

    // Size and position of the current node, with ranges {minimum, maximum - minimum}.
    w->setCropSize(-1, QSizeF(80, 40));  // of the 160 x 90 frame
    TLWRange widthRange;
    TLWRange heightRange;
    const QSizeF size = w->cropSize(-1, &widthRange, &heightRange);
    double width = 0, height = 0, wMin = 0, wMax = 0, hMin = 0, hMax = 0;
    // The same node asked of the engine directly. The wrapper has to agree with this closely,
    // while the size asked for may be off by up to a pixel.
    video->getCropSize(&width, &height, &wMin, &wMax, &hMin, &hMax, -1.0);
    EXPECT_DOUBLE_EQ(size.width(), width);
    EXPECT_DOUBLE_EQ(size.height(), height);
    EXPECT_NEAR(width, 80.0, 1.0);
    EXPECT_NEAR(height, 40.0, 1.0);
    // A TLWRange holds a start and a length, not two ends: a minimum of 10 and a maximum of 160
    // would be {10, 150}.
    EXPECT_EQ(widthRange, TLWMakeRange(wMin, wMax - wMin));
    EXPECT_EQ(heightRange, TLWMakeRange(hMin, hMax - hMin));
    EXPECT_GT(widthRange.length, 0.0);
    EXPECT_EQ(w->cropSize(-1), size) << "without ranges";

    w->setCrop(-1, 60, 40);
    TLWRange xRange;
    TLWRange yRange;
    const QPointF pos = w->cropPos(-1, &xRange, &yRange);
    double x = 0, y = 0, xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    video->getCropPos(&x, &y, &xMin, &xMax, &yMin, &yMax, -1.0);
    EXPECT_EQ(pos, QPointF(x, y));
    EXPECT_NEAR(x, 60.0, 1.0);
    EXPECT_NEAR(y, 40.0, 1.0);
    EXPECT_EQ(xRange, TLWMakeRange(xMin, xMax - xMin));
    EXPECT_EQ(yRange, TLWMakeRange(yMin, yMax - yMin));

    w->setCropDegreeOfRotate(-1, 5.0);
    EXPECT_NEAR(w->cropDegreeOfRotate(-1), 5.0, 1e-6);
    double low = 1, high = -1;
    w->cropDegreeRange(-1, &low, &high);
    EXPECT_LT(low, 5.0);
    EXPECT_GT(high, 5.0);
    // The five are the ratios 3 and 10, the size, the position and the rotation. The call with
    // ratio -1 and the reads in between add nothing.
    EXPECT_EQ(Refreshes(), refreshes + 5) << "ratio, size, position, rotation and the free ratio refresh";

    // A key frame cannot be made in static mode: the engine's -1 becomes -1000.
    EXPECT_EQ(w->cropAddNodeAt(1000), -1000.0);
    // "No node" is -1000 here as well, so callers that compare with -1 would miss it.
    EXPECT_EQ(w->cropChoosenNode(), -1000.0);
    EXPECT_TRUE(w->cropNodes().isEmpty());

    // The static reset refreshes, the one without refresh does not.
    w->resetCrop(false);
    EXPECT_EQ(Refreshes(), refreshes + 5);
    EXPECT_EQ(w->getSelectedCropRatio(-1), 10);
    // Makes the crop smaller again, so that the next reset has something to undo. This write and
    // that reset are the two refreshes from 5 to 7.
    w->setCropSize(-1, QSizeF(60, 40));
    w->resetCrop();
    EXPECT_EQ(Refreshes(), refreshes + 7);
    EXPECT_EQ(w->cropSize(-1), full) << "the full frame again";
    w->stopCrop();
    EXPECT_FALSE(w->inCropMode());
    // Leaving crop mode has to reach the engine's cropper, not just the wrapper's own answer.
    EXPECT_FALSE(video->getCropper()->isCropping());
}

TEST_F(CropWrapper, KeyFramesAreMillisecondsOfTheMedia) {
    auto w = Video4();
    ASSERT_NE(w, nullptr);
    // True selects key-frame mode. Without it cropAddNodeAt() would be refused, as in the static
    // test.
    w->startCrop(true);
    EXPECT_TRUE(w->cropNodes().isEmpty()) << "no key frames";
    EXPECT_FALSE(w->isDynamicCropChanged());
    EXPECT_TRUE(w->canAddCropNodeAtTime(500));
    EXPECT_EQ(w->cropAddNodeAt(500), 500.0);
    EXPECT_EQ(w->cropAddNodeAt(2000), 2000.0);
    EXPECT_FALSE(w->canAddCropNodeAtTime(2000)) << "a node is there";
    EXPECT_EQ(w->cropNodes(), (QList<double>{500.0, 2000.0}));
    EXPECT_TRUE(w->isDynamicCropChanged());
    // Adding a node also chooses it, so the later of the two is the chosen one.
    EXPECT_EQ(w->cropChoosenNode(), 2000.0);

    // Ranges, hold times, smoothing, each through the node's time in ms.
    double min = -1, max = -1;
    // The node at 2000 ms is 2.0 s to the engine, and both limits come back multiplied by 1000.
    // They start out equal, so a call that wrote neither would fail the check that max exceeds
    // min.
    w->cropNodeQueryRange(2000, min, max);
    double emin = 0, emax = 0;
    Video(w)->queryCropNodeRange(emin, emax, 2.0);
    EXPECT_DOUBLE_EQ(min, emin * 1000.0);
    EXPECT_DOUBLE_EQ(max, emax * 1000.0);
    EXPECT_GT(max, min);
    // 250 ms must be stored as 0.25 s. The second argument of the getter receives the longest hold
    // allowed, in milliseconds too.
    w->cropSetDuration(500, 250);
    double longest = 0;
    EXPECT_NEAR(w->cropGetDuration(500, longest), 250.0, 1e-6);
    EXPECT_NEAR(Video(w)->getCropNodeDuration(nullptr, 0.5), 0.25, 1e-9);
    EXPECT_GT(longest, 250.0);
    // Smoothing belongs to the single node: switching it off at 500 must leave the one at 2000
    // smooth.
    w->cropSetSmooth(500, false);
    EXPECT_FALSE(w->cropIsSmooth(500));
    EXPECT_TRUE(w->cropIsSmooth(2000));
    w->setCropSmoothType(2000, 4);
    EXPECT_EQ(w->cropSmoothType(2000), 4);

    // Choosing, moving and deleting.
    EXPECT_TRUE(w->cropChooseNode(500));
    EXPECT_EQ(w->cropChoosenNode(), 500.0);
    EXPECT_FALSE(w->cropChooseNode(1300)) << "no node there";
    w->cancelChoosen();
    EXPECT_EQ(w->cropChoosenNode(), -1000.0);
    // A node is known only by its time, so after the move it has to be addressed as 3000.
    w->cropMoveNode(2000, 3000);
    EXPECT_EQ(w->cropNodes(), (QList<double>{500.0, 3000.0}));
    w->cropDeleteNode(500);
    EXPECT_EQ(w->cropNodes(), (QList<double>{3000.0}));
    w->resetCrop(true);
    EXPECT_TRUE(w->cropNodes().isEmpty());
    EXPECT_FALSE(w->isDynamicCropChanged());
    w->stopCrop();
}

TEST_F(CropWrapper, CropNewsReachTheDelegateOnTheGuiThreadAndKeepTheWrapperUntilDelivered) {
    auto w = Video4();
    ASSERT_NE(w, nullptr);
    // This pointer is used after the wrapper is gone, so it must belong to the clip's attribute
    // and not to the wrapper.
    CVideoCropper* cropper = Video(w)->getCropper();
    player->setDelegate(&recorder);
    w->startCrop(true);
    w->cropAddNodeAt(1000);

    // On the GUI thread: at once.
    recorder.news.clear();
    // The report must be in the list as soon as the call returns, as no event loop runs before the
    // check.
    w->cancelChoosen();
    EXPECT_EQ(recorder.news, (std::vector<std::string>{"geometry"}));
    cropper->beginEdit();
    cropper->endEdit(true);
    EXPECT_EQ(recorder.news, (std::vector<std::string>{"geometry", "start", "end"}));
    EXPECT_EQ(recorder.lastPlayer, player.get());

    // From an engine thread: queued, delivered by the GUI thread's loop, in order.
    ASSERT_TRUE(w->cropChooseNode(1000));
    recorder.news.clear();
    // Joining first means both engine calls have finished, while the GUI thread has not yet run
    // its loop. The empty list below is therefore certain and not a matter of timing.
    std::thread([cropper] {
        cropper->beginEdit();
        cropper->endEdit(false);
    }).join();
    EXPECT_TRUE(recorder.news.empty()) << "nothing runs on the engine thread";
    ASSERT_TRUE(SpinUntil([&] { return recorder.news.size() == 2; }, 5000));
    EXPECT_EQ(recorder.news, (std::vector<std::string>{"start", "end"}));
    EXPECT_FALSE(recorder.offGuiThread);

    // A queued report keeps the wrapper alive after its last owner let go; then it goes, ending
    // crop mode, and later crop changes reach nobody.
    recorder.news.clear();
    // Works on the node chosen before. Its report stays queued, since no events are processed
    // until the wait below.
    std::thread([cropper] { cropper->cancelChosenNode(); }).join();
    // Watches the wrapper without owning it. Once w is reset, only the queued report can be
    // keeping it alive.
    std::weak_ptr<VideoPropertyMgrWrapper> weak = w;
    w.reset();
    EXPECT_FALSE(weak.expired()) << "the queued report holds the wrapper";
    // The loop delivers the report, the report drops the last reference, and the wrapper's end
    // switches crop mode off, which the checks below follow in that order.
    ASSERT_TRUE(SpinUntil([&] { return weak.expired(); }, 5000));
    EXPECT_EQ(recorder.news, (std::vector<std::string>{"geometry"}));
    EXPECT_FALSE(cropper->isCropping()) << "the released wrapper ended crop mode";
    cropper->beginEdit();
    cropper->endEdit(true);
    // Gives a wrongly queued report the chance to arrive; without this the count of 1 would show
    // nothing about queued news.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.news.size(), 1u);
}

// ---- motion presets ----

class MotionWrapper : public CropWrapper {
protected:
    // The paths have to be set before presets are read, and unloading drops those read earlier, so
    // that the next request reads from the stage folder.
    void SetUp() override {
        CVideoFilterMgr::instance().setApplicationPaths(
            std::string(FW_TEST_STAGE_DIR) + "/", std::string(FW_TEST_STAGE_DIR) + "/share/framewick", "");
        CMotionPreset::unload();
        CropWrapper::SetUp();
    }
    // The reverse order: the base lets go of its objects while the paths still hold. Unloading
    // last keeps these presets from reaching later tests.
    void TearDown() override {
        CropWrapper::TearDown();
        CVideoFilterMgr::instance().setApplicationPaths("", "", "");
        CMotionPreset::unload();
    }
};

TEST_F(MotionWrapper, PresetsAreReadOnceAndPreviewTimesAreMillisecondsLessTheOffset) {
    auto w = Video4();
    ASSERT_NE(w, nullptr);
    const std::vector<MotionPresetInfo> engine = w->c_videoAttribute()->getMotionPresets();
    ASSERT_FALSE(engine.empty());
    // A reference to the wrapper's own list, valid only while w lives. A second call must return
    // the same address, which shows that the list is not built anew.
    const QList<MotionPreset>& presets = w->motionPreset();
    ASSERT_EQ(presets.size(), static_cast<qsizetype>(engine.size()));
    for (size_t i = 0; i < engine.size(); ++i) {
        const MotionPreset& preset = presets[static_cast<qsizetype>(i)];
        EXPECT_EQ(preset.ID(), QString::fromStdString(engine[i].id));
        EXPECT_EQ(preset.name(), QString::fromStdString(engine[i].name));
        EXPECT_EQ(preset.icon(), QString::fromStdString(engine[i].icon));
        EXPECT_EQ(preset.c_preset()->id, engine[i].id);
    }
    EXPECT_EQ(&w->motionPreset(), &presets) << "the cached list";

    const MotionPreset& preset = presets.front();
    const std::vector<double> seconds = w->c_videoAttribute()->previewMotion(*preset.c_preset(), 1.0, 2.0);
    ASSERT_FALSE(seconds.empty());
    // The range is start and length in milliseconds, so it matches the engine's 1.0 and 2.0. The
    // offset is taken off after the conversion: a node at 1.0 s becomes 1000 - 1000 = 0.
    const QList<double> shifted = w->previewMotion(preset, TLWMakeRange(1000, 2000), 1000);
    ASSERT_EQ(shifted.size(), static_cast<qsizetype>(seconds.size()));
    for (size_t i = 0; i < seconds.size(); ++i) {
        EXPECT_NEAR(shifted[static_cast<qsizetype>(i)], seconds[i] * 1000.0 - 1000.0, 1e-6);
    }
    EXPECT_NEAR(shifted.front(), 0.0, 1e-6) << "the first node at the range's start";

    // Applying makes exactly the previewed key frames, without a refresh.
    w->startCrop(true);
    const int refreshes = Refreshes();
    w->addMotion(preset, TLWMakeRange(1000, 2000));
    // With an offset of 0 the preview gives media times, the same scale as cropNodes(), so the two
    // lists can be compared exactly.
    const QList<double> unshifted = w->previewMotion(preset, TLWMakeRange(1000, 2000), 0);
    EXPECT_EQ(w->cropNodes(), unshifted);
    EXPECT_EQ(Refreshes(), refreshes);
    w->stopCrop();
}

TEST(MotionPresetValue, EmptyStringsAreNullAndTheRecordIsCopied) {
    MotionPresetInfo info{"zoom-in", "", "/p/zoom-in.png"};
    const MotionPreset preset(&info);
    // Changed after construction: the preset must still answer "zoom-in", so it cannot be pointing
    // at the caller's record.
    info.id = "changed";
    EXPECT_EQ(preset.ID(), QStringLiteral("zoom-in"));
    // isNull() is stricter than isEmpty(): a QString made from "" in the ordinary way would be
    // empty but not null.
    EXPECT_TRUE(preset.name().isNull());
    EXPECT_EQ(preset.icon(), QStringLiteral("/p/zoom-in.png"));
    EXPECT_EQ(preset.c_preset()->id, "zoom-in");
    // A null record is allowed and gives a null ID.
    const MotionPreset none(nullptr);
    EXPECT_TRUE(none.ID().isNull());
}

// ---- key-frame changes of a sub-editor ----

// A node command that adds a crop key frame and takes it away again, counting what it did.
class AddNodeCommand : public CBaseCommand {
public:
    // The video and the counter are borrowed, so both must outlive the command and the stack that
    // holds it.
    AddNodeCommand(IVideoAttribute* video, double seconds, int* runs)
        : video_(video), seconds_(seconds), runs_(runs) {}
    // Counts the run even when the engine refuses. A refusal is a negative time, -1, and makes the
    // command report failure.
    bool Execute(bool) override {
        ++*runs_;
        return video_->addCropNodeAt(seconds_) >= 0.0;
    }
    // Finds the node by the same time it was added at, so undo works as long as the node has not
    // been moved in between.
    bool Unexecute() override {
        video_->deleteCropNode(seconds_);
        return true;
    }
    const char* GetName() override { return "add crop node"; }

private:
    IVideoAttribute* video_;
    double seconds_;
    int* runs_;
};

TEST_F(CropWrapper, SubChangesAreOneStepOfTheTransactionAndRefusedOutsideIt) {
    auto w = Video4();
    ASSERT_NE(w, nullptr);
    int made = 0;
    int runs = 0;
    QVariantMap lastArguments;
    unsigned lastEvent = 0;
    // The maker is registered outside the wrapper and captures this test's locals by reference, so
    // it has to be taken out before the test returns.
    SetSubChangeCommandMaker([&](const QVariantMap& arguments, IVideoAttribute* video,
                                 unsigned event) -> std::unique_ptr<CBaseCommand> {
        // Counted before the event is looked at: made staying 0 shows that outside a transaction
        // the maker is not even asked.
        ++made;
        lastArguments = arguments;
        lastEvent = event;
        if (event != 1) {
            return nullptr;  // builds nothing
        }
        // Arguments carry milliseconds and the command takes seconds, so 1500 becomes 1.5.
        return std::make_unique<AddNodeCommand>(
            video, arguments.value(QStringLiteral("time")).toDouble() / 1000.0, &runs);
    });
    const QVariantMap add{{QStringLiteral("time"), 1500.0}};

    EXPECT_FALSE(w->performSubChange(add, 1)) << "outside a transaction";
    EXPECT_EQ(made, 0);

    w->startCrop(true);
    w->beginEditPropertyInSubEditor(nullptr);
    EXPECT_FALSE(w->haveSubChanges());
    EXPECT_TRUE(w->performSubChange(add, 1));
    EXPECT_EQ(lastEvent, 1u);
    EXPECT_EQ(lastArguments, add);
    // Recording the command on the stack must not execute it a second time.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(w->haveSubChanges());
    EXPECT_EQ(w->cropNodes(), (QList<double>{1500.0}));
    EXPECT_FALSE(w->performSubChange(add, 2)) << "an event that builds nothing";
    // One step: one undo takes the node away and leaves nothing to undo.
    w->subUndo();
    EXPECT_TRUE(w->cropNodes().isEmpty());
    EXPECT_FALSE(w->haveSubChanges());
    w->endEditPropertyInSubEditor(nullptr, false);
    w->stopCrop();

    // Drops the lambda while the locals it refers to still exist.
    SetSubChangeCommandMaker(nullptr);
    // The transaction is open this time, so the refusal can only come from the absent maker and
    // not from the rule checked at the start.
    w->beginEditPropertyInSubEditor(nullptr);
    EXPECT_FALSE(w->performSubChange(add, 1)) << "no maker registered";
    w->endEditPropertyInSubEditor(nullptr, false);
}

}  // namespace
}  // namespace proptest
