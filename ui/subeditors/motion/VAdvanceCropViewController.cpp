/*
 * Runs the editor for the crop key frames of one clip: a preview player, a strip with one flag per
 * key frame, a seek slider and a preset panel. startWith opens player and property manager and
 * fills the strip; endEdit closes them once. Edits pass through performSubChange to the property
 * manager, and cameraTags_ is then refilled or rebuilt from it, so the tags are a copy of the
 * model. Strip, tags and slider use clip time, from 0 to clipValidRange_.length; seekFile and the
 * edit arguments use file time, which is clip time plus clipValidRange_.location.
 */
#include "subeditors/motion/VAdvanceCropViewController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "bridge/TimelineMirror.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridgeviews/MediaPlayerSplitViewContianer.h"
#include "controls/ColorBGButtons.h"
#include "controls/MainProgressSilder.h"
#include "model/BlockResource.h"
#include "subeditors/crop/CommandWrapper.h"
#include "subeditors/motion/VAdvanceCropPresetItem.h"
#include "timeline/CameraPosTag.h"
#include "timeline/CameraPreviewPosTag.h"
#include "timeline/ClipThumbnailTasks.h"
#include "timeline/LTimelineMotionRulerCell.h"
#include "timeline/MotionPointerView.h"
#include "timeline/TimelineMediaClips.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// The zoom slider holds the ruler's percentage in hundredths.
constexpr double kZoomSliderScale = 100.0;
// The frame step's marker on the progress slider.
constexpr int kFrameStepTag = 110;

}  // namespace

VAdvanceCropViewController::VAdvanceCropViewController(QWidget* parent) : VESubViewController(parent) {
    setObjectName(QStringLiteral("VAdvanceCropViewController"));
    setFocusPolicy(Qt::ClickFocus);
    buildView();
}

// An edit still open is closed without keeping its changes. The delegates are cleared because the
// child widgets are destroyed later, by the QWidget base, when this class's part of the object is
// already gone and must not be called.
VAdvanceCropViewController::~VAdvanceCropViewController() {
    if (started_ && !ended_) {
        endEdit(false);
    }
    if (ruler_ != nullptr) {
        ruler_->setTagDelegate(nullptr);
    }
    if (docView_ != nullptr) {
        docView_->setDelegate(nullptr);
    }
    if (presetView_ != nullptr) {
        presetView_->setCollectionDelegate(nullptr);
    }
    // The bar watches the list it placed in this view: it goes before the list does.
    delete bar_;
    bar_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The view

void VAdvanceCropViewController::buildView() {
    setStyleSheet(QStringLiteral("VAdvanceCropViewController { background: #1e1e1e; } QLabel { color: #d0d0d0; }"));
    // A QWidget subclass paints a style sheet's background only when this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    split_ = new QSplitter(Qt::Vertical, this);
    split_->setObjectName(QStringLiteral("splitView"));
    // Neither pane can be dragged shut; clampDivider limits the divider further.
    split_->setChildrenCollapsible(false);
    root->addWidget(split_, 1);

    auto* top = new QWidget(split_);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    playerViews_ = new MediaPlayerSplitViewContianer(top);
    playerViews_->setObjectName(QStringLiteral("playerGLViews"));
    playerViews_->setMargins(playerfit::Margins{8, 8, 8, 8});
    playerViews_->setMinimumSize(640, 240);
    topLayout->addWidget(playerViews_, 1);
    buildPresetPanel(top);
    topLayout->addWidget(presetContainer_);
    split_->addWidget(top);

    // The strip and the list (pages of the bar's tab view) with the detail row under them.
    auto* bottom = new QWidget(split_);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(2);
    // The order of the build matters: the bar supplies the page that buildStrip fills, and
    // buildBottomBar needs both the bar's buttons and the ruler that buildStrip makes.
    bar_ = new MotionListModeBar(*this, this);
    bar_->tabView()->setParent(bottom);
    bar_->bottomViewContainer()->setParent(bottom);
    buildStrip(bar_->timelinePage());
    bottomLayout->addWidget(bar_->tabView(), 1);
    bottomLayout->addWidget(bar_->bottomViewContainer());
    bar_->bottomViewContainer()->hide();
    split_->addWidget(bottom);
    split_->setStretchFactor(0, 3);
    split_->setStretchFactor(1, 2);
    connect(split_, &QSplitter::splitterMoved, this, [this] { clampDivider(); });

    buildBottomBar(root);
    setMinimumSize(1100, 640);
}

void VAdvanceCropViewController::buildStrip(QWidget* page) {
    // A page that already has a layout keeps it, since Qt refuses a second layout on the same
    // widget.
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    if (layout == nullptr) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    ruler_ = new LTimelineRulerView(page);
    ruler_->setObjectName(QStringLiteral("rulerView"));
    // The height is the sum of the marker area (36) and the rule (16) set below; change them
    // together.
    ruler_->setFixedHeight(36 + 16);
    scroll_ = new QScrollArea(page);
    scroll_->setObjectName(QStringLiteral("scrollView"));
    // The document view's width follows the zoom and is set in rulerViewScaleToFactor. A resizable
    // widget would be sized by the scroll area instead.
    scroll_->setWidgetResizable(false);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setMinimumHeight(90);
    docView_ = new CropPicDocView;
    scroll_->setWidget(docView_);  // owned by the scroll area
    layout->addWidget(ruler_);
    layout->addWidget(scroll_, 1);

    docView_->setDelegate(this);
    ruler_->setRulerCell(std::make_unique<LTimelineMotionRulerCell>(ruler_));
    ruler_->setReservedThicknessForMarkers(36);
    ruler_->setRuleThickness(16);
    ruler_->setMeasurementUnits(QStringLiteral("frames"));
    ruler_->setOriginOffset(0);
    ruler_->setTagDelegate(this);
    ruler_->setScrollView(scroll_);
    docView_->setRulerView(ruler_);
    // The pointer view is a child of the viewport made after the document view, so it lies on top
    // of it. It does not follow the document's size by this parentage; rulerViewEndScale copies
    // the geometry.
    pointerView_ = new MotionPointerView(scroll_->viewport());
    pointerView_->setObjectName(QStringLiteral("pointerView"));
    pointerView_->bindTo(ruler_, docView_);
    // The end of a scroll of the strip asks for the thumbnails now in view.
    auto* settle = new QTimer(this);
    // Each change of the scroll bar restarts the timer, so a run of changes costs one request:
    // changes at 0, 50 and 100 ms give a single timeout at about 220 ms.
    settle->setSingleShot(true);
    settle->setInterval(120);
    connect(settle, &QTimer::timeout, this, [this] { requestTrackThumbnail(); });
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, settle, [settle] { settle->start(); });
}

