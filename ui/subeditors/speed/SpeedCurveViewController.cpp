/*
 * Builds and runs the speed curve editor: a preview with its transport above, a strip of presets
 * and the curve with its rulers below. startWith() attaches the player and the property manager
 * and takes a copy of the curve; endEdit() detaches them and can put that copy back. Curve edits
 * reach curveCanvasViewCurveDidChange(), which hands the curve to the manager and repositions the
 * player. Two time scales meet here: the rulers and key points count from the clip's start, while
 * the player's file seeks count from the start of the file, so clipValidRange_.location is added
 * or subtracted at each crossing. playing_ decides whether the player's time reports move the
 * play-head.
 */
#include "subeditors/speed/SpeedCurveViewController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/CommandManager.h"
#include "model/BlockResource.h"
#include "bridge/CurveEditorWrapper.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "controls/MainProgressSilder.h"
#include "controls/ToolbarOverflowRow.h"
#include "util/NSColorFromHex.h"
#include "subeditors/speed/SpeedPresets.h"
#include "timeline/LTimelineSpeedRulerCell.h"
#include "util/Localize.h"

// Creates the widgets and connects them without a clip; startWith() supplies that later. Undo,
// Redo and the point buttons are therefore disabled at the end of the layout work.
SpeedCurveViewController::SpeedCurveViewController(QWidget* parent) : VESubViewController(parent) {
    setObjectName(QStringLiteral("SpeedCurveViewController"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    // The preview with its transport above, the curve below; the divider stays within 40-60 %.
    split_ = new QSplitter(Qt::Vertical, this);
    split_->setObjectName(QStringLiteral("splitView"));
    split_->setChildrenCollapsible(false);
    outer->addWidget(split_, 1);
    auto* upper = new QWidget(split_);
    upper->setObjectName(QStringLiteral("upperSideView"));
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    playerViews_ = new MediaPlayerViewContianer(upper);
    playerViews_->setObjectName(QStringLiteral("playerContainer"));
    playerViews_->setMinimumSize(480, 160);
    playerViews_->setAutoFillBackground(true);
    QPalette dark = playerViews_->palette();
    dark.setColor(QPalette::Window, NSColorFromHex(QStringLiteral("1A1A1A")));
    playerViews_->setPalette(dark);
    upperLayout->addWidget(playerViews_, 1);
    upperLayout->addWidget(buildTransport(upper));
    split_->addWidget(upper);
    auto* lower = new QWidget(split_);
    auto* layout = new QVBoxLayout(lower);
    layout->setContentsMargins(0, 0, 0, 0);
    split_->addWidget(lower);
    // splitterMoved reports drags of the handle and not setSizes(), so the correction made in
    // keepDividerInBounds() does not call itself again.
    connect(split_, &QSplitter::splitterMoved, this, [this] { keepDividerInBounds(); });

    quickSpeedContainer_ = new QWidget(lower);
    quickSpeedContainer_->setObjectName(QStringLiteral("quickSpeedContainerView"));
    buildPresetPanel(quickSpeedContainer_);
    layout->addWidget(quickSpeedContainer_);

    auto* curvePane = new QWidget(lower);
    curvePane->setObjectName(QStringLiteral("curvePane"));
    curvePane->setMinimumHeight(120);
    auto* grid = new QGridLayout(curvePane);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    horRuler_ = new LTimelineRulerView(curvePane);
    horRuler_->setObjectName(QStringLiteral("horRulerView"));
    // 36 for the key point markers plus 22 for the scale. The same two numbers are given to the
    // ruler further down and have to change together with this height.
    horRuler_->setFixedHeight(36 + 22);
    verRuler_ = new VerticalScalableRuler(curvePane);
    verRuler_->setFixedWidth(64);
    scroll_ = new QScrollArea(curvePane);
    scroll_->setObjectName(QStringLiteral("curveScrollView"));
    scroll_->setWidgetResizable(false);
    scroll_->setFrameShape(QFrame::NoFrame);
    canvas_ = new CurveCanvasView;
    scroll_->setWidget(canvas_);  // owned by the scroll area
    grid->addWidget(horRuler_, 0, 1);
    grid->addWidget(verRuler_, 1, 0);
    grid->addWidget(scroll_, 1, 1);
    layout->addWidget(curvePane, 1);

    undoBtn_ = MakeSubEditorButton(QStringLiteral("Undo"), this, "undoBtn");
    redoBtn_ = MakeSubEditorButton(QStringLiteral("Redo"), this, "redoBtn");
    resetBtn_ = MakeSubEditorButton(QStringLiteral("Reset"), this, "resetBtn");
    addPointBtn_ = MakeSubEditorButton(QStringLiteral("Add Point"), this, "addPointBtn");
    removePointBtn_ = MakeSubEditorButton(QStringLiteral("Delete Point"), this, "removePointBtn");
    lockButton_ = MakeSubEditorButton(QStringLiteral("Lock"), this, "lockButton", true);
    autoSnapButton_ = MakeSubEditorButton(QStringLiteral("Snap"), this, "autoSnapButton", true);
    audioToneButton_ = MakeSubEditorButton(QStringLiteral("Audio Tone"), this, "audioToneCheckButton", true);
    quickSpeedButton_ = MakeSubEditorButton(QStringLiteral("Presets"), this, "quickSpeedDisplayButton", true);
    zoomOutButton_ = MakeSubEditorButton(QStringLiteral("-"), this, "zoomOutButton");
    scaleSlider_ = new QSlider(Qt::Horizontal, this);
    scaleSlider_->setObjectName(QStringLiteral("timelineScaleSlider"));
    scaleSlider_->setRange(0, 100);
    scaleSlider_->setFixedWidth(120);
    scaleSlider_->setFocusPolicy(Qt::NoFocus);
    fitButton_ = MakeSubEditorButton(QStringLiteral("Fit"), this, "fitSizeButton");
    zoomInButton_ = MakeSubEditorButton(QStringLiteral("+"), this, "zoomInButton");
    doneButton_ = MakeSubEditorButton(QStringLiteral("Done"), this, "doneButton");
    // The bottom bar: where the window is narrower than every button (a small or high-density
    // screen), the zoom slider goes first, then the less used toggles and the zoom buttons; they are
    // reached through the row's "more" menu. Undo, Redo, the point buttons and Done always stay.
    auto* bar = new ToolbarOverflowRow(this);
    bar->setObjectName(QStringLiteral("speedButtonBar"));
    bar->row()->setContentsMargins(0, 0, 0, 0);
    // The number is the order of leaving the row: the zoom slider (1) goes first, Presets (7)
    // last, and 0 stays. Lock and Snap share a number, as do the two zoom buttons.
    const std::pair<QWidget*, int> ranked[] = {
        {quickSpeedButton_, 7}, {undoBtn_, 0},       {redoBtn_, 0},          {resetBtn_, 6},
        {addPointBtn_, 0},      {removePointBtn_, 0}, {lockButton_, 3},       {autoSnapButton_, 3},
        {audioToneButton_, 2},  {zoomOutButton_, 4},  {scaleSlider_, 1},      {zoomInButton_, 4},
        {fitButton_, 5}};
    for (const auto& [widget, rank] : ranked) {
        widget->setParent(bar);
        bar->row()->addWidget(widget);
        bar->addItem(widget, rank);
    }
    bar->row()->addStretch(1);
    bar->finish();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bar, 1);
    // Done sits beside the bar and not in it, so the overflow handling cannot move it into the
    // menu.
    buttons->addWidget(doneButton_);
    layout->addLayout(buttons);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 1);

    undoBtn_->setEnabled(false);
    redoBtn_->setEnabled(false);
    addPointBtn_->setEnabled(false);
    removePointBtn_->setEnabled(false);

    verRuler_->setScrollView(scroll_);
    canvas_->setDelegate(this);
    canvas_->setSpeedRulerView(horRuler_);
    horRuler_->setReservedThicknessForMarkers(36);
    horRuler_->setRuleThickness(22);
    horRuler_->setRulerCell(std::make_unique<LTimelineSpeedRulerCell>(horRuler_));
    horRuler_->setMeasurementUnits(QStringLiteral("frames"));
    horRuler_->setOriginOffset(0);
    horRuler_->setScrollView(scroll_);
    horRuler_->setTagDelegate(this);
    // A child of the canvas, laid over its whole area; it draws the play-head and follows the
    // ruler's marker through the connection below.
    pointerView_ = new CanvasPointerView(canvas_);
    pointerView_->setGeometry(canvas_->rect());
    canvas_->setPointerView(pointerView_);
    connect(horRuler_, &LTimelineRulerView::markerLocationChanged, pointerView_,
            [this](double x) { pointerView_->setPointerLoc(x); });

    connect(undoBtn_, &QPushButton::clicked, this, [this] { onUndoOrRedo(undoBtn_); });
    connect(redoBtn_, &QPushButton::clicked, this, [this] { onUndoOrRedo(redoBtn_); });
    connect(resetBtn_, &QPushButton::clicked, this, &SpeedCurveViewController::onResetAll);
    connect(addPointBtn_, &QPushButton::clicked, this, &SpeedCurveViewController::onAddPoint);
    connect(removePointBtn_, &QPushButton::clicked, this, &SpeedCurveViewController::onRemovePoint);
    connect(lockButton_, &QPushButton::clicked, this, &SpeedCurveViewController::onLockClicked);
    connect(autoSnapButton_, &QPushButton::clicked, this, &SpeedCurveViewController::onSnapToRulerClicked);
    connect(audioToneButton_, &QPushButton::clicked, this, &SpeedCurveViewController::onAudioChangeTone);
    connect(fitButton_, &QPushButton::clicked, this, &SpeedCurveViewController::onTimelineFitSize);
    connect(zoomInButton_, &QPushButton::clicked, this, &SpeedCurveViewController::onTimelineZoomin);
    connect(zoomOutButton_, &QPushButton::clicked, this, &SpeedCurveViewController::onTimelineZoomout);
    connect(doneButton_, &QPushButton::clicked, this, &SpeedCurveViewController::onDoneAction);
    connect(quickSpeedButton_, &QPushButton::toggled, this, &SpeedCurveViewController::displayQuickSpeedScrollView);
    // While the handle is held the change is reported as unfinished, so the last argument is true
    // during a drag and false for other changes.
    connect(scaleSlider_, &QSlider::valueChanged, this,
            [this](int value) { onTimelineZoomSliderChanged(value, scaleSlider_->isSliderDown()); });
    // Letting go of the handle changes no value, so valueChanged would not report the end of a
    // drag. This sends the final value once more as finished.
    connect(scaleSlider_, &QSlider::sliderReleased, this,
            [this] { onTimelineZoomSliderChanged(scaleSlider_->value(), false); });
    // Shows the ruler's scale on the slider after the canvas changed size. The signal is blocked
    // because the slider holds whole numbers: a scale of 42.4 would otherwise come back to the
    // ruler as 42.
    connect(canvas_, &CurveCanvasView::canvasResized, this, [this] {
        const QSignalBlocker quiet(scaleSlider_);
        scaleSlider_->setValue(qRound(horRuler_->scalePercent()));
    });
    // Comes after the connection to toggled, so that this check also opens the preset strip. The
    // strip's view must exist by then, since the handler reloads it.
    quickSpeedButton_->setChecked(true);
}

