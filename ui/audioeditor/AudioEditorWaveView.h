#pragma once
// The audio editor's waveform: one row per channel of the loaded audio under the millisecond ruler
// in the top margin. It draws the visible stretch's waveform (from the manager's path data), the
// time selection, the analysis marks on the row boundaries, the user marks, the play-head and, while
// editing is locked, a hatch; it maps times and positions only through the ruler, whose client it
// is (zoom, play-head moves, snap places). Mouse editing: click to place the play-head, drag to
// select, drag a selection edge, drag or double-click marks, and the context menu of editing
// commands. Every user action goes to its delegate (the editor window).
//
// A scroll area without a document widget: the document (its width the audio's length at the
// ruler's zoom, possibly wider than a widget may be) is painted into the viewport at the scroll
// offset. Positions handed out are document x in points. GUI thread only.

#include <QPainterPath>
#include <QRectF>
#include <QScrollArea>

#include <memory>
#include <optional>
#include <vector>

#include "audioeditor/AudioEditorMarks.h"
#include "audioeditor/LWaveManager.h"
#include "timeline/LTimelineRulerView.h"

class AudioEditorWaveView;
class QMenu;

// What the waveform tells the window. Positions are document x in points; times seconds.
class AudioEditorWaveViewDelete {
public:
    virtual ~AudioEditorWaveViewDelete() = default;
    virtual void audioEditorWaveViewSelectRange(AudioEditorWaveView*, LRange /*selection*/, bool /*seek*/) {}
    virtual void audioEditorWaveViewPointerLocChange(AudioEditorWaveView*, double /*x*/, bool /*more*/) {}
    virtual void audioEditorWaveViewPointerLocChange(AudioEditorWaveView*, double /*x*/) {}
    virtual void audioEditorWaveViewNewCustomMark(AudioEditorWaveView*, double /*x*/) {}
    virtual void audioEditorWaveViewScaleChanged(AudioEditorWaveView*, double /*factor*/) {}
    virtual void audioEditorWaveViewDragMark(AudioEditorWaveView*, const std::shared_ptr<OBJC_MarkInfo>&, double /*x*/) {}
    virtual void audioEditorWaveViewSetCustomMarkSelected(AudioEditorWaveView*,
                                                          const std::shared_ptr<OBJC_AudioEditorMark>&) {}
    virtual void audioEditorWaveViewDragCustomMark(AudioEditorWaveView*, const std::shared_ptr<OBJC_AudioEditorMark>&,
                                                   double /*fromX*/, double /*toX*/, bool /*more*/) {}
};

namespace waverules {

// What a press on the waveform does, chosen once at the press.
enum class PressMode {
    CustomMarkDrag,
    CustomMarkDoubleClick,
    AnalysisMarkDrag,
    AnalysisMarkDoubleClick,
    EdgeResize,
    NewSelection,
};
// The mode of a press at x (only a click count of exactly 2 is a double click) and its anchor: the
// selection's other end for an edge resize, the press x otherwise. The edge test holds within 2.5
// points of the start (anchor: the end), else of the end (anchor: the start).
PressMode ChoosePressMode(bool onCustomMark, bool onAnalysisMark, int clickCount, double x, double selectionStartX,
                          double selectionEndX, double* anchor);

// One analysis mark's look on a draw: whether it is drawn, and red (a counted beat) or not.
struct BeatLook {
    bool drawn = false;
    bool red = false;
};
// Beats (kind 1) are counted from 0 in list order; beat number offset, offset + step, ... are red,
// the others grey and drawn only when onlyPointBeat is off. Other kinds are always drawn.
std::vector<BeatLook> BeatLooks(const std::vector<int>& kinds, int64_t offset, int64_t step, bool onlyPointBeat);

// The selection's shading in the document: from x `startX`, `width` wide and `bottom` high, within
// the dirty rectangle and ending where the audio ends (`audioEndX`): a selection that reaches past
// the end (after an edit shortened the audio) shades nothing beyond it. Empty when at most a point
// wide.
QRectF SelectionShade(double startX, double width, double bottom, double audioEndX, const QRectF& dirty);

// The context menu's items: tags 0 play/pause, 1 copy, 2 cut, 3 paste, 4 add marker, 5 delete
// marker, 6 delete.
bool MenuItemEnabled(int tag, double selectionLength, bool copyOrCut, bool customMarkInSelection);

}  // namespace waverules

class AudioEditorWaveView : public QScrollArea, public LTimelineRulerClient {
    Q_OBJECT
public:
    static constexpr double kEdgeDistance = 2.5;
    // The height of a channel row in the window.
    static constexpr double kRowHeight = 272.0;

    explicit AudioEditorWaveView(QWidget* parent = nullptr);
    ~AudioEditorWaveView() override;