void VAdvanceCropViewController::buildPresetPanel(QWidget* parent) {
    presetContainer_ = new QWidget(parent);
    presetContainer_->setObjectName(QStringLiteral("cameraPresetContainerView"));
    presetContainer_->setMaximumHeight(kPresetPanelHeight);
    // With no minimum height the panel can fold away fully when onCameraPresetDisplayButtonClicked
    // animates its maximum height to 0.
    presetContainer_->setMinimumHeight(0);
    auto* row = new QHBoxLayout(presetContainer_);
    row->setContentsMargins(0, 0, 0, 0);
    presetGoLeft_ = MakeSubEditorButton(QStringLiteral("<"), presetContainer_, "cropPresetGoLeft");
    presetGoRight_ = MakeSubEditorButton(QStringLiteral(">"), presetContainer_, "cropPresetGoRight");
    auto* clip = new QScrollArea(presetContainer_);
    clip->setObjectName(QStringLiteral("cropPresetClipView"));
    clip->setFrameShape(QFrame::NoFrame);
    clip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the two buttons scroll it
    clip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clip->setWidgetResizable(false);
    clip->setStyleSheet(QStringLiteral("QScrollArea { background: #1e1e1e; }"));
    clip->viewport()->setStyleSheet(QStringLiteral("background: #1e1e1e;"));
    presetView_ = new MouseTrackingCollectionView;
    presetView_->setObjectName(QStringLiteral("cropPresetCollectionView"));
    presetView_->setSelectable(true);
    presetView_->setAllowsMultipleSelection(false);
    presetView_->setFixedHeight(kPresetPanelHeight - 6);
    presetView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    presetView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    presetView_->setStyleSheet(QStringLiteral("QListView { background: #1e1e1e; border: none; }"));
    clip->setWidget(presetView_);
    presetView_->setCollectionDelegate(this);
    // An item view receives its mouse and tooltip events on the viewport, so the filter sits there
    // and not on the view itself.
    presetView_->viewport()->installEventFilter(this);
    row->addWidget(presetGoLeft_);
    row->addWidget(clip, 1);
    row->addWidget(presetGoRight_);
    connect(presetGoLeft_, &QPushButton::clicked, this, [this] { motionPresetButtonClicked(presetGoLeft_); });
    connect(presetGoRight_, &QPushButton::clicked, this, [this] { motionPresetButtonClicked(presetGoRight_); });
}

void VAdvanceCropViewController::buildBottomBar(QBoxLayout* into) {
    // Above the bar: the seek slider with the strip's zoom, the preset panel's switch and Done.
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    progressSlider_ = new MainProgressSilder(this);
    progressSlider_->setObjectName(QStringLiteral("playProgressSlider"));
    progressSlider_->setMinValue(0.0);
    progressSlider_->setMaxValue(100.0);
    progressSlider_->setMinimumHeight(18);
    progressSlider_->setContinuesAction([this](double value, bool continues) { onProgressSliderAction(value, continues); });
    top->addWidget(progressSlider_, 1);
    fitSizeButton_ = MakeSubEditorButton(QStringLiteral("Fit"), this, "fitSizeButton");
    zoomOutButton_ = MakeSubEditorButton(QStringLiteral("-"), this, "zoomOutButton");
    zoomInButton_ = MakeSubEditorButton(QStringLiteral("+"), this, "zoomInButton");
    zoomSlider_ = new QSlider(Qt::Horizontal, this);
    zoomSlider_->setObjectName(QStringLiteral("zoomSlider"));
    // The range is 0 to 10000: a ruler percentage of 37.5 is held as 3750, which keeps two
    // decimals in an integer slider.
    zoomSlider_->setRange(0, static_cast<int>(100 * kZoomSliderScale));
    zoomSlider_->setFixedWidth(120);
    // Without focus the slider cannot take the arrow keys, which keyPressEvent uses for frame
    // steps. The transport and edit buttons below are kept out of the focus for the same keys.
    zoomSlider_->setFocusPolicy(Qt::NoFocus);
    presetDisplayButton_ = MakeSubEditorButton(QStringLiteral("Presets"), this, "cameraPresetDisplayButton", true);
    presetDisplayButton_->setChecked(true);
    doneButton_ = MakeSubEditorButton(QStringLiteral("Done"), this, "doneButton");
    for (QWidget* w : std::initializer_list<QWidget*>{fitSizeButton_, zoomOutButton_, zoomSlider_, zoomInButton_,
                                                      presetDisplayButton_, doneButton_}) {
        top->addWidget(w);
    }
    into->addLayout(top);
    into->addWidget(bar_->bottomBar());
    bar_->setZoomControls({fitSizeButton_, zoomInButton_, zoomSlider_, zoomOutButton_});

    for (QPushButton* b : {playbackButton(), stopButton(), backwardButton(), forwarButton(), addPointBtn(),
                           removePointBtn(), undoBtn(), redoBtn(), resetBtn(), prevTagBtn(), nextTagBtn()}) {
        b->setFocusPolicy(Qt::NoFocus);
    }
    // Undo and redo wait for propertyUndoStatusChanged, and remove waits for a selected key frame,
    // before they are enabled.
    undoBtn()->setEnabled(false);
    redoBtn()->setEnabled(false);
    removePointBtn()->setEnabled(false);
    connect(addPointBtn(), &QPushButton::clicked, this, [this] { onAddRemovePointClicked(addPointBtn()); });
    connect(removePointBtn(), &QPushButton::clicked, this, [this] { onAddRemovePointClicked(removePointBtn()); });
    connect(undoBtn(), &QPushButton::clicked, this, [this] { onUndoRedoClicked(undoBtn()); });
    connect(redoBtn(), &QPushButton::clicked, this, [this] { onUndoRedoClicked(redoBtn()); });
    connect(resetBtn(), &QPushButton::clicked, this, [this] { onResetButtonClicked(); });
    connect(playbackButton(), &QPushButton::clicked, this, [this] { onPlayStopButtonAction(playbackButton()); });
    connect(stopButton(), &QPushButton::clicked, this, [this] { onPlayStopButtonAction(stopButton()); });
    connect(backwardButton(), &QPushButton::clicked, this, [this] { onBackwardOrForwardButtonAction(backwardButton()); });
    connect(forwarButton(), &QPushButton::clicked, this, [this] { onBackwardOrForwardButtonAction(forwarButton()); });
    connect(prevTagBtn(), &QPushButton::clicked, this, [this] { onPrevOrNextPointButtonClicked(prevTagBtn()); });
    connect(nextTagBtn(), &QPushButton::clicked, this, [this] { onPrevOrNextPointButtonClicked(nextTagBtn()); });
    connect(fitSizeButton_, &QPushButton::clicked, this, [this] { onFitSizeButtonClicked(); });
    connect(zoomInButton_, &QPushButton::clicked, this, [this] { onZoomInOutButtonClicked(zoomInButton_); });
    connect(zoomOutButton_, &QPushButton::clicked, this, [this] { onZoomInOutButtonClicked(zoomOutButton_); });
    // These two signals come from the user's handling of the slider, not from setValue, so showing
    // a new zoom on the slider does not set the zoom again.
    connect(zoomSlider_, &QSlider::sliderMoved, this, [this] { onZoomSliderAction(false); });
    connect(zoomSlider_, &QSlider::sliderReleased, this, [this] { onZoomSliderAction(true); });
    connect(presetDisplayButton_, &QPushButton::clicked, this, [this] { onCameraPresetDisplayButtonClicked(); });
    connect(doneButton_, &QPushButton::clicked, this, [this] { onDoneAction(); });
    {
        const QSignalBlocker block(zoomSlider_);
        zoomSlider_->setValue(static_cast<int>(std::lround(ruler_->scalePercent() * kZoomSliderScale)));
    }
}

QWidget* VAdvanceCropViewController::bottomViewContainer() const { return bar_->bottomViewContainer(); }

QAbstractButton* VAdvanceCropViewController::timelineModeButton() const {
    return bar_->fakeSegmentControlTLModeButton();
}