QWidget* SpeedCurveViewController::buildTransport(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    progressSlider_ = new MainProgressSilder(box);
    progressSlider_->setObjectName(QStringLiteral("progressSlider"));
    progressSlider_->setMinValue(0.0);
    progressSlider_->setMaxValue(100.0);
    // The slider works in percent of the player's total time, 0 to 100, not in milliseconds. The
    // flag says whether the drag is still going on.
    progressSlider_->setContinuesAction([this](double value, bool continues) { onSeekAction(value, continues); });
    column->addWidget(progressSlider_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    playbackButton_ = MakeSubEditorButton(QStringLiteral("Play"), box, "playbackButton", true);
    stopButton_ = MakeSubEditorButton(QStringLiteral("Stop"), box, "stopButton");
    prevButton_ = MakeSubEditorButton(QStringLiteral("Previous Frame"), box, "prevButton");
    nextButton_ = MakeSubEditorButton(QStringLiteral("Next Frame"), box, "nextButton");
    for (QPushButton* b : {playbackButton_, stopButton_, prevButton_, nextButton_}) {
        row->addWidget(b);
    }
    row->addStretch(1);
    column->addLayout(row);
    connect(playbackButton_, &QPushButton::clicked, this, &SpeedCurveViewController::onPlaybackAction);
    connect(stopButton_, &QPushButton::clicked, this, &SpeedCurveViewController::onStopAction);
    // 100 and 200 are the tags onPlayPrevOrNextFrameAction() reads as one frame back and one frame
    // forward.
    connect(prevButton_, &QPushButton::clicked, this, [this] { onPlayPrevOrNextFrameAction(100); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { onPlayPrevOrNextFrameAction(200); });
    return box;
}

void SpeedCurveViewController::buildPresetPanel(QWidget* panel) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    presetGoLeft_ = MakeSubEditorButton(QStringLiteral("<"), panel, "presetGoLeft");
    presetGoRight_ = MakeSubEditorButton(QStringLiteral(">"), panel, "presetGoRight");
    presetGoLeft_->setFixedWidth(22);
    presetGoRight_->setFixedWidth(22);
    presetScroll_ = new QScrollArea(panel);
    presetScroll_->setObjectName(QStringLiteral("presetScrollView"));
    presetScroll_->setFrameShape(QFrame::NoFrame);
    presetScroll_->setWidgetResizable(false);
    presetScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    presetScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    presetView_ = new MouseTrackingCollectionView;
    presetView_->setObjectName(QStringLiteral("speedPresetCollectionView"));
    presetView_->setAllowsMultipleSelection(false);
    SpeedPresets::StyleDarkStrip(presetView_);
    presetView_->setCollectionViewLayout(std::make_unique<FlowCollectionViewLayout>());
    presetScroll_->setWidget(presetView_);  // owned by the scroll area
    // The strip's size and tile spacing depend on the viewport's width, so eventFilter() watches
    // for its resizing. The layout is installed above, as the resize handler changes its spacing.
    presetScroll_->viewport()->installEventFilter(this);
    row->addWidget(presetGoLeft_);
    row->addWidget(presetScroll_, 1);
    row->addWidget(presetGoRight_);
    connect(presetGoLeft_, &QPushButton::clicked, this, [this] { updatePresetSelection(presetGoLeft_); });
    connect(presetGoRight_, &QPushButton::clicked, this, [this] { updatePresetSelection(presetGoRight_); });

    popover_ = new QWidget(this, Qt::Popup);
    popover_->setObjectName(QStringLiteral("constantSpeedPopover"));
    // The popup is used again for later openings, so closing it must hide it and not delete it.
    popover_->setAttribute(Qt::WA_DeleteOnClose, false);
    // A popup can close by itself when the user clicks elsewhere. The filter catches its Hide
    // event, which covers that case as well as a close from code.
    popover_->installEventFilter(this);
    auto* popoverLayout = new QVBoxLayout(popover_);
    popoverLayout->setContentsMargins(0, 0, 0, 0);

    panelAnimation_ = new QVariantAnimation(this);
    panelAnimation_->setDuration(200);
    // Each animation step fixes the height, so the layout below the strip moves with it. The panel
    // is the connection's context, which ends the connection when the panel is destroyed.
    connect(panelAnimation_, &QVariantAnimation::valueChanged, panel,
            [panel](const QVariant& value) { panel->setFixedHeight(qRound(value.toDouble())); });
    quickSpeedHeight_ = SpeedPresets::kPanelCollapsed;
    panel->setFixedHeight(static_cast<int>(quickSpeedHeight_));
    // Attached last because the delegate methods read members set above, such as presetScroll_ for
    // the spacing.
    presetView_->setCollectionDelegate(this);
}

SpeedCurveViewController::~SpeedCurveViewController() {
    // Leaving without Done discards the edit. This must come before the copy is freed, since
    // endEdit() may still hand it to the property manager. After an earlier endEdit() the call
    // does nothing.
    endEdit(false);
    if (originalCurve_ != nullptr) {
        FreeSpeedCurve(originalCurve_);
    }
}

void SpeedCurveViewController::startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) {
    if (started_) {
        return;
    }
    // Set before the null check, so a call without timeline or clip also uses up the one start.
    started_ = true;
    timeline_ = timeline;
    clip_ = clip;
    if (timeline == nullptr || clip == nullptr) {
        return;
    }
    speedPlayer_ = MediaPlayerWrapper::initSpeedPlayer(playerViews_, this, *timeline, std::make_shared<SubEditorClipObject>(clip));
    propertyMgr_ = std::dynamic_pointer_cast<SpeedPropertyMgrWrapper>(
        PropertyMgrBaseWrapper::propertyMgrWithPlayer(speedPlayer_, clip));
    // The preview is put at its beginning before the clip's range in the file is read from the
    // player.
    if (speedPlayer_ != nullptr) {
        speedPlayer_->seek(0.0);
        speedPlayer_->stateRecovery();
        TLWRange range{0, 0};
        speedPlayer_->getFileTimeInfo3(&range);
        clipValidRange_ = range;
    }
    // The closing is put off to the next turn of the event loop, so startWith() returns to its
    // caller first. With this object as context, the timer is dropped if the object is destroyed
    // before then.
    if (propertyMgr_ == nullptr) {
        // No speed to edit: the window closes.
        QTimer::singleShot(0, this, [this] { onDoneAction(); });
        return;
    }
    // Taken before editing begins, so it holds the curve as it was on opening. The controller owns
    // the copy and frees it in its destructor.
    originalCurve_ = propertyMgr_->speedCurveCopy();
    canvas_->setPropertyMgr(propertyMgr_);
    propertyMgr_->beginEditPropertyInSubEditor(this);
    // If the player gave no usable range, the canvas supplies one. That works only after
    // setPropertyMgr() above has been called on it.
    if (clipValidRange_.length <= 0) {
        clipValidRange_ = canvas_->clipValidRange();
    }
    const CubicCurve* curve = canvas_->curve();
    // A missing curve or a rate of 1 or less falls back to 25 frames per second, so the frame
    // arithmetic below has a usable rate.
    const double fps = curve != nullptr && curve->fps > 1 ? curve->fps : 25.0;
    // Points may be added or removed only when the clip spans more than 5 frames. At 25 frames per
    // second, 200 ms is exactly 5 and is refused, while 240 ms is 6 and is allowed.
    canAddPoint_ = clipValidRange_.length * fps / 1000.0 > 5;
    if (auto* cell = dynamic_cast<LTimelineMainRulerCell*>(horRuler_->rulerCell())) {
        cell->changeRulerFramerate(static_cast<long>(fps));
    }
    canvas_->updateCanvasSize();
    onTimelineFitSize();
    // setChecked() does not emit clicked, so showing the stored settings does not run the click
    // handlers that would change them.
    lockButton_->setChecked(propertyMgr_->curveLocked());
    autoSnapButton_->setChecked(propertyMgr_->curvePointAutoSnap());
    audioToneButton_->setChecked(propertyMgr_->enableAudioTone());
    addPointBtn_->setEnabled(!propertyMgr_->curveLocked() && canAddPoint_);
    updateCollectionViewSelection();
    playerViews_->setFocus(Qt::OtherFocusReason);
    QPointer<SpeedCurveViewController> self(this);
    // Playback starts half a second later. By then the edit may have ended and released the
    // player, so both are checked again, along with the controller itself.
    QTimer::singleShot(500, this, [self] {
        if (self != nullptr && !self->ended_ && self->speedPlayer_ != nullptr) {
            self->speedPlayer_->play();
            self->playing_ = true;
            self->playbackButton_->setChecked(true);
        }
    });
}

