// The frame rectangle editor of a key-frame row over the real key-framed crop of a clip: the ratio
// shown, and typed values reaching the key frame held to the crop's limits and in whole pixels.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "MotionPartsFixture.h"
#include "subeditors/motion/CameraFrameViewController.h"

namespace {

class FramePopoverTest : public motiontest::MotionPartsTest {
protected:
    void SetUp() override {
        MotionPartsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(AddAt(1000.0));
        t = video->cropNodes().at(0);
        editor = std::make_unique<CameraFrameViewController>();
        editor->setPropertyMgr(video);
        editor->setCurNodeTime(t);
        editor->setupUIParams();
    }
    void TearDown() override {
        editor.reset();
        MotionPartsTest::TearDown();
    }
    // Types `text` into a field and confirms it with Return, as a user does.
    static void Type(LStepperField* field, const QString& text) {
        field->stepperValueField()->setText(text);
        QTest::keyClick(field->stepperValueField(), Qt::Key_Return);
    }

    double t = 0.0;
    std::unique_ptr<CameraFrameViewController> editor;
};

TEST_F(FramePopoverTest, ThePopupListsTheElevenRatiosAndShowsTheKeyFramesRatio) {
    ASSERT_EQ(editor->aspectPopup()->count(), CameraFrameViewController::kRatioCount);
    for (int i = 0; i < editor->aspectPopup()->count(); ++i) {
        EXPECT_EQ(editor->aspectPopup()->itemData(i).toInt(), i);
    }
    // The pop-up fills the ratio box right of its caption.
    EXPECT_EQ(editor->aspectPopup()->x(), editor->aspectLabel()->geometry().right() + 1 + 5);
    EXPECT_EQ(editor->aspectPopup()->geometry().right(), editor->aspectBox()->width() - 1);

    struct Case {
        int ratio;
        const char* title;
    };
    for (const Case c :
         {Case{2, "4:3"}, Case{0, "Original Ratio"}, Case{5, "9:16"}, Case{10, "Custom Ratio"}}) {
        video->setCropRatio(t, c.ratio);
        editor->setupUIParams();
        EXPECT_EQ(editor->aspectPopup()->currentText(), QString::fromLatin1(c.title)) << c.ratio;
    }
    // Choosing a ratio reshapes the key frame; the fields follow.
    editor->aspectPopup()->setCurrentIndex(3);
    editor->onAspectPopupChanged();
    EXPECT_EQ(video->getSelectedCropRatio(t), 3);
    const QSizeF square = video->cropSize(t);
    EXPECT_DOUBLE_EQ(editor->wStepperField()->doubleValue(), square.width());
    EXPECT_DOUBLE_EQ(editor->hStepperField()->doubleValue(), square.height());
}

TEST_F(FramePopoverTest, AWidthAtAFixedRatioMovesTheHeightAndTypedValuesAreHeldAndTruncated) {
    video->setCropRatio(t, 1);  // 16:9
    editor->setupUIParams();
    const QSizeF before = video->cropSize(t);
    const double width = std::floor(before.width() * 0.6) + 0.7;
    Type(editor->wStepperField(), QString::number(width, 'f', 1));
    const QSizeF after = video->cropSize(t);
    EXPECT_DOUBLE_EQ(after.width(), std::floor(width)) << "whole pixels reach the key frame";
    EXPECT_LT(after.height(), before.height() - 1.0) << "the ratio holds";
    EXPECT_DOUBLE_EQ(editor->hStepperField()->doubleValue(), after.height()) << "the height field follows";
    EXPECT_EQ(video->getSelectedCropRatio(t), 1);

    // Below the limit: held at it.
    Type(editor->wStepperField(), QStringLiteral("-40"));
    EXPECT_GT(editor->wStepperField()->minValue(), 0.0);
    EXPECT_DOUBLE_EQ(video->cropSize(t).width(), std::trunc(editor->wStepperField()->minValue()));
    // A key frame's size has no upper limit of its own: a huge entry reaches it as the largest int.
    Type(editor->wStepperField(), QStringLiteral("99999999999"));
    EXPECT_DOUBLE_EQ(video->cropSize(t).width(), 2147483647.0);

    // The centre: a fraction truncated, both coordinates sent; the limits follow the new rectangle.
    Type(editor->wStepperField(), QString::number(std::floor(before.width() * 0.5)));
    const double xMid =
        std::floor((editor->xStepperField()->minValue() + editor->xStepperField()->maxValue()) / 2.0);
    Type(editor->xStepperField(), QString::number(xMid + 0.9, 'f', 1));
    EXPECT_DOUBLE_EQ(video->cropPos(t).x(), xMid);
    Type(editor->yStepperField(), QStringLiteral("-5000"));
    EXPECT_DOUBLE_EQ(video->cropPos(t).y(), std::trunc(editor->yStepperField()->minValue()));
    TLWRange xRange;
    TLWRange yRange;
    video->cropPos(t, &xRange, &yRange);
    EXPECT_DOUBLE_EQ(editor->xStepperField()->minValue(), xRange.location);
    EXPECT_DOUBLE_EQ(editor->xStepperField()->maxValue(), xRange.location + xRange.length);
}

}  // namespace
