// The motion editor strip's arithmetic: clipping at the clip's end, the repeated picture, the
// title's visibility, markers and snap points, and the zoom of Ctrl-scroll and pinch.

#include <gtest/gtest.h>

#include "timeline/ThumbStripGeometry.h"

using namespace thumbstrip;

namespace {

TEST(StripThumbGeometry, ClipsOnlyWhenTheViewIsLongerThanTheClip) {
    EXPECT_EQ(ClipWidth(5000, 3000, 75), std::optional<double>(75));
    EXPECT_EQ(ClipWidth(3000, 3000, 75), std::nullopt);
    EXPECT_EQ(ClipWidth(2000, 3000, 75), std::nullopt);
}

TEST(StripThumbGeometry, PictureRepeatsEveryWidthPlusOne) {
    QSizeF drawn;
    // 160 × 90 picture in a 109 high strip: 90 high, 160 wide; copies at 0, 161, 322 (< 400).
    EXPECT_EQ(RepeatedPictureXs(400, 109, QSizeF(160, 90), &drawn), (std::vector<double>{0, 161, 322}));
    EXPECT_EQ(drawn, QSizeF(160, 90));
    EXPECT_EQ(RepeatedPictureXs(322, 109, QSizeF(160, 90), nullptr), (std::vector<double>{0, 161}));
    EXPECT_TRUE(RepeatedPictureXs(0, 109, QSizeF(160, 90), nullptr).empty());
    EXPECT_TRUE(RepeatedPictureXs(400, 109, QSizeF(), nullptr).empty());
    EXPECT_TRUE(RepeatedPictureXs(400, 19, QSizeF(160, 90), nullptr).empty());
}

TEST(StripThumbGeometry, TitleMarkersAndSnapPoints) {
    EXPECT_TRUE(TitleDrawn(80, 0));
    EXPECT_TRUE(TitleDrawn(80, 79.5));
    EXPECT_FALSE(TitleDrawn(80, 80));
    EXPECT_EQ(MarkerRect(50, 120), QRectF(44, 0, 17, 120));

    const mediaclip::PixelsFromMsec pixels = [](double ms) { return ms / 40.0; };
    const std::vector<ClipSnapPoint> want{{0, 0}, {77, 3000}, {25, 1000}, {-5, -200}};
    EXPECT_EQ(SnapPoints(3000, 77, {1000, -200}, pixels), want);
}

TEST(StripThumbGeometry, CtrlScrollZoomsByOneAndAHalfAndPlainScrollNever) {
    StripZoom zoom;
    // Without the modifier nothing, in every phase.
    for (GesturePhase phase : {GesturePhase::None, GesturePhase::Began, GesturePhase::Changed, GesturePhase::Ended}) {
        EXPECT_EQ(zoom.scroll(phase, false, 0, 10, 50), std::nullopt);
    }
    // A wheel without gesture phases: from the ruler's percent, closed at once.
    EXPECT_EQ(zoom.scroll(GesturePhase::None, true, 0, 120, 50), (ZoomRequest{51.5, false}));
    EXPECT_EQ(zoom.scroll(GesturePhase::None, true, 0, -120, 50), (ZoomRequest{48.5, false}));

    // A gesture: began takes the percent, each mostly vertical change steps, ended closes.
    EXPECT_EQ(zoom.scroll(GesturePhase::Began, true, 0, 0, 40), std::nullopt);
    EXPECT_EQ(zoom.scroll(GesturePhase::Changed, true, 1, 3, 99), (ZoomRequest{41.5, true}));
    EXPECT_EQ(zoom.scroll(GesturePhase::Changed, true, 5, 3, 99), std::nullopt);  // mostly sideways
    EXPECT_EQ(zoom.scroll(GesturePhase::Changed, true, 0, -2, 99), (ZoomRequest{40, true}));
    EXPECT_EQ(zoom.scroll(GesturePhase::Other, true, 0, -2, 99), std::nullopt);  // momentum
    EXPECT_EQ(zoom.scroll(GesturePhase::Ended, true, 0, 0, 99), (ZoomRequest{40, false}));

    EXPECT_EQ(zoom.pinch(GesturePhase::Began, 0, 70), std::nullopt);
    EXPECT_EQ(zoom.pinch(GesturePhase::Changed, 0.02, 0), (ZoomRequest{71, true}));
    EXPECT_EQ(zoom.pinch(GesturePhase::Changed, -0.01, 0), (ZoomRequest{70, true}));
    EXPECT_EQ(zoom.pinch(GesturePhase::Changed, -0.01, 0), (ZoomRequest{69, true}));
    EXPECT_EQ(zoom.pinch(GesturePhase::Ended, 0, 0), (ZoomRequest{69, false}));
    // The two gestures keep separate values.
    EXPECT_EQ(zoom.scrollValue(), 40);
}

}  // namespace