// Ends the edit once. With `keep` false a changed curve is replaced by the copy taken at the
// start; with `keep` true the edited curve stays.
void SpeedCurveViewController::endEdit(bool keep) {
    if (!started_ || ended_) {
        return;
    }
    // Set before the rest, so that a second call, such as the destructor's after Done, returns at
    // the guard above.
    ended_ = true;
    popover_->hide();
    presetView_->setCollectionDelegate(nullptr);
    // The player stops before the curve may be replaced, but the object is kept until the property
    // manager has ended its edit.
    if (speedPlayer_ != nullptr) {
        speedPlayer_->stop();
    }
    if (propertyMgr_ != nullptr) {
        // The old curve is written back before endEditPropertyInSubEditor(), while the manager is
        // still in its edit. Without changes nothing is written.
        if (!keep && originalCurve_ != nullptr && haveSubChanges()) {
            propertyMgr_->syncSpeedCurve(originalCurve_);
        }
        propertyMgr_->endEditPropertyInSubEditor(this, keep);
    }
    if (speedPlayer_ != nullptr) {
        speedPlayer_->prepareRemove();
    }
    playing_ = false;
    speedPlayer_.reset();
}

bool SpeedCurveViewController::haveSubChanges() const {
    return canvas_->curveEditor() != nullptr && canvas_->curveEditor()->haveChanges();
}

