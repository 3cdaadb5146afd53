// The media clip views' arithmetic: waveform placement and volume scaling, marker drawing and
// hits, snap points, the compact tile's fitting, and the clip menus with their enabling.

#include <gtest/gtest.h>

#include <QLineF>
#include <QPointF>

#include <set>

#include "timeline/MediaClipGeometry.h"

using namespace mediaclip;

namespace {

// 40 ms a point: 25 frames a second at 1 point a frame.
const PixelsFromMsec kPixels = [](double ms) { return ms / 40.0; };

WaveformInput Wave(double volume, double durationMs = 1000.0) {
    WaveformInput in;
    in.pathBounds = QRectF(0, 2, 200, 30);  // delivered 200 wide
    in.startPx = 10;
    in.spanPx = 100;  // the wave covers 100 points
    in.durationMs = durationMs;
    in.volume = volume;
    in.middle = 17;
    in.dirtyX = 0;
    in.dirtyWidth = 300;
    return in;
}

TEST(MediaClipViewGeometry, WaveformStretchesToItsSpanAndScalesByVolumeAboutTheMiddle) {
    struct Case {
        double volume;
        double wantYOf27;  // where a path point 10 above the middle lands
        bool flat;
    };
    const Case cases[] = {
        {0.05, 27.0, true},     // silent: a flat line
        {0.0, 27.0, true},
        {0.06, 17.6, false},    // 6 % of the height
        {1.0005, 27.0, false},  // within 0.001 of 1: unscaled
        {1.0, 27.0, false},
        {0.5, 22.0, false},
        {2.0, 37.0, false},     // doubled (the clip rectangle cuts it)
    };
    for (const Case& c : cases) {
        const WaveformPlan plan = PlanWaveform(Wave(c.volume));
        EXPECT_EQ(plan.flatLine.has_value(), c.flat) << c.volume;
        const QPointF p = plan.transform.map(QPointF(100, 27));
        EXPECT_NEAR(p.x(), 10 + 50, 1e-9) << c.volume;  // start + 100 × (100 / 200)
        EXPECT_NEAR(p.y(), c.wantYOf27, 1e-9) << c.volume;
        EXPECT_NEAR(plan.transform.map(QPointF(0, 17)).y(), 17, 1e-9) << "the middle stays";
    }
}

TEST(MediaClipViewGeometry, SilentFlatLineSpansTheDirtyRectangleWhateverTheStretch) {
    const WaveformPlan plan = PlanWaveform(Wave(0.01));
    ASSERT_TRUE(plan.flatLine.has_value());
    const QLineF drawn = plan.transform.map(*plan.flatLine);
    EXPECT_NEAR(drawn.x1(), 0, 1e-9);
    EXPECT_NEAR(drawn.x2(), 300, 1e-9);
    EXPECT_NEAR(drawn.y1(), 17, 1e-9);
    EXPECT_NEAR(drawn.y2(), 17, 1e-9);
}

TEST(MediaClipViewGeometry, WaveformWithoutSpanOrNarrowPathIsOnlyMoved) {
    // No span: moved to its start, neither stretched nor scaled, however loud.
    WaveformPlan plan = PlanWaveform(Wave(2.0, 0.0));
    EXPECT_FALSE(plan.flatLine.has_value());
    EXPECT_EQ(plan.transform.map(QPointF(100, 27)), QPointF(110, 27));
    // Silent without a span: still the path, not a line.
    EXPECT_FALSE(PlanWaveform(Wave(0.0, 0.0)).flatLine.has_value());
    // A path 1 point wide or narrower is not stretched; the volume still applies.
    WaveformInput narrow = Wave(0.5);
    narrow.pathBounds = QRectF(0, 0, 1, 30);
    plan = PlanWaveform(narrow);
    EXPECT_EQ(plan.transform.map(QPointF(1, 27)), QPointF(11, 22));
    // No path at all.
    narrow.pathBounds = QRectF();
    EXPECT_EQ(PlanWaveform(narrow).transform.map(QPointF(1, 17)), QPointF(11, 17));
}

TEST(MediaClipViewGeometry, BottomUpRectanglesTurnIntoWidgetCoordinates) {
    EXPECT_EQ(ToWidget(QRectF(0, 0, 50, 34), 118), QRectF(0, 84, 50, 34));  // the audio band
    EXPECT_EQ(ToWidget(QPointF(3, 15), 118), QPointF(3, 103));
    EXPECT_EQ(BottomUpToWidget(118).map(QPointF(3, 17)), QPointF(3, 101));
}

TEST(MediaClipViewGeometry, MarkersAtTheEndsAreNeitherDrawnNorHitButSnap) {
    const double duration = 3000;
    EXPECT_FALSE(MarkerDrawn(0, duration));
    EXPECT_FALSE(MarkerDrawn(0.0009, duration));
    EXPECT_TRUE(MarkerDrawn(0.001, duration));
    EXPECT_TRUE(MarkerDrawn(2999.999, duration));
    EXPECT_FALSE(MarkerDrawn(3000, duration));
    EXPECT_EQ(MarkerRect(400, 84, kPixels), QRectF(4, 0, 12, 84));

    const std::vector<double> markers{0, 400, 1200, 3000};
    // The end markers' rectangles would hold these points; they are skipped.
    EXPECT_EQ(MarkerAt(markers, duration, QPointF(2, 10), 84, kPixels), std::nullopt);
    EXPECT_EQ(MarkerAt(markers, duration, QPointF(74, 10), 84, kPixels), std::nullopt);
    EXPECT_EQ(MarkerAt(markers, duration, QPointF(5, 10), 84, kPixels), std::optional<std::size_t>(1));
    EXPECT_EQ(MarkerAt(markers, duration, QPointF(33, 83), 84, kPixels), std::optional<std::size_t>(2));
    // Above the given height (a tab band) nothing is hit.
    EXPECT_EQ(MarkerAt(markers, duration, QPointF(33, 85), 84, kPixels), std::nullopt);

    const auto snaps = ClipSnapPoints(100, 75, 2000, 5000, markers, kPixels);
    const std::vector<ClipSnapPoint> want{{100, 2000}, {175, 5000}, {100, 2000}, {110, 2400}, {130, 3200}, {175, 5000}};
    EXPECT_EQ(snaps, want);
}

TEST(MediaClipViewGeometry, CompactTileFitsThePictureCentred) {
    EXPECT_EQ(AspectFit(QRectF(2, 1, 60, 58), QSizeF(160, 90)), QRectF(2, 1 + (58 - 60 * 90.0 / 160) / 2, 60, 60 * 90.0 / 160));
    EXPECT_EQ(AspectFit(QRectF(2, 1, 60, 58), QSizeF(90, 160)), QRectF(2 + (60 - 58 * 90.0 / 160) / 2, 1, 58 * 90.0 / 160, 58));
    EXPECT_EQ(AspectFit(QRectF(2, 1, 60, 58), QSizeF()), QRectF(2, 1, 60, 58));
}

std::vector<int> Tags(const std::vector<MenuEntry>& menu) {
    std::vector<int> out;
    for (const MenuEntry& e : menu) {
        out.push_back(e.tag);
    }
    return out;
}

TEST(MediaClipViewGeometry, MenusHoldTheirItemsInOrder) {
    EXPECT_EQ(Tags(MarkerMenu()), (std::vector<int>{1010, 1008, 0, 1012, 1013}));
    EXPECT_EQ(Tags(ClipMenuEntries(ClipMenuKind::Video)),
              (std::vector<int>{1001, 1000, 0, 2003, 2004, 0, 1007, 1011, 1014, 0, 2002, 2000, 2001, 0, 1002, 1003, 1004, 1006}));
    EXPECT_EQ(Tags(ClipMenuEntries(ClipMenuKind::Overlay)),
              (std::vector<int>{1001, 1000, 0, 1015, 1017, 1018, 1016, 0, 1007, 1011, 1014, 0, 1002, 1003, 1004, 1006, 1005}));
    EXPECT_EQ(Tags(ClipMenuEntries(ClipMenuKind::Audio)),
              (std::vector<int>{1001, 1000, 0, 1007, 1011, 1014, 0, 2000, 0, 1002, 1003, 1004, 1006, 1005, 0, 2001}));
    EXPECT_STREQ(ClipMenuEntries(ClipMenuKind::Video)[10].key, "Mute");
    EXPECT_STREQ(ClipMenuEntries(ClipMenuKind::Audio)[15].key, "Audio Editor");
    EXPECT_STREQ(ClipMenuEntries(ClipMenuKind::Overlay)[16].key, "Ripple Delete");
}

TEST(MediaClipViewGeometry, EnablingFollowsTheClipsAnswers) {
    // Each query alone switched on must enable exactly its items (and the mute check shows mute).
    struct Case {
        ClipMenuKind kind;
        bool ClipMenuState::*query;
        std::set<int> enabled;
    };
    const Case cases[] = {
        {ClipMenuKind::Video, &ClipMenuState::canDetachAudio, {2000}},
        {ClipMenuKind::Video, &ClipMenuState::canResetAudio, {2001}},
        {ClipMenuKind::Video, &ClipMenuState::canMute, {2002}},
        {ClipMenuKind::Video, &ClipMenuState::canSwapPrevious, {2003}},
        {ClipMenuKind::Video, &ClipMenuState::canSwapNext, {2004}},
        {ClipMenuKind::Video, &ClipMenuState::canSplitAtPlayhead, {1007}},
        {ClipMenuKind::Video, &ClipMenuState::canAddClipMarker, {1011}},
        {ClipMenuKind::Video, &ClipMenuState::canAddTimelineMarker, {1014}},
        {ClipMenuKind::Video, &ClipMenuState::canSplitFromMarker, {1008}},
        {ClipMenuKind::Overlay, &ClipMenuState::canSplitAtPlayhead, {1007}},
        {ClipMenuKind::Overlay, &ClipMenuState::canDetachAudio, {}},
        {ClipMenuKind::Audio, &ClipMenuState::canMute, {2000}},
        {ClipMenuKind::Audio, &ClipMenuState::canSplitFromMarker, {1008}},
        {ClipMenuKind::Audio, &ClipMenuState::canDetachAudio, {}},
    };
    const std::set<int> gated{1007, 1008, 1011, 1014, 2000, 2001, 2002, 2003, 2004};
    for (const Case& c : cases) {
        ClipMenuState state;
        state.*(c.query) = true;
        std::set<int> inMenu{1008};
        for (const MenuEntry& e : ClipMenuEntries(c.kind)) {
            inMenu.insert(e.tag);
        }
        for (int tag : gated) {
            if (inMenu.count(tag) == 0) {
                continue;
            }
            const ItemValidation v = ValidateItem(c.kind, tag, state);
            const bool alwaysOn = c.kind == ClipMenuKind::Audio && tag == 2001;
            const bool want = alwaysOn || c.enabled.count(tag) != 0;
            EXPECT_EQ(v.enabling, want ? ItemEnabling::Enabled : ItemEnabling::Disabled)
                << static_cast<int>(c.kind) << " tag " << tag;
        }
    }
    // Clipboard items: the clip view's own validation; layer order too on an overlay clip.
    for (int tag : {1002, 1003, 1004}) {
        EXPECT_EQ(ValidateItem(ClipMenuKind::Video, tag, {}).enabling, ItemEnabling::Base);
        EXPECT_EQ(ValidateItem(ClipMenuKind::Audio, tag, {}).enabling, ItemEnabling::Base);
    }
    for (int tag : {1015, 1016, 1017, 1018}) {
        EXPECT_EQ(ValidateItem(ClipMenuKind::Overlay, tag, {}).enabling, ItemEnabling::Base);
    }
    // Always on: play, delete, the marker commands.
    for (int tag : {1000, 1001, 1005, 1006, 1010, 1012, 1013}) {
        EXPECT_EQ(ValidateItem(ClipMenuKind::Video, tag, {}).enabling, ItemEnabling::Enabled) << tag;
        EXPECT_EQ(ValidateItem(ClipMenuKind::Audio, tag, {}).enabling, ItemEnabling::Enabled) << tag;
    }
    // The mute check shows the clip's mute, even when the clip cannot be muted.
    ClipMenuState muted;
    muted.mute = true;
    EXPECT_EQ(ValidateItem(ClipMenuKind::Video, 2002, muted).checked, std::optional<bool>(true));
    EXPECT_EQ(ValidateItem(ClipMenuKind::Video, 2002, muted).enabling, ItemEnabling::Disabled);
    EXPECT_EQ(ValidateItem(ClipMenuKind::Audio, 2000, muted).checked, std::optional<bool>(true));
    EXPECT_EQ(ValidateItem(ClipMenuKind::Audio, 2000, {}).checked, std::optional<bool>(false));
    EXPECT_EQ(ValidateItem(ClipMenuKind::Video, 2000, muted).checked, std::nullopt);
}

}  // namespace