QAbstractButton* VAdvanceCropViewController::listModeButton() const {
    return bar_->fakeSegmentControlListModeButton();
}

void VAdvanceCropViewController::resizeEvent(QResizeEvent* event) {
    VESubViewController::resizeEvent(event);
    clampDivider();
}

// Keeps the divider within MotionSplitLimits after a drag or a resize. The second pane gets what
// the first leaves, so the total stays the same: if 650 of 700 is limited to 500, the panes become
// 500 and 200.
void VAdvanceCropViewController::clampDivider() {
    const QList<int> sizes = split_->sizes();
    if (sizes.size() != 2) {
        return;
    }
    const double height = sizes[0] + sizes[1];
    // Before the first layout both sizes can be 0, and there is nothing to divide yet.
    if (height <= 0) {
        return;
    }
    const int first = static_cast<int>(std::lround(MotionSplitLimits::Constrain(sizes[0], height)));
    // Sizes are set only when the limit changed the value, so a divider already within the limits
    // is left alone.
    if (first != sizes[0]) {
        split_->setSizes({first, static_cast<int>(height) - first});
    }
}

// ---------------------------------------------------------------------------------------------
// Start and end

void VAdvanceCropViewController::startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) {
    // An editor serves one clip; a second start is ignored.
    if (started_) {
        return;
    }
    // Set before the null test, so an editor opened without timeline or clip can still go through
    // endEdit, which tests each object it closes.
    started_ = true;
    timeline_ = timeline;
    clip_ = clip;
    if (timeline == nullptr || clip == nullptr) {
        return;
    }
    // The strip's thumbnails come from a producer of its own (only clips the timeline lays out).
    if (auto* avClip = dynamic_cast<TimelineAVClip*>(clip)) {
        // shared_from_this needs a clip that is already owned by a shared_ptr; for any other it
        // throws or, in old standards, is undefined.
        timelineScreenshot_ = TimelineMotionScreenShot::create(
            std::static_pointer_cast<TimelineAVClip>(avClip->shared_from_this()), docView_);
        docView_->setScreenshot(timelineScreenshot_);
    }
    // The player comes first because the property manager is obtained for this player and clip.
    cropPlayer_ = MediaPlayerWrapper::initCropPlayer(playerViews_, this, *timeline,
                                                     std::make_shared<SubEditorClipObject>(clip), true);
    propertyMgr_ = std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(
        PropertyMgrBaseWrapper::propertyMgrWithPlayer(cropPlayer_, clip));
    if (propertyMgr_ == nullptr || propertyMgr_->c_videoAttribute() == nullptr) {
        // Not a clip with a picture: nothing to animate; the window closes.
        QTimer::singleShot(0, this, [this] { onDoneAction(); });
        // The close was queued for the next turn of the event loop, so startWith returns to its
        // caller before the window goes. The steps below need a video attribute and are skipped.
        return;
    }
    // The valid range has to be known before the steps below: it scales the ruler, turns the
    // model's file times into tag times and gives the start of playback.
    if (cropPlayer_ != nullptr) {
        TLWRange range{0.0, 0.0};
        cropPlayer_->getFileTimeInfo3(&range);
        clipValidRange_ = range;
    }
    propertyMgr_->beginEditPropertyInSubEditor(this);
    if (auto* cell = dynamic_cast<LTimelineMainRulerCell*>(ruler_->rulerCell()); cell != nullptr && cropPlayer_ != nullptr) {
        const double fps = cropPlayer_->getVideoFrameRate();
        cell->changeRulerFramerate(static_cast<long>(fps));
    }
    ruler_->fitSizeToDuration(clipValidRange_.length);
    propertyMgr_->startCrop(true);
    reloadCameraTagsData(false);
    QPointer<VAdvanceCropViewController> self(this);
    // The edit can be closed during the delay while the widget still exists, so ended_ is tested
    // as well as the pointer.
    QTimer::singleShot(startDelayMs_, this, [self] {
        if (self != nullptr && !self->ended_) {
            self->startPlaying();
        }
    });
    if (auto* data = dynamic_cast<TimelineClipData*>(clip)) {
        docView_->setClipData(data);
    }
    docView_->setValidRange(clipValidRange_);
    // The ruler's own handler is called by hand to size the document view and set the zoom slider
    // for the range just read. It must run before the thumbnail request, which takes its height
    // from the document view.
    rulerViewScaleToFactor(ruler_, 1.0);
    requestTrackThumbnail();
    cropPresetDatas_ = propertyMgr_->motionPreset();
    reloadPresets();
    playerViews_->setFocus(Qt::OtherFocusReason);
}

// Closes the edit; keep tells the property manager whether the changes stay. A call before
// startWith, or a second one, does nothing, so both Done and the destructor may lead here.
void VAdvanceCropViewController::endEdit(bool keep) {
    if (!started_ || ended_) {
        return;
    }
    // Set before anything is taken down, so a nested call returns at once and a delayed
    // startPlaying is dropped.
    ended_ = true;
    presetView_->setCollectionDelegate(nullptr);
    if (propertyMgr_ != nullptr) {
        propertyMgr_->stopCrop();
    }
    // The player is stopped and prepared for removal while the property manager's edit is still
    // open; this class lets go of it only after that edit has ended.
    if (cropPlayer_ != nullptr) {
        cropPlayer_->stop();
        cropPlayer_->prepareRemove();
    }
    if (propertyMgr_ != nullptr) {
        propertyMgr_->endEditPropertyInSubEditor(this, keep);
    }
    cropPlayer_.reset();
    playing_ = false;
    // The running thumbnail task is removed and the strip's reference cleared before the producer
    // itself is released.
    if (timelineScreenshot_ != nullptr) {
        timelineScreenshot_->removeTask();
        docView_->setScreenshot(nullptr);
        timelineScreenshot_.reset();
    }
}

bool VAdvanceCropViewController::haveSubChanges() const {
    return propertyMgr_ != nullptr && propertyMgr_->haveSubChanges();
}

void VAdvanceCropViewController::startPlaying() {
    if (cropPlayer_ == nullptr || clip_ == nullptr) {
        return;
    }
    // The clip's item is chosen before the seeks and the start, so playback begins with it as the
    // player's item.
    cropPlayer_->setChosenItem(dynamic_cast<BlockResource*>(clip_->c_pointer()));
    cropPlayer_->seekFile(clipValidRange_.location);
    cropPlayer_->seek(0.0);
    cropPlayer_->stateRecovery();
    cropPlayer_->play();
    // playing_ is this class's own record of playback. While it is false, onFileTimeChanged3
    // ignores the player's times except after a frame step.
    playing_ = true;
    playbackButton()->setChecked(true);
}

// ---------------------------------------------------------------------------------------------
// Key frames and tags

QVariantMap VAdvanceCropViewController::collectNodeFrameStatus(double t) const {
    return propertyMgr_ != nullptr ? CollectNodeFrameStatus(*propertyMgr_, t) : QVariantMap();
}

// Carries out one edit on the model and, if it ran, brings the tags in line before returning.
// Times in the arguments are file times. Returns false when there is no property manager or the
// edit did not run; the tags are then left as they were.
bool VAdvanceCropViewController::performSubChange(const QVariantMap& arguments, unsigned event) {
    if (propertyMgr_ == nullptr) {
        return false;
    }
    // The wrapper records it on the sub-edit's undo stack through the program's command maker.
    const bool ran = propertyMgr_->performSubChange(arguments, event);
    if (ran) {
        refreshTagsFromModel();
    }
    return ran;
}