// Holds a file time to the clip's part of the file: with location 2000 and length 5000, the result
// stays within 2000 to 7000. A negative length counts as 0, because std::clamp needs its lower
// bound not above its upper one.
double SpeedCurveViewController::clampedFileTime(double t) const {
    const double first = clipValidRange_.location;
    const double last = clipValidRange_.location + std::max(0.0, clipValidRange_.length);
    return std::clamp(t, first, last);
}

bool SpeedCurveViewController::selectedIsInner() const {
    const CubicCurve* curve = canvas_->curve();
    if (curve == nullptr) {
        return false;
    }
    const int selected = GetCurveSelectedPoint(curve);
    // The first and last points do not count as inner: of four points, only indexes 1 and 2
    // qualify. A curve with fewer than three points has none.
    return selected >= 1 && selected < curve->valid_points.len - 1;
}

void SpeedCurveViewController::updateRemoveButton() {
    removePointBtn_->setEnabled(canAddPoint_ && !lockButton_->isChecked() && selectedIsInner());
}

// The common handler after an edit of the curve; resetting and changing the audio tone call it
// directly too. It passes the curve on, then leaves the player paused at the same place in the
// file, since a new curve can move that place to another player time.
void SpeedCurveViewController::curveCanvasViewCurveDidChange(CurveCanvasView*) {
    if (propertyMgr_ == nullptr || canvas_->curve() == nullptr) {
        return;
    }
    // The marker counts from the clip's start: a marker at 1500 ms in a clip that begins at 2000
    // gives file time 3500.
    const double t = horRuler_->msecFromPos(horRuler_->markerLocation()) + clipValidRange_.location;
    propertyMgr_->syncSpeedCurve(canvas_->curve());
    if (speedPlayer_ != nullptr) {
        speedPlayer_->pause();
        // The seek answers in player time, which is what the progress slider needs; the file time
        // passed in would not fit its scale.
        showPlayerTime(speedPlayer_->seekFile(clampedFileTime(t)));
        speedPlayer_->stateRecovery();
    }
    playing_ = false;
    playbackButton_->setChecked(false);
    updateRemoveButton();
    // The switch and the strip follow the clip, also after an undo of the tone change.
    updateCollectionViewSelection();
    horRuler_->update();
}

void SpeedCurveViewController::curveCanvasViewSeek(CurveCanvasView*, double ms, bool more) {
    if (speedPlayer_ != nullptr) {
        const double reached = speedPlayer_->seekFile(clampedFileTime(clipValidRange_.location + ms));
        // During playback the player's own time reports move the progress slider, so it is set
        // here only when paused.
        if (!playing_) {
            showPlayerTime(reached);
        }
        // `more` is true while the drag goes on; the state is restored once, at its end.
        if (!more) {
            speedPlayer_->stateRecovery();
        }
    }
    // No point can be added at the very end of the clip, on a locked curve or in a clip that is
    // too short.
    addPointBtn_->setEnabled(ms < clipValidRange_.length && !lockButton_->isChecked() && canAddPoint_);
}

void SpeedCurveViewController::curveCanvasViewUndoRedoStatus(CurveCanvasView*, int status) {
    // Undo and Redo are reported separately, so a status changes one button and leaves the other
    // alone.
    switch (status) {
        case CMS_UNDO_AVAILABLE: undoBtn_->setEnabled(true); break;
        case CMS_UNDO_EMPTY: undoBtn_->setEnabled(false); break;
        case CMS_REDO_AVAILABLE: redoBtn_->setEnabled(true); break;
        case CMS_REDO_EMPTY: redoBtn_->setEnabled(false); break;
        default: break;
    }
}

std::optional<bool> SpeedCurveViewController::curveCanvasViewShouldSnap(CurveCanvasView*) {
    return autoSnapButton_->isChecked();
}

