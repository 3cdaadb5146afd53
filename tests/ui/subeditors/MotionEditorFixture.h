#pragma once
// The motion editor in its window over the real bridge: a generated clip (lavfi, a chosen frame
// rate and length) on a real timeline, the real crop player on EGL with the key-framed crop, the
// sub-edit on the clip's property wrapper and the main timeline's undo stack.

#include <gtest/gtest.h>

#include <QPushButton>

#include <map>
#include <string>

#include "PropertyWrapperFixture.h"
#include "base/BuildPlace.h"
#include "base/CommandManager.h"
#include "bridge/SubChangeCommands.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "subeditors/crop/CommandWrapper.h"
#include "gl/CVideoFilterMgr.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/motion/VAdvanceCropViewController.h"
#include "support/MediaFixtures.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"
#include "support/UndoDepth.h"
#include "timeline/CameraPosTag.h"
#include "timeline/LTimelineRulerView.h"
#include "vfilter/CMotionPreset.h"

namespace motiontest {

// A video without sound of `seconds` at `rate` ("25", "24", "30000/1001"), made once per run.
inline std::string Clip(const std::string& rate, double seconds) {
    static fwtest::TempFolder* folder = new fwtest::TempFolder();  // kept to the end of the run
    static std::map<std::string, std::string> made;
    const std::string key = rate + "@" + std::to_string(seconds);
    if (auto it = made.find(key); it != made.end()) {
        return it->second;
    }
    std::string name = "clip_" + std::to_string(made.size()) + ".mp4";
    const std::string path = folder->Path() + "/" + name;
    if (!fwtest::MakeVideoOnly(path, seconds, rate)) {
        ADD_FAILURE() << "ffmpeg could not make " << key;
        return {};
    }
    made[key] = path;
    return path;
}

class MotionEditorTest : public proptest::PropertyWrapperTest {
protected:
    // The engine reads its motion presets from the staged resources.
    void SetUp() override {
        CVideoFilterMgr::instance().setApplicationPaths(std::string(FW_TEST_STAGE_DIR) + "/",
                                                        std::string(FW_TEST_STAGE_DIR) + "/share/framewick", "");
        CMotionPreset::unload();
        // The key-frame rows record their changes through the wrapper, as the program sets it up.
        // Every change is also kept here.
        SetSubChangeCommandMaker([this](const QVariantMap& arguments, IVideoAttribute* attribute, unsigned event) {
            sent.push_back({event, arguments});
            CommandWrapper built(arguments, attribute, event);
            return built.takeCommand();
        });
        proptest::PropertyWrapperTest::SetUp();
    }
    // Opens the editor on a clip of `rate` and `seconds`, started and paused.
    void Open(const std::string& rate = "25", double seconds = 4.0) {
        clip = PlaceFile(Clip(rate, seconds), proptest::kMainRow, 0.0);
        ASSERT_NE(clip, nullptr);
        window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 2);
        window->setAlertService(&alerts);
        window->setClosingRunMs(20);
        editor = dynamic_cast<VAdvanceCropViewController*>(window->getViewController());
        ASSERT_NE(editor, nullptr);
        editor->setStartDelayMs(10);
        window->windowDidLoad();
        window->show();
        ASSERT_TRUE(SpinUntil([&] { return editor->propertyMgr() != nullptr && editor->isPlaying(); }, 10000));
        editor->playbackButton()->click();  // pause
        ASSERT_FALSE(editor->isPlaying());
        ASSERT_GT(editor->clipValidRange().length, 0.0);
    }
    void TearDown() override {
        if (window != nullptr && window->isVisible()) {
            window->setQuitType(1);
            window->close();
        }
        window.reset();
        proptest::PropertyWrapperTest::TearDown();
        CVideoFilterMgr::instance().setApplicationPaths("", "", "");
        CMotionPreset::unload();
        SetSubChangeCommandMaker(nullptr);
    }

    VideoPropertyMgrWrapper& Mgr() { return *editor->propertyMgr(); }
    CommandManager& SubStack() { return *Mgr().c_subCommandManager(); }
    // The steps on the private undo stack (undone and redone again to count them).
    int SubSteps() { return fwtest::UndoDepth(SubStack()); }
    LTimelineRulerView& Ruler() { return *editor->rulerView(); }
    // Puts the play-head at clip time `ms` the way the ruler's marker drag does.
    void MovePlayhead(double ms) { editor->rulerViewDidMoveMarker(&Ruler(), Ruler().posFromMsec(ms), false); }
    // Adds key frames at these clip times through the add button.
    void AddAt(std::initializer_list<double> clipTimes) {
        for (double t : clipTimes) {
            MovePlayhead(t);
            editor->addPointBtn()->click();
        }
    }
    std::vector<double> TagTimes() {
        std::vector<double> times;
        for (const auto& tag : editor->cameraTags()) {
            times.push_back(tag->time());
        }
        return times;
    }
    std::vector<double> NodeTimes() {
        std::vector<double> times;
        for (double t : Mgr().cropNodes()) {
            times.push_back(t - editor->clipValidRange().location);
        }
        return times;
    }
    size_t Flags() { return Ruler().rulerCell()->flagMarkers().size(); }
    double Frame() { return 1000.0 / static_cast<double>(Ruler().rulerCell()->framerate()); }

    struct Sent {
        unsigned event;
        QVariantMap arguments;
    };
    std::vector<Sent> sent;  // the key-frame changes asked for, in order
    proptest::PropertyClip* clip = nullptr;
    ScriptedAlerts alerts;
    std::unique_ptr<VESubWindowController> window;
    VAdvanceCropViewController* editor = nullptr;
};

}  // namespace motiontest
