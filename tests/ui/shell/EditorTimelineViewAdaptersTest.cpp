// The editor's view interfaces over the timeline library's real ruler and play-head pointer, with
// the timeline wrapper's real bookmark wrappers: conversions, the marker location, markers shared
// between the wrapper, the ruler and the pointer, and the tag and pointer delegates.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "EditorCoordinationFixture.h"
#include "model/MainTimeline.h"
#include "model/TMBookmark.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineCoordinator.h"
#include "shell/EditorTimelineViewAdapters.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerTag.h"

namespace {

using shelltest::EditorCoordinationFixture;

// Holds a real ruler, scroll area and pointer in one window, next to the adapters that wrap them.
// The widget pointers are null until Ready() has run, so each test asserts Ready() first.
class EditorTimelineViewAdaptersTest : public EditorCoordinationFixture {
protected:
    // Returns false when the editor view can't be made or the window isn't exposed in time, so a
    // test stops at its first assertion instead of using half-built views.
    bool Ready() {
        if (!MakeView()) {
            return false;
        }
        // The ruler takes the top 50 points and the scroll area the 250 below, which together fill
        // the window's height of 300.
        window.resize(1000, 300);
        ruler = new LTimelineRulerView(&window);
        ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(ruler));
        ruler->setGeometry(0, 0, 1000, 50);
        ruler->setMeasurementUnits(QStringLiteral("frames"));
        area = new QScrollArea(&window);
        area->setGeometry(0, 50, 1000, 250);
        // The document is 20000 wide in a window of 1000, which gives the horizontal scroll bar a
        // range to move in. The scroll area owns it after setWidget.
        auto* document = new QWidget;
        document->resize(20000, 200);
        area->setWidget(document);
        ruler->setScrollView(area);
        // The pointer is a child of the document, not of the viewport, so it moves along with the
        // content when the area scrolls.
        pointer = new LTimelinePointer(document);
        pointer->setGeometry(0, 0, 20000, 200);
        window.show();
        // The adapters get a function rather than a wrapper pointer, so Timeline() is evaluated
        // when an adapter calls it and not while it is being built.
        rulerAdapter = std::make_unique<EditorRulerAdapter>(ruler, [this] { return Timeline(); });
        pointerAdapter = std::make_unique<EditorPointerAdapter>(pointer, [this] { return Timeline(); });
        scrollAdapter = std::make_unique<EditorScrollAreaAdapter>(area);
        return QTest::qWaitForWindowExposed(&window);
    }
    // The ruler and pointer adapters go first, while the fixture behind their timeline functions
    // is still up. The scroll adapter only wraps the area and goes with the members, in reverse
    // order of declaration, so before the window deletes the area.
    void TearDown() override {
        rulerAdapter.reset();
        pointerAdapter.reset();
        EditorCoordinationFixture::TearDown();
    }
    QWidget window;
    LTimelineRulerView* ruler = nullptr;  // children of the window
    QScrollArea* area = nullptr;
    // A child of the scrolled document, so it is deleted with the scroll area's content.
    LTimelinePointer* pointer = nullptr;
    std::unique_ptr<EditorRulerAdapter> rulerAdapter;
    std::unique_ptr<EditorPointerAdapter> pointerAdapter;
    std::unique_ptr<EditorScrollAreaAdapter> scrollAdapter;
};