void SpeedCurveViewController::onUndoOrRedo(QPushButton* sender) {
    if (sender == undoBtn_) {
        canvas_->undo();
    } else if (sender == redoBtn_) {
        canvas_->redo();
    }
}

void SpeedCurveViewController::onResetAll() {
    if (canvas_->curveEditor() == nullptr) {
        return;
    }
    canvas_->curveEditor()->resetCurve();
    // The key points are rebuilt from the reset curve before the handler runs, because the handler
    // redraws the ruler that shows them.
    canvas_->refreshKeyPoints();
    curveCanvasViewCurveDidChange(canvas_);
    canvas_->update();
}

void SpeedCurveViewController::onAddPoint() {
    // The point goes to the play-head's x, in the ruler's coordinates.
    canvas_->addPointAtPos(QPointF(horRuler_->markerLocation(), 0), true);
}

void SpeedCurveViewController::onRemovePoint() {
    if (canvas_->curve() != nullptr) {
        canvas_->removePointAtIndex(GetCurveSelectedPoint(canvas_->curve()));
    }
    // The selected point is gone, so the button stays off until a selection or a further curve
    // change turns it on again.
    removePointBtn_->setEnabled(false);
}

void SpeedCurveViewController::onLockClicked() {
    const bool locked = lockButton_->isChecked();
    canvas_->lockCurve(locked);
    addPointBtn_->setEnabled(!locked && canAddPoint_);
    // Reads the lock button, which already has its new state when clicked arrives. Unlocking
    // enables the button only if an inner point is selected.
    updateRemoveButton();
}

void SpeedCurveViewController::onSnapToRulerClicked() {
    canvas_->snapCurvePoint(autoSnapButton_->isChecked());
}

void SpeedCurveViewController::onAudioChangeTone() {
    if (propertyMgr_ == nullptr || canvas_->curveEditor() == nullptr) {
        return;
    }
    propertyMgr_->changeAudioTone(audioToneButton_->isChecked(), canvas_->curveEditor());
    // The handler ends by reading the tone setting back from the manager, so the button shows what
    // is in force and not just what was clicked.
    curveCanvasViewCurveDidChange(canvas_);
}

void SpeedCurveViewController::onTimelineFitSize() {
    // The ruler's scale is set first, since the canvas is then sized to match it; the vertical
    // scale is fitted last.
    horRuler_->fitSizeToDuration(clipValidRange_.length);
    canvas_->updateCanvasSize();
    verRuler_->scaleToFit();
}

void SpeedCurveViewController::onTimelineZoomin() {
    horRuler_->setScalePercent(horRuler_->scalePercent() + 2, false);
    // The slider can show only whole percents. Unblocked, a scale of 33.4 would be shown as 33 and
    // sent back to the ruler as 33.
    const QSignalBlocker quiet(scaleSlider_);
    scaleSlider_->setValue(qRound(horRuler_->scalePercent()));
}

void SpeedCurveViewController::onTimelineZoomout() {
    horRuler_->setScalePercent(horRuler_->scalePercent() - 2, false);
    const QSignalBlocker quiet(scaleSlider_);
    scaleSlider_->setValue(qRound(horRuler_->scalePercent()));
}

void SpeedCurveViewController::setCurveCanvasLocation(double ms) {
    // `ms` counts from the clip's start, as the ruler does. Marker and pointer get the same x so
    // that the line in the canvas stays under the ruler's marker.
    const double x = horRuler_->posFromMsec(ms);
    horRuler_->setMarkerLocation(x);
    pointerView_->setPointerLoc(x);
}

void SpeedCurveViewController::timelineRulerViewSelectTag(LTimelineRulerView*, LTimelineRulerTag* tag) {
    // The ruler hands over its general tag type; a tag that is not a key point of the curve is
    // ignored.
    auto* point = dynamic_cast<CurveKeyPoint*>(tag);
    if (point == nullptr || canvas_->curve() == nullptr) {
        return;
    }
    SetCurveSelectedPoint(canvas_->curve(), point->index());
    canvas_->refreshKeyPoints();
    removePointBtn_->setEnabled(!lockButton_->isChecked());
    canvas_->update();
    if (speedPlayer_ != nullptr) {
        // A key point's time is relative to the clip, so the clip's place in the file is added for
        // the seek but not for the play-head below.
        const double reached = speedPlayer_->seekFile(clampedFileTime(point->time() + clipValidRange_.location));
        speedPlayer_->stateRecovery();
        if (!playing_) {
            showPlayerTime(reached);
        }
    }
    setCurveCanvasLocation(point->time());
}

void SpeedCurveViewController::timelineRulerViewStartMoveTag(LTimelineRulerView*, LTimelineRulerTag*) {
    // The mouse line is hidden for the length of the drag; timelineRulerViewEndMoveTag() brings it
    // back.
    pointerView_->setDrawMouseline(false);
}

void SpeedCurveViewController::timelineRulerViewMoveTag(LTimelineRulerView*, LTimelineRulerTag* tag, double location) {
    auto* point = dynamic_cast<CurveKeyPoint*>(tag);
    if (point == nullptr || canvas_->curveEditor() == nullptr) {
        return;
    }
    const double time = horRuler_->msecFromPos(location) + clipValidRange_.location;
    // The last argument marks the move as unfinished. This method gives the curve to neither the
    // manager nor the player; the end of the drag does that.
    canvas_->curveEditor()->movePointX(point->index(), time, true);
    canvas_->update();
}

void SpeedCurveViewController::timelineRulerViewEndMoveTag(LTimelineRulerView*, LTimelineRulerTag* tag) {
    auto* point = dynamic_cast<CurveKeyPoint*>(tag);
    canvas_->refreshKeyPoints();
    const auto& tags = canvas_->curveKeyPoints();
    if (point != nullptr && canvas_->curveEditor() != nullptr && point->index() >= 0 &&
        static_cast<size_t>(point->index()) < tags.size()) {
        // The final time is taken from the refreshed key points and not from the mouse, then
        // converted to file time: 800 ms in a clip that begins at 2000 is 2800.
        const double relative = tags[static_cast<size_t>(point->index())]->time();
        const double fileTime = relative + clipValidRange_.location;
        // Repeats the move as finished, which closes the series of unfinished moves sent during
        // the drag.
        canvas_->curveEditor()->movePointX(point->index(), fileTime, false);
        canvas_->refreshKeyPoints();
        if (propertyMgr_ != nullptr) {
            propertyMgr_->syncSpeedCurve(canvas_->curve());
        }
        if (speedPlayer_ != nullptr) {
            speedPlayer_->pause();
            speedPlayer_->seekFile(clampedFileTime(fileTime));
            speedPlayer_->stateRecovery();
        }
        playing_ = false;
        setCurveCanvasLocation(relative);
        horRuler_->update();
    }
    // Outside the condition on purpose of balance: the line must return even when the tag was no
    // valid key point.
    pointerView_->setDrawMouseline(true);
}

