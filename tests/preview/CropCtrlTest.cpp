// The crop control on a crop preview: moving, rotating and resizing the window of an open crop edit,
// jumping between key frames by their centres, and Escape putting a dragged window back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlBench.h"
#include "base/JsonReader.h"
#include "preview/CGLCropCtrl.h"
#include "vfilter/CVideoCropper.h"

namespace {

// A cropper of a 640x360 source over [0, 10] s whose crop notifications are kept.
struct RecordedCropper {
    RecordedCropper() : cropper(false, 25.0) {
        cropper.initBaseInfo(640, 360);
        cropper.setBaseInfo(0.0, 10.0, 100.0, 0.0, 0.0, 10.0);
    }
    // Reads key frames given as node texts (time, posX, posY, sizeX, sizeY).
    void readNodes(const std::string& nodes) {
        // The argument is spliced in as the value of dynamicNodes, so it must be a complete JSON
        // array. A failing ASSERT here returns from this helper only; the calling test carries on.
        const std::string text =
            R"({"version": 0, "baseData": {"version": 0, "valid": false, "fileTotalDuration": 100,
                "fileCuttedStart": 0, "fileCuttedDuration": 10, "blockDuration": 10},
                "rectData": {"version": 0, "srcWidth": 640, "srcHeight": 360, "targetWidth": 640,
                "targetHeight": 360}, "isPic": false, "staticNode": {}, "dynamicNodes": )" +
            nodes + "}";
        rapidjson::Document doc;
        ASSERT_TRUE(ParseJson(text, doc).ok);
        ASSERT_EQ(cropper.readJson(doc), 0);
    }
    // The object passes its own address as the user pointer, and the captureless lambdas cast it
    // back to reach events. It must therefore stay in place while an edit can still notify.
    void start(bool staticMode) {
        cropper.startCrop(
            this, [](void*) {}, [](void* user, int) { static_cast<RecordedCropper*>(user)->events.push_back("begin"); },
            [](void* user, int, bool changed) {
                static_cast<RecordedCropper*>(user)->events.push_back(changed ? "end changed" : "end unchanged");
            },
            [](int, int) {}, staticMode);
    }

    CVideoCropper cropper;
    std::vector<std::string> events;
};

class CropCtrl : public ControlBench {
protected:
    void SetUp() override {
        ControlBench::SetUp();
        if (!current_) {
            return;
        }
        open(640, 360);
        mgr->setEnvMode(1);
        mgr->setCropTarget(&target.cropper);
    }
    CGLCropCtrl& control() { return *mgr->getCropCtrl(); }
    // Positions are fractions of the view. At 640x360, x = 0.05 is pixel 32.
    bool press(double x, double y, int modifiers = 0) {
        return control().onMouseDown(LeftButton, modifiers, shape, PairF{x, y});
    }
    bool drag(double x, double y, int modifiers = 0) {
        return control().onMouseMove(LeftButton, modifiers, shape, PairF{x, y});
    }
    bool release(double x, double y) { return control().onMouseUp(LeftButton, 0, shape, PairF{x, y}); }
    bool hover(double x, double y) { return control().onMouseMove(NoButton, 0, shape, PairF{x, y}); }
    // A static edit of a centred window of half the source.
    void halfWindow() {
        // 320 of 640 and 180 of 360 give a size of 0.5 by 0.5, so the centred window spans 0.25 to
        // 0.75 on both axes. The tests take their corner, inside and outside points from that.
        // Opening the edit and setting the sizes records no event.
        target.start(true);
        target.cropper.setCropWidth(320, -1.0);
        target.cropper.setCropHeight(180, -1.0);
    }

    RecordedCropper target;
    // Starts as a shape no test expects, so the first match proves that the control wrote it.
    DragArea::MouseShape shape = DragArea::Crosshair;
};

}  // namespace

TEST_F(CropCtrl, InsideMovesOutsideRotatesAndWithoutAnEditNothingIsTaken) {
    halfWindow();
    ASSERT_TRUE(hover(0.05, 0.05));
    EXPECT_EQ(shape, DragArea::OpenHand);
    ASSERT_TRUE(hover(0.5, 0.5));
    EXPECT_EQ(shape, DragArea::Move);

    ASSERT_TRUE(press(0.05, 0.05));
    EXPECT_EQ(shape, DragArea::ClosedHand);
    // Seen from the centre at pixel (320, 180), the pointer goes from (-288, -162) to (-288, -36),
    // a swing of about 22 degrees.
    ASSERT_TRUE(drag(0.05, 0.4));
    ASSERT_TRUE(release(0.05, 0.4));
    EXPECT_NE(target.cropper.getAngle(), 0.0) << "the window turned";
    EXPECT_EQ(target.events, (std::vector<std::string>{"begin", "end changed"}));

    target.cropper.stopCrop();
    // The same point gave the Move shape while the edit was open, so only the closed edit can
    // explain the refusal.
    EXPECT_FALSE(press(0.5, 0.5));
    EXPECT_FALSE(hover(0.5, 0.5));
}