void VAdvanceCropViewController::refreshTagsFromModel() {
    // The model may have snapped or limited what was asked: the tags follow it at once, so a later
    // edit addresses the key frame where it really is.
    if (propertyMgr_ == nullptr) {
        return;
    }
    // A different count means that key frames came or went, or that preview flags are in the list,
    // and the flags are made anew. With equal counts, as after a move, the existing tag objects
    // are refilled, so the pointers held by the ruler and curSelectedTag_ remain valid.
    if (cameraTags_.size() != propertyMgr_->cropNodes().size()) {
        reloadCameraTagsData(false);
    } else {
        updateNodeProperty();
    }
}

void VAdvanceCropViewController::keyFrameChangePerformed(unsigned /*event*/) { refreshTagsFromModel(); }

void VAdvanceCropViewController::keyFrameNodeDeleted(const std::shared_ptr<CameraPosTag>& /*tag*/) {
    reloadCameraTagsData(true);
}

// Replaces the tags and the ruler's flags with those of the model, which also drops a preset's
// preview flags. With seek, player and marker then go to the selected key frame; if none is
// selected, the current frame is just drawn again.
void VAdvanceCropViewController::reloadCameraTagsData(bool seek) {
    cameraTags_ = propertyMgr_ != nullptr ? MakeCameraTags(*propertyMgr_, clipValidRange_) : CameraTagList();
    LTimelineRulerCell* cell = ruler_->rulerCell();
    if (cell != nullptr) {
        // The old flags are cleared first, or those of the replaced tags would remain beside the
        // new ones.
        cell->clearFlagMarker();
        for (const auto& tag : cameraTags_) {
            cell->addNewFlagMarker(tag);
        }
    }
    addPointBtn()->setEnabled(canAddMore());
    // This must run before the seek below, because it finds the selected tag among the new ones;
    // until then curSelectedTag_ refers to the old list.
    updateNodeProperty();
    // The list's rows follow the tags; while it is hidden they are made when it is shown.
    if (bar_->isListMode()) {
        bar_->reloadTable();
    }
    if (!seek || cropPlayer_ == nullptr) {
        return;
    }
    if (curSelectedTag_ != nullptr) {
        // Tag time is clip time: with the clip starting at 2000 in its file, a tag at 500 seeks to
        // 2500 while the marker goes to the position of 500.
        cropPlayer_->seekFile(curSelectedTag_->time() + clipValidRange_.location);
        cropPlayer_->stateRecovery();
        ruler_->setMarkerLocation(ruler_->posFromMsec(curSelectedTag_->time()));
        pointerView_->setPointerLocation(ruler_->markerLocation());
    } else {
        cropPlayer_->refreshFrame();
    }
}

// Refills the existing tags from the model and takes over the model's choice of key frame. Strip,
// detail row and the add and remove buttons follow it. Leaves the list's length alone;
// reloadCameraTagsData is the one to change it.
void VAdvanceCropViewController::updateNodeProperty() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    const CameraTagFill fill = FillCameraTags(cameraTags_, *propertyMgr_, clipValidRange_);
    if (!fill.applied) {
        return;  // a preset preview is shown
    }
    const std::shared_ptr<CameraPosTag> candidate = fill.selected;
    curSelectedTag_ = candidate;
    removePointBtn()->setEnabled(curSelectedTag_ != nullptr);
    // Adding needs room for another key frame and none selected; with one selected, removal is
    // offered instead.
    addPointBtn()->setEnabled(curSelectedTag_ == nullptr && canAddMore());
    redrawStrip();
    updateBottomBarControls();
}

// Selects a key frame in the model, the tags and the controls. With a tag, player, slider and
// strip pointer move to its time and the player pauses. With null the choice is cancelled and the
// playhead stays where it is.
void VAdvanceCropViewController::selectCameraTag(const std::shared_ptr<CameraPosTag>& tag) {
    if (tag != nullptr) {
        const double fileTime = tag->time() + clipValidRange_.location;
        if (propertyMgr_ != nullptr) {
            propertyMgr_->cropChooseNode(fileTime);
        }
        if (cropPlayer_ != nullptr) {
            cropPlayer_->seekFile(fileTime);
            cropPlayer_->stateRecovery();
            cropPlayer_->pause();
        }
        progressSlider_->setCurrValue(sliderPercent(tag->time()));
        setCurveCanvasLocation(tag->time());
    } else if (propertyMgr_ != nullptr) {
        propertyMgr_->cancelChoosen();
    }
    for (const auto& each : cameraTags_) {
        // Comparing each tag with the wanted one leaves at most one selected, and null clears them
        // all.
        each->setSelected(each == tag);
    }
    removePointBtn()->setEnabled(tag != nullptr);
    addPointBtn()->setEnabled(tag == nullptr && canAddMore());
    curSelectedTag_ = tag;
    // The frame is drawn again after the choice has changed in the model, so the preview shows the
    // new choice.
    if (cropPlayer_ != nullptr) {
        cropPlayer_->refreshFrame();
    }
    docView_->update();
    redrawStrip();
    updateBottomBarControls();
}

void VAdvanceCropViewController::updateBottomBarControls() {
    // The detail row (hosted in the container) shows the selected key frame in the strip mode.
    bar_->updateBottomBarControls();
}

void VAdvanceCropViewController::redrawStrip() {
    ruler_->update();
    pointerView_->update();
}

// ---------------------------------------------------------------------------------------------
// Bottom bar

void VAdvanceCropViewController::pauseIfPlaying() {
    if (playing_ && cropPlayer_ != nullptr) {
        cropPlayer_->pause();
    }
    playing_ = false;
}

int VAdvanceCropViewController::rulerFramerate() const {
    const LTimelineRulerCell* cell = ruler_->rulerCell();
    // Without a ruler cell 25 frames per second is assumed.
    return cell != nullptr ? static_cast<int>(cell->framerate()) : 25;
}

double VAdvanceCropViewController::sliderPercent(double clipMs) const {
    // 1500 in a clip of 6000 gives 25. An empty range gives 0 instead of a division by zero.
    return clipValidRange_.length > 0 ? clipMs * 100.0 / clipValidRange_.length : 0.0;
}

void VAdvanceCropViewController::onAddRemovePointClicked(QObject* sender) {
    if (sender == addPointBtn() && propertyMgr_ != nullptr) {
        const double playhead = ruler_->msecFromPos(ruler_->markerLocation());
        // The playhead is clip time, while t is already file time and must not have the clip's
        // location added again.
        const double t = motionstrip::AddButtonFileTime(playhead, clipValidRange_, rulerFramerate());
        if (propertyMgr_->canAddCropNodeAtTime(t)) {
            performSubChange({{QStringLiteral("time"), t}}, CommandWrapper::AddNode);
            pauseIfPlaying();
            // performSubChange has already refreshed the tags; this second reload is for its seek,
            // which puts player and marker on the selected key frame.
            reloadCameraTagsData(true);
        }
    } else if (sender == removePointBtn() && curSelectedTag_ != nullptr) {
        // The model finds the key frame by its file time, so this relies on the tag's time being
        // in step with the model, which refreshTagsFromModel sees to after each edit.
        performSubChange({{QStringLiteral("time"), curSelectedTag_->time() + clipValidRange_.location}},
                         CommandWrapper::RemoveNode);
        reloadCameraTagsData(true);
    }
    redrawStrip();
}

