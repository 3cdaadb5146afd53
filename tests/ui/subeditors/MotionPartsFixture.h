#pragma once
// A real video clip (4 s, lavfi, at a chosen frame rate) on a real timeline, its start trimmed so
// that clip times and file times differ, bound to a real key-framed crop player; the clip's video
// property wrapper with the sub-edit open and the key-framed crop started, and the program's
// key-frame command maker installed. Key frames are made through the commands.

#include <QApplication>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PropertyWrapperFixture.h"
#include "attr/IVideoAttribute.h"
#include "base/CommandManager.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridge/SubChangeCommands.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridgeviews/MediaPlayerSplitViewContianer.h"
#include "subeditors/crop/CommandWrapper.h"
#include "subeditors/motion/CameraTagModel.h"
#include "support/UndoDepth.h"

namespace motiontest {

// 4 s of video at `rate` ("25", "24", "30000/1001"), made once per run.
inline std::string ClipAt(const std::string& rate) {
    static fwtest::TempFolder* folder = new fwtest::TempFolder();  // kept to the end of the run
    static std::map<std::string, std::string> made;
    if (auto it = made.find(rate); it != made.end()) {
        return it->second;
    }
    std::string name = "clip-" + rate + ".mp4";
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const std::string path = folder->File(name);
    if (!fwtest::MakeVideoOnly(path, 4.0, rate)) {
        ADD_FAILURE() << "ffmpeg could not make a clip at " << rate;
        return {};
    }
    made[rate] = path;
    return path;
}

class ClipObject : public PlayerMediaObject {
public:
    explicit ClipObject(TimelineClipMirror* clip) : clip_(clip) {}
    GraphicItem* c_pointer() const override { return clip_ != nullptr ? clip_->c_pointer() : nullptr; }

private:
    QPointer<TimelineClipMirror> clip_;
};

constexpr double kTrimMs = 1000.0;

class MotionPartsTest : public proptest::PropertyWrapperTest {
protected:
    // The rate of the clip; 25 unless a test sets another before SetUp.
    virtual std::string Rate() const { return "25"; }

    void SetUp() override {
        proptest::PropertyWrapperTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        SetSubChangeCommandMaker(
            [](const QVariantMap& arguments, IVideoAttribute* attribute, unsigned event) {
                CommandWrapper built(arguments, attribute, event);
                return built.takeCommand();
            });
        clip = PlaceFile(ClipAt(Rate()), proptest::kMainRow, 0.0);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(timeline->TrimeStart(clip->c_pointer(), kTrimMs));
        timeline->GetCommandManager().Clear();
        views = std::make_unique<MediaPlayerSplitViewContianer>();
        views->resize(320, 180);
        cropPlayer = MediaPlayerWrapper::initCropPlayer(views.get(), &delegate, *wrapper,
                                                        std::make_shared<ClipObject>(clip), true);
        ASSERT_NE(cropPlayer, nullptr);
        video = std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(
            PropertyMgrBaseWrapper::propertyMgrWithPlayer(cropPlayer, clip));
        ASSERT_NE(video, nullptr);
        cropPlayer->getFileTimeInfo3(&range);
        ASSERT_NEAR(range.location, kTrimMs, 1.0) << "the trimmed clip starts 1 s into its file";
        ASSERT_GT(range.length, 2000.0);
        fps = static_cast<int>(cropPlayer->getVideoFrameRate());
        video->beginEditPropertyInSubEditor(nullptr);
        video->startCrop(true);
    }

    void TearDown() override {
        if (video != nullptr) {
            video->stopCrop();
            if (video->transactionOpen()) {
                video->endEditPropertyInSubEditor(nullptr, false);
            }
            video.reset();
        }
        if (cropPlayer != nullptr) {
            cropPlayer->stop();
            cropPlayer->prepareRemove();
            cropPlayer.reset();
        }
        views.reset();
        SetSubChangeCommandMaker(nullptr);
        proptest::PropertyWrapperTest::TearDown();
    }

    // A key frame at clip time `ms` through the add command; false when refused.
    bool AddAt(double clipMs) {
        return video->performSubChange({{QStringLiteral("time"), clipMs + range.location}},
                                       CommandWrapper::AddNode);
    }
    // The tags as the motion editor builds and fills them.
    CameraTagList Tags() {
        CameraTagList tags = MakeCameraTags(*video, range);
        FillCameraTags(tags, *video, range);
        return tags;
    }
    // Clip times of the key frames.
    std::vector<double> ClipTimes() {
        std::vector<double> times;
        for (double t : video->cropNodes()) {
            times.push_back(t - range.location);
        }
        return times;
    }
    CommandManager& Sub() { return *video->c_subCommandManager(); }
    // Steps on the sub-edit's undo stack (walked back and forth).
    int SubSteps() { return fwtest::UndoDepth(Sub()); }
    double FramePeriod() const { return 1000.0 / cropPlayer->getVideoFrameRate(); }

    proptest::PropertyClip* clip = nullptr;
    std::unique_ptr<MediaPlayerSplitViewContianer> views;
    std::shared_ptr<MediaPlayerWrapper> cropPlayer;
    std::shared_ptr<VideoPropertyMgrWrapper> video;
    TLWRange range;
    int fps = 0;
};

// The same over each of the three rates.
class MotionPartsRateTest : public MotionPartsTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Rate() const override { return GetParam(); }
};

}  // namespace motiontest
