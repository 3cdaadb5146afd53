// The key-frame commands and their factory on the real video attribute of a generated clip, run on
// the private undo stack of a sub-edit.
#include <gtest/gtest.h>

#include <QRectF>

#include "CropSubEditFixture.h"
#include "subeditors/crop/CommandWrapper.h"

namespace {

using Ev = CommandWrapper::Event;

// Each test starts inside an open sub-edit with dynamic crop running, and reads the outcome back
// through Times(), in seconds, and Sub(), the sub-edit's undo stack. Commands are given
// milliseconds.
class NodeCommandsTest : public CropSubEditTest {
protected:
    void SetUp() override {
        CropSubEditTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the lines below would go on and use `video` when it may not be set.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        video->beginEditPropertyInSubEditor(nullptr);
        StartDynamicCrop();
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, so `video` can still be null here,
        // or its edit may not have been opened.
        if (video != nullptr && video->transactionOpen()) {
            attribute->stopCrop();
            video->endEditPropertyInSubEditor(nullptr, false);
        }
        CropSubEditTest::TearDown();
    }
    // Returns false when the change recorded nothing, which the tests rely on as much as on the
    // key frames themselves.
    bool Run(unsigned event, const QVariantMap& arguments = {}) { return PerformCropSubChange(*video, arguments, event); }
    bool AddAt(double ms) { return Run(Ev::AddNode, {{"time", ms}}); }
};

TEST_F(NodeCommandsTest, AddSnapsToTheFrameGridAndUndoRedoKeepTheLandedTime) {
    ASSERT_TRUE(AddAt(1013.0));
    ASSERT_EQ(Times().size(), 1u);
    // Landed times are multiples of 40 ms. 1013 goes up to 1040 although 1000 is nearer, while
    // 1002 below goes down to 1000, so the snap is not plain rounding to the nearest frame.
    EXPECT_NEAR(Times()[0], 1.040, 1e-6);
    ASSERT_TRUE(AddAt(1002.0));
    EXPECT_NEAR(Times()[0], 1.000, 1e-6);
    Sub().Undo();
    Sub().Undo();
    EXPECT_TRUE(Times().empty());
    // One redo brings back just the first add, and at 1.040 s where it landed, not at the 1013 ms
    // that was asked for.
    Sub().Redo();
    ASSERT_EQ(Times().size(), 1u);
    EXPECT_NEAR(Times()[0], 1.040, 1e-6);
    // On an existing key frame: nothing recorded.
    EXPECT_FALSE(AddAt(1040.0));
    EXPECT_EQ(Times().size(), 1u);
}

TEST_F(NodeCommandsTest, RemoveThenUndoRestoresEveryField) {
    ASSERT_TRUE(AddAt(0.0));
    ASSERT_TRUE(AddAt(2000.0));
    ASSERT_TRUE(AddAt(3000.0));
    // The attribute takes seconds and the command takes milliseconds: this 2.0 and the 2000.0
    // given to RemoveNode name the same key frame, the middle one of three.
    const double t = 2.0;
    attribute->setCropRatio(10, t);
    attribute->setCropDegree(t, 17.0);
    attribute->setCropWidth(t, 60.0);
    attribute->setCropHeight(t, 40.0);
    attribute->setCropPos(t, 50.0, 30.0);
    attribute->setCropNodeDuration(t, 0.5);
    attribute->setCropNodeSmooth(false, t);
    attribute->setCropSmoothType(3, t);
    // The snapshot is taken from what the attribute holds after all setters ran, so the comparison
    // does not depend on how a setter adjusted its input.
    const CropNodeSnapshot before = CropNodeSnapshot::Read(*attribute, t);
    ASSERT_TRUE(Run(Ev::RemoveNode, {{"time", 2000.0}}));
    EXPECT_EQ(Times().size(), 2u);
    Sub().Undo();
    ASSERT_EQ(Times().size(), 3u);
    const CropNodeSnapshot after = CropNodeSnapshot::Read(*attribute, t);
    EXPECT_EQ(after.ratio, before.ratio);
    EXPECT_NEAR(after.angle, before.angle, 1e-6);
    EXPECT_NEAR(after.width, before.width, 0.5);
    EXPECT_NEAR(after.height, before.height, 0.5);
    EXPECT_NEAR(after.x, before.x, 0.5);
    EXPECT_NEAR(after.y, before.y, 0.5);
    EXPECT_NEAR(after.duration, before.duration, 1e-6);
    EXPECT_EQ(after.smooth, before.smooth);
    EXPECT_EQ(after.smoothType, before.smoothType);
}

TEST_F(NodeCommandsTest, ChangesThatFindNothingRecordNothing) {
    ASSERT_TRUE(AddAt(1000.0));
    ASSERT_TRUE(AddAt(3000.0));
    const size_t keyFrames = Times().size();
    struct Case {
        const char* what;
        unsigned event;
        QVariantMap arguments;
    };
    // The key frames stand at 1000 and 3000 ms, so 2000 is empty, and a move from 1000 to 3500
    // would pass the neighbour at 3000. Events 0 and 11 are ones for which the factory builds no
    // command.
    const Case cases[] = {
        {"remove at an empty time", Ev::RemoveNode, {{"time", 2000.0}}},
        {"hold at an empty time", Ev::NodeDuration, {{"time", 2000.0}, {"from", 0.0}, {"to", 500.0}}},
        {"smooth at an empty time", Ev::NodeSmooth, {{"time", 2000.0}, {"from", true}, {"to", false}}},
        {"move without a key frame at from", Ev::MoveNode, {{"from", 2000.0}, {"to", 2200.0}}},
        {"move outside its range", Ev::MoveNode, {{"from", 1000.0}, {"to", 3500.0}}},
        {"the same smooth type", Ev::SmoothType, {{"time", 1000.0}, {"from", 2}, {"to", 2}}},
        {"a key-frame change at an empty time", Ev::NodeChange, {{"time", 2000.0}}},
        {"an unknown event", 11, {}},
        {"event 0", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Run(c.event, c.arguments)) << c.what;
        EXPECT_EQ(Times().size(), keyFrames) << c.what;
    }
    // Only the two adds were recorded.
    Sub().Undo();
    Sub().Undo();
    EXPECT_TRUE(Times().empty());
    // Had a rejected change left even an empty step, the two undos would have spent themselves on
    // it and something would still be undoable.
    EXPECT_FALSE(Sub().CanUndo());
}

TEST_F(NodeCommandsTest, ResetOfThreeUndoneGivesThemBackWithNoneChosen) {
    EXPECT_FALSE(Run(Ev::ResetAll)) << "a reset with none";
    ASSERT_TRUE(AddAt(0.0));
    ASSERT_TRUE(AddAt(1000.0));
    ASSERT_TRUE(AddAt(2000.0));
    const std::vector<double> before = Times();
    ASSERT_TRUE(Run(Ev::ResetAll));
    EXPECT_TRUE(Times().empty());
    Sub().Undo();
    // The vectors are compared exactly, so the restored times must equal the old ones to the last
    // bit and stand in the same order.
    EXPECT_EQ(Times(), before);
    // A negative chosen time means that no key frame is chosen.
    EXPECT_LT(attribute->getChosenCropNode(), 0.0);
}

TEST_F(NodeCommandsTest, FactoryConvertsMillisecondsAndRanges) {
    CommandWrapper add({{"time", 1500.0}}, attribute, Ev::AddNode);
    // The command is built but not run here; the cast gives null if the factory made another kind
    // of command.
    auto* built = dynamic_cast<AddNodeCommand*>(add.c_command());
    ASSERT_NE(built, nullptr);
    EXPECT_DOUBLE_EQ(built->time(), 1.5);
    EXPECT_EQ(CommandWrapper({}, attribute, 0).c_command(), nullptr);
    EXPECT_EQ(CommandWrapper({}, attribute, 11).c_command(), nullptr);
    // A preset over [2 s, 5 s) of a 4 s clip lands key frames from 2 s on.
    const std::vector<MotionPresetInfo> presets = attribute->getMotionPresets();
    // The list of presets may be empty, and then the range part of this test is passed over.
    if (!presets.empty()) {
        // The range is start and length, not start and end: {2000, 3000} covers 2 s to 5 s, and
        // {4000, 1000} below starts right at the clip's end.
        ASSERT_TRUE(Run(Ev::AddPreset, {{"range", QVariantList{2000, 3000}},
                                        {"preset", QVariant::fromValue(presets.front())}}));
        ASSERT_FALSE(Times().empty());
        EXPECT_NEAR(Times().front(), 2.0, 1e-6);
        // However many key frames the preset made, one undo takes them all away.
        Sub().Undo();
        EXPECT_TRUE(Times().empty());
        // At the clip end: nothing.
        EXPECT_FALSE(Run(Ev::AddPreset, {{"range", QVariantList{4000, 1000}},
                                         {"preset", QVariant::fromValue(presets.front())}}));
    }
}

TEST_F(NodeCommandsTest, StaticChangeTouchesOnlyTheStaticCropAndUndoRestoresASmallCropNearTheEdgeExactly) {
    // SetUp started a dynamic crop; it is stopped first so that the crop can be started again for
    // the static case.
    attribute->stopCrop();
    attribute->startCrop(nullptr, nullptr, nullptr, nullptr, true);
    // x and y are the centre of the crop, not its corner: the whole 160 x 90 source is frame(80,
    // 45, 160, 90).
    auto frame = [](double x, double y, double w, double h) {
        return QVariantMap{{"frame", QRectF(x, y, w, h)}, {"ratio", 10}, {"angle", 0.0}};
    };
    // Small and near the bottom-right edge of the 160 x 90 source.
    attribute->setCropRatio(10, -0.001);
    // The negative time -0.001 addresses the static crop. A 20 x 10 crop centred on (148, 84)
    // spans 138 to 158 and 79 to 89, just inside the source.
    attribute->setCropWidth(-0.001, 20.0);
    attribute->setCropHeight(-0.001, 10.0);
    attribute->setCropPos(-0.001, 148.0, 84.0);
    const QVariantMap small = CommandWrapper::FrameStatus(CommandWrapper::FrameState(frame(148, 84, 20, 10)));
    // With the attribute reset, the small crop can come back only from the "from" state the
    // command carries.
    attribute->resetStaticCrop();
    ASSERT_TRUE(Run(Ev::StaticChange,
                    {{"from", small}, {"to", frame(80, 45, 160, 90)}, {"static", true}, {"time", -1}}));
    EXPECT_TRUE(Times().empty()) << "no key frame appears";
    // Size and position depend on each other here: a crop still 160 wide cannot be centred on x =
    // 148 and stay inside the source, so both must come back together.
    Sub().Undo();
    double x = 0, y = 0, w = 0, h = 0;
    attribute->getCropPos(&x, &y, nullptr, nullptr, nullptr, nullptr, -0.001);
    attribute->getCropSize(&w, &h, nullptr, nullptr, nullptr, nullptr, -0.001);
    EXPECT_NEAR(w, 20.0, 0.5);
    EXPECT_NEAR(h, 10.0, 0.5);
    EXPECT_NEAR(x, 148.0, 0.5);
    EXPECT_NEAR(y, 84.0, 0.5);
}

}  // namespace