    LTimelineRulerView* rulerView() const { return ruler_; }
    void setWaveManager(std::shared_ptr<LWaveManager> manager) { manager_ = std::move(manager); }
    const std::shared_ptr<LWaveManager>& waveManager() const { return manager_; }
    void setDelegate(AudioEditorWaveViewDelete* delegate) { delegate_ = delegate; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    // Whether a scroll fetches the visible stretch again by itself (on by default); off, the owner
    // decides (it hears the scroll bars) and a scroll only redraws.
    void setReloadsOnScroll(bool on) { reloadsOnScroll_ = on; }

    // ---- data and geometry (document coordinates) ----
    void setWaveGraphicData(std::vector<WaveChannelPath> data);
    const std::vector<WaveChannelPath>& waveGraphicData() const;
    const std::vector<double>& tempScaleArray() const;
    // YES fetches the visible stretch's wave data (at the next paint or read); NO only redraws.
    void reloadWaveForm(bool fetch);
    // Whether a fetch of the visible stretch waits for the next paint.
    bool waveDataFetchPending() const { return fetchPending_; }
    void calculateFrame();
    QSizeF frameSize() const { return frame_; }
    // Sets a channel's vertical scale (1 = 100 %); an index outside the rows is ignored.
    void updateWaveViewScaleValue(double factor, int index);
    // The visible part of the document.
    QRectF visibleDocumentRect() const;

    // ---- time, play-head and selection ----
    void setTimeInSecond(double seconds);
    void setTimeInLocation(double x);
    void setSelectedRangeInSecond(LRange range);
    // (location, length) in points.
    void setSelectedRangeInLocation(LRange range);
    LRange selectedRange() const { return selection_; }

    // ---- marks ----
    void appendBeatMarks(const AudioMarkInfoList& marks);
    void clearAllAubioMarks();
    const AudioMarkInfoList& beatMarks() const { return beatMarks_; }
    bool hasAubioMarks() const { return !beatMarks_.empty(); }
    // The times of the analysis marks drawn (beats as the display options choose them, every other
    // kind), in list order.
    std::vector<double> shownAubioMarkTimes() const;
    bool aubioBeatMarkAnalyzed() const;
    bool doesMarkInSelectionRange(const OBJC_MarkInfo& mark) const;
    bool aubioMarkInSelectionRange() const;
    bool currentTimeHasCustomMark(double seconds) const;
    void markAllAubioMarkInSelectionRange();
    void markSelectionRange();
    std::shared_ptr<OBJC_MarkInfo> draggedMark(QPointF point) const;
    std::shared_ptr<OBJC_AudioEditorMark> draggedCustomMark(QPointF point) const;
    static QPainterPath beatBezierPathAtPosition(QPointF at);
    QPainterPath customMarkBezierPathAtPosition(double x) const;
    // The y of the analysis marks of row boundary k (1..n-1); on one channel the marks sit at the
    // row's bottom less 4.5 points.
    double beatMarkY(int boundary, bool truncated) const;

    // ---- the context menu (built anew on every opening) ----
    std::unique_ptr<QMenu> menuForEvent();
    void contextMenuItemAction(int tag);
    // The play-head time (seconds).
    double playHeadTime() const;

    // ---- ruler client ----
    void rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) override;
    void rulerViewStartScale(LTimelineRulerView* ruler) override;
    void rulerViewScaleToFactor(LTimelineRulerView* ruler, double factor) override;
    void rulerViewEndScale(LTimelineRulerView* ruler) override;
    std::optional<std::vector<double>> rulerViewAutoSnapLocations(LTimelineRulerView* ruler) override;
    std::optional<double> rulerViewDocumentWidth(LTimelineRulerView* ruler) override;
    // The snap places: (position, time) of 0, the end, then each user mark.
    std::vector<std::pair<double, double>> autoSnapLocations() const;

    // Converts a point of the viewport to the document.
    QPointF toDocument(QPointF viewportPoint) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Press {
        QPointF point;
        waverules::PressMode mode = waverules::PressMode::NewSelection;
        double anchor = 0.0;
        int drags = 0;
        bool control = false;
        std::shared_ptr<OBJC_MarkInfo> mark;
        std::shared_ptr<OBJC_AudioEditorMark> customMark;
    };
    void press(QPointF point, int clickCount, bool control);
    void drag(QPointF point);
    void release(QPointF point);
    void showContextMenu(QPoint viewportPoint);
    void updateScrollBars();
    double duration() const;
    bool loaded() const;
    void paintDocument(QPainter& p, const QRectF& dirty);
    void ensureWaveData() const;
    void fetchWaveData();
    void storeWaveData(std::vector<WaveChannelPath> data);

    LTimelineRulerView* ruler_ = nullptr;  // owned by the widget tree
    std::shared_ptr<LWaveManager> manager_;
    AudioEditorWaveViewDelete* delegate_ = nullptr;
    AudioMarkInfoList beatMarks_;
    std::vector<double> scales_;
    std::vector<WaveChannelPath> waveData_;
    mutable bool fetchPending_ = false;
    bool editable_ = true;
    bool reloadsOnScroll_ = true;
    double rowHeight_ = kRowHeight;
    LRange selection_{};
    QSizeF frame_;
    std::optional<Press> press_;
    int clicks_ = 1;
    qint64 lastPressTime_ = 0;
    QPointF lastPressPoint_;
};