TEST_F(CropCtrl, APressNearAnotherKeyFrameChoosesItButNearTheCurrentOneNothingIsSearched) {
    // Key frames at 1, 2 and 3 s; the one at 3 s sits 3 pixels from the one at 1 s.
    target.readNodes(R"([{"time": 1, "posX": 0.3, "posY": 0.5, "sizeX": 0.2, "sizeY": 0.2},
                         {"time": 2, "posX": 0.7, "posY": 0.5, "sizeX": 0.2, "sizeY": 0.2},
                         {"time": 3, "posX": 0.305, "posY": 0.5, "sizeX": 0.2, "sizeY": 0.2}])");
    target.start(false);
    ASSERT_TRUE(target.cropper.chooseNode(1.0));
    double chosen = -1.0;

    // The press is at pixel 192 and the centre at 3 s is at 195.2, also within the 12-unit reach.
    ASSERT_TRUE(press(0.3, 0.5));
    target.cropper.getChosenNode(chosen);
    EXPECT_DOUBLE_EQ(chosen, 1.0) << "near the current key frame: it stays";
    release(0.3, 0.5);

    // 11 pixels from the centre at 2 s (12 units of a 640-wide view are 0.01875).
    ASSERT_TRUE(press(0.7 + 11.0 / 640, 0.5));
    target.cropper.getChosenNode(chosen);
    EXPECT_DOUBLE_EQ(chosen, 2.0);
    EXPECT_EQ(shape, DragArea::Move) << "and the press moves it";
    // The press was 0.0172 right of the centre, so the pointer travels only about 0.033 from
    // there. The test checks the direction of the move, not an exact position.
    ASSERT_TRUE(drag(0.75, 0.5));
    release(0.75, 0.5);
    EXPECT_GT(target.cropper.getDynamicNodes().at(2.0).posX, 0.7);
}

TEST_F(CropCtrl, ControlKeepsTheRatioAndEscapePutsTheWindowBack) {
    struct Case {
        int modifiers;
        bool keepsRatio;
    };
    for (const Case& c : {Case{ModControl, true}, Case{0, false}}) {
        // A new cropper for each case makes both start from the same window, and leaves the
        // fixture's target and its event list untouched for the Escape part.
        RecordedCropper fresh;
        mgr->setCropTarget(&fresh.cropper);
        fresh.start(true);
        fresh.cropper.setCropWidth(320, -1.0);
        fresh.cropper.setCropHeight(180, -1.0);
        const auto [w0, h0] = fresh.cropper.getSize();
        ASSERT_TRUE(press(0.25, 0.25, c.modifiers)) << "corner 0";
        // The corner moves by 0.15 across but only 0.05 down, so a free resize has to change the
        // ratio, which starts at 0.5 / 0.5 = 1.
        ASSERT_TRUE(drag(0.1, 0.2, c.modifiers));
        ASSERT_TRUE(release(0.1, 0.2));
        const auto [w, h] = fresh.cropper.getSize();
        EXPECT_NE(w, w0);
        EXPECT_EQ(std::abs(w / h - w0 / h0) < 1e-3, c.keepsRatio) << "modifiers " << c.modifiers;
        // The manager was given the address of fresh, which is destroyed at the end of this pass,
        // so it is pointed back at the longer-lived target first.
        mgr->setCropTarget(&target.cropper);
    }

    halfWindow();
    ASSERT_TRUE(press(0.75, 0.75));
    ASSERT_TRUE(drag(0.9, 0.9));
    // Without a real change here, the checks after Escape would pass even if nothing were
    // restored.
    ASSERT_NE(target.cropper.getSize().first, 0.5);
    // Escape arrives with the button still down and no release follows, so the closing event comes
    // from the cancel itself and reports no change.
    EXPECT_TRUE(control().onKey(Escape));
    EXPECT_DOUBLE_EQ(target.cropper.getSize().first, 0.5);
    EXPECT_DOUBLE_EQ(target.cropper.getSize().second, 0.5);
    EXPECT_DOUBLE_EQ(target.cropper.getStaticSize().first, 0.5) << "the crop itself is back";
    EXPECT_EQ(target.events, (std::vector<std::string>{"begin", "end unchanged"}));
}
