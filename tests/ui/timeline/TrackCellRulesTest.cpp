// The row cells' shared rules: views by clip kind, start order, transition frames, seek clamping.

#include <gtest/gtest.h>

#include <memory>

#include "timeline/TimelineClipKinds.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TrackCellRules.h"
#include "util/DragTypes.h"

namespace {

// Checks the rules as plain functions, with values passed in and results compared, so no row view,
// timeline or application is needed. This struct makes one default clip of each kind and holds it
// through the base class, which leaves the rules nothing but the object's run-time class to choose
// a view by. The view table test borrows raw pointers from it, so the struct has to live as long
// as that table. The other tests work on plain numbers, rectangles, colours and type numbers, and
// no state passes from one test to the next.
struct TrackCellRulesClips {
    std::shared_ptr<TimelineClipData> video = std::make_shared<TimelineVideoClip>();
    std::shared_ptr<TimelineClipData> overlay = std::make_shared<TimelineVideoOverlayClip>();
    std::shared_ptr<TimelineClipData> image = std::make_shared<TimelineImageClip>();
    std::shared_ptr<TimelineClipData> freeze = std::make_shared<TimelineFreezeFrameClip>();
    std::shared_ptr<TimelineClipData> audio = std::make_shared<TimelineAudioClip>();
    std::shared_ptr<TimelineClipData> opener = std::make_shared<TimelineOpenerClip>();
    std::shared_ptr<TimelineClipData> trans = std::make_shared<TimelineTransClip>();
    std::shared_ptr<TimelineClipData> text = std::make_shared<TimelineTextClip>();
    std::shared_ptr<TimelineClipData> effect = std::make_shared<TimelineVideoEffectClip>();
    std::shared_ptr<TimelineClipData> temp = std::make_shared<TimelineTempClip>();
};

// An audio clip of a kind of its own (as a subclass of the audio kind would be).
class DerivedAudioClip : public TimelineAudioClip {
    Q_OBJECT
};
// Q_OBJECT gives the subclass a meta-object of its own; without it metaObject() would still report
// TimelineVideoEffectClip. Because the class is declared in a .cpp file, the .moc include at the
// end is needed too.
class DerivedEffectClip : public TimelineVideoEffectClip {
    Q_OBJECT
};

}  // namespace

