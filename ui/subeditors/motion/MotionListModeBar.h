#pragma once
// The motion editor's key-frame modes and bottom bar, owned by the editor and placed in its view:
// - two mode buttons that look like one segmented control choose between the timeline mode (the
//   strip, page 0 of tabView, which the editor fills through timelinePage()) and the list mode (the
//   striped key-frame list, page 1);
// - the detail row (a KeyFrameTableCell in bottomViewContainer) shows the selected key frame in the
//   timeline mode;
// - the bottom bar's buttons (transport, add/remove, previous/next key frame, undo/redo, reset) and
//   their layout after localisation. The editor connects the buttons' actions itself.
// The editor answers through MotionListModeDelegate (its tags, selection, wrapper, range and the
// ruler's frame rate) and hears what the rows did.

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

#include "subeditors/motion/CameraTagModel.h"

class AlternatingTableView;
class QAbstractButton;
class GradienBGMouseOverButton;
class KeyFrameListModel;
class KeyFrameTableCell;
class KeyFrameTableRow;
class QFrame;
class QPushButton;
class QStackedWidget;
class QWidget;
class VideoPropertyMgrWrapper;

class MotionListModeDelegate {
public:
    virtual ~MotionListModeDelegate() = default;
    // The tags in list order (ascending time) and the selected one (null for none).
    virtual const CameraTagList& cameraTags() const = 0;
    virtual std::shared_ptr<CameraPosTag> curSelectedTag() const = 0;
    virtual std::shared_ptr<VideoPropertyMgrWrapper> keyFramePropertyMgr() const = 0;
    virtual TLWRange keyFrameClipValidRange() const = 0;
    // The ruler cell's integer frame rate.
    virtual int rulerFramerate() const = 0;
    // The list selected a row (null: the selection was cleared).
    virtual void selectCameraTag(const std::shared_ptr<CameraPosTag>& tag) = 0;
    // Back in the timeline mode.
    virtual void requestTrackThumbnail() = 0;
    // A row deleted its key frame (after the removal): the editor rebuilds its tags with a seek.
    virtual void keyFrameNodeDeleted(const std::shared_ptr<CameraPosTag>& tag) = 0;
    // A row's key-frame change went through: the editor refreshes its tags from the model.
    virtual void keyFrameChangePerformed(unsigned event) = 0;
    // The user moved between a row's time and hold fields; nothing to do by default.
    virtual void keyFrameTimeDurationFieldSelectionDidChange(KeyFrameTableCell* cell) { (void)cell; }
};

// The bottom bar's x positions after localisation; y, heights and images stay as placed. Widths
// are the buttons' fitted widths; the dividers keep theirs.
struct MotionBottomBarLayout {
    struct Input {
        double opRightLineX = 0, opRightLineWidth = 0;
        double forwarWidth = 0, backwardWidth = 0, stopWidth = 0, playbackWidth = 0;
        double addWidth = 0, removeWidth = 0, prevTagWidth = 0, nextTagWidth = 0;
        double undoX = 0, undoWidth = 0, redoWidth = 0;
        double dividerNearRedoWidth = 0, resetWidth = 0;
    };
    double forwarX = 0, backwardX = 0, stopX = 0, playbackX = 0, opLeftLineX = 0;
    double removeX = 0, addX = 0, prevTagX = 0, nextTagX = 0;
    double redoX = 0, dividerNearRedoX = 0, resetX = 0;

    static MotionBottomBarLayout For(const Input& in);
};

// The limits of the divider between the editor's upper part (preview) and its lower part (strip or
// list): from half to two thirds of the split view's height.
struct MotionSplitLimits {
    static double MinCoordinate(double splitHeight) { return splitHeight / 2.0; }
    static double MaxCoordinate(double splitHeight) { return splitHeight * 2.0 / 3.0; }
    // A proposed divider position held within the limits.
    static double Constrain(double proposed, double splitHeight);
};

class MotionListModeBar : public QObject {
    Q_OBJECT
public:
    enum Mode { kTimelineMode = 0, kListMode = 1 };
    static constexpr int kRowHeight = 30;

    // The widgets are made as children of `host` (the editor's view) for the editor to place.
    MotionListModeBar(MotionListModeDelegate& delegate, QWidget* host);
    ~MotionListModeBar() override;