// Playback is paused first so the result can be seen on a still frame. A step may change the
// number of key frames or their times, so the tags are rebuilt rather than patched.
void VAdvanceCropViewController::onUndoRedoClicked(QObject* sender) {
    pauseIfPlaying();
    if (propertyMgr_ != nullptr) {
        if (sender == undoBtn()) {
            propertyMgr_->subUndo();
        } else if (sender == redoBtn()) {
            propertyMgr_->subRedo();
        }
    }
    reloadCameraTagsData(true);
    redrawStrip();
}

void VAdvanceCropViewController::onResetButtonClicked() {
    performSubChange({}, CommandWrapper::ResetAll);
    pointerView_->update();
    pauseIfPlaying();
    reloadCameraTagsData(true);
}

// The enabled state set here also rules the keyboard, because keyPressEvent asks these two buttons
// before it runs undo or redo.
void VAdvanceCropViewController::propertyUndoStatusChanged(int status) {
    switch (status) {
        case 4: undoBtn()->setEnabled(true); break;
        case 5: undoBtn()->setEnabled(false); break;
        case 0: redoBtn()->setEnabled(true); break;
        case 1: redoBtn()->setEnabled(false); break;
        default: break;
    }
}

void VAdvanceCropViewController::onKeyFrameNodeDeleteNotification() { reloadCameraTagsData(true); }

// ---------------------------------------------------------------------------------------------
// Crop drags in the preview

void VAdvanceCropViewController::onCropOperationStart(MediaPlayerWrapper* /*player*/) {
    // Refreshed first, so curSelectedTag_ is the model's present choice when the seek below uses
    // it.
    updateNodeProperty();
    if (curSelectedTag_ != nullptr && cropPlayer_ != nullptr) {
        cropPlayer_->seekFile(curSelectedTag_->time() + clipValidRange_.location);
        cropPlayer_->stateRecovery();
        cropPlayer_->pause();
        playing_ = false;
        progressSlider_->setCurrValue(sliderPercent(curSelectedTag_->time()));
        setCurveCanvasLocation(curSelectedTag_->time());
    }
    if (propertyMgr_ != nullptr) {
        // The state has to be read before the drag alters the geometry, or "from" and "to" would
        // be equal.
        tagFrameInfo_ = collectNodeFrameStatus(propertyMgr_->cropChoosenNode());
    }
}

void VAdvanceCropViewController::onCropGeometryChanged(MediaPlayerWrapper* /*player*/) { updateNodeProperty(); }

// Records a finished drag as one edit holding the state before and after it. With no stored state,
// as when no drag was begun, nothing is recorded.
void VAdvanceCropViewController::onCropOperationEnd(MediaPlayerWrapper* /*player*/) {
    if (cropPlayer_ != nullptr) {
        cropPlayer_->refreshFrame();
    }
    if (propertyMgr_ == nullptr || tagFrameInfo_.isEmpty()) {
        return;
    }
    const double t = propertyMgr_->cropChoosenNode();
    const QVariantMap arguments = {{QStringLiteral("from"), tagFrameInfo_},
                                   {QStringLiteral("to"), collectNodeFrameStatus(t)},
                                   {QStringLiteral("static"), false},
                                   {QStringLiteral("time"), t}};
    // The arguments hold their own copy, so the stored state can go now; a second end without a
    // new start then finds it empty and returns.
    tagFrameInfo_.clear();
    performSubChange(arguments, CommandWrapper::NodeChange);
    updateNodeProperty();
}

void VAdvanceCropViewController::onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) {
    if (player == nullptr) {
        return;
    }
    if (attached) {
        player->setAttachDeviceAspect(aspect);
    } else {
        player->setMainDeviceAspect(aspect);
    }
}

// ---------------------------------------------------------------------------------------------
// Transport

void VAdvanceCropViewController::onFileTimeChanged3(MediaPlayerWrapper* /*player*/, double currentMs, double /*totalMs*/) {
    // While paused, the reports of the player are ignored, so a seek made from the strip or the
    // slider does not move them again. A frame step sets sliderTag_ to let a report through, and
    // the reset below ends that exception.
    if (!playing_ && sliderTag_ != kFrameStepTag) {
        return;
    }
    // The player reports file time: 3500 in a clip that starts at 2000 becomes 1500 on the strip.
    const double clipMs = currentMs - clipValidRange_.location;
    progressSlider_->setCurrValue(sliderPercent(clipMs));
    setCurveCanvasLocation(clipMs);
    sliderTag_ = 0;
    progressSlider_->setTag(0);
}

// Keeps the play button in step with the player when the change did not come from the button.
// State 2 also takes the player, the strip pointer and the slider back to the beginning.
void VAdvanceCropViewController::onStateChanged(MediaPlayerWrapper* /*player*/, int state) {
    if (state == 0) {
        playbackButton()->setChecked(true);
    } else if (state == 1) {
        playbackButton()->setChecked(false);
    } else if (state == 2) {
        playbackButton()->setChecked(false);
        if (cropPlayer_ != nullptr) {
            cropPlayer_->seek(0.0);
            cropPlayer_->stateRecovery();
        }
        setCurveCanvasLocation(0.0);
        progressSlider_->setCurrValue(0.0);
    }
}

// The slider gives a percentage of the clip: 25 in a clip of 6000 starting at 2000 seeks to 3500.
// During a drag just the seek is done; the release also restores the player's state, moves the
// strip pointer and drops the selected key frame.
void VAdvanceCropViewController::onProgressSliderAction(double value, bool continues) {
    if (cropPlayer_ == nullptr) {
        return;
    }
    cropPlayer_->seekFile(clipValidRange_.location + clipValidRange_.length * value / 100.0);
    if (!continues) {
        cropPlayer_->stateRecovery();
        setCurveCanvasLocation(value / 100.0 * clipValidRange_.length);
        docView_->update();
        selectCameraTag(nullptr);
    }
}

void VAdvanceCropViewController::onPlayStopButtonAction(QObject* sender) {
    if (cropPlayer_ == nullptr) {
        return;
    }
    if (sender == playbackButton()) {
        // The button has already toggled when its click arrives, so checked means that play is
        // wanted.
        if (playbackButton()->isChecked()) {
            if (propertyMgr_ != nullptr) {
                // The chosen key frame is given up before playing, since the playhead is about to
                // leave it.
                propertyMgr_->cancelChoosen();
            }
            cropPlayer_->play();
            playing_ = true;
        } else {
            cropPlayer_->pause();
            playing_ = false;
        }
    } else if (sender == stopButton()) {
        // Stop means the first frame of the clip, paused, with no key frame selected; slider and
        // strip pointer are set here because time reports are ignored once playing_ is false.
        cropPlayer_->seekFile(clipValidRange_.location);
        cropPlayer_->stateRecovery();
        cropPlayer_->pause();
        selectCameraTag(nullptr);
        playing_ = false;
        playbackButton()->setChecked(false);
        progressSlider_->setCurrValue(0.0);
        setCurveCanvasLocation(0.0);
    }
    letWindowLoseFirstResponse();
}