TEST(TrackCellRules, EachCellMakesTheViewsOfItsTable) {
    TrackCellRulesClips c;
    using V = ClipViewKind;
    using K = TrackCellKind;
    // One row of the table: a cell kind, a clip (which may be null) and the view expected on each
    // of the two ways a clip reaches a row.
    struct Case {
        K cell;
        const TimelineClipData* clip;
        V built;  // while the row is built from the track
        V added;  // when the model adds the clip
    };
    // The row decides as much as the clip does: the same image clip becomes Image in a media row
    // and ImageOverlay in an overlay row. In this table the two columns differ for the temp clip
    // alone, which gets a Preview when it is added but no view when the row is built.
    const Case cases[] = {
        {K::Media, c.video.get(), V::Video, V::Video},
        {K::Media, c.opener.get(), V::Opener, V::Opener},
        {K::Media, c.image.get(), V::Image, V::Image},
        {K::Media, c.freeze.get(), V::Freeze, V::Freeze},
        {K::Media, c.trans.get(), V::Transition, V::Transition},
        {K::Media, c.overlay.get(), V::None, V::None},  // exact classes only
        {K::Media, c.audio.get(), V::None, V::None},
        {K::Media, c.temp.get(), V::None, V::Preview},
        {K::Audio, c.audio.get(), V::AudioClip, V::AudioClip},
        {K::Audio, c.video.get(), V::None, V::None},
        {K::Audio, c.temp.get(), V::None, V::Preview},
        {K::Overlay, c.overlay.get(), V::VideoOverlay, V::VideoOverlay},
        {K::Overlay, c.image.get(), V::ImageOverlay, V::ImageOverlay},
        {K::Overlay, c.freeze.get(), V::FreezeOverlay, V::FreezeOverlay},
        {K::Overlay, c.opener.get(), V::OpenerOverlay, V::OpenerOverlay},
        {K::Overlay, c.video.get(), V::None, V::None},
        {K::Overlay, c.temp.get(), V::None, V::Preview},
        {K::Effect, c.effect.get(), V::VideoEffect, V::VideoEffect},
        {K::Effect, c.video.get(), V::None, V::None},
        {K::Effect, c.temp.get(), V::None, V::Preview},
        {K::Text, c.text.get(), V::Text, V::Text},
        {K::Text, c.opener.get(), V::OpenerOverlay, V::OpenerOverlay},  // a title a project holds there
        {K::Text, c.temp.get(), V::None, V::Preview},
        {K::Text, nullptr, V::None, V::None},
    };
    for (const Case& k : cases) {
        // The last argument picks the column: false for a row being built, true for a clip being
        // added. The message has to test the clip first, as the last row of the table has none.
        EXPECT_EQ(ClipViewKindFor(k.cell, k.clip, false), k.built)
            << int(k.cell) << " " << (k.clip ? k.clip->metaObject()->className() : "null");
        EXPECT_EQ(ClipViewKindFor(k.cell, k.clip, true), k.added)
            << int(k.cell) << " " << (k.clip ? k.clip->metaObject()->className() : "null");
    }
    // Subclasses of the audio and effect kinds: built from the track, not when added.
    DerivedAudioClip derivedAudio;
    DerivedEffectClip derivedEffect;
    // The same object gives two answers: building accepts whatever derives from the kind, while
    // adding wants the exact class.
    EXPECT_EQ(ClipViewKindFor(K::Audio, &derivedAudio, false), V::AudioClip);
    EXPECT_EQ(ClipViewKindFor(K::Audio, &derivedAudio, true), V::None);
    EXPECT_EQ(ClipViewKindFor(K::Effect, &derivedEffect, false), V::VideoEffect);
    EXPECT_EQ(ClipViewKindFor(K::Effect, &derivedEffect, true), V::None);
}

TEST(TrackCellRules, StartOrderPutsAnEqualStartBeforeTheExistingView) {
    // Text clips starting at 5, 1 and 3 s end up 1, 3, 5; another 3 s clip goes before the first.
    std::vector<double> starts;
    std::vector<int> ids;
    // The index is worked out once, before either list changes, and used for both, so ids[i] keeps
    // naming the clip that starts at starts[i]. An index equal to the size is valid and appends.
    auto add = [&](double start, int id) {
        const size_t at = StartOrderedInsertIndex(starts, start);
        starts.insert(starts.begin() + static_cast<long>(at), start);
        ids.insert(ids.begin() + static_cast<long>(at), id);
    };
    add(5000, 1);
    add(1000, 2);
    add(3000, 3);
    EXPECT_EQ(starts, (std::vector<double>{1000, 3000, 5000}));
    // The list is 1000, 3000, 5000 with ids 2, 3, 1. The first start not below 3000 is at index 1,
    // so id 4 goes in there and pushes id 3 back.
    add(3000, 4);
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 3, 1}));
    // Later than all the others, so the index is the size of the list; an empty list gives 0 in
    // the same way.
    add(9000, 5);
    EXPECT_EQ(ids.back(), 5);
    EXPECT_EQ(StartOrderedInsertIndex({}, 7), 0u);
}

TEST(TrackCellRules, TransitionFrameAndItsGrowth) {
    // 1000 ms at 0.05 points a millisecond on a 118-point main track.
    const double x = 2000 * 0.05;
    // The arguments are the left edge, the right edge and the track height: 2000 ms lies at 100
    // and 3000 ms at 150, which makes the view 50 wide. QRectF compares with a small tolerance, so
    // rounding in the products does not matter.
    const QRectF frame = TransitionViewFrame(x, x + 1000 * 0.05, 118);
    EXPECT_EQ(frame, QRectF(100, 44, 50, 49));
    // Growth starts as a sliver 1 wide at the middle of the final frame, 100 + 50 / 2 = 125, with
    // the top and height already final.
    EXPECT_EQ(TransitionGrowStartFrame(frame), QRectF(125, 44, 1, 49));
}

