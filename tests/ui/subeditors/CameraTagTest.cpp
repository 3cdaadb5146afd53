// The motion editor's camera tags: a new tag's looks, and tags built and filled from the key frames
// of a real key-framed crop at three frame rates (clip times against file times).
#include <gtest/gtest.h>

#include "MotionPartsFixture.h"
#include "timeline/CameraPreviewPosTag.h"
#include "util/NSColorFromHex.h"

namespace {

using motiontest::MotionPartsRateTest;

// The two descriptions at the end show the selection as a digit, so the same tag reads " 0" before
// setSelected(true) and " 1" after it.
TEST(CameraTag, ANewTagHasItsColoursZeroValuesAndADescriptionEndingInItsSelection) {
    CameraPosTag tag(1234.5);
    EXPECT_DOUBLE_EQ(tag.time(), 1234.5);
    // The hex reader takes the colours with and without the prefix.
    for (const char* text : {"295ed9", "0x295ed9"}) {
        EXPECT_EQ(tag.color(), NSColorFromHex(QString::fromLatin1(text))) << text;
    }
    for (const char* text : {"00ff59", "0x00ff59"}) {
        EXPECT_EQ(tag.selectedColor(), NSColorFromHex(QString::fromLatin1(text))) << text;
    }
    // Checked against plain components too, because the comparisons above would still hold if the
    // tag and the hex reader shared one mistake.
    EXPECT_EQ(tag.color(), QColor(0x29, 0x5e, 0xd9));
    EXPECT_EQ(tag.selectedColor(), QColor(0x00, 0xff, 0x59));
    EXPECT_EQ(tag.highlightColor(), LTimelineRulerTag().highlightColor()) << "the ruler tag's own";
    EXPECT_EQ(tag.index(), 0);
    EXPECT_TRUE(tag.name().isEmpty());
    EXPECT_TRUE(tag.frame().isNull());
    EXPECT_FALSE(tag.smooth());
    EXPECT_EQ(tag.maxTime(), 0.0);
    EXPECT_EQ(tag.maxDuration(), 0.0);
    EXPECT_EQ(tag.maxDegree(), 0.0);

    EXPECT_TRUE(tag.description().startsWith(QStringLiteral("CameraPosTag: 0x")))
        << tag.description().toStdString();
    EXPECT_TRUE(tag.description().endsWith(QStringLiteral(" 0")));
    tag.setSelected(true);
    EXPECT_TRUE(tag.description().endsWith(QStringLiteral(" 1")));
    // The drawn colour follows the selection: the tag is selected by now, so it draws in
    // selectedColor, not in color.
    EXPECT_EQ(tag.drawColor(), QColor(0x00, 0xff, 0x59));

    CameraPreviewPosTag preview(10.0);
    EXPECT_TRUE(preview.description().startsWith(QStringLiteral("CameraPreviewPosTag: ")));
    EXPECT_EQ(preview.color(), tag.color());
}

TEST_P(MotionPartsRateTest, TagsFollowTheKeyFramesInClipTimeWithTheirValuesAndLimits) {
    ASSERT_TRUE(AddAt(0.0));
    ASSERT_TRUE(AddAt(1000.0));
    ASSERT_TRUE(AddAt(2000.0));
    const std::vector<double> times = ClipTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.0, 1e-6) << "the clip's first frame, not the file's";