// State 0 means playing, 1 paused and 2 the end of the stream. At the end, the last reported time
// is kept in endOfStreamAt_ before the seek to 0, because later reports overwrite lastTimeReport_.
void SpeedCurveViewController::onStateChanged(MediaPlayerWrapper*, int state) {
    // The reports follow the player's own state, also when they arrive after a later action.
    if (state == 0) {
        playing_ = true;
        playbackButton_->setChecked(true);
    } else if (state == 1) {
        playing_ = false;
        playbackButton_->setChecked(false);
    } else if (state == 2) {
        // The end of the stream: back to the start, paused.
        endOfStreamAt_ = lastTimeReport_;
        playing_ = false;
        playbackButton_->setChecked(false);
        if (speedPlayer_ != nullptr) {
            speedPlayer_->seek(0.0);
            speedPlayer_->stateRecovery();
        }
        // playing_ is already false, so time reports no longer move the play-head; it and the
        // slider are put back to the start by hand.
        setCurveCanvasLocation(0.0);
        progressSlider_->setCurrValue(0.0);
    }
}

// ---- the transport ----

void SpeedCurveViewController::onTimeChanged3(MediaPlayerWrapper*, double currentMs, double totalMs) {
    lastTimeReport_ = currentMs;
    // When paused, reports are ignored so that a late one cannot pull the slider from where the
    // user put it. A frame step is let through by stepPending_. The total is checked before
    // dividing: 2500 of 10000 ms gives 25.
    if ((playing_ || stepPending_) && totalMs > 0) {
        progressSlider_->setCurrValue(currentMs * 100.0 / totalMs);
    }
}

void SpeedCurveViewController::onFileTimeChanged3(MediaPlayerWrapper*, double currentMs, double) {
    // File time drives the play-head, while onTimeChanged3() drives the slider. After a frame step
    // one report is enough, so the flag is cleared here and not there; a player time report
    // arriving just before still gets through.
    if (playing_ || stepPending_) {
        setCurveCanvasLocation(currentMs - clipValidRange_.location);
        stepPending_ = false;
        progressSlider_->setTag(0);
    }
}

void SpeedCurveViewController::showPlayerTime(double playerMs) {
    const double total = speedPlayer_ != nullptr ? speedPlayer_->getTotalTime3() : 0.0;
    if (total > 0) {
        // Converts player time to percent and limits it, so a time slightly past the total still
        // shows as 100. Without a player or a known total the slider keeps its place.
        progressSlider_->setCurrValue(std::clamp(playerMs * 100.0 / total, 0.0, 100.0));
    }
}

void SpeedCurveViewController::onPlaybackAction() {
    if (speedPlayer_ == nullptr) {
        // The click has already switched the button to its checked look; with no player that is
        // undone.
        playbackButton_->setChecked(false);
        return;
    }
    // A checkable button has its new state when clicked arrives, so checked means the user asked
    // for playback.
    if (playbackButton_->isChecked()) {
        speedPlayer_->play();
        playing_ = true;
    } else {
        speedPlayer_->pause();
        playing_ = false;
    }
    letWindowLoseFirstResponse();
}

void SpeedCurveViewController::onStopAction() {
    if (speedPlayer_ != nullptr) {
        speedPlayer_->pause();
        speedPlayer_->seek(0.0);
        speedPlayer_->stateRecovery();
    }
    // Slider and play-head are reset here directly, because with playing_ false the player's
    // reports would not move them.
    playing_ = false;
    playbackButton_->setChecked(false);
    progressSlider_->setCurrValue(0.0);
    setCurveCanvasLocation(0.0);
    letWindowLoseFirstResponse();
}

// Steps one frame from the play-head. The transport buttons send 100 and 200, the arrow keys 5007
// and 5008; any other tag gives step 0. Playback is paused first, so that the step starts from a
// standing picture.
void SpeedCurveViewController::onPlayPrevOrNextFrameAction(int senderTag) {
    if (speedPlayer_ == nullptr) {
        return;
    }
    if (playing_) {
        speedPlayer_->pause();
        playing_ = false;
        playbackButton_->setChecked(false);
    }
    // Lets the next time reports through although playback is paused, so the slider and play-head
    // follow the step.
    stepPending_ = true;
    progressSlider_->setTag(110);
    const long frame = horRuler_->frameFromPos(horRuler_->markerLocation());
    int step = 0;
    if (senderTag == 100 || senderTag == 5007) {
        step = -1;
    } else if (senderTag == 200 || senderTag == 5008) {
        step = 1;
    }
    // Goes through whole frames and not milliseconds, so steps land on frame times: at 25 frames
    // per second, frame 10 plus 1 is frame 11, at 440 ms.
    const double time = horRuler_->msecFromFrame(frame + step);
    if (time < 0 || time > clipValidRange_.length) {
        return;  // outside the span: only the pause
    }
    speedPlayer_->seekFile(clipValidRange_.location + time);
    speedPlayer_->stateRecovery();
    setCurveCanvasLocation(time);
    letWindowLoseFirstResponse();
}

void SpeedCurveViewController::onSeekAction(double percent, bool continues) {
    if (speedPlayer_ != nullptr) {
        // A timeline seek answers the file time it reached; the play-head is in file time.
        const double fileMs = speedPlayer_->seek(speedPlayer_->getTotalTime3() * percent / 100.0);
        // During playback the reports place the play-head. A negative answer from the seek is not
        // a position and leaves it where it is.
        if (!playing_ && fileMs >= 0) {
            setCurveCanvasLocation(fileMs - clipValidRange_.location);
        }
        // Runs once the slider is let go, not for each step of the drag.
        if (!continues) {
            speedPlayer_->stateRecovery();
        }
    }
    addPointBtn_->setEnabled(!lockButton_->isChecked() && canAddPoint_);
    letWindowLoseFirstResponse();
}