TEST(TrackCellRules, SeekStaysInTheClipAndOffersTheMenuOnlyStrictlyInside) {
    const QRectF clip(100, 0, 200, 80);
    // The result is the start plus the movement, held between the clip's edges at 100 and 300: 150
    // + 30 stays 180, 150 + 500 = 650 stops at 300, and 150 - 500 = -350 stops at 100.
    EXPECT_EQ(SeekClampedX(150, 30, clip), 180);
    EXPECT_EQ(SeekClampedX(150, 500, clip), 300);
    EXPECT_EQ(SeekClampedX(150, -500, clip), 100);
    // A frame narrower than nothing: the left edge wins.
    EXPECT_EQ(SeekClampedX(150, 0, QRectF(200, 0, -50, 10)), 200);
    // Both edges count as outside, so a seek that was clamped to an edge does not offer the menu,
    // while half a point further in is enough.
    EXPECT_FALSE(SeekEndsInside(100, clip));
    EXPECT_FALSE(SeekEndsInside(300, clip));
    EXPECT_TRUE(SeekEndsInside(100.5, clip));
    EXPECT_TRUE(SeekEndsInside(299, clip));
    // 3723004.9 ms is 3600000 + 120000 + 3000 + 4.9, and the fraction is cut off, not rounded up
    // to .005.
    EXPECT_EQ(SeekTimeText(3723004.9), QStringLiteral("01:02:03.004"));
    // The sign goes in front of the whole text and the fields are worked out from the size of the
    // value, here 1500.
    EXPECT_EQ(SeekTimeText(-1500), QStringLiteral("-00:00:01.500"));
}

TEST(TrackCellRules, RangeColoursIdentifiersAndDropTypes) {
    // A default QColor is invalid and stands for no colour chosen, which falls back to yellow; a
    // valid colour comes back unchanged.
    EXPECT_EQ(RulerRangeColor(QColor()), QColor(Qt::yellow));
    EXPECT_EQ(RulerRangeColor(QColor(1, 2, 3)), QColor(1, 2, 3));
    // List comparison is by position, so the order of the types is checked as well. Audio rows
    // take video drags too.
    EXPECT_EQ(TrackCellDragTypes(TrackCellKind::Audio),
              (QStringList{QString(kAudioDragType), QString(kVideoDragType)}));
    EXPECT_EQ(TrackCellDragTypes(TrackCellKind::Text), QStringList{QString(kTextTitleDragType)});
    EXPECT_EQ(TrackCellDragTypes(TrackCellKind::Effect), QStringList{QString(kVideoEffectDragType)});
    EXPECT_EQ(TrackCellDragTypes(TrackCellKind::Media).size(), 3);
    const std::pair<int, const char*> identifiers[] = {
        {1, "MediaCell"}, {2, "AudioCell"}, {3, "TextCell"}, {4, "VideoOverlayCell"}, {5, "VideoEffectCell"}};
    for (const auto& [type, identifier] : identifiers) {
        // Asserted before the optional is read below, since dereferencing an empty one is
        // undefined behaviour.
        ASSERT_TRUE(TrackCellKindForType(type).has_value()) << type;
        EXPECT_EQ(TrackCellIdentifier(*TrackCellKindForType(type)), QString::fromLatin1(identifier));
    }
    // Numbers without a cell, below and above the known types, give an empty optional and not some
    // default kind.
    EXPECT_FALSE(TrackCellKindForType(0).has_value());
    EXPECT_FALSE(TrackCellKindForType(8).has_value());
    EXPECT_EQ(TrackCellDragTypes(TrackCellKind::Overlay),
              (QStringList{QString(kVideoDragType), QString(kImageDragType)}));
}

#include "TrackCellRulesTest.moc"