    // Tags and ClipTimes count from the clip's start, while the crop calls on the video take file
    // time. Adding range.location converts: with a location of 500, a tag at 1000 is looked up at
    // 1500.
    const double t1 = times[1] + range.location;
    video->setCropDegreeOfRotate(t1, 30.0);
    video->cropSetSmooth(t1, true);
    // Taken after the rotation and the smooth flag are set, so the middle tag can carry both.
    const CameraTagList tags = Tags();
    ASSERT_EQ(tags.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const CameraPosTag& tag = *tags[i];
        EXPECT_EQ(tag.index(), i);
        // Names count from one and indexes from zero: index 0 is named "1".
        EXPECT_EQ(tag.name(), QString::number(i + 1));
        EXPECT_NEAR(tag.time(), times[static_cast<size_t>(i)], 1e-6);
        const double t = times[static_cast<size_t>(i)] + range.location;
        EXPECT_EQ(tag.frame(), QRectF(video->cropPos(t), video->cropSize(t)));
        EXPECT_FALSE(tag.frame().isEmpty());
        // cropGetDuration returns the duration and writes its upper limit into the second
        // argument, so one call supplies both expected values.
        double maxDuration = 0.0;
        EXPECT_DOUBLE_EQ(tag.duration(), video->cropGetDuration(t, maxDuration));
        EXPECT_DOUBLE_EQ(tag.maxDuration(), maxDuration);
    }
    // The middle key frame moves only between its neighbours, in clip time.
    EXPECT_GT(tags[1]->minTime(), tags[0]->time());
    EXPECT_LT(tags[1]->maxTime(), tags[2]->time());
    EXPECT_GT(tags[1]->maxTime(), tags[1]->time());
    EXPECT_DOUBLE_EQ(tags[1]->degree(), 30.0);
    EXPECT_TRUE(tags[1]->smooth());
    // The limits lie more than a thousand full turns away on either side, so an ordinary rotation
    // is not cut off at 360 degrees.
    EXPECT_LT(tags[1]->minDegree(), -360000.0);
    EXPECT_GT(tags[1]->maxDegree(), 360000.0);

    // A removal leaves two tags; undoing it three again.
    ASSERT_TRUE(video->performSubChange({{QStringLiteral("time"), t1}}, CommandWrapper::RemoveNode));
    // The removal named its key frame by file time (t1), not by the tag's clip time.
    EXPECT_EQ(Tags().size(), 2);
    Sub().Undo();
    EXPECT_EQ(Tags().size(), 3);
}

TEST_P(MotionPartsRateTest, TheChosenKeyFrameIsSelectedWithinHalfAMillisecond) {
    ASSERT_TRUE(AddAt(0.0));
    ASSERT_TRUE(AddAt(1000.0));
    ASSERT_TRUE(AddAt(2000.0));
    // One list is built here and then refilled again and again, so a fill has to clear an old
    // selection as well as set a new one.
    CameraTagList tags = MakeCameraTags(*video, range);
    const double t1 = tags[1]->time() + range.location;

    ASSERT_TRUE(video->cropChooseNode(t1));
    // Without a time argument, the key frame chosen on the video decides which tag is selected.
    CameraTagFill fill = FillCameraTags(tags, *video, range);
    ASSERT_TRUE(fill.applied);
    EXPECT_EQ(fill.selected, tags[1]);
    EXPECT_FALSE(tags[0]->selected());
    EXPECT_TRUE(tags[1]->selected());

    // Offsets are in milliseconds from the key frame. 0.4 lies within the half millisecond and 0.6
    // outside it, and both signs are tried because the distance counts, not the direction.
    struct Case {
        double offset;
        bool selected;
    };
    for (const Case c : {Case{0.4, true}, Case{-0.4, true}, Case{0.6, false}, Case{-0.6, false}}) {
        // The node at t1 is still chosen on the video here, yet 0.6 selects nothing: a time passed
        // in takes precedence over the chosen node.
        fill = FillCameraTags(tags, *video, range, t1 + c.offset);
        EXPECT_EQ(tags[1]->selected(), c.selected) << c.offset;
        EXPECT_EQ(fill.selected, c.selected ? tags[1] : nullptr) << c.offset;
    }
    video->cancelChoosen();
    fill = FillCameraTags(tags, *video, range);
    EXPECT_EQ(fill.selected, nullptr);

    // While preview tags follow the real ones nothing is touched.
    tags[0]->setName(QStringLiteral("kept"));
    tags.push_back(std::make_shared<CameraPreviewPosTag>(3000.0));
    // A fill that went ahead would rename the first tag to its number, so the surviving name shows
    // that the refusal came before any write.
    fill = FillCameraTags(tags, *video, range);
    EXPECT_FALSE(fill.applied);
    EXPECT_EQ(tags[0]->name(), QStringLiteral("kept"));
}

INSTANTIATE_TEST_SUITE_P(Rates, MotionPartsRateTest, ::testing::Values("25", "24", "30000/1001"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "30000/1001" cannot serve as its own name and the index picks a
                             // readable one.
                             return std::string(info.index == 0   ? "fps25"
                                                : info.index == 1 ? "fps24"
                                                                  : "fps29_97");
                         });

}  // namespace
