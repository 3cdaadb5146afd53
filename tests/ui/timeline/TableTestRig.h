/*
 * Sets up a real LTimelineTableView in a shown window, so that a test can drive it and read back
 * what it did. The table asks RecordingDelegate for row heights and cells; each TestRowCell hands
 * its mouse events to the ClipMouseTracking installed in it, and the reports that come back from
 * table and tracking are written as text lines to one shared Log. Clip frames are in document
 * points taken from the ruler, while widget geometry has the scroll offset subtracted. The log and
 * the delegate must outlive the widgets that hold pointers to them.
 */
#pragma once
// A track table over small test row cells: a delegate that records every message, row cells whose
// clips are plain widgets placed from their times through the table's ruler (frames at 25 fps), and
// a deferred call the test fires itself.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "timeline/ClipMouseTracking.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/LTimelineTableViewDelegate.h"

namespace tabletest {

using Log = std::vector<std::string>;

// Log lines are compared as whole strings, so the number format is part of what a test expects:
// "%g" drops trailing zeros and keeps six significant digits, so 40.0 gives "40", 0.5 gives "0.5"
// and 1234567.0 gives "1.23457e+06".
inline std::string Num(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A deferred call that runs only when the test fires it.
class ManualCall : public TimelineDeferredCall {
public:
    // Lives apart from the call object because the table takes ownership of that object; the test
    // holds the same State by shared_ptr and can read or fire it at any time. An empty `call`
    // means nothing is pending.
    struct State {
        int delayMs = -1;
        std::function<void()> call;
        int starts = 0;
        int cancels = 0;
    };
    explicit ManualCall(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void start(int delayMs, std::function<void()> call) override {
        // A second start replaces the pending call, as restarting a timer would; `starts` still
        // counts both.
        state_->delayMs = delayMs;
        state_->call = std::move(call);
        ++state_->starts;
    }
    void cancel() override {
        // Only the call is dropped: `delayMs` keeps the last delay asked for, so a test can still
        // read it after a cancel.
        state_->call = nullptr;
        ++state_->cancels;
    }

private:
    std::shared_ptr<State> state_;
};

// One clip: a widget with its times; its frame follows the ruler.
class TestClip : public QWidget {
public:
    // The clip is a child of its row cell, so Qt deletes it with the cell. It starts without a
    // geometry of its own; the cell's layoutSubViews gives it one.
    TestClip(QWidget* parent, std::string name, double start, double end)
        : QWidget(parent), name(std::move(name)), start(start), end(end) {
        setAttribute(Qt::WA_TransparentForMouseEvents);  // the row cell takes the mouse
        // A plain QWidget paints no background as a child unless this is set; with it, the Window
        // colour below fills the clip.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(30, 37, 54));
        setPalette(p);
    }
    std::string name;
    double start;
    double end;
    bool selected = false;
    bool moving = false;
    QDateTime selectedAt;
    // The two ranges are handed back unchanged by clipResizeRange, so a test sets them to choose
    // the limits of a resize.
    TLWRange leftRange{0.0, 0.0};
    TLWRange rightRange{0.0, 1.0e9};
};

// A row cell of test clips that reports to `log`.
class TestRowCell : public QWidget, public TimelineTableRowCell {
public:
    TestRowCell(LTimelineTableView* table, Log* log, std::string name) : table_(table), log_(log), name_(std::move(name)) {}

    // Times are in milliseconds. Overlays go to a list of their own, which maxTime,
    // testAndDisplayBlank and raiseClip do not look at.
    TestClip* addClip(const std::string& name, double start, double end, bool overlay = false) {
        auto* clip = new TestClip(this, name, start, end);
        (overlay ? overlays_ : clips_).push_back(clip);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        clip->show();
        layoutSubViews(false, false);
        return clip;
    }
    // An unchecked cast: each widget passed to this cell's methods must be one of its TestClips.
    // The const_cast lets const queries and changing calls share the helper.
    static TestClip* Clip(const QWidget* w) { return static_cast<TestClip*>(const_cast<QWidget*>(w)); }

    bool locked = false;
    bool hidden = false;
    bool mainMedia = false;
    int dragType = 2;
    QRectF blank;
    std::function<void(QWidget*, int, double, bool)> onResize;

    // ---- TimelineTableRowCell ----
    QWidget* cellWidget() override { return this; }
    TimelineClipViews clipCells() const override { return {clips_.begin(), clips_.end()}; }
    TimelineClipViews overlayCells() const override { return {overlays_.begin(), overlays_.end()}; }
    bool clipSelected(const QWidget* clip) const override { return Clip(clip)->selected; }
    bool clipMoving(const QWidget* clip) const override { return Clip(clip)->moving; }
    void setClipMoving(QWidget* clip, bool moving) override {
        Clip(clip)->moving = moving;
        note(std::string("moving ") + Clip(clip)->name + (moving ? " 1" : " 0"));
    }
    std::vector<TableSnapPoint> clipRefPoints(const QWidget* clip) const override {
        // Both ends of the clip are offered, each as its document x paired with its time in
        // milliseconds.
        const QRectF f = clipFrame(clip);
        return {{f.x(), Clip(clip)->start}, {f.right(), Clip(clip)->end}};
    }
    QDateTime clipDateWhenSelected(const QWidget* clip) const override { return Clip(clip)->selectedAt; }
    std::vector<TimelineClipData*> clipRepresentedMedias(const QWidget*) const override { return {}; }
    BlockBase* clipBlock(const QWidget* clip) const override {
        // There is no BlockBase behind this pointer. It may be compared or used as a key, but must
        // never be dereferenced.
        return reinterpret_cast<BlockBase*>(const_cast<QWidget*>(clip));  // an identity for look-ups
    }
    // The frame is worked out afresh from the ruler at each call, so a change of scale or of the
    // clip's times needs no update here. At 25 fps and 2 points a frame, a clip from 1000 to 2000
    // ms covers 25 frames and is 50 points wide. The width never falls below 2, so that very short
    // clips can still be hit.
    QRectF clipFrame(const QWidget* clip) const override {
        LTimelineRulerView* ruler = table_->rulerView();
        const double x0 = ruler->posFromMsec(Clip(clip)->start);
        const double x1 = ruler->posFromMsec(Clip(clip)->end);
        return {x0, 0.0, std::max(x1 - x0, 2.0), static_cast<double>(height())};
    }
    double clipStartTime(const QWidget* clip) const override { return Clip(clip)->start; }
    double clipEndTime(const QWidget* clip) const override { return Clip(clip)->end; }
    // Answers 1 for the left edge, 2 for the right and 0 for neither, with a grip of 5 points at
    // each end. In a clip 50 points wide, x from 0 to 5 gives 1 and from 45 to 50 gives 2. The
    // point is taken to lie on the clip already, since neither y nor the outer bounds are tested.
    int clipClickPointCanResize(const QWidget* clip, QPointF p) const override {
        const QRectF f = clipFrame(clip);
        if (f.width() < 10.0) {
            return 0;
        }
        const double x = p.x() - f.x();
        // The comparison with half the width keeps the grips apart in the narrowest clips: at a
        // width of 10, x = 5 meets both 5-point limits but is neither below nor above the middle,
        // so it gives 0.
        if (x <= 5.0 && x < f.width() / 2.0) {
            return 1;
        }
        if (x >= f.width() - 5.0 && x > f.width() / 2.0) {
            return 2;
        }
        return 0;
    }
    bool clipHitTest(const QWidget* clip, QPointF p) const override { return clipFrame(clip).contains(p); }
    TLWRange clipResizeRange(const QWidget* clip, int edge, bool) const override {
        return edge == 2 ? Clip(clip)->rightRange : Clip(clip)->leftRange;
    }
    // Records the request and leaves the clip's times alone. A test that wants the clip to follow
    // the drag changes `start` or `end` in `onResize`.
    void clipResize(QWidget* clip, int edge, double delta, bool changeSpeed) override {
        note("resize " + Clip(clip)->name + " " + std::to_string(edge) + " " + Num(delta) + (changeSpeed ? " speed" : ""));
        if (onResize) {
            onResize(clip, edge, delta, changeSpeed);
        }
    }
    void clearBlank() override { blank = QRectF(); }
    // Looks for the gap around document x among the ordinary clips. With clips at 0 to 50 and 100
    // to 150, x = 70 finds the first as left neighbour and the second as right, and sets `blank`
    // to x 50, width 50. When it returns false, `blank` keeps its former value; clearBlank is what
    // empties it.
    bool testAndDisplayBlank(double x) override {
        note(name_ + " blank at " + Num(x));
        const TestClip* left = nullptr;
        const TestClip* right = nullptr;
        for (const TestClip* c : clips_) {
            const QRectF f = clipFrame(c);
            // Of the clips that end before x, the one ending furthest right wins; the test for the
            // right neighbour mirrors it. The result therefore doesn't depend on the order of
            // `clips_`, which raiseClip changes.
            if (x > f.right() && (left == nullptr || f.right() > clipFrame(left).right())) {
                left = c;
            }
            if (f.left() > x && (right == nullptr || f.left() < clipFrame(right).left())) {
                right = c;
            }
            if (f.left() < x && x < f.right()) {
                return false;
            }
        }
        // The space after the last clip is not a gap: without a clip to the right there is nothing
        // to bound it.
        if (right == nullptr) {
            return false;
        }
        // Before the first clip the gap starts at the ruler's origin offset, not at document x 0.
        const double s = left != nullptr ? clipFrame(left).right() : table_->rulerView()->originOffset();
        blank = QRectF(s, 0.0, clipFrame(right).left() - s, height());
        return true;
    }
    QRectF blankFrame() const override { return blank; }
    // A locked or hidden row answers nullopt and keeps its selection, which differs from an empty
    // list: that means the row was searched, nothing was touched and its clips were deselected.
    // Names prints the two as "nil" and "[]".
    std::optional<TimelineClipViews> boxSelectSlicesInRect(const QRectF& rect) override {
        if (locked || hidden) {
            return std::nullopt;
        }
        TimelineClipViews touched;
        for (TestClip* c : allClips()) {
            // QRectF::intersects needs a shared area, so a box that merely touches a clip's edge
            // does not select it.
            if (clipFrame(c).intersects(rect)) {
                select(c, true);
                touched.push_back(c);
            } else {
                select(c, false);
            }
        }
        return touched;
    }
    // Locking or hiding the row only stops new selections. Without `extending`, clips outside the
    // list are deselected even then.
    void selectSlices(const TimelineClipViews& clips, bool extending) override {
        for (TestClip* c : allClips()) {
            if (std::find(clips.begin(), clips.end(), c) != clips.end() && !locked && !hidden) {
                select(c, true);
            }
        }
        if (!extending) {
            deselectAllExcept(clips);
        }
    }
    void deselectAllExcept(const TimelineClipViews& clips) override {
        for (TestClip* c : allClips()) {
            if (std::find(clips.begin(), clips.end(), c) == clips.end()) {
                select(c, false);
            }
        }
    }
    void doSelectAll(LTimelineTableView* table) override {
        if (!locked && !hidden) {
            // Goes through the table rather than calling select, so the table handles it as a
            // selection of its own. Overlays are not included.
            table->selectClips(clipCells(), true);
        }
    }
    void cellWillStartLiveChangeVisibleRect() override {}
    void cellDidLiveChangeVisibleRect() override {}
    void cellDidEndChangeVisibleRect() override {}
    void cellWillStartLiveZoom() override { note(name_ + " zoom start"); }
    void cellDidEndLiveZoom() override { note(name_ + " zoom end"); }
    // Turns document frames into widget geometry by subtracting the scroll: a clip at document x
    // 500 with the table scrolled to 120 sits at 380 in the cell. Both flags are ignored, so each
    // call places all clips in full.
    void layoutSubViews(bool, bool) override {
        const double offset = table_->horizontalOffset();
        for (TestClip* c : allClips()) {
            const QRectF f = clipFrame(c);
            c->setGeometry(QRectF(f.x() - offset, 0.0, f.width(), height()).toRect());
        }
    }
    // The range passed in is not used; the layout reads the scroll from the table, which must
    // already hold its new offset when this is called.
    void setVisibleDocumentRect(double, double) override { layoutSubViews(false, false); }
    // The value is a ruler position in points, the right edge of the furthest ordinary clip with
    // its fraction cut off, and not a time in milliseconds. A row without clips gives 0.
    int64_t maxTime() const override {
        double m = 0.0;
        for (const TestClip* c : clips_) {
            m = std::max(m, clipFrame(c).right());
        }
        return static_cast<int64_t>(m);
    }
    bool trackLocked() const override { return locked; }
    bool trackHidden() const override { return hidden; }
    // The raised clip moves to the front of `clips_` as well as to the top of the widget stack, so
    // clipCells lists it first. A widget not found in `clips_`, such as an overlay, is left as it
    // is.
    void raiseClip(QWidget* clip) override {
        auto it = std::find(clips_.begin(), clips_.end(), clip);
        if (it != clips_.end()) {
            clips_.erase(it);
            clips_.insert(clips_.begin(), Clip(clip));
            clip->raise();
        }
    }
    int dragTypeForClipView(const QWidget*) const override { return dragType; }
    bool isMainMediaCell() const override { return mainMedia; }
    void seekSliceStart(QWidget* clip, QPointF) override { note("seek start " + Clip(clip)->name); }
    void seekSliceUpdate(QWidget* clip, QSizeF total, QSizeF) override {
        note("seek " + Clip(clip)->name + " " + Num(total.width()));
    }
    void seekSliceEnd(QWidget* clip, QPointF, bool confirm) override {
        note("seek end " + Clip(clip)->name + (confirm ? " confirm" : " cancel"));
    }
    // The clip may be null here, for a click on no clip, and is then logged as "none". The drag
    // and seek reports below and above need a real clip.
    void reportClickSlice(QWidget* clip, double x) override {
        note("click " + (clip != nullptr ? Clip(clip)->name : std::string("none")) + " at " + Num(x));
    }
    void reportDoubleClickSlice(QWidget* clip, double x) override {
        note("double click " + (clip != nullptr ? Clip(clip)->name : std::string("none")) + " at " + Num(x));
    }
    void reportDragClipBegin(QWidget* clip) override { note("drag begin " + Clip(clip)->name); }
    void reportDragClipUpdate(double row, double time) override {
        // Kept as numbers besides the log line, since Num rounds to six significant digits.
        lastRow = row;
        lastTime = time;
        note("drag update " + Num(row) + " " + Num(time));
    }
    void reportDragClipEnd(QWidget* clip) override { note("drag end " + Clip(clip)->name); }
    void reportDragClipLeave(QWidget* clip) override { note("drag leave " + Clip(clip)->name); }
    // The cell takes ownership; installing another tracking destroys the one before it.
    void installClipMouseTracking(std::unique_ptr<ClipMouseTracking> tracking) override { tracking_ = std::move(tracking); }

    ClipMouseTracking* tracking() const { return tracking_.get(); }
    double lastRow = -100.0;
    double lastTime = -100.0;

protected:
    void mousePressEvent(QMouseEvent* e) override { forward(tracking_ && tracking_->mousePress(e), e); }
    // A double click takes the same path as a press; the tracking can tell them apart by the
    // event's type.
    void mouseDoubleClickEvent(QMouseEvent* e) override { forward(tracking_ && tracking_->mousePress(e), e); }
    void mouseMoveEvent(QMouseEvent* e) override { forward(tracking_ && tracking_->mouseMove(e), e); }
    void mouseReleaseEvent(QMouseEvent* e) override { forward(tracking_ && tracking_->mouseRelease(e), e); }
    // Clip frames take their height from the cell, so they have to be placed again when it changes
    // size.
    void resizeEvent(QResizeEvent*) override { layoutSubViews(false, false); }

private:
    // An event that is not accepted goes on to the parent widget, as Qt does for mouse events.
    // That is also what happens to all of them while no tracking is installed.
    static void forward(bool handled, QMouseEvent* e) { e->setAccepted(handled); }
    std::vector<TestClip*> allClips() const {
        // Overlays come first, so lists built from this, such as the result of
        // boxSelectSlicesInRect, name them before the ordinary clips.
        std::vector<TestClip*> all(overlays_.begin(), overlays_.end());
        all.insert(all.end(), clips_.begin(), clips_.end());
        return all;
    }
    void select(TestClip* c, bool on) {
        // Selecting a clip that is already selected must not renew `selectedAt`, or the order in
        // which clips were selected would be lost.
        if (c->selected != on) {
            c->selected = on;
            if (on) {
                // The growing stamp keeps the times distinct when several clips are selected
                // within one millisecond: two selected at time T with the stamp at 0 get T + 1 ms
                // and T + 2 ms. The stamp is static, so the order also holds between rows.
                c->selectedAt = QDateTime::currentDateTime().addMSecs(++stamp_);
            }
        }
    }
    void note(const std::string& line) const { log_->push_back(line); }

    LTimelineTableView* table_;
    Log* log_;
    std::string name_;
    std::vector<TestClip*> clips_;
    std::vector<TestClip*> overlays_;
    std::unique_ptr<ClipMouseTracking> tracking_;
    static inline int stamp_ = 0;
};

inline std::string Names(const std::optional<TimelineClipViews>& clips) {
    if (!clips.has_value()) {
        return "nil";
    }
    std::string s = "[";
    for (QWidget* c : *clips) {
        const auto* clip = dynamic_cast<const TestClip*>(c);  // other views (the program's) are named "view"
        // The string holds only "[" until a name is added, so a size above 1 means a comma is due:
        // two clips a and b give "[a,b]".
        s += (s.size() > 1 ? "," : "") + (clip != nullptr ? clip->name : std::string("view"));
    }
    return s + "]";
}

// Records every message; answers as configured.
class RecordingDelegate : public LTimelineTableViewDelegate {
public:
    explicit RecordingDelegate(Log* log) : log_(log) {}

    // Its length is also the number of rows; `content.trackHeights` is a separate list that has to
    // be filled to match.
    std::vector<double> heights;
    std::function<QWidget*(LTimelineTableView*, int)> makeCell;
    TimelineTableContent content;
    bool shouldSelect = true;
    bool canPaste = true;
    bool canAddMarker = true;
    bool handlesDrags = true;
    // The node lists and drag positions are kept beside the log because the log shows only how
    // many nodes there were and rounded numbers.
    std::vector<LibraryNodeList> enteredNodes;
    std::vector<std::pair<double, double>> updates;

    int numberOfRowsInTableView(LTimelineTableView*) override { return static_cast<int>(heights.size()); }
    double tableViewHeightOfRow(LTimelineTableView*, int row) override { return heights[static_cast<size_t>(row)]; }
    // Without a factory the row gets a null cell.
    QWidget* tableViewCellForRow(LTimelineTableView* t, int row) override { return makeCell ? makeCell(t, row) : nullptr; }
    bool tableViewShouldSelectRow(LTimelineTableView*, int row) override {
        note("should select " + std::to_string(row));
        return shouldSelect;
    }
    TimelineWrapper* timelineTableViewRepresentTimeline(LTimelineTableView*) override { return nullptr; }
    TimelineTableContent timelineTableViewContent(LTimelineTableView*) override { return content; }
    void timelineTableViewWillBatchSelect(LTimelineTableView*) override { note("will batch"); }
    void timelineTableViewFinishBatchSelect(LTimelineTableView*) override { note("finish batch"); }
    void timelineTableViewSelectionChanged(LTimelineTableView*, const std::optional<TimelineClipViews>& clips) override {
        note("selection " + Names(clips));
    }
    void timelineTableViewDelete(LTimelineTableView*) override { note("delete"); }
    void handleAppMenuEvent(int event) override { note("app menu " + std::to_string(event)); }
    void timelineTableRulerWillChangeScale(LTimelineTableView*) override { note("scale will"); }
    void timelineTableRulerDidEndChangeScale(LTimelineTableView*) override { note("scale end"); }
    void timelineTableViewDidChangeLocation(LTimelineTableView*, double x, bool more) override {
        note("location " + Num(x) + (more ? " more" : ""));
    }
    bool timelineTableViewDragMediaEnter(LTimelineTableView*, const LibraryNodeList& nodes) override {
        enteredNodes.push_back(nodes);
        note("drag enter " + std::to_string(nodes.size()));
        return handlesDrags;
    }
    bool timelineTableViewDragMediaUpdate(LTimelineTableView*, double row, double time) override {
        updates.push_back({row, time});
        // TestRowCell::reportDragClipUpdate writes the same text, so the line alone doesn't tell a
        // clip drag from a media drag; an entry in `updates` comes only from here.
        note("drag update " + Num(row) + " " + Num(time));
        return handlesDrags;
    }
    void timelineTableViewDragMediaLeave(LTimelineTableView*, const LibraryNodeList& nodes) override {
        note("drag leave " + std::to_string(nodes.size()));
    }
    bool timelineTableViewDragMediaEnd(LTimelineTableView*, const LibraryNodeList& nodes) override {
        note("drag end " + std::to_string(nodes.size()));
        return handlesDrags;
    }
    bool timelineTableViewCanAcceptPaste(LTimelineTableView*, QWidget* cell, double x) override {
        // Only whether a cell was passed is logged, as "cell" or "nil", not which one.
        note(std::string("can paste ") + (cell != nullptr ? "cell" : "nil") + " " + Num(x));
        return canPaste;
    }
    void timelineTableViewPasteAt(LTimelineTableView*, QWidget* cell, double x) override {
        note(std::string("paste at ") + (cell != nullptr ? "cell" : "nil") + " " + Num(x));
    }
    void timelineTableViewPaste(LTimelineTableView*) override { note("paste"); }
    bool timelineTableViewCanAddMarker(LTimelineTableView*, double position) override {
        note("can add marker " + Num(position));
        return canAddMarker;
    }
    void timelineTableViewAddMarker(LTimelineTableView*, double position) override { note("add marker " + Num(position)); }
    void timelineTableViewPlay(LTimelineTableView*, double position) override { note("play " + Num(position)); }
    void timelineTableViewUndo(LTimelineTableView*) override { note("undo"); }
    void timelineTableViewRedo(LTimelineTableView*) override { note("redo"); }
    void timelineTableViewCopy(LTimelineTableView*) override { note("copy"); }
    void timelineTableViewCut(LTimelineTableView*) override { note("cut"); }
    void timelineTableViewSplitAll(LTimelineTableView*) override { note("split all"); }

private:
    void note(const std::string& line) { log_->push_back(line); }
    Log* log_;
};

// A shown table of `rows` rows of 60 points with test row cells, a ruler in frames at 25 fps and
// `pointsPerFrame`, and a deferred call the test fires.
struct TableRig {
    using CellFactory = std::function<TestRowCell*(LTimelineTableView*, Log*, int)>;
    // With the defaults, the 60000 ms of content are 1500 frames or 3000 points, well over the 800
    // points of the window's width. A `factory` may supply its own TestRowCell for each row.
    explicit TableRig(int rows = 3, double pointsPerFrame = 2.0, QSize size = QSize(800, 400), CellFactory factory = {})
        : delegate(&log) {
        delegate.heights.assign(static_cast<size_t>(rows), 60.0);
        for (int i = 0; i < rows; ++i) {
            delegate.content.trackHeights.push_back(60.0);
        }
        delegate.content.durationMs = 60000.0;
        // The lambda keeps `this`, so the rig must stay where it was built. `factory` is copied
        // because the parameter is gone once the constructor returns.
        delegate.makeCell = [this, factory](LTimelineTableView* t, int row) {
            TestRowCell* cell = factory ? factory(t, &log, row) : new TestRowCell(t, &log, "row" + std::to_string(row));
            // Appended in the order the table asks, so Cell(row) finds the right cell only while
            // rows are requested once each, from 0 upwards.
            cells.push_back(cell);
            return cell;
        };
        table = new LTimelineTableView(&window);
        table->setDelegate(&delegate);
        // The table owns this ManualCall, while `zoomCall` keeps its State within reach: a live
        // zoom's end comes only when the test runs `zoomCall->call`.
        table->setEndLiveZoomCall(std::make_unique<ManualCall>(zoomCall));
        table->rulerView()->setMeasurementUnits(QStringLiteral("frames"));
        table->rulerView()->updateRulerView(pointsPerFrame);
        window.resize(size);
        table->setGeometry(0, 0, size.width(), size.height());
        table->reloadData();
        window.show();
        // ASSERT_TRUE returns from the function and can't be used in a constructor, so a failure
        // here is recorded and the set-up goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        table->resetTimelineScrollRect();
        // Has to come last: it drops the messages of the set-up, so that a test's counts cover
        // only its own steps.
        log.clear();
    }
    // Detaches the delegate before the members go, so that the table sends it nothing while being
    // torn down. The table itself is deleted by `window`, its parent.
    ~TableRig() { table->setDelegate(nullptr); }

    // Viewport point of a table point.
    QPoint At(QPointF tablePoint) const { return table->viewportPointFromTable(tablePoint).toPoint(); }
    // Cell-widget point of a document x in a row.
    QPoint InCell(int /*row*/, double x, double y = 30.0) const {
        // Row cells draw from the scroll offset, so document x 500 at a scroll of 120 is 380 in
        // the widget. The row plays no part, as x is the same in each; the default y of 30 is the
        // middle of a 60-point row.
        return QPoint(static_cast<int>(std::lround(x - table->horizontalOffset())), static_cast<int>(y));
    }
    TestRowCell* Cell(int row) const { return cells[static_cast<size_t>(row)]; }
    double X(double ms) const { return table->rulerView()->posFromMsec(ms); }
    // Matches whole lines exactly; a part of a line counts for nothing.
    size_t Count(const std::string& line) const { return static_cast<size_t>(std::count(log.begin(), log.end(), line)); }
    bool Has(const std::string& line) const { return Count(line) > 0; }

    // Declared before `window` on purpose: members are destroyed in reverse order, so the log and
    // the delegate are still there while the window deletes the table and its cells.
    Log log;
    RecordingDelegate delegate;
    QWidget window;
    LTimelineTableView* table = nullptr;
    std::vector<TestRowCell*> cells;
    std::shared_ptr<ManualCall::State> zoomCall = std::make_shared<ManualCall::State>();
};

// Mouse events sent straight to a widget (with the button state of a drag).
inline void Press(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
    // Follows Qt's convention for button state: a press names the button and includes it among
    // those held, a move names none but keeps it held, and a release names it with none held. `p`
    // is in the coordinates of `w`.
    QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), b, b, mods);
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack and its effects can be checked straight after.
    QApplication::sendEvent(w, &e);
}
inline void Move(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, b, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void Release(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), b, Qt::NoButton, mods);
    QApplication::sendEvent(w, &e);
}
// Sends the double-click event alone, without the press and release that come before it when a
// user double-clicks.
inline void DoubleClick(QWidget* w, QPoint p) {
    QMouseEvent e(QEvent::MouseButtonDblClick, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace tabletest