TEST_F(EditorTimelineViewAdaptersTest, ConversionsAndMarkersGoThroughTheRealViews) {
    ASSERT_TRUE(Ready());
    rulerAdapter->setMeasurementUnits(QStringLiteral("frames"));
    rulerAdapter->setScalePercent(60, false);
    // Compared with the ruler's own value and not with 60, so the check holds however the ruler
    // rounds or limits a scale.
    EXPECT_DOUBLE_EQ(rulerAdapter->scalePercent(), ruler->scalePercent());
    // Both sides are computed at the same scale, so no pixel-per-millisecond figure is fixed here.
    // The last line uses x * 10 as a time: 0, 375 and 4000 ms.
    for (double x : {0.0, 37.5, 400.0}) {
        EXPECT_DOUBLE_EQ(rulerAdapter->msecFromPos(x), ruler->msecFromPos(x));
        EXPECT_DOUBLE_EQ(rulerAdapter->msecFromPixels(x), ruler->msecFromPixels(x));
        EXPECT_DOUBLE_EQ(rulerAdapter->posFromMsec(x * 10), ruler->posFromMsec(x * 10));
    }
    rulerAdapter->setMarkerLocation(120.0);
    EXPECT_EQ(ruler->markerLocation(), 120.0);
    EXPECT_EQ(rulerAdapter->markerLocation(), 120.0);
    rulerAdapter->setStillMarker(true);
    EXPECT_TRUE(ruler->stillMarker());
    rulerAdapter->setStillMarker(false);
    pointerAdapter->setPointerLocation(80.0);
    EXPECT_EQ(pointer->pointerLocation(), 80.0);
    area->horizontalScrollBar()->setValue(300);
    EXPECT_EQ(scrollAdapter->documentVisibleRect().x(), 300.0);
    // The viewport's width is asked for, since a frame or a vertical scroll bar can make it
    // narrower than the area's 1000.
    EXPECT_EQ(scrollAdapter->documentVisibleRect().width(), area->viewport()->width());

    // A timeline marker is shared by the wrapper, the ruler and the pointer.
    Timeline()->insertTagAtTime(800.0);
    // The tag list is read only after the engine has gone idle and the queued events have been
    // delivered.
    Idle();
    QCoreApplication::processEvents();
    ASSERT_EQ(Timeline()->tags().size(), 1u);
    TimelineBookmarkMirror* tag = Timeline()->tags()[0].get();
    // A baseline rather than a fixed number, because the mirror may already have several owners.
    // One more from the ruler and one from the pointer give owners + 2.
    const long owners = Timeline()->tags()[0].use_count();
    rulerAdapter->addNewFlagMarker(tag);
    pointerAdapter->addTimelineMarker(tag);
    ASSERT_EQ(ruler->rulerCell()->flagMarkers().size(), 1u);
    // Comparing addresses after the cast shows that the ruler holds the timeline's own object and
    // not a copy of it.
    EXPECT_EQ(dynamic_cast<TimelineBookmarkMirror*>(ruler->rulerCell()->flagMarkers()[0].get()), tag);
    ASSERT_EQ(pointer->markerLines().size(), 1u);
    EXPECT_EQ(Timeline()->tags()[0].use_count(), owners + 2) << "the ruler and the pointer share it";
    // The raw pointer stays valid through both removals because the timeline's list still owns the
    // mirror.
    rulerAdapter->removeFlagMarker(tag);
    pointerAdapter->removeTimelineMarker(tag);
    EXPECT_TRUE(ruler->rulerCell()->flagMarkers().empty());
    EXPECT_TRUE(pointer->markerLines().empty());
    // A mirror that is not the timeline's is not shown.
    rulerAdapter->addNewFlagMarker(nullptr);
    // A null tag has to be ignored: the list stays empty instead of gaining an empty entry.
    EXPECT_TRUE(ruler->rulerCell()->flagMarkers().empty());
}

// A project's thousands of markers reach the real ruler and pointer as the table is set up, each
// sharing its mirror; a marker the model removes is no longer the timeline's, and the others still are.
TEST_F(EditorTimelineViewAdaptersTest, ManyMarkersReachTheRulerAndThePointerAndLeaveOneByOne) {
    ASSERT_TRUE(Ready());
    MainTimeline* model = Timeline()->c_timeline();
    ASSERT_NE(model, nullptr);
    constexpr int kMarkers = 2000;
    for (int i = 0; i < kMarkers; ++i) {
        auto* marker = new TMBookmark();
        // The markers sit 10 ms apart, from 0 to 19990 ms, so their order in time is also their
        // order of insertion.
        marker->SetStartTime(10.0 * i);
        model->AddBookmark(marker);
    }
    Idle();
    QCoreApplication::processEvents();
    ASSERT_EQ(Timeline()->tags().size(), static_cast<size_t>(kMarkers));
    // The views are handed over before the table is set up, since the setup is what fills them
    // with the markers. The two null entries are views this test doesn't need.
    view->timelineArea()->setTimelineViews({scrollAdapter.get(), rulerAdapter.get(), pointerAdapter.get(), nullptr, nullptr});
    view->timelineArea()->setupTimelineTable();
    // A function and not a stored list, so each use reads what the ruler shows at that moment.
    const auto shown = [this] { return ruler->rulerCell()->flagMarkers(); };
    ASSERT_EQ(shown().size(), static_cast<size_t>(kMarkers));
    ASSERT_EQ(pointer->markerLines().size(), static_cast<size_t>(kMarkers));
    // The first, middle and last rows (0, 1000 and 1999) stand for the whole list: the same mirror
    // must be at the same index in the timeline, the ruler and the pointer.
    for (const size_t i : {size_t{0}, size_t{kMarkers / 2}, size_t{kMarkers - 1}}) {
        EXPECT_EQ(dynamic_cast<TimelineBookmarkMirror*>(shown()[i].get()), Timeline()->tags()[i].get()) << i;
        EXPECT_EQ(pointer->markerLines()[i].get(), shown()[i].get()) << i;
    }

    // This copy of the shared pointer keeps the mirror alive after the timeline drops it, so
    // middle.get() can still be passed to heldTag and to the adapters further down.
    const std::shared_ptr<TimelineBookmarkMirror> middle = Timeline()->tags()[kMarkers / 2];
    const std::shared_ptr<TimelineBookmarkMirror> next = Timeline()->tags()[kMarkers / 2 + 1];
    EXPECT_EQ(Timeline()->heldTag(middle.get()), middle);
    // The model's marker is fetched before the removal, as it is needed afterwards for belongToTag
    // and for the delete at the end.
    TMBookmark* removed = middle->c_tag();
    model->RemoveBookmark(removed);
    Idle();
    QCoreApplication::processEvents();
    ASSERT_EQ(Timeline()->tags().size(), static_cast<size_t>(kMarkers - 1));
    // The list closes the gap: the mirror that was at 1001 is now at 1000.
    EXPECT_EQ(Timeline()->tags()[kMarkers / 2], next);
    EXPECT_EQ(Timeline()->heldTag(middle.get()), nullptr) << "no longer the timeline's";
    EXPECT_EQ(Timeline()->heldTag(next.get()), next);
    EXPECT_FALSE(Timeline()->belongToTag(removed));
    EXPECT_TRUE(Timeline()->belongToTag(next->c_tag()));
    // Removal must work for a mirror the timeline has already let go, otherwise the ruler and
    // pointer would keep showing a deleted marker. Each is left with 1999.
    rulerAdapter->removeFlagMarker(middle.get());
    pointerAdapter->removeTimelineMarker(middle.get());
    EXPECT_EQ(shown().size(), static_cast<size_t>(kMarkers - 1));
    EXPECT_EQ(pointer->markerLines().size(), static_cast<size_t>(kMarkers - 1));
    rulerAdapter->addNewFlagMarker(middle.get());
    EXPECT_EQ(shown().size(), static_cast<size_t>(kMarkers - 1)) << "a mirror the timeline no longer holds is not shown";
    view->timelineArea()->setTimelineViews({});
    // The views let the markers go before the engine does.
    rulerAdapter->clearFlagMarker();
    pointerAdapter->clearAllTimelineMarker();
    // RemoveBookmark took the marker out of the model without deleting it, so the test does, once
    // the views no longer show any marker.
    delete removed;
}