// Steps one frame back or forward from the ruler's marker. The buttons come in as sender and the
// arrow keys through the tag with a null sender; either one settles the direction.
void VAdvanceCropViewController::onBackwardOrForwardButtonAction(QObject* sender, int tag) {
    if (cropPlayer_ != nullptr) {
        cropPlayer_->pause();
    }
    playing_ = false;
    playbackButton()->setChecked(false);
    // The mark lets onFileTimeChanged3 accept a time from the player although playback is off.
    sliderTag_ = kFrameStepTag;
    progressSlider_->setTag(kFrameStepTag);
    const long frame = ruler_->frameFromPos(ruler_->markerLocation());
    long step = 0;
    if (tag == kStepBackwardTag || sender == backwardButton()) {
        step = -1;
    } else if (tag == kStepForwardTag || sender == forwarButton()) {
        step = 1;
    }
    // The step counts whole frames of the ruler, so it lands on a frame start: at 25 frames per
    // second, frame 10 plus 1 is frame 11, at 440 ms.
    const double t = ruler_->msecFromFrame(frame + step);
    // A step before the clip's start or past its end is dropped, with playback already paused by
    // then.
    if (t < 0.0 || t > clipValidRange_.length || cropPlayer_ == nullptr) {
        return;
    }
    cropPlayer_->seekFile(clipValidRange_.location + t);
    cropPlayer_->stateRecovery();
    setCurveCanvasLocation(t);
    if (propertyMgr_ != nullptr) {
        propertyMgr_->cancelChoosen();
    }
    letWindowLoseFirstResponse();
}

// Undo and redo keys are used up here even while their button is disabled, so they do not travel
// on to a parent. Other keys, apart from the two arrows, go to the base class.
void VAdvanceCropViewController::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo)) {
        if (undoBtn()->isEnabled()) {
            onUndoRedoClicked(undoBtn());
        }
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        if (redoBtn()->isEnabled()) {
            onUndoRedoClicked(redoBtn());
        }
        return;
    }
    if (event->key() == Qt::Key_Left) {
        onBackwardOrForwardButtonAction(nullptr, kStepBackwardTag);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        onBackwardOrForwardButtonAction(nullptr, kStepForwardTag);
        return;
    }
    VESubViewController::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The strip

void VAdvanceCropViewController::setCurveCanvasLocation(double clipMs) {
    const double x = ruler_->posFromMsec(clipMs);
    ruler_->setMarkerLocation(x);
    pointerView_->setPointerLocation(x);
}

// Asks for the thumbnails of the part of the strip in view. Mode 0 is the one that requests them;
// a clip without a producer ends after the request has been counted.
void VAdvanceCropViewController::requestTrackThumbnail() {
    if (mode() != 0) {
        return;
    }
    ++thumbnailRequests_;
    if (timelineScreenshot_ == nullptr) {
        return;
    }
    const double x = scroll_->horizontalScrollBar()->value();
    const double width = scroll_->viewport()->width();
    const double start = ruler_->msecFromPos(x);
    // When the strip is zoomed out the viewport can cover more than the clip: a view of 8000 over
    // a clip of 6000 asks for 6000.
    const double span = std::min(ruler_->msecFromPixels(width), clipValidRange_.length);
    // The size is that of the whole clip at this zoom, not of the visible part, while start and
    // span above tell which part is wanted.
    const double displayWidth = ruler_->pixelsFromMsec(clipValidRange_.length);
    // The margins can exceed a low strip: a height of 50 would leave -3, so at least 1 is passed
    // on.
    const double displayHeight = std::max(1.0, static_cast<double>(docView_->height()) - 34.0 - 19.0);
    timelineScreenshot_->startTask({start, span}, clipValidRange_, {displayWidth, displayHeight});
}

void VAdvanceCropViewController::updateAddButtonForPosition(double x) {
    // The comparison is made in frame numbers, so a position slightly past the end but within the
    // last frame still allows adding.
    addPointBtn()->setEnabled(ruler_->frameFromPos(x) <= ruler_->frameFromMsec(clipValidRange_.length) && canAddMore());
}

// Follows the marker as the user moves it. While more moves are to come the player just seeks; the
// last one also restores the player's state, updates the slider and cancels the chosen key frame.
void VAdvanceCropViewController::rulerViewDidMoveMarker(LTimelineRulerView* /*ruler*/, double location, bool more) {
    ruler_->setMarkerLocation(location);
    const double clipMs = ruler_->msecFromPos(location);
    if (cropPlayer_ != nullptr) {
        cropPlayer_->seekFile(clipMs + clipValidRange_.location);
        if (!more) {
            cropPlayer_->stateRecovery();
        }
    }
    if (!more) {
        progressSlider_->setCurrValue(sliderPercent(clipMs));
        if (propertyMgr_ != nullptr) {
            propertyMgr_->cancelChoosen();
        }
    }
    pointerView_->setPointerLocation(location);
    updateAddButtonForPosition(location);
    reloadPresets();
}

// A click on the strip moves the playhead there and cancels the chosen key frame. Points above or
// below the strip are ignored.
void VAdvanceCropViewController::stripClicked(QPointF point) {
    if (point.y() < 0.0 || point.y() >= scroll_->height()) {
        return;
    }
    const double t = ruler_->msecFromPos(point.x());
    if (cropPlayer_ != nullptr) {
        cropPlayer_->seekFile(t + clipValidRange_.location);
        cropPlayer_->stateRecovery();
    }
    if (propertyMgr_ != nullptr) {
        propertyMgr_->cancelChoosen();
    }
    progressSlider_->setCurrValue(sliderPercent(t));
    setCurveCanvasLocation(t);
    updateAddButtonForPosition(point.x());
}

void VAdvanceCropViewController::rulerViewStartScale(LTimelineRulerView* /*ruler*/) {
    // Thumbnails under way were asked for at the old scale, so the task is dropped;
    // rulerViewEndScale asks again at the new one.
    if (timelineScreenshot_ != nullptr) {
        timelineScreenshot_->removeTask();
    }
}

// Fits the document view and the zoom slider to the ruler's present scale; the factor is not
// needed, so startWith can pass any. The width is the clip's length in pixels rounded up, but at
// least the viewport: 1234.2 gives 1235, and 600 in a viewport of 900 gives 900.
void VAdvanceCropViewController::rulerViewScaleToFactor(LTimelineRulerView* /*ruler*/, double /*factor*/) {
    const int width = std::max(scroll_->viewport()->width(),
                               static_cast<int>(std::ceil(ruler_->pixelsFromMsec(clipValidRange_.length))));
    docView_->resize(width, scroll_->viewport()->height());
    docView_->update();
    {
        // The slider is just showing the ruler's scale here, so its signals are held back.
        const QSignalBlocker block(zoomSlider_);
        zoomSlider_->setValue(static_cast<int>(std::lround(ruler_->scalePercent() * kZoomSliderScale)));
    }
    // A zoom changes the position that belongs to a time, so the pointer is put on the marker
    // again.
    pointerView_->setPointerLocation(ruler_->markerLocation());
}

void VAdvanceCropViewController::rulerViewEndScale(LTimelineRulerView* /*ruler*/) {
    // The document view was resized while scaling; the pointer view takes over its geometry,
    // including the scroll offset, before the pointer is placed.
    pointerView_->setGeometry(docView_->geometry());
    pointerView_->setPointerLocation(ruler_->markerLocation());
    requestTrackThumbnail();
}