void SpeedCurveViewController::onTimelineZoomSliderChanged(int value, bool more) {
    horRuler_->setScalePercent(value, more);
}

std::pair<int, int> SpeedCurveViewController::dividerBounds(int splitHeight) {
    if (splitHeight <= 0) {
        return {0, 0};
    }
    // Rounds inwards so that both limits stay inside the 40 to 60 % span: a height of 501 gives
    // 200.4 and 300.6, hence 201 and 300.
    return {static_cast<int>(std::ceil(splitHeight * 0.4)), static_cast<int>(std::floor(splitHeight * 0.6))};
}

void SpeedCurveViewController::keepDividerInBounds() {
    const QList<int> sizes = split_->sizes();
    if (sizes.size() != 2) {
        return;
    }
    const int total = sizes[0] + sizes[1];
    const auto [low, high] = dividerBounds(total);
    // With 500 pixels in total the upper part may take 200 to 300, so a drag to 350 is set back to
    // 300 and the lower part gets 200. The total is kept, and the sizes are set only when they
    // differ.
    const int upper = std::clamp(sizes[0], low, high);
    if (upper != sizes[0]) {
        split_->setSizes({upper, total - upper});
    }
}

void SpeedCurveViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // The arrow keys are used up here as frame steps; other keys go on to the base class.
        onPlayPrevOrNextFrameAction(event->key() == Qt::Key_Left ? 5007 : 5008);
        return;
    }
    VESubViewController::keyPressEvent(event);
}

// ---- the preset strip ----

void SpeedCurveViewController::updateCollectionViewSelection() {
    if (propertyMgr_ != nullptr) {
        audioToneButton_->setChecked(propertyMgr_->enableAudioTone());
    }
    const CubicCurve* curve = canvas_->curve();
    if (curve == nullptr) {
        return;
    }
    const int preset = GetCurvePreset(curve);
    std::optional<int> index = SpeedPresets::indexOfPreset(SpeedPresets::curvePresetData(), preset);
    // A constant speed is what the Constant tile offers: it lights that tile.
    if (!index.has_value() && SpeedPresets::indexOfPreset(SpeedPresets::constantPresetData(), preset).has_value()) {
        index = SpeedPresets::indexOfPreset(SpeedPresets::curvePresetData(), SpeedPresets::kOpensConstantPicker);
    }
    // A preset found in neither table leaves the strip as it is.
    if (!index.has_value()) {
        return;
    }
    const std::set<CVIndexPath> selection = presetView_->selectionIndexPaths();
    // The right tile is already lit, so the selection is not set a second time.
    if (!selection.empty() && selection.rbegin()->item == *index) {
        return;
    }
    // Remembered apart from the view, because the view can lose its selection, for instance while
    // the strip is collapsed.
    stripSelection_ = *index;
    presetView_->setSelectionIndexPaths({CVIndexPath{0, *index}});
}

int SpeedCurveViewController::numberOfItemsInSection(MouseTrackingCollectionView*, int) {
    // The number of tiles depends on the panel's height, so the view must be reloaded after a
    // change of height.
    return SpeedPresets::tileCount(currentHeightOfQuickSpeedContainerView());
}

std::unique_ptr<MouseTrackingCollectionViewItem> SpeedCurveViewController::itemForIndexPath(MouseTrackingCollectionView*,
                                                                                            CVIndexPath path) {
    const auto& table = SpeedPresets::curvePresetData();
    if (path.item < 0 || path.item >= static_cast<int>(table.size())) {
        return nullptr;
    }
    return std::make_unique<SpeedPresetViewItem>(table[static_cast<size_t>(path.item)]);
}

std::optional<QSizeF> SpeedCurveViewController::itemSizeForSection(MouseTrackingCollectionView*, int) {
    return QSizeF(SpeedPresets::kTileWidth, SpeedPresets::kTileHeight);
}

std::optional<QMarginsF> SpeedCurveViewController::insetForSection(MouseTrackingCollectionView*, int) {
    const double gap = presetLineSpacing();
    return QMarginsF(gap, 4, gap, 4);
}

double SpeedCurveViewController::presetLineSpacing() const {
    return SpeedPresets::lineSpacing(presetScroll_->viewport()->width(),
                                     static_cast<int>(SpeedPresets::curvePresetData().size()));
}

// Decides which of the pressed tiles may become selected; an empty answer refuses. Tile 0 does not
// apply a preset by itself but opens the picker, so the earlier selection is put back before the
// picker is toggled.
std::set<CVIndexPath> SpeedCurveViewController::shouldSelectItems(MouseTrackingCollectionView*,
                                                                  const std::set<CVIndexPath>& paths) {
    if (paths.empty() || paths.begin()->item != 0) {
        return paths;
    }
    // Constant: the strip keeps what it had; the picker opens or closes.
    if (stripSelection_.has_value()) {
        presetView_->setSelectionIndexPaths({CVIndexPath{0, *stripSelection_}});
    } else {
        presetView_->deselectAll();
    }
    toggleConstantPicker();
    return {};
}

void SpeedCurveViewController::itemPressed(MouseTrackingCollectionView* view, MouseTrackingCollectionViewItem* item,
                                           int /*clickCount*/, Qt::MouseButton /*button*/) {
    const auto* tile = dynamic_cast<const SpeedPresetViewItem*>(item);
    if (view != presetView_ || tile == nullptr || tile->entry().preset != SpeedPresets::kOpensConstantPicker) {
        return;
    }
    // Only a lit Constant tile: a press on an unlit one changed the selection, which toggled the
    // picker already (shouldSelectItems).
    const std::optional<int> constant =
        SpeedPresets::indexOfPreset(SpeedPresets::curvePresetData(), SpeedPresets::kOpensConstantPicker);
    // The has_value() check is needed because two empty optionals compare equal: with no Constant
    // tile and no selection, the picker would open.
    if (constant.has_value() && stripSelection_ == constant) {
        toggleConstantPicker();
    }
}