TEST_F(EditorTimelineViewAdaptersTest, TheDelegatesReachTheEditor) {
    ASSERT_TRUE(Ready());
    EditorTimelineArea* areaHalf = view->timelineArea();
    rulerAdapter->setTagDelegate(areaHalf);
    // The ruler's delegate is the adapter and not the editor's half: the adapter stands between
    // them and passes the ruler's calls on.
    EXPECT_EQ(ruler->tagDelegate(), rulerAdapter.get());
    pointerAdapter->setDelegate(areaHalf);
    EXPECT_EQ(pointer->delegate(), pointerAdapter.get());
    view->timelineArea()->setTimelineViews({scrollAdapter.get(), rulerAdapter.get(), pointerAdapter.get(), nullptr, nullptr});
    EXPECT_DOUBLE_EQ(pointer->delegate()->timelinePointerViewPositionForTime(pointer, 1000.0),
                     ruler->pixelsFromMsec(1000.0));
    EXPECT_TRUE(pointer->delegate()->timelineProjectOpened(pointer));

    // A double click on a marker inverts its highlight through the coordinator.
    Timeline()->insertTagAtTime(400.0);
    Idle();
    QCoreApplication::processEvents();
    ASSERT_EQ(Timeline()->tags().size(), 1u);
    TimelineBookmarkMirror* tag = Timeline()->tags()[0].get();
    // The ruler's delegate methods take the library's tag type, which the timeline's mirror also
    // is.
    auto* rulerTag = dynamic_cast<LTimelineRulerTag*>(tag);
    ASSERT_NE(rulerTag, nullptr);
    // Without an onHighlightTag handler the adapter returns false, and with one it returns true,
    // as the second call shows.
    EXPECT_FALSE(ruler->tagDelegate()->timelineRulerViewHighlightTag(ruler, rulerTag)) << "not handled without the editor";
    rulerAdapter->onHighlightTag = [this](TimelineBookmarkMirror* t) { view->coordinator()->highlightTag(t); };
    const bool before = rulerTag->highlight();
    EXPECT_TRUE(ruler->tagDelegate()->timelineRulerViewHighlightTag(ruler, rulerTag));
    EXPECT_EQ(rulerTag->highlight(), !before);
    // Moving a marker goes to the timeline as a time.
    const double location = ruler->posFromMsec(900.0);
    ruler->tagDelegate()->timelineRulerViewMoveTag(ruler, rulerTag, location);
    Idle();
    // The expected time is the place converted back, not 900 itself, because the way from time to
    // position and back need not return exactly the same number.
    EXPECT_DOUBLE_EQ(Timeline()->tags()[0]->time(), ruler->msecFromPos(location)) << "the ruler's time of the place";
    EXPECT_NEAR(Timeline()->tags()[0]->time(), 900.0, 40.0) << "within a frame";
    view->timelineArea()->setTimelineViews({});
    // Clearing the delegate must also clear the ruler's pointer to the adapter, because the
    // adapter is destroyed in TearDown while the ruler still lives.
    rulerAdapter->setTagDelegate(nullptr);
    EXPECT_EQ(ruler->tagDelegate(), nullptr);
}

}  // namespace