// Adds a key frame where the ruler asks for one. The answer tells the ruler whether it was
// possible; false leaves model and playback untouched.
bool VAdvanceCropViewController::timelineRulerViewNewTagAtPos(LTimelineRulerView* /*ruler*/, double pos) {
    if (propertyMgr_ == nullptr) {
        return false;
    }
    const double t = ruler_->msecFromPos(pos) + clipValidRange_.location;
    if (!propertyMgr_->canAddCropNodeAtTime(t)) {
        return false;
    }
    performSubChange({{QStringLiteral("time"), t}}, CommandWrapper::AddNode);
    pointerView_->update();
    pauseIfPlaying();
    reloadCameraTagsData(true);
    return true;
}

void VAdvanceCropViewController::timelineRulerViewSelectTag(LTimelineRulerView* /*ruler*/, LTimelineRulerTag* tag) {
    if (dynamic_cast<CameraPreviewPosTag*>(tag) != nullptr) {
        return;  // a preset's preview flag is no key frame
    }
    // The ruler hands over a plain pointer, while the selection is held as a shared one, so the
    // owner is looked up in cameraTags_. A tag that is not in the list selects nothing.
    for (const auto& each : cameraTags_) {
        if (each.get() == tag) {
            selectCameraTag(each);
            return;
        }
    }
}

void VAdvanceCropViewController::timelineRulerViewStartMoveTag(LTimelineRulerView* /*ruler*/, LTimelineRulerTag* tag) {
    if (tag == nullptr || dynamic_cast<CameraPreviewPosTag*>(tag) != nullptr) {
        draggingTag_ = false;  // nothing to move at the release
        return;
    }
    // Both times start at the tag's present one, so a press released without a move has a valid
    // pair of equal times.
    draggingTag_ = true;
    dragTagFromTime_ = tag->time();
    dragTagToTime_ = tag->time();
}

// Moves the flag and the preview during a drag while the model stays as it was. The change is sent
// once, in timelineRulerViewEndMoveTag, so a whole drag becomes one edit and not one per mouse
// move.
void VAdvanceCropViewController::timelineRulerViewMoveTag(LTimelineRulerView* /*ruler*/, LTimelineRulerTag* tag,
                                                          double location) {
    auto* camera = dynamic_cast<CameraPosTag*>(tag);
    if (camera == nullptr || dynamic_cast<CameraPreviewPosTag*>(tag) != nullptr) {
        return;
    }
    // The tag carries its own limits: with a range of 400 to 900, a pointer at 1000 leaves it at
    // 900.
    camera->setTime(motionstrip::ClampFlagTime(ruler_->msecFromPos(location), camera->minTime(), camera->maxTime()));
    dragTagToTime_ = camera->time();
    if (cropPlayer_ != nullptr) {
        cropPlayer_->seekFile(dragTagToTime_ + clipValidRange_.location);
        cropPlayer_->stateRecovery();
    }
    updateBottomBarControls();
    pointerView_->update();
}

void VAdvanceCropViewController::timelineRulerViewEndMoveTag(LTimelineRulerView* /*ruler*/, LTimelineRulerTag* /*tag*/) {
    const double from = dragTagFromTime_ + clipValidRange_.location;
    const double to = dragTagToTime_ + clipValidRange_.location;
    // The small tolerance accepts a time that rounding has put just under zero. A drag begun on a
    // preview flag has draggingTag_ false and sends nothing.
    if (draggingTag_ && from > -0.001 && to > -0.001) {
        performSubChange({{QStringLiteral("from"), from}, {QStringLiteral("to"), to}}, CommandWrapper::MoveNode);
        // The marker goes to the time where the flag was released, in clip time, the same as the
        // player's last seek.
        ruler_->setMarkerLocation(ruler_->posFromMsec(dragTagToTime_));
        pointerView_->setPointerLocation(ruler_->markerLocation());
    }
    redrawStrip();
}

// Goes to the neighbouring key frame of the selected one or of the playhead. When there is none in
// that direction, the selection is cleared and the playhead goes to the clip's end or start.
void VAdvanceCropViewController::onPrevOrNextPointButtonClicked(QObject* sender) {
    const bool next = sender == nextTagBtn();
    if (!next && sender != prevTagBtn()) {
        return;
    }
    std::vector<double> times;
    int selected = -1;
    for (qsizetype i = 0; i < cameraTags_.size(); ++i) {
        // Times and tags share their index, so the result of NeighbourTag can be used directly on
        // cameraTags_; a selected index of -1 stands for no selection.
        times.push_back(cameraTags_[i]->time());
        if (cameraTags_[i] == curSelectedTag_) {
            selected = static_cast<int>(i);
        }
    }
    const int target =
        motionstrip::NeighbourTag(times, selected, ruler_->msecFromPos(ruler_->markerLocation()), next);
    if (target >= 0) {
        selectCameraTag(cameraTags_[target]);
        return;
    }
    // The selection is cleared before the seek, because selecting null leaves the playhead alone
    // and the steps below then place it.
    selectCameraTag(nullptr);
    if (cropPlayer_ != nullptr) {
        cropPlayer_->seekFile(next ? clipEnd() : clipValidRange_.location);
        cropPlayer_->stateRecovery();
        cropPlayer_->pause();
    }
    progressSlider_->setCurrValue(next ? 100.0 : 0.0);
    setCurveCanvasLocation(next ? clipValidRange_.length : 0.0);
}

void VAdvanceCropViewController::onFitSizeButtonClicked() { ruler_->fitSizeToDuration(clipValidRange_.length); }

void VAdvanceCropViewController::onZoomInOutButtonClicked(QObject* sender) {
    double percent = ruler_->scalePercent();
    if (sender == zoomInButton_) {
        percent += 2.0;
    } else if (sender == zoomOutButton_) {
        percent -= 2.0;
    }
    {
        const QSignalBlocker block(zoomSlider_);
        zoomSlider_->setValue(static_cast<int>(std::lround(percent * kZoomSliderScale)));
    }
    // The new percentage is passed as final, not as part of a drag, unlike the steps of the slider
    // while it is held.
    ruler_->setScalePercent(percent, false);
}

void VAdvanceCropViewController::onZoomSliderAction(bool released) {
    // A slider value of 3750 becomes 37.5 percent. The flag is true while the drag goes on and
    // false at the release.
    ruler_->setScalePercent(zoomSlider_->value() / kZoomSliderScale, !released);
}

// ---------------------------------------------------------------------------------------------
// Presets

void VAdvanceCropViewController::reloadPresets() {
    const int count = static_cast<int>(cropPresetDatas_.size());
    // Each tile takes its 96 and a gap of 10, with 10 more at the edge: five presets need 540. The
    // view is as wide as its content, so the scroll area around it does the scrolling.
    const int width = count * static_cast<int>(VAdvanceCropPresetItem::kWidth + 10.0) + 10;
    presetView_->setFixedWidth(std::max(width, 10));
    presetView_->reloadData();
}

int VAdvanceCropViewController::numberOfItemsInSection(MouseTrackingCollectionView* /*view*/, int /*section*/) {
    return static_cast<int>(cropPresetDatas_.size());
}

std::optional<QSizeF> VAdvanceCropViewController::itemSizeForSection(MouseTrackingCollectionView*, int) {
    return QSizeF(VAdvanceCropPresetItem::kWidth, VAdvanceCropPresetItem::kHeight);
}

