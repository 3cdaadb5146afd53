/*
 * Runs the crop editor window: a preview with a transport bar, stepper fields, a rotation slider
 * and ratio buttons that edit a clip's static crop. startWith() creates the player and property
 * manager, starts the preview's crop control and opens the private undo scope; endEdit() undoes
 * those steps and keeps or drops the changes. An edit reads the crop state first, lets the video
 * attribute change at once, then has commit() record the before and after states as one undo step.
 * Gestures that send many values hold their first state in cropFrameInfo_ until they end. After a
 * change the controls are read back from the attribute, which stays the one source of truth.
 */
#include "subeditors/crop/VCropViewController.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRectF>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/AlertService.h"
#include "attr/IVideoAttribute.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridgeviews/MediaPlayerSplitViewContianer.h"
#include "controls/CNAlert.h"
#include "controls/MainProgressSilder.h"
#include "controls/StepSlider.h"
#include "model/BlockResource.h"
#include "subeditors/crop/CommandWrapper.h"
#include "util/ClockTips.h"
#include "util/Localize.h"
#include "util/MainThread.h"

namespace {

// The static crop: the current node while no key frame is chosen (-1 ms).
constexpr double kStaticTime = -0.001;

// These are indexes into fields_, and the title, name and value tables in this file follow the
// same order, so a new field has to be placed alike in all of them. buildView() also relies on X
// and Y coming first: `i <= kY` picks the format with one decimal.
enum Field : int { kX = 0, kY = 1, kW = 2, kH = 3, kAngle = 4 };

}  // namespace

// The tag is more than a label index: the ratio buttons carry it, and it is passed to
// setCropRatio() and compared with getCropRatio(). Reordering the table would therefore put names
// on the wrong ratios. A tag below 0 or from kRatioCount up gives an empty string.
QString VCropViewController::RatioName(int tag) {
    static const char* const kNames[kRatioCount] = {"Original", "16:9", "4:3", "1:1", "3:4", "9:16",
                                                   "1.85:1",   "2.35:1", "3:5", "5.8 inch", "Custom"};
    return tag >= 0 && tag < kRatioCount ? QString::fromLatin1(kNames[tag]) : QString();
}

// The controls are built here, before any clip is known, so the methods that touch them need no
// null checks. Click focus lets the arrow keys reach keyPressEvent().
VCropViewController::VCropViewController(QWidget* parent) : VESubViewController(parent) {
    setObjectName(QStringLiteral("VCropViewController"));
    setFocusPolicy(Qt::ClickFocus);
    buildView();
}

// A window destroyed without a finished edit drops its changes. This also stops the crop control,
// whose callbacks lead back to this object.
VCropViewController::~VCropViewController() {
    if (started_ && !ended_) {
        endEdit(false);
    }
}