    // ---- modes ----
    int mode() const;
    bool isListMode() const { return mode() == kListMode; }
    // A mode button was pressed: switches (thumbnails asked for on the way back to the timeline, the
    // list reloaded on the way to it) and enables the zoom controls exactly in the timeline mode;
    // the button of the mode shown changes nothing.
    void onFakeSegmentControlSelectionChanged(QAbstractButton* sender);
    // A mode button's state and looks (images, gradient and title colour) for `state`.
    void updateFakeSegmentControlImages(GradienBGMouseOverButton* button, bool state);
    // The strip's zoom controls (fit, zoom in, slider, zoom out): enabled only in the timeline mode.
    void setZoomControls(const QList<QWidget*>& controls);

    // ---- the list and the detail row ----
    // Rebuilds the list's rows from the delegate's tags (the editor calls it on every rebuild).
    void reloadTable();
    // One row's cell reconfigured from its tag.
    void reloadRow(int row);
    // The selected tag in the detail row (timeline mode) or as the list's selected row.
    void updateBottomBarControls();
    int numberOfRows() const;

    // ---- the bottom bar ----
    // Buttons fitted to their titles and placed (MotionBottomBarLayout); the timeline-mode button's
    // font 13, or 10 when its title is wider than the button.
    void localizationDetailUpdate();

    // Widgets.
    QStackedWidget* tabView() const { return tabView_; }
    // Page 0: the editor puts its strip here (it has a vertical layout).
    QWidget* timelinePage() const { return timelinePage_; }
    AlternatingTableView* keyframeTable() const { return keyframeTable_; }
    QFrame* bottomViewContainer() const { return bottomViewContainer_; }
    // The detail row; null when it could not be made.
    KeyFrameTableCell* detailCell() const { return detailCell_; }
    KeyFrameTableRow* rowAt(int row) const;
    KeyFrameTableCell* cellAt(int row) const;
    QWidget* bottomBar() const { return bottomBar_; }
    GradienBGMouseOverButton* fakeSegmentControlTLModeButton() const { return tlModeButton_; }
    GradienBGMouseOverButton* fakeSegmentControlListModeButton() const { return listModeButton_; }
    QPushButton* playbackButton() const { return playbackButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* backwardButton() const { return backwardButton_; }
    QPushButton* forwarButton() const { return forwarButton_; }
    QFrame* opLeftLineView() const { return opLeftLineView_; }
    QPushButton* addPointBtn() const { return addPointBtn_; }
    QPushButton* removePointBtn() const { return removePointBtn_; }
    QFrame* opRightLineView() const { return opRightLineView_; }
    QPushButton* prevTagBtn() const { return prevTagBtn_; }
    QPushButton* nextTagBtn() const { return nextTagBtn_; }
    QPushButton* undoBtn() const { return undoBtn_; }
    QPushButton* redoBtn() const { return redoBtn_; }
    QFrame* dividerNearRedo() const { return dividerNearRedo_; }
    QPushButton* resetBtn() const { return resetBtn_; }

protected:
    // A press on the list below its rows clears the selection; the detail row follows its
    // container's size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupTableView();
    void setupDetailRow();
    void placeDetailCell();
    void buildBottomBar();
    void configureCell(KeyFrameTableCell* cell, const std::shared_ptr<CameraPosTag>& tag);
    void connectCell(KeyFrameTableCell* cell);
    void tableSelectionDidChange();
    void selectRowOf(KeyFrameTableRow* row);
    void syncRowSelection();

    MotionListModeDelegate& delegate_;
    QWidget* host_;
    QStackedWidget* tabView_ = nullptr;
    QWidget* timelinePage_ = nullptr;
    AlternatingTableView* keyframeTable_ = nullptr;
    QObject* tableViewport_ = nullptr;  // compared only, never followed
    KeyFrameListModel* model_ = nullptr;
    QFrame* bottomViewContainer_ = nullptr;
    KeyFrameTableCell* detailCell_ = nullptr;
    QList<QPointer<QWidget>> zoomControls_;
    bool reloading_ = false;

    QWidget* bottomBar_ = nullptr;
    GradienBGMouseOverButton* tlModeButton_ = nullptr;
    GradienBGMouseOverButton* listModeButton_ = nullptr;
    QPushButton* playbackButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* backwardButton_ = nullptr;
    QPushButton* forwarButton_ = nullptr;
    QFrame* opLeftLineView_ = nullptr;
    QPushButton* addPointBtn_ = nullptr;
    QPushButton* removePointBtn_ = nullptr;
    QFrame* opRightLineView_ = nullptr;
    QPushButton* prevTagBtn_ = nullptr;
    QPushButton* nextTagBtn_ = nullptr;
    QPushButton* undoBtn_ = nullptr;
    QPushButton* redoBtn_ = nullptr;
    QFrame* dividerNearRedo_ = nullptr;
    QPushButton* resetBtn_ = nullptr;
};