std::unique_ptr<MouseTrackingCollectionViewItem> VAdvanceCropViewController::itemForIndexPath(
    MouseTrackingCollectionView* /*view*/, CVIndexPath path) {
    auto item = std::make_unique<VAdvanceCropPresetItem>();
    // A path outside the list gives an empty tile without validation or insert block, so its
    // insertAction has no effect.
    if (path.item < 0 || path.item >= cropPresetDatas_.size()) {
        return item;
    }
    item->setRepresentedObject(cropPresetDatas_[path.item]);
    // The callbacks are kept by the tile and run later, so they hold a guarded pointer that turns
    // null when this controller is destroyed.
    QPointer<VAdvanceCropViewController> self(this);
    // The count is taken when the tile asks, not when it is made, so key frames added since then
    // are included.
    item->setInsertValidation([self] {
        return self != nullptr && static_cast<int>(self->cameraTags_.size()) < motionstrip::kMaxKeyFrames;
    });
    item->setInsertBlock([self](const MotionPreset& preset) {
        if (self != nullptr) {
            self->presetItemBlockCallback(preset);
        }
    });
    return item;
}

// Finds the stretch of the clip that a preset would fill, for both preview and insert. Marker,
// visible edges and key frames are all turned into file time first, so they can be compared with
// clipValidRange_.
motionstrip::PresetRange VAdvanceCropViewController::rangeOfActiveMotion() const {
    const double location = clipValidRange_.location;
    const double marker = ruler_->msecFromPos(ruler_->markerLocation()) + location;
    const double x = scroll_->horizontalScrollBar()->value();
    const double width = scroll_->viewport()->width();
    const double visibleStart = ruler_->msecFromPos(x) + location;
    const double visibleEnd = ruler_->msecFromPos(x + width) + location;
    std::vector<double> nodes;
    if (propertyMgr_ != nullptr) {
        for (double t : propertyMgr_->cropNodes()) {
            nodes.push_back(t);
        }
    }
    return motionstrip::ActiveMotionRange(marker, visibleStart, visibleEnd, clipValidRange_, nodes);
}

// Shows a preset's flags on the strip while the pointer is over its tile. Leaving the tile, or
// entering one with too many tags present, ends at the reload below, which takes preview flags
// away.
void VAdvanceCropViewController::itemMouseHoverChanged(MouseTrackingCollectionView* /*view*/, CVIndexPath path,
                                                       bool entered) {
    if (mode() != 0 || propertyMgr_ == nullptr) {
        return;
    }
    if (entered && static_cast<int>(cameraTags_.size()) <= motionstrip::kMaxPreviewEntries) {
        if (path.item < 0 || path.item >= cropPresetDatas_.size()) {
            return;
        }
        if (cameraTags_.size() != propertyMgr_->cropNodes().size()) {
            reloadCameraTagsData(false);  // another tile's preview is still shown
        }
        const motionstrip::PresetRange range = rangeOfActiveMotion();
        // Without a free stretch there is nothing to preview, and the strip keeps its present
        // flags.
        if (range.length == 0) {
            return;
        }
        const QList<double> times =
            propertyMgr_->previewMotion(cropPresetDatas_[path.item],
                                        {static_cast<double>(range.location), static_cast<double>(range.length)},
                                        clipValidRange_.location);
        LTimelineRulerCell* cell = ruler_->rulerCell();
        for (qsizetype i = 0; i < times.size(); ++i) {
            auto tag = std::make_shared<CameraPreviewPosTag>(times[i]);
            tag->setIndex(static_cast<int>(i));
            // Preview tags join cameraTags_ without becoming key frames of the model. The list is
            // then longer than cropNodes(), for example 4 against 2, and that difference is how
            // the next hover or edit knows to rebuild it.
            cameraTags_.push_back(tag);
            if (cell != nullptr) {
                cell->addNewFlagMarker(tag);
            }
        }
        redrawStrip();
        return;
    }
    reloadCameraTagsData(false);
}

void VAdvanceCropViewController::presetItemBlockCallback(const MotionPreset& preset) {
    const motionstrip::PresetRange range = rangeOfActiveMotion();
    // Too short a stretch, or a preset without data, inserts nothing; playback is left running in
    // that case.
    if (range.length < motionstrip::kMinPresetSpan || preset.c_preset() == nullptr) {
        return;
    }
    pauseIfPlaying();
    // The range travels as start and length in whole numbers, in file time, and the preset by
    // value, so the edit does not depend on the tile's copy.
    const QVariantList span = {static_cast<qlonglong>(range.location), static_cast<qlonglong>(range.length)};
    performSubChange({{QStringLiteral("range"), span}, {QStringLiteral("preset"), QVariant::fromValue(*preset.c_preset())}},
                     CommandWrapper::AddPreset);
    reloadCameraTagsData(true);
}

void VAdvanceCropViewController::motionPresetButtonClicked(QObject* sender) {
    // A scroll area puts its widget inside a viewport, so the area itself is the view's
    // grandparent.
    auto* clip = qobject_cast<QScrollArea*>(presetView_->parentWidget() != nullptr
                                                ? presetView_->parentWidget()->parentWidget()
                                                : nullptr);
    if (clip == nullptr) {
        return;
    }
    QScrollBar* bar = clip->horizontalScrollBar();
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(200);
    animation->setStartValue(bar->value());
    animation->setEndValue(sender == presetGoLeft_ ? 0 : presetView_->geometry().right() + 1);
    // The animation deletes itself when it has run, so nothing here keeps or frees it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VAdvanceCropViewController::onCameraPresetDisplayButtonClicked() {
    const int wanted = presetDisplayButton_->isChecked() ? kPresetPanelHeight : 0;
    auto* animation = new QPropertyAnimation(presetContainer_, "maximumHeight", this);
    animation->setDuration(200);
    // Starting from the present maximum lets a click during a running animation turn the panel
    // round from where it is.
    animation->setStartValue(presetContainer_->maximumHeight());
    animation->setEndValue(wanted);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool VAdvanceCropViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == presetView_->viewport() && event->type() == QEvent::ToolTip) {
        // A tile's tooltip is its preset's name.
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<CVIndexPath> path = presetView_->indexPathForItemAt(help->pos());
        if (path.has_value() && path->item >= 0 && path->item < cropPresetDatas_.size()) {
            QToolTip::showText(help->globalPos(), cropPresetDatas_[path->item].name(), presetView_->viewport());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        // The tooltip event ends here in both cases, so the view does not handle it a second time.
        return true;
    }
    if (watched == presetView_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        const QPoint point = press->position().toPoint();
        if (press->button() == Qt::LeftButton) {
            if (const std::optional<CVIndexPath> path = presetView_->indexPathForItemAt(point)) {
                auto* item = dynamic_cast<VAdvanceCropPresetItem*>(presetView_->itemAtIndexPath(*path));
                // The test uses the rectangle that the tile paints its button in, laid over the
                // tile's place in the viewport, so a scrolled view is covered too. A hidden button
                // takes no press.
                if (item != nullptr && !item->insertButtonHidden() &&
                    VAdvanceCropPresetItem::InsertButtonRect(QRectF(presetView_->viewportRectForItem(*path)))
                        .contains(QPointF(point))) {
                    item->insertAction();
                    // A press on the insert button is used up, so the view does not also treat it
                    // as a press on the tile. Presses elsewhere go on to it as usual.
                    return true;
                }
            }
        }
    }
    return VESubViewController::eventFilter(watched, event);
}