void VCropViewController::buildView() {
    setStyleSheet(QStringLiteral("VCropViewController { background: #1e1e1e; } QLabel { color: #d0d0d0; }"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    auto* left = new QVBoxLayout();
    playerViews_ = new MediaPlayerSplitViewContianer(this);
    playerViews_->setObjectName(QStringLiteral("playerGLViews"));
    playerViews_->setMargins(playerfit::Margins{8, 8, 8, 8});
    playerViews_->setMinimumSize(720, 320);
    left->addWidget(playerViews_, 1);

    progressSlider_ = new MainProgressSilder(this);
    progressSlider_->setMinValue(0.0);
    progressSlider_->setMaxValue(100.0);
    progressSlider_->setContinuesAction([this](double value, bool continues) { onProgressSliderAction(value, continues); });
    left->addWidget(progressSlider_);

    auto* transport = new QHBoxLayout();
    playbackButton_ = MakeSubEditorButton(QStringLiteral("Play"), this, "playbackButton");
    playbackButton_->setCheckable(true);
    stopButton_ = MakeSubEditorButton(QStringLiteral("Stop"), this, "stopButton");
    backwardButton_ = MakeSubEditorButton(QStringLiteral("Previous Frame"), this, "backwardButton");
    forwardButton_ = MakeSubEditorButton(QStringLiteral("Next Frame"), this, "forwarButton");
    progressLabel_ = new QLabel(QStringLiteral("00:00:00.000"), this);
    durationLabel_ = new QLabel(QStringLiteral("00:00:00.000"), this);
    ExplainClock(progressLabel_, ClockLastField::Milliseconds);
    ExplainClock(durationLabel_, ClockLastField::Milliseconds);
    for (QWidget* w : std::initializer_list<QWidget*>{playbackButton_, stopButton_, backwardButton_, forwardButton_}) {
        transport->addWidget(w);
    }
    transport->addStretch(1);
    transport->addWidget(progressLabel_);
    transport->addWidget(new QLabel(QStringLiteral("/"), this));
    transport->addWidget(durationLabel_);
    left->addLayout(transport);
    root->addLayout(left, 1);

    auto* right = new QVBoxLayout();
    auto* grid = new QGridLayout();
    static const char* const kFieldTitles[5] = {"X", "Y", "W", "H", "Rotate"};
    static const char* const kFieldNames[5] = {"cropXStepperField", "cropYStepperField", "cropWStepperField",
                                              "cropHStepperField", "cropRotateStepperField"};
    for (int i = 0; i < 5; ++i) {
        auto* field = new LStepperField(this);
        field->setObjectName(QString::fromLatin1(kFieldNames[i]));
        field->setStepValue(1.0);
        // The centre may show a fraction (the editor sends whole pixels); size and angle are whole.
        field->setStepperFieldFormat(i <= kY ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
        // Value changes of all five fields arrive in stepperFieldValueDidChanged(), which tells
        // the fields apart by pointer.
        field->setDelegate(this);
        field->setMinimumSize(90, 24);
        fields_[static_cast<size_t>(i)] = field;
        grid->addWidget(new QLabel(LocalizedString(QString::fromLatin1(kFieldTitles[i])), this), i, 0);
        grid->addWidget(field, i, 1);
        // A held arrow is one gesture: its release closes it.
        for (QAbstractButton* arrow : {static_cast<QAbstractButton*>(field->stepperUpButton()),
                                       static_cast<QAbstractButton*>(field->stepperDownButton())}) {
            // While an arrow is down, stepperFieldValueDidChanged() leaves notApplyedNow_ set and
            // commits nothing; this handler then records the whole run as one step. The rotation
            // slider sets the same flag, so `!rotating_` keeps an arrow's release from closing a
            // slider gesture, which must also call endCropRotate().
            connect(arrow, &QAbstractButton::released, this, [this] {
                if (notApplyedNow_ && !rotating_) {
                    notApplyedNow_ = false;
                    commitHeld();
                    updateProperty();
                }
            });
        }
    }
    right->addLayout(grid);
    rotateSlider_ = new StepSlider(this);
    rotateSlider_->setObjectName(QStringLiteral("cropRotateSlider"));
    rotateSlider_->setShowCenterDistance(false);
    rotateSlider_->setMinValue(0.0);
    rotateSlider_->setMaxValue(360.0);
    rotateSlider_->setContinuous(true);
    // Every value the user gives it; the values the editor shows are set while `showing_`.
    connect(rotateSlider_, &CellSlider::valueChanged, this, [this](double) {
        if (!showing_) {
            onRotateSliderAction(false);
        }
    });
    // valueChanged tells nothing about the mouse button, so the end of a drag is picked up in
    // eventFilter().
    rotateSlider_->installEventFilter(this);
    right->addWidget(rotateSlider_);

    auto* ratios = new QGridLayout();
    for (int tag = 0; tag < kRatioCount; ++tag) {
        auto* button = MakeSubEditorButton(RatioName(tag), this, "ratioButton");
        button->setObjectName(QStringLiteral("ratioButton%1").arg(tag));
        button->setCheckable(true);
        button->setProperty("tag", tag);
        connect(button, &QPushButton::clicked, this, [this, button] { setPresetRatioSelected(button); });
        ratioButtons_[static_cast<size_t>(tag)] = button;
        // Three buttons to a row: tag 4 (3:4) lands in row 1, column 1, and tag 10 (Custom) in row
        // 3, column 1.
        ratios->addWidget(button, tag / 3, tag % 3);
    }
    right->addLayout(ratios);
    right->addStretch(1);

    auto* bottom = new QHBoxLayout();
    resetButton_ = MakeSubEditorButton(QStringLiteral("Reset"), this, "resetButton");
    undoButton_ = MakeSubEditorButton(QStringLiteral("Undo"), this, "undoButton");
    // onUndoRedoActions() serves both buttons and tells them apart by these tags, 101 for undo and
    // 102 for redo.
    undoButton_->setProperty("tag", 101);
    redoButton_ = MakeSubEditorButton(QStringLiteral("Redo"), this, "redoButton");
    redoButton_->setProperty("tag", 102);
    applyButton_ = MakeSubEditorButton(QStringLiteral("Done"), this, "applyButton");
    // Nothing can be undone yet; propertyUndoStatusChanged() enables the buttons once the undo
    // scope reports steps.
    undoButton_->setEnabled(false);
    redoButton_->setEnabled(false);
    bottom->addWidget(undoButton_);
    bottom->addWidget(redoButton_);
    bottom->addStretch(1);
    bottom->addWidget(resetButton_);
    bottom->addWidget(applyButton_);
    right->addLayout(bottom);
    root->addLayout(right);

    connect(resetButton_, &QPushButton::clicked, this, [this] { onResetAction(); });
    connect(undoButton_, &QPushButton::clicked, this, [this] { onUndoRedoActions(undoButton_); });
    connect(redoButton_, &QPushButton::clicked, this, [this] { onUndoRedoActions(redoButton_); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { onDoneAction(); });
    connect(playbackButton_, &QPushButton::clicked, this, [this] { onPlaybackButtonAction(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { onStopButtonAction(); });
    connect(backwardButton_, &QPushButton::clicked, this, [this] { onBackwardButtonAction(); });
    connect(forwardButton_, &QPushButton::clicked, this, [this] { onForwardButtonAction(); });

    undoAction_ = new QAction(LocalizedString(QStringLiteral("Undo")), this);
    undoAction_->setObjectName(QStringLiteral("undo:"));
    undoAction_->setShortcuts(QKeySequence::Undo);
    redoAction_ = new QAction(LocalizedString(QStringLiteral("Redo")), this);
    redoAction_->setObjectName(QStringLiteral("redo:"));
    redoAction_->setShortcuts(QKeySequence::Redo);
    for (QAction* action : {undoAction_, redoAction_}) {
        // The shortcuts work while the focus is in this editor or one of its children, so they
        // don't fire for the rest of the window. addAction() is what ties them to this widget.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    connect(undoAction_, &QAction::triggered, this, [this] {
        if (validateMenuItem(undoAction_)) {
            onUndoRedoActions(undoButton_);
        }
    });
    connect(redoAction_, &QAction::triggered, this, [this] {
        if (validateMenuItem(redoAction_)) {
            onUndoRedoActions(redoButton_);
        }
    });
    validateMenuItems();
    setMinimumSize(1100, 560);
}

// ---------------------------------------------------------------------------------------------
// Start and end

void VCropViewController::startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) {
    if (started_) {
        return;
    }
    // Set before the checks below, so a start that fails can't be tried again on the same object,
    // while endEdit() still runs for it.
    started_ = true;
    timeline_ = timeline;
    clip_ = clip;
    if (timeline == nullptr || clip == nullptr) {
        // Here and on the other early exits beginEditPropertyInSubEditor() has not been called, so
        // endEdit() must not make the matching end call.
        ignoreEndEditorCallback_ = true;
        return;
    }
    cropPlayer_ = MediaPlayerWrapper::initCropPlayer(playerViews_, this, *timeline,
                                                     std::make_shared<SubEditorClipObject>(clip), false);
    // The cast gives null when the manager made for this clip is not a video one, which the next
    // check treats like a missing attribute.
    propertyMgr_ = std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(
        PropertyMgrBaseWrapper::propertyMgrWithPlayer(cropPlayer_, clip));
    if (propertyMgr_ == nullptr || propertyMgr_->c_videoAttribute() == nullptr) {
        // Not a clip with a picture: nothing to crop; the window closes.
        ignoreEndEditorCallback_ = true;
        // The close waits for the event loop, so the window isn't ended while its caller is still
        // inside startWith().
        QTimer::singleShot(0, this, [this] { onDoneAction(); });
        return;
    }
    IVideoAttribute* attribute = propertyMgr_->c_videoAttribute();
    if (attribute->isDynamicCropChanged()) {
        const std::string text =
            LocalizedString(QStringLiteral("Crop video will reset motion controls, do you want to continue?"))
                .toStdString();
        const std::vector<std::string> buttons = {LocalizedString(QStringLiteral("Continue")).toStdString(),
                                                  LocalizedString(QStringLiteral("Cancel")).toStdString()};
        CNAlertService panel;
        // A service given in alerts_ takes the place of the real panel, so the question can be
        // answered without showing a dialog.
        AlertService& service = alerts_ != nullptr ? *alerts_ : static_cast<AlertService&>(panel);
        // 1001 is the answer for the second button, Cancel. The editor then closes before
        // startCrop() has run, so the motion key frames stay as they are.
        if (service.RunModal(text, buttons) == 1001) {
            ignoreEndEditorCallback_ = true;
            onDoneAction();
            return;
        }
        // This only notes the consent. The key frames are removed in endEdit(), and only when the
        // edit is kept, so dropping the edit leaves the motion intact.
        resetMotionControl_ = true;
    }
    cropPlayer_->seek(0.0);
    cropPlayer_->stateRecovery();

    // The preview's crop control reports its drags; they may come from another thread.
    QPointer<VCropViewController> self(this);
    // Wraps a member function so that it runs on the GUI thread, at once if already there. The
    // checks sit inside the inner lambda because a posted call may run after the editor has ended
    // or been destroyed.
    auto toMain = [self](void (VCropViewController::*method)()) {
        auto run = [self, method] {
            if (self != nullptr && !self->ended_) {
                (self.data()->*method)();
            }
        };
        if (IsGuiThread()) {
            run();
        } else {
            DispatchAsyncToMain(run);
        }
    };
    attribute->startCrop(
        this, [toMain](void*) { toMain(&VCropViewController::onCropGeometryChanged); },
        [toMain](void*, int) { toMain(&VCropViewController::onCropOperationStart); },
        [toMain](void*, int, bool) { toMain(&VCropViewController::onCropOperationEnd); }, true);
    // Tells endEdit() that stopCrop() is owed; the early exits above leave it false.
    cropStarted_ = true;
    setupProperty();
    // Playback starts after a delay, and the window may be closed in the meantime, hence the same
    // two checks as for the crop callbacks.
    QTimer::singleShot(startDelayMs_, this, [self] {
        if (self != nullptr && !self->ended_) {
            self->startCropOperation();
        }
    });
    // Opens the undo scope that the commits go into; endEdit() closes it with the keep flag.
    propertyMgr_->beginEditPropertyInSubEditor(this);
    playerViews_->setFocus(Qt::OtherFocusReason);
}

// Chooses the clip in the preview and starts playing. The transport state and the button are set
// by hand along with play(), so all three agree before the first state report comes in.
void VCropViewController::startCropOperation() {
    if (cropPlayer_ == nullptr || clip_ == nullptr) {
        return;
    }
    cropPlayer_->setChosenItem(dynamic_cast<BlockResource*>(clip_->c_pointer()));
    cropPlayer_->play();
    transport_.setPlaying(true);
    playbackButton_->setChecked(true);
}

// The order matters: the crop control stops first, the motion reset comes while the undo scope is
// still open, then the scope closes, and the player goes last. A second call does nothing, so the
// destructor may follow a normal close.
void VCropViewController::endEdit(bool keep) {
    if (!started_ || ended_) {
        return;
    }
    // Set first, so crop callbacks and the delayed start that are still queued find it and do
    // nothing.
    ended_ = true;
    if (propertyMgr_ != nullptr) {
        if (IVideoAttribute* attribute = propertyMgr_->c_videoAttribute(); attribute != nullptr && cropStarted_) {
            attribute->stopCrop();
            // The motion key frames go within the same kept change.
            if (keep && resetMotionControl_) {
                attribute->resetDynamicCrop();
            }
        }
        if (!ignoreEndEditorCallback_) {
            propertyMgr_->endEditPropertyInSubEditor(this, keep);
        }
    }
    if (cropPlayer_ != nullptr) {
        cropPlayer_->stop();
        cropPlayer_->prepareRemove();
    }
    transport_.setPlaying(false);
    // From here on the property methods find no manager and return early, so a late click on a
    // control has no effect.
    propertyMgr_.reset();
    cropPlayer_.reset();
}

// An agreed motion reset counts as a change even if the crop was never touched, because keeping
// the edit will remove the key frames.
bool VCropViewController::haveSubChanges() const {
    return (propertyMgr_ != nullptr && propertyMgr_->haveSubChanges()) || resetMotionControl_;
}

// ---------------------------------------------------------------------------------------------
// Reading the controls from the clip

QVariantMap VCropViewController::cropFrameStatus() const {
    // The result is empty when there is no attribute. captureStart(), commit() and commitHeld()
    // read an empty map as "no state", so a missing clip never leads to a recorded step.
    IVideoAttribute* attribute = propertyMgr_ != nullptr ? propertyMgr_->c_videoAttribute() : nullptr;
    if (attribute == nullptr) {
        return {};
    }
    CropFrameState state;
    // The null arguments skip the ranges, which belong to the controls and not to the recorded
    // state.
    attribute->getCropPos(&state.x, &state.y, nullptr, nullptr, nullptr, nullptr, kStaticTime);
    attribute->getCropSize(&state.width, &state.height, nullptr, nullptr, nullptr, nullptr, kStaticTime);
    state.ratio = attribute->getCropRatio(kStaticTime);
    state.angle = attribute->getCropDegree(nullptr, nullptr, kStaticTime);
    return CommandWrapper::FrameStatus(state);
}

// Refreshes the ratio buttons as well as the fields. It is used where the ratio may have changed
// outside a button click: at the start, after undo, redo or reset, and after a drag in the
// preview. A ratio outside the table leaves all buttons unchecked.
void VCropViewController::setupProperty() {
    IVideoAttribute* attribute = propertyMgr_ != nullptr ? propertyMgr_->c_videoAttribute() : nullptr;
    if (attribute == nullptr) {
        return;
    }
    const int selected = attribute->getCropRatio(kStaticTime);
    for (int tag = 0; tag < kRatioCount; ++tag) {
        QPushButton* button = ratioButtons_[static_cast<size_t>(tag)];
        button->setChecked(tag == selected);
        button->setStyleSheet(tag == selected ? QStringLiteral("color: #ffffff;") : QStringLiteral("color: #b2b2b2;"));
    }
    updateProperty();
}

// Reads the limits again along with the values, since the room for one value can depend on the
// others.
void VCropViewController::updateProperty() {
    IVideoAttribute* attribute = propertyMgr_ != nullptr ? propertyMgr_->c_videoAttribute() : nullptr;
    if (attribute == nullptr) {
        return;
    }
    double x = 0, y = 0, xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    attribute->getCropPos(&x, &y, &xMin, &xMax, &yMin, &yMax, kStaticTime);
    double w = 0, h = 0, wMin = 0, wMax = 0, hMin = 0, hMax = 0;
    attribute->getCropSize(&w, &h, &wMin, &wMax, &hMin, &hMax, kStaticTime);
    double aMin = 0, aMax = 0;
    const double angle = attribute->getCropDegree(&aMin, &aMax, kStaticTime);
    const double values[5][3] = {{xMin, xMax, x}, {yMin, yMax, y}, {wMin, wMax, w}, {hMin, hMax, h}, {aMin, aMax, angle}};
    for (int i = 0; i < 5; ++i) {
        LStepperField* field = fields_[static_cast<size_t>(i)];
        // The limits go in before the value, so the value meets its new range and not the one from
        // before the change.
        field->setMinValue(values[i][0]);
        field->setMaxValue(values[i][1]);
        field->setDoubleValue(values[i][2]);
    }
    // During a slider drag the slider is left alone, or it would be moved under the user's hand.
    // Otherwise `showing_` marks these values as the editor's own, so valueChanged doesn't start a
    // rotation.
    if (!rotating_) {
        showing_ = true;
        rotateSlider_->setMinValue(aMin);
        rotateSlider_->setMaxValue(aMax);
        rotateSlider_->setDoubleValue(angle);
        showing_ = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Changes

void VCropViewController::captureStart() {
    // Keeps the first state of a gesture: later calls find the map filled and leave it, so one
    // undo goes back to where the gesture began.
    if (cropFrameInfo_.isEmpty()) {
        cropFrameInfo_ = cropFrameStatus();
    }
}

// The attribute must already hold the new values, because "to" is read from it here. The negative
// time selects the static crop, in line with kStaticTime.
void VCropViewController::commit(const QVariantMap& from) {
    if (propertyMgr_ == nullptr || from.isEmpty()) {
        return;
    }
    const QVariantMap arguments = {{QStringLiteral("from"), from},
                                   {QStringLiteral("to"), cropFrameStatus()},
                                   {QStringLiteral("static"), true},
                                   {QStringLiteral("time"), -1}};
    PerformCropSubChange(*propertyMgr_, arguments, CommandWrapper::StaticChange);
}

void VCropViewController::commitHeld() {
    if (cropFrameInfo_.isEmpty()) {
        return;
    }
    const QVariantMap from = cropFrameInfo_;
    // Cleared before the commit, so the next gesture captures its own start and a second end of
    // the same gesture records nothing.
    cropFrameInfo_.clear();
    commit(from);
}

void VCropViewController::refreshPreview() {
    if (propertyMgr_ != nullptr) {
        propertyMgr_->updatePlayer(false);
    }
}

void VCropViewController::setPresetRatioSelected(QPushButton* button) {
    IVideoAttribute* attribute = propertyMgr_ != nullptr ? propertyMgr_->c_videoAttribute() : nullptr;
    if (attribute == nullptr || button == nullptr) {
        return;
    }
    const int tag = button->property("tag").toInt();
    if (tag == attribute->getCropRatio(kStaticTime)) {
        // A click on a checkable button toggles it, so clicking the current ratio would leave it
        // unchecked without this line. No undo step is recorded for it.
        button->setChecked(true);
        return;
    }
    for (QPushButton* other : ratioButtons_) {
        other->setChecked(other == button);
        other->setStyleSheet(other == button ? QStringLiteral("color: #ffffff;") : QStringLiteral("color: #b2b2b2;"));
    }
    // Must be read before setCropRatio(), or both ends of the undo step would show the new crop.
    const QVariantMap from = cropFrameStatus();
    attribute->setCropRatio(tag, kStaticTime);
    commit(from);
    updateProperty();
    refreshPreview();
}

void VCropViewController::onResetAction() {
    IVideoAttribute* attribute = propertyMgr_ != nullptr ? propertyMgr_->c_videoAttribute() : nullptr;
    if (attribute == nullptr) {
        return;
    }
    const QVariantMap from = cropFrameStatus();
    attribute->resetStaticCrop();
    // After a reset the ratio is to be Custom, and the call is skipped if it is so already. Both
    // changes fall between `from` and commit(), so a single undo takes them back together.
    if (attribute->getCropRatio(kStaticTime) != kCustomRatio) {
        attribute->setCropRatio(kCustomRatio, kStaticTime);
    }
    commit(from);
    setupProperty();
    refreshPreview();
}

void VCropViewController::onUndoRedoActions(QPushButton* sender) {
    if (propertyMgr_ == nullptr || sender == nullptr) {
        return;
    }
    const int tag = sender->property("tag").toInt();
    if (tag == 101) {
        propertyMgr_->subUndo();
    } else if (tag == 102) {
        propertyMgr_->subRedo();
    } else {
        return;
    }
    // An undone step may have changed the ratio, so the buttons are refreshed too and not just the
    // fields.
    setupProperty();
    if (cropPlayer_ != nullptr) {
        cropPlayer_->refreshFrame();
    }
}

// Handles both the values of a rotation and its end. Dragging from 0 over 10 to 25 captures the
// state at angle 0 on the first value, applies 10 and 25 at once, and on release records one step
// from 0 to 25.
void VCropViewController::onRotateSliderAction(bool released) {
    IVideoAttribute* attribute = propertyMgr_ != nullptr ? propertyMgr_->c_videoAttribute() : nullptr;
    if (attribute == nullptr) {
        return;
    }
    if (!released) {
        if (cropFrameInfo_.isEmpty()) {
            captureStart();
            notApplyedNow_ = true;
            rotating_ = true;
            attribute->beginCropRotate(kStaticTime);
        }
        attribute->setCropDegree(kStaticTime, rotateSlider_->doubleValue());
        // The angle field follows directly; the other fields are read again when the gesture ends.
        fields_[kAngle]->setDoubleValue(rotateSlider_->doubleValue());
        refreshPreview();
        return;
    }
    if (rotating_) {
        // The rotation is closed before commitHeld(), so the recorded end state is the one the
        // attribute has after it. Clearing `rotating_` also lets the updateProperty() below set
        // the slider again.
        attribute->endCropRotate();
        rotating_ = false;
    }
    commitHeld();
    notApplyedNow_ = false;
    updateProperty();
}

bool VCropViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rotateSlider_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The slider handles the release first; the gesture ends after it.
        QPointer<VCropViewController> self(this);
        // `rotating_` is checked when the timer fires, so a release that followed no value change
        // does nothing. The event is passed on below and not consumed, or the slider would miss
        // its own release.
        QTimer::singleShot(0, this, [self] {
            if (self != nullptr && self->rotating_) {
                self->onRotateSliderAction(true);
            }
        });
    }
    return VESubViewController::eventFilter(watched, event);
}

// Applies the new value at once and decides whether it is a step of its own or part of a held
// arrow. With an arrow held for five changes, the first one captures the start, none commits, and
// the release handler in buildView() records a single step.
void VCropViewController::stepperFieldValueDidChanged(LStepperField* field) {
    IVideoAttribute* attribute = propertyMgr_ != nullptr ? propertyMgr_->c_videoAttribute() : nullptr;
    if (attribute == nullptr || field == nullptr) {
        return;
    }
    // An arrow held down is one gesture that its release closes; a click, a key or a typed value
    // is a step of its own.
    const bool held = field->stepperUpButton()->isDown() || field->stepperDownButton()->isDown();
    if (!notApplyedNow_) {
        captureStart();
        notApplyedNow_ = true;
    }
    if (field == fields_[kX] || field == fields_[kY]) {
        // The position is set as a pair, so a change of X also sends the shown Y. The centre is
        // cut towards zero, 100.5 becoming 100, while sizes and the angle are rounded, 100.5
        // becoming 101.
        attribute->setCropPos(kStaticTime, std::trunc(fields_[kX]->doubleValue()), std::trunc(fields_[kY]->doubleValue()));
    } else if (field == fields_[kW]) {
        attribute->setCropWidth(kStaticTime, std::round(field->doubleValue()));
    } else if (field == fields_[kH]) {
        attribute->setCropHeight(kStaticTime, std::round(field->doubleValue()));
    } else if (field == fields_[kAngle]) {
        attribute->setCropDegree(kStaticTime, std::round(field->doubleValue()));
    }
    refreshPreview();
    if (!held) {
        commitHeld();
        notApplyedNow_ = false;
    }
    // Shows what the attribute now holds, which may differ from the typed value, and brings the
    // limits of the other fields up to date.
    updateProperty();
}

void VCropViewController::onCropOperationStart() {
    // Takes the state afresh at the start of a preview drag, where captureStart() would keep one
    // that is already there.
    cropFrameInfo_ = cropFrameStatus();
}

// Runs during a drag in the preview, so the numbers follow the mouse; recording waits for
// onCropOperationEnd().
void VCropViewController::onCropGeometryChanged() { updateProperty(); }

void VCropViewController::onCropOperationEnd() {
    // Does nothing if no start state was captured; the controls are refreshed either way.
    commitHeld();
    setupProperty();
}

// Statuses 4 and 5 switch undo on and off, 0 and 1 do the same for redo, and others leave the
// buttons as they are. The menu actions are then brought in line with the buttons.
void VCropViewController::propertyUndoStatusChanged(int status) {
    switch (status) {
        case 4: undoButton_->setEnabled(true); break;
        case 5: undoButton_->setEnabled(false); break;
        case 0: redoButton_->setEnabled(true); break;
        case 1: redoButton_->setEnabled(false); break;
        default: break;
    }
    validateMenuItems();
}

// The enabled state of the buttons is the single record of what can be undone or redone, and the
// actions copy it. Other actions are allowed, a null one is not.
bool VCropViewController::validateMenuItem(const QAction* item) const {
    if (item == nullptr) {
        return false;
    }
    if (item == undoAction_) {
        return undoButton_->isEnabled();
    }
    if (item == redoAction_) {
        return redoButton_->isEnabled();
    }
    return true;
}

void VCropViewController::validateMenuItems() {
    for (QAction* action : {undoAction_, redoAction_}) {
        action->setEnabled(validateMenuItem(action));
    }
}

// ---------------------------------------------------------------------------------------------
// Transport

void VCropViewController::showDisplay(const SubEditorTransport::Display& display) {
    progressLabel_->setText(display.current);
    // An empty total means there is no new length to show, so the label keeps the last one.
    if (!display.total.isEmpty()) {
        durationLabel_->setText(display.total);
    }
    progressSlider_->setCurrValue(display.slider);
}

void VCropViewController::onTimeChanged3(MediaPlayerWrapper* /*player*/, double currentMs, double totalMs) {
    // The transport may answer a time report with nothing, and then the labels and slider stay as
    // they are. The slider's tag is updated in both cases.
    if (const auto display = transport_.timeReport(currentMs, totalMs)) {
        showDisplay(*display);
    }
    progressSlider_->setTag(transport_.sliderTag());
}

// State 0 shows the play button as pressed and state 1 as released. State 2 is the end of the
// media: the player goes back to the start, as in startWith(), and the display follows.
void VCropViewController::onStateChanged(MediaPlayerWrapper* /*player*/, int state) {
    if (state == 0) {
        playbackButton_->setChecked(true);
    } else if (state == 1) {
        playbackButton_->setChecked(false);
    } else if (state == 2) {
        playbackButton_->setChecked(false);
        if (cropPlayer_ != nullptr) {
            cropPlayer_->seek(0.0);
            cropPlayer_->stateRecovery();
        }
        showDisplay(transport_.endOfStream());
    }
}

void VCropViewController::onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) {
    ApplyPlayerAspect(player, aspect, attached);
}

// Built anew for each use and holding plain pointers, so it must not be stored: endEdit() releases
// the player. Before a start and after the end the player pointer in it is null.
SubEditorPlayerControls VCropViewController::playerControls() {
    return {cropPlayer_.get(), &transport_, playbackButton_, progressSlider_};
}

void VCropViewController::pauseIfPlaying() { playerControls().pauseIfPlaying(); }

void VCropViewController::onPlaybackButtonAction() {
    playerControls().togglePlayback();
    letWindowLoseFirstResponse();
}

void VCropViewController::onStopButtonAction() {
    if (const auto shown = playerControls().stop()) {
        showDisplay(*shown);
    }
    letWindowLoseFirstResponse();
}

void VCropViewController::frameStep(bool forward) {
    playerControls().frameStep(forward);
    letWindowLoseFirstResponse();
}

void VCropViewController::onProgressSliderAction(double value, bool continues) {
    if (const auto shown = playerControls().seekTo(value, continues)) {
        // Only the time label is set. The slider is where this value came from, so writing the
        // position back could disturb the user's drag.
        progressLabel_->setText(shown->current);
    }
}

void VCropViewController::keyPressEvent(QKeyEvent* event) {
    // The arrow keys while the editor has the focus (undo and redo are its Edit actions).
    if (event->key() == Qt::Key_Left) {
        // Returning without calling the base class leaves the event accepted, so the arrow key
        // doesn't travel on to the parent widget.
        onBackwardButtonAction();
        return;
    }
    if (event->key() == Qt::Key_Right) {
        onForwardButtonAction();
        return;
    }
    VESubViewController::keyPressEvent(event);
}
