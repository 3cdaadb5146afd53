// The cropper's key frames: snapping to frames, the node limit, the first and appended windows, the
// window between key frames and its easing curves, moves, and how times follow trims and a
// picture's new duration (with the chosen key frame following its node).

#include <gtest/gtest.h>

#include "CropperTestSupport.h"

namespace {

std::unique_ptr<CVideoCropper> dynamicEdit(double start = 0.5, double duration = 8.0, bool picture = false) {
    auto cropper = makeCropper(1920, 1080, start, duration, picture);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, false);
    return cropper;
}

TEST(CropKeyFrames, AddedTimesSnapToFramesAndTheCutRange) {
    struct Case {
        double asked;
        double want;
    };
    // 25 fps, cut range [0.5, 8.5].
    for (const Case& c : {Case{1.003, 1.0}, Case{1.005, 1.04}, Case{0.0, 0.5}, Case{2.0, 2.0}, Case{9.5, 8.5},
                          Case{8.499, 8.5}}) {
        SCOPED_TRACE(c.asked);
        auto cropper = dynamicEdit();
        EXPECT_NEAR(cropper->addNodeAt(c.asked), c.want, 1e-9);
        double time = 0;
        ASSERT_NE(cropper->getChosenNode(time), nullptr);
        EXPECT_NEAR(time, c.want, 1e-9);
    }
    // Not in a static edit.
    auto cropper = makeCropper(1920, 1080);
    cropper->startCrop(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(cropper->addNodeAt(1.0), -1.0);
    EXPECT_FALSE(cropper->canAddNodeAt(1.0));
    EXPECT_TRUE(cropper->getNodes().empty());
}

TEST(CropKeyFrames, CanAddNearTheRangeButNotTwiceNorBeyond99) {
    auto cropper = dynamicEdit();
    EXPECT_TRUE(cropper->canAddNodeAt(0.5 - 0.003));
    EXPECT_FALSE(cropper->canAddNodeAt(0.5 - 0.005));
    EXPECT_TRUE(cropper->canAddNodeAt(8.5 + 0.003));
    EXPECT_FALSE(cropper->canAddNodeAt(8.5 + 0.005));
    cropper->addNodeAt(2.0);
    EXPECT_FALSE(cropper->canAddNodeAt(2.0 + 5e-7));
    for (int i = 1; cropper->getNodes().size() < 99; ++i) {
        cropper->addNodeAt(2.0 + 0.04 * i);
    }
    EXPECT_FALSE(cropper->canAddNodeAt(7.0));
    EXPECT_EQ(cropper->addNodeAt(7.0), -1.0);
    EXPECT_EQ(cropper->getNodes().size(), 99u);
}

TEST(CropKeyFrames, FirstNodeIsAHalfWindowAndAnAppendedOneCopiesTheLast) {
    auto cropper = dynamicEdit();
    CropRecorder recorder;
    recorder.start(*cropper, false);
    cropper->addNodeAt(1.0);
    const CropNode& first = cropper->getDynamicNodes().at(1.0);
    expectWindow(nodeWindow(first), {0.5, 0.5, 0.5, 0.5, 0.0});
    EXPECT_EQ(first.ratioMode, 0);
    EXPECT_TRUE(cropper->isValid());
    expectWindow(shownWindow(*cropper), nodeWindow(first));

    cropper->setCropPos(1.0, 600, 300);
    cropper->setRatioMode(3, 1.0);
    cropper->setRotateDegree(1.0, 15);
    cropper->setNodeDuration(1.0, 2.0);
    cropper->addNodeAt(2.0);
    const CropNode& appended = cropper->getDynamicNodes().at(2.0);
    expectWindow(nodeWindow(appended), nodeWindow(cropper->getDynamicNodes().at(1.0)));
    EXPECT_EQ(appended.ratioMode, 3);
    // The earlier hold now ends where the new node begins.
    double max = 0;
    EXPECT_DOUBLE_EQ(cropper->getNodeDuration(1.0, max), 1.0);
    EXPECT_DOUBLE_EQ(max, 1.0);
    // A node between two takes the window shown there.
    cropper->addNodeAt(4.0);
    cropper->setCropWidth(200, 4.0);
    cropper->applyAt(3.0);
    const Window between = shownWindow(*cropper);
    cropper->addNodeAt(3.0);
    expectWindow(nodeWindow(cropper->getDynamicNodes().at(3.0)), between);
    EXPECT_EQ(cropper->getDynamicNodes().at(3.0).ratioMode, 10);
    EXPECT_GE(recorder.changed, 8);
}

// Nodes at 1 s (held 0.5 s) and 3 s.
std::unique_ptr<CVideoCropper> twoNodes(bool secondSmooth) {
    auto cropper = std::make_unique<CVideoCropper>(false, 25);
    const std::string nodes =
        std::string(R"([{"time": 1, "duration": 0.5, "posX": 0.3, "posY": 0.4, "sizeX": 0.4, "sizeY": 0.4, "angle": 10},
                       {"time": 3, "posX": 0.7, "posY": 0.6, "sizeX": 0.6, "sizeY": 0.8, "angle": 30, "smoothness": )") +
        (secondSmooth ? "true" : "false") + "}]";
    EXPECT_EQ(cropper->readJson(parseJson(cropDocument("{}", nodes))), 0);
    return cropper;
}

TEST(CropKeyFrames, WindowAtATimeHoldsEasesAndEnds) {
    struct Case {
        double t;
        Window want;
    };
    const Window first{0.3, 0.4, 0.4, 0.4, 10};
    const Window identity{};
    const Case cases[] = {
        {2.25, {0.5, 0.5, 0.5, 0.6, 20}},  // half-way from the end of the hold to the next node
        {1.2, first},                      // held
        {1.5, first},                      // the hold's end
        {3.0, {0.7, 0.6, 0.6, 0.8, 30}},
        {3.5, {0.7, 0.6, 0.6, 0.8, 30}},     // after the last node: its window holds to the end
        {0.5, {0.4, 0.45, 0.7, 0.7, 5}},     // from the identity at the cut start (0) towards the first
    };
    auto cropper = twoNodes(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        cropper->applyAt(c.t);
        expectWindow(shownWindow(*cropper), c.want);
    }
    auto hard = twoNodes(false);
    hard->applyAt(2.0);
    expectWindow(shownWindow(*hard), identity);
    hard->applyAt(3.0);
    expectWindow(shownWindow(*hard), {0.7, 0.6, 0.6, 0.8, 30});
}

TEST(CropKeyFrames, EasingCurves) {
    struct Case {
        int type;
        double half;
    };
    const Case cases[] = {{0, 0.5}, {1, 0.25}, {2, 0.75}, {3, 0.3910022}, {4, 0.8989092}, {5, 0.1010907}, {6, 0.6089978}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_NEAR(CVideoCropper::ease(c.type, 0.5), c.half, 1e-6);
        EXPECT_NEAR(CVideoCropper::ease(c.type, 0.0), 0.0, 1e-6);
        EXPECT_NEAR(CVideoCropper::ease(c.type, 1.0), 1.0, 1e-6);
    }
    EXPECT_EQ(CVideoCropper::ease(7, 0.5), 0.0);
    // The curve of the node moved into is the one used.
    auto cropper = twoNodes(true);
    cropper->setSmoothType(1, 3.0);
    cropper->applyAt(2.25);
    EXPECT_NEAR(cropper->centerPosX, 0.3 + 0.4 * 0.25, 1e-9);
}

TEST(CropKeyFrames, MovesStopOneFrameBeforeTheNeighbours) {
    auto cropper = dynamicEdit(0.0, 10.0);
    cropper->addNodeAt(1.0);
    cropper->addNodeAt(2.0);
    cropper->setNodeDuration(1.0, 0.9);
    double min = 0;
    double max = 0;
    cropper->queryNodeRange(1.0, min, max);
    EXPECT_DOUBLE_EQ(min, 0.0);
    EXPECT_NEAR(max, 1.96, 1e-9);
    EXPECT_NEAR(cropper->moveNode(1.0, 5.0), 1.96, 1e-9);
    // Its hold was cut to end by the next node.
    EXPECT_NEAR(cropper->getDynamicNodes().begin()->second.duration, 0.04, 1e-9);
    EXPECT_NEAR(cropper->moveNode(2.0, 0.2), 2.0, 1e-9);
    cropper->addNodeAt(6.0);
    cropper->setNodeDuration(2.0, 3.0);
    // Moving earlier cuts the previous hold.
    EXPECT_NEAR(cropper->moveNode(6.0, 3.5), 3.52, 1e-9);
    EXPECT_NEAR(cropper->getDynamicNodes().at(2.0).duration, 1.52, 1e-9);
    double time = 0;
    cropper->getChosenNode(time);
    EXPECT_NEAR(time, 3.52, 1e-9);
    EXPECT_EQ(cropper->moveNode(7.0, 3.0), -1.0);  // no node there
    cropper->deleteNode(3.52);
    EXPECT_EQ(cropper->getChosenNode(time), nullptr);
    EXPECT_EQ(cropper->getNodes().size(), 2u);
}

TEST(CropKeyFrames, PictureTrimMovesNodesAndTheChosenOneFollows) {
    struct Case {
        double chosen;
        double want;  // -1: dropped, nothing chosen
    };
    for (const Case& c : {Case{5.0, 3.0}, Case{1.0, -1.0}}) {
        SCOPED_TRACE(c.chosen);
        auto cropper = dynamicEdit(0.0, 10.0, true);
        for (const double t : {1.0, 3.0, 5.0}) {
            cropper->addNodeAt(t);
        }
        ASSERT_TRUE(cropper->chooseNode(c.chosen));
        cropper->setBaseInfo(2.0, 8.0, 10.0, 2.0, 0.0, 8.0);
        EXPECT_EQ(cropper->getNodes(), (std::vector<double>{1.0, 3.0}));
        EXPECT_DOUBLE_EQ(cropper->getFileCuttedStart(), 0.0);
        EXPECT_DOUBLE_EQ(cropper->getFileCuttedDuration(), 8.0);
        double time = 0;
        const CropNode* chosen = cropper->getChosenNode(time);
        EXPECT_DOUBLE_EQ(time, c.want);
        EXPECT_EQ(chosen != nullptr, c.want >= 0);
        // Edits by time -1 reach the chosen node only.
        cropper->setNodeDuration(-1, 0.25);
        EXPECT_EQ(cropper->getDynamicNodes().at(3.0).duration, c.want >= 0 ? 0.25 : 0.0);
        EXPECT_DOUBLE_EQ(cropper->getDynamicNodes().at(3.0).pod, 3.0 / 8.0);
    }
}

TEST(CropKeyFrames, VideoTrimDropsNodesOutsideTheCut) {
    auto cropper = dynamicEdit(0.0, 10.0);
    for (const double t : {1.0, 3.0, 9.0}) {
        cropper->addNodeAt(t);
    }
    cropper->setNodeDuration(3.0, 4.0);
    cropper->setBaseInfo(2.0, 4.0, 100.0, 2.0, -4.0, 4.0);
    EXPECT_EQ(cropper->getNodes(), (std::vector<double>{3.0}));
    EXPECT_DOUBLE_EQ(cropper->getDynamicNodes().at(3.0).duration, 3.0);
    double time = 0;
    EXPECT_EQ(cropper->getChosenNode(time), nullptr);  // 9 s was chosen and is gone
}

TEST(CropKeyFrames, PictureDurationKeepsNodesInPlaceByPod) {
    auto cropper = dynamicEdit(0.0, 10.0, true);
    cropper->addNodeAt(2.0);
    cropper->addNodeAt(5.0);
    cropper->chooseNode(5.0);
    cropper->setDuration(20.0);
    EXPECT_EQ(cropper->getNodes(), (std::vector<double>{4.0, 10.0}));
    double time = 0;
    ASSERT_NE(cropper->getChosenNode(time), nullptr);
    EXPECT_DOUBLE_EQ(time, 10.0);
    EXPECT_DOUBLE_EQ(cropper->getBlockDuration(), 20.0);
    // Squeezed so far that two nodes land on one frame: the earlier one stays.
    auto squeezed = dynamicEdit(0.0, 10.0, true);
    squeezed->addNodeAt(2.0);
    squeezed->addNodeAt(2.04);
    squeezed->setNodeSmooth(false, 2.0);
    squeezed->setDuration(0.5);
    ASSERT_EQ(squeezed->getNodes().size(), 1u);
    EXPECT_NEAR(squeezed->getNodes().front(), 0.12, 1e-9);
    EXPECT_FALSE(squeezed->getDynamicNodes().begin()->second.smoothness);
    // A video clip ignores it.
    auto video = dynamicEdit(0.0, 10.0);
    video->addNodeAt(2.0);
    video->setDuration(20.0);
    EXPECT_EQ(video->getNodes(), (std::vector<double>{2.0}));
}

}  // namespace
