// The sub-editor window's placement and close decisions, and the transport's display rules.
#include <gtest/gtest.h>

#include "base/TimeText.h"
#include "subeditors/SubEditorTransport.h"
#include "subeditors/SubWindowRules.h"

namespace {

const QRect kMain(100, 50, 1600, 1000);

TEST(SubWindowPlacement, MotionAndSpeedTakeTheScreenSizeOrTheMainWindowInsetWithinTheVisibleArea) {
    struct Case {
        int type;
        QRect screen;
        QRect visible;
        QRect expected;
        QSize minimum;
    };
    const Case cases[] = {
        // 1060 high: the smaller size, centred on the main window.
        {2, QRect(0, 0, 1920, 1060), QRect(0, 0, 1920, 1060), QRect(100 + 50, 50 + 50, 1500, 900), QSize(1400, 820)},
        {4, QRect(0, 0, 1920, 1060), QRect(0, 0, 1920, 1060), QRect(150, 100, 1500, 900), QSize(1400, 820)},
        // 1061 high: the larger one, moved up to stay on the screen.
        {2, QRect(0, 0, 1920, 1061), QRect(0, 0, 1920, 1061), QRect(100 - 50, 1, 1700, 1060), QSize(1400, 820)},
        // Wider than the screen: the main window less 10 on every side, moved inside the screen.
        {4, QRect(0, 0, 1600, 1200), QRect(0, 0, 1600, 1200), QRect(20, 60, 1580, 980), QSize(1400, 820)},
        {2, QRect(0, 0, 1400, 800), QRect(0, 0, 1400, 800), QRect(0, 0, 1400, 800), QSize(1400, 800)},
        // 1366 x 768 with a panel: the visible area and no more, the minimum cut to it.
        {4, QRect(0, 0, 1366, 768), QRect(0, 27, 1366, 741), QRect(0, 27, 1366, 741), QSize(1366, 741)},
        {2, QRect(0, 0, 1366, 768), QRect(0, 27, 1366, 741), QRect(0, 27, 1366, 741), QSize(1366, 741)},
    };
    for (const Case& c : cases) {
        const SubWindowPlacement p = PlaceSubWindow(c.type, c.screen, c.visible, kMain, QSize(300, 200));
        EXPECT_EQ(p.frame, c.expected) << "type " << c.type << " screen " << c.screen.height();
        EXPECT_TRUE(c.visible.contains(p.frame)) << "type " << c.type << " screen " << c.screen.height();
        EXPECT_EQ(p.minimumSize, c.minimum);
        EXPECT_TRUE(p.resizable);
    }
    // A main window filling a 1366 x 768 screen: less its insets it is below the minimum, and the
    // window takes the minimum at the area's corner rather than growing past it from the inset.
    const QRect screen(0, 0, 1366, 768);
    for (const int type : {2, 4}) {
        const SubWindowPlacement p = PlaceSubWindow(type, screen, screen, screen, QSize(300, 200));
        EXPECT_EQ(p.frame, screen) << "type " << type;
        EXPECT_EQ(p.minimumSize, QSize(1366, 768)) << "type " << type;
    }
}

TEST(SubWindowPlacement, OtherTypesKeepTheViewSizeAndTheTextEditorIsCutToTheVisibleArea) {
    const QRect screen(0, 0, 1920, 1080);
    const QRect visible(0, 30, 1920, 1000);
    const SubWindowPlacement crop = PlaceSubWindow(1, screen, visible, kMain, QSize(1200, 700));
    EXPECT_EQ(crop.frame, QRect(100 + 200, 50 + 150, 1200, 700));
    EXPECT_FALSE(crop.resizable);
    EXPECT_TRUE(crop.minimumSize.isEmpty());
    // Taller than the visible area: its height, at its bottom edge; the width still centred.
    const SubWindowPlacement text = PlaceSubWindow(5, screen, visible, kMain, QSize(800, 1400));
    EXPECT_EQ(text.frame, QRect(100 + 400, 30, 800, 1000));
    const SubWindowPlacement wide = PlaceSubWindow(5, screen, visible, kMain, QSize(2500, 600));
    EXPECT_EQ(wide.frame, QRect(0, 50 + 200, 1920, 600));
    // On a 1366 x 768 screen a colour editor wider than the visible area is cut to it and moved
    // inside (it had been centred on the main window, 58 points left of the screen).
    const QRect small(0, 27, 1366, 741);
    const SubWindowPlacement colour = PlaceSubWindow(3, QRect(0, 0, 1366, 768), small, small, QSize(1482, 640));
    EXPECT_EQ(colour.frame, QRect(0, 27 + 50, 1366, 640));
    const SubWindowPlacement tall = PlaceSubWindow(5, QRect(0, 0, 1366, 768), small, small, QSize(1280, 780));
    EXPECT_EQ(tall.frame, QRect(43, 27, 1280, 741));
    EXPECT_FALSE(SubWindowLoadsEditor(6));
    EXPECT_TRUE(SubWindowTitle(6).isEmpty());
    EXPECT_EQ(SubWindowTitle(1), QStringLiteral("Crop"));
}

TEST(SubWindowClosingRules, DoneSaveCancelAndDontSave) {
    {
        SubWindowClosing done;
        done.setQuitType(2);
        EXPECT_EQ(done.request(true), SubWindowClosing::Decision::Close);
        EXPECT_TRUE(done.beginClosing());
    }
    {
        SubWindowClosing unchanged;
        EXPECT_EQ(unchanged.request(false), SubWindowClosing::Decision::Close);
        EXPECT_FALSE(unchanged.beginClosing());
    }
    SubWindowClosing changed;
    ASSERT_EQ(changed.request(true), SubWindowClosing::Decision::Ask);
    EXPECT_FALSE(changed.answer(SubWindowClosing::Cancel));
    EXPECT_EQ(changed.quitType(), 0);
    EXPECT_EQ(changed.request(true), SubWindowClosing::Decision::Ask) << "the next close asks again";
    EXPECT_TRUE(changed.answer(SubWindowClosing::DontSave));
    EXPECT_EQ(changed.quitType(), 1);
    EXPECT_FALSE(changed.beginClosing());
    EXPECT_EQ(changed.request(true), SubWindowClosing::Decision::Ignore) << "a click while closing";
    SubWindowClosing saved;
    EXPECT_TRUE(saved.answer(SubWindowClosing::Save));
    EXPECT_TRUE(saved.beginClosing());
}

TEST(SubEditorTransportRules, PausedReportsAreIgnoredExceptOnceAfterAFrameStep) {
    EXPECT_EQ(MsToTimeString(-3723004), "-01:02:03.004");
    SubEditorTransport transport;
    EXPECT_FALSE(transport.timeReport(1000, 4000).has_value());
    transport.frameStepRequested();
    EXPECT_EQ(transport.sliderTag(), 110);
    const auto shown = transport.timeReport(1040, 4000);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->current, QStringLiteral("00:00:01.040"));
    EXPECT_EQ(shown->total, QStringLiteral("00:00:04.000"));
    EXPECT_DOUBLE_EQ(shown->slider, 26.0);
    EXPECT_FALSE(transport.timeReport(1080, 4000).has_value()) << "shown once";
    transport.setPlaying(true);
    EXPECT_TRUE(transport.timeReport(2000, 4000).has_value());
    const SubEditorTransport::Display end = transport.endOfStream();
    EXPECT_FALSE(transport.playing());
    EXPECT_DOUBLE_EQ(end.slider, 0.0);
    EXPECT_EQ(end.current, QStringLiteral("00:00:00.00"));
}

}  // namespace