void SpeedCurveViewController::toggleConstantPicker() {
    // A press outside a popup closes it before the click gets here, so a click on the tile finds
    // it already hidden. Without the time check that click would open it again: hidden 80 ms ago
    // means stay closed, 400 ms ago means open. Before the first closing the timer is not valid
    // and does not count.
    const bool closedByThisClick = popoverClosed_.isValid() && popoverClosed_.elapsed() < 250;
    if (popover_->isVisible()) {
        popover_->close();
    } else if (!closedByThisClick) {
        showConstantPicker();
    }
}

void SpeedCurveViewController::showConstantPicker() {
    const auto& constants = SpeedPresets::constantPresetData();
    const CubicCurve* curve = canvas_->curve();
    // -1 marks no entry, as when the curve is missing or follows a preset that is not a constant
    // speed.
    const int selected = curve != nullptr ? SpeedPresets::indexOfPreset(constants, GetCurvePreset(curve)).value_or(-1) : -1;
    QPointer<SpeedCurveViewController> self(this);
    // The picker is built anew for each opening, so its marked entry matches the present curve.
    // The old one is deleted first, or it would stay in the popup's layout.
    delete picker_;
    picker_ = new ConstantSpeedItemView(constants, selected, [self](int index) {
        if (self != nullptr) {
            self->chooseConstantPreset(index);
        }
    });
    popover_->layout()->addWidget(picker_);
    popover_->setFixedSize(picker_->size());
    // Item 0 is the Constant tile. Its place is taken from the visible part of the strip, so the
    // popup opens right below it even when the strip is scrolled.
    const QRect tile = presetView_->viewportRectForItem(CVIndexPath{0, 0});
    popover_->move(presetView_->viewport()->mapToGlobal(QPoint(tile.left(), tile.bottom() + 1)));
    popover_->show();
}

void SpeedCurveViewController::chooseConstantPreset(int index) {
    const auto& constants = SpeedPresets::constantPresetData();
    if (index < 0 || index >= static_cast<int>(constants.size())) {
        return;
    }
    canvas_->changeCurvePreset(constants[static_cast<size_t>(index)].preset);
    // A different speed can change what the editor has to show, so the view is fitted again after
    // the preset, as in didSelectItems().
    onTimelineFitSize();
}

void SpeedCurveViewController::didSelectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>& paths) {
    if (paths.empty()) {
        return;
    }
    const auto& table = SpeedPresets::curvePresetData();
    const int index = paths.begin()->item;
    if (index < 0 || index >= static_cast<int>(table.size())) {
        return;
    }
    // Stored before the curve changes, so that an update of the strip set off by the change
    // already finds the new choice.
    stripSelection_ = index;
    const int last = static_cast<int>(table.size()) - 1;
    // At either end of the table the arrow on that side is disabled.
    presetGoRight_->setEnabled(index != last);
    presetGoLeft_->setEnabled(index != 0);
    canvas_->changeCurvePreset(table[static_cast<size_t>(index)].preset);
    onTimelineFitSize();
}

void SpeedCurveViewController::collectionViewFrameDidChange() {
    const int count = static_cast<int>(SpeedPresets::curvePresetData().size());
    const double gap = presetLineSpacing();
    // The tiles have gaps between them and one more at each end, so 8 tiles need 9 gaps. Rounding
    // up keeps the last gap from being cut off.
    const int width = static_cast<int>(std::ceil(count * SpeedPresets::kTileWidth + (count + 1) * gap));
    presetView_->setFixedSize(width, std::max(1, presetScroll_->viewport()->height()));
    auto* layout = presetView_->collectionViewLayout();
    layout->setMinimumInteritemSpacing(gap);
    layout->setMinimumLineSpacing(gap);
    // The spacing given to the layout takes effect with a reload, which here must not lose the lit
    // tile.
    presetView_->reloadWithoutLossSelection();
}

void SpeedCurveViewController::popoverDidClose() {
    // Starts the clock that toggleConstantPicker() reads to tell a click that just closed the
    // popup from a new one.
    popoverClosed_.start();
    playerViews_->setFocus(Qt::PopupFocusReason);
}

void SpeedCurveViewController::displayQuickSpeedScrollView(bool on) {
    // The height is changed before the reload, because the reload asks for the number of tiles and
    // that number depends on the height.
    changeQuickSpeedContainerViewHeight(on ? SpeedPresets::kPanelShown : SpeedPresets::kPanelCollapsed);
    presetView_->reloadWithoutLossSelection();
    // A collapsed strip has no tiles to hold the selection: it comes back with them.
    if (stripSelection_.has_value() && presetView_->selectionIndexPaths().empty()) {
        presetView_->setSelectionIndexPaths({CVIndexPath{0, *stripSelection_}});
    }
}

void SpeedCurveViewController::changeQuickSpeedContainerViewHeight(double height) {
    // Starts from the height on screen, not from the last target, so reversing halfway through an
    // animation causes no jump.
    const double from = quickSpeedContainer_->height();
    quickSpeedHeight_ = height;
    panelAnimation_->stop();
    // A hidden view, as during construction, gets its height at once; there is nothing to animate.
    if (!isVisible()) {
        quickSpeedContainer_->setFixedHeight(qRound(height));
        return;
    }
    panelAnimation_->setStartValue(from);
    panelAnimation_->setEndValue(height);
    panelAnimation_->start();
}

void SpeedCurveViewController::updatePresetSelection(QPushButton* sender) {
    QScrollBar* bar = presetScroll_->horizontalScrollBar();
    auto* scroll = new QPropertyAnimation(bar, "value", this);
    scroll->setDuration(200);
    // Runs to the far end of the strip, not by one tile. No start value is set, so the animation
    // begins wherever the bar is, and it deletes itself when it ends.
    scroll->setEndValue(sender == presetGoLeft_ ? bar->minimum() : bar->maximum());
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

bool SpeedCurveViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == presetScroll_->viewport() && event->type() == QEvent::Resize) {
        collectionViewFrameDidChange();
    } else if (watched == popover_ && event->type() == QEvent::Hide) {
        popoverDidClose();
    }
    // The filter only listens: the events still go on to the base class and are not swallowed
    // here.
    return VESubViewController::eventFilter(watched, event);
}

void SpeedCurveViewController::showEvent(QShowEvent* event) {
    VESubViewController::showEvent(event);
    // The clip may have changed while the view was hidden, so the strip and the tone button are
    // brought up to date on showing.
    updateCollectionViewSelection();
}
