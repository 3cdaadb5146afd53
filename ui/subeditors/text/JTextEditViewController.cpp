/*
 * Runs the editing of a subtitle clip's lines: it builds the widgets, loads the chosen line into
 * them and writes their changes back. startWith() loads the view, creates the preview player and
 * opens the document's sub-edit; endEdit() releases the player and closes that edit, kept or not.
 * dialogue_ is the line in hand, and the control handlers act on it. An edit is bracketed by
 * beginChange() and endChange() and followed by refresh(), while undo, redo and reset fetch the
 * line again and reload the controls. The preview is steered through subPlayer_ and transport_,
 * which must agree on whether it is playing.
 */
#include "subeditors/text/JTextEditViewController.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/AlertService.h"
#include "attr/ObjectAttribute.h"
#include "base/TimeText.h"
#include "bridge/SubPreset.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "controls/AnimateTimeSlider.h"
#include "controls/ArrowStepper.h"
#include "controls/CNAlert.h"
#include "controls/JRunModalWindowController.h"
#include "controls/JTimeSecsNotify.h"
#include "controls/MainProgressSilder.h"
#include "controls/SegmentControl.h"
#include "inspector/JCustomStyleNameController.h"
#include "model/BlockResource.h"
#include "subeditors/text/JTextAnimateView.h"
#include "subeditors/text/JTextStyleView.h"
#include "subeditors/text/TextAnimationTiming.h"
#include "subeditors/text/TextColourControls.h"
#include "subeditors/text/TextLayoutControls.h"
#include "subeditors/text/TextEditorLayout.h"
#include "subeditors/text/TextEscaping.h"
#include "subeditors/text/TextFontFace.h"
#include "subtitle/subtitle_effect.h"
#include "util/ClockTips.h"
#include "util/Localize.h"

namespace {

QLabel* JTextEditViewControllerMakeLabel(const QString& title, QWidget* parent, const char* name) {
    auto* label = new QLabel(LocalizedString(title), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The fraction is cut off, not rounded: 1234.9 ms is shown as 1234 ms.
QString JTextEditViewControllerTimeText(double ms) { return QString::fromStdString(MsToTimeString(static_cast<std::int64_t>(std::trunc(ms)))); }

// The Edit menu's undo and redo reach the editor from its text box too (the box keeps no history
// of its own: every keystroke is a step of the sub-edit).
class UndoKeys : public QObject {
public:
    UndoKeys(JTextEditViewController* editor, QObject* parent) : QObject(parent), editor_(editor) {}

protected:
    // Accepting the ShortcutOverride makes Qt deliver the keys to the box as a KeyPress instead of
    // firing a window shortcut. The step itself runs on the KeyPress alone, so one press gives one
    // undo. The keys are swallowed even when the matching button is disabled, so the text box
    // doesn't see them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool undo = key->matches(QKeySequence::Undo);
            const bool redo = key->matches(QKeySequence::Redo);
            if (undo || redo) {
                event->accept();
                if (event->type() == QEvent::KeyPress) {
                    if (undo && editor_->undoBtn()->isEnabled()) {
                        editor_->onUndoAction();
                    } else if (redo && editor_->redoBtn()->isEnabled()) {
                        editor_->onRedoAction();
                    }
                }
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    JTextEditViewController* editor_;
};

}  // namespace

JTextEditViewController::JTextEditViewController(QWidget* parent, std::shared_ptr<FontList> fonts)
    : VESubViewController(parent), fonts_(std::move(fonts)) {
    setObjectName(QStringLiteral("JTextEditViewController"));
    setFocusPolicy(Qt::ClickFocus);
    // The layout pass that follows dereferences the widgets made here, so the view has to be built
    // first.
    buildView();
    localizationUpdateDetail();
}

// Takes the editor down in a fixed order. The font control stops calling back, then an edit that
// was started but not ended is closed without being kept, and only then are the groups deleted.
// endEdit() still reaches into the pickers inside tabview_, so it can't come after the deletes.
JTextEditViewController::~JTextEditViewController() {
    if (fontControl_ != nullptr) {
        fontControl_->setFontDelegate(nullptr);
    }
    if (started_ && !ended_) {
        endEdit(false);
    }
    // The groups call back into this editor: they go while it is still whole.
    delete tabview_;
    delete settingScrollView_;
}

// ---------------------------------------------------------------------------------------------
// The view

void JTextEditViewController::buildView() {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "JTextEditViewController { background: #1e1e1e; } QLabel { color: #b2b2b2; }"
        "QFrame#textEditBox { background: #141414; border: 1px solid #3a3a3a; border-radius: 3px; }"
        "QFrame#animateBox { border: 1px solid #333333; border-radius: 3px; }"
        "QPlainTextEdit { background: #141414; border: none; }"
        "QWidget#settingContentsView { background: #1e1e1e; }"
        "QListView { background: #252525; border: none; }"
        "QLineEdit { background: #141414; color: #d0d0d0; border: 1px solid #3a3a3a; }"
        "QLineEdit:disabled { color: #555555; }"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(8);

    // The line list.
    auto* lines = new QVBoxLayout();
    titleSegment_ = new SegmentControl(this);
    titleSegment_->setObjectName(QStringLiteral("titleSegment"));
    titleSegment_->removeAllItems();
    titleSegment_->setAlignType(1);
    titleSegment_->setAlignSize(41);
    titleSegment_->setHighlightType(1);
    titleSegment_->setDrawSelectBackground(true);
    titleSegment_->setSelectColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.2f));
    titleSegment_->setFixedWidth(96);
    titleSegment_->setAction([this] { onDialogueChangedAction(); });
    lines->addWidget(titleSegment_);
    lines->addStretch(1);
    root->addLayout(lines);

    // The preview, its transport and the pickers.
    auto* middle = new QVBoxLayout();
    playerContainer_ = new MediaPlayerViewContianer(this);
    playerContainer_->setObjectName(QStringLiteral("playerContainer"));
    playerContainer_->setFocusPolicy(Qt::ClickFocus);
    playerContainer_->setMinimumSize(640, 360);
    middle->addWidget(playerContainer_, 1);
    progressSlider_ = new MainProgressSilder(this);
    progressSlider_->setObjectName(QStringLiteral("progressSlider"));
    // A placeholder range. The first time report that yields a display replaces the maximum with
    // the clip's length in milliseconds.
    progressSlider_->setMinValue(0.0);
    progressSlider_->setMaxValue(100.0);
    progressSlider_->setContinuesAction([this](double value, bool continues) { onProgressSliderAction(value, continues); });
    middle->addWidget(progressSlider_);
    timeNotify_ = new JTimeSecsNotify(this);
    timeNotify_->setObjectName(QStringLiteral("timeNotify"));
    timeNotify_->setFixedHeight(16);
    middle->addWidget(timeNotify_);
    middle->addWidget(buildTransport());

    styleAniamteSegment_ = new SegmentControl(this);
    styleAniamteSegment_->setObjectName(QStringLiteral("styleAniamteSegment"));
    styleAniamteSegment_->setTitles({LocalizedString(QStringLiteral("Preset Sub")),
                                     LocalizedString(QStringLiteral("Animation Sub"))});
    styleAniamteSegment_->setAlignType(0);
    styleAniamteSegment_->setAlignSize(-1);
    styleAniamteSegment_->setHighlightType(3);
    styleAniamteSegment_->setBkgrdColor(QColor::fromRgbF(38.0f / 255.0f, 38.0f / 255.0f, 38.0f / 255.0f, 1.0f));
    styleAniamteSegment_->setDrawSelectBackground(true);
    styleAniamteSegment_->setSelectColor(QColor::fromRgbF(0.27f, 0.27f, 0.27f, 0.2f));
    styleAniamteSegment_->EnableMouseTracking(true);
    styleAniamteSegment_->setFixedHeight(28);
    styleAniamteSegment_->setSelection(0);
    styleAniamteSegment_->setAction([this] { onCollectionViewChangeAction(); });
    styleAniamteSegment_->installEventFilter(this);  // its tabs share its width
    middle->addWidget(styleAniamteSegment_);
    tabview_ = new QStackedWidget(this);
    tabview_->setObjectName(QStringLiteral("tabview"));
    tabview_->setFixedHeight(220);
    styleCollection_ = new TextStylePicker(*this, tabview_);
    styleCollection_->setObjectName(QStringLiteral("styleCollection"));
    animationCollection_ = new TextAnimationPicker(*this, tabview_);
    animationCollection_->setObjectName(QStringLiteral("animationCollection"));
    // The page order must match the segment's titles, styles first and animations second, because
    // onCollectionViewChangeAction() uses the segment's index directly as the page index.
    tabview_->addWidget(styleCollection_);
    tabview_->addWidget(animationCollection_);
    middle->addWidget(tabview_);
    root->addLayout(middle, 1);

    // The settings column and the bottom bar.
    auto* right = new QVBoxLayout();
    settingScrollView_ = new QScrollArea(this);
    settingScrollView_->setObjectName(QStringLiteral("settingScrollView"));
    settingScrollView_->setFixedWidth(440);
    settingScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settingScrollView_->setFrameShape(QFrame::NoFrame);
    // Made without a parent, as the scroll area takes ownership in setWidget() below. It has to
    // exist before the column builders run, since they use it as parent.
    settingContentsView_ = new QWidget();
    settingContentsView_->setObjectName(QStringLiteral("settingContentsView"));
    settingContentsView_->setAttribute(Qt::WA_StyledBackground, true);
    settingScrollView_->viewport()->setStyleSheet(QStringLiteral("background: #1e1e1e;"));
    auto* column = new QVBoxLayout(settingContentsView_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildTextColumn());
    layoutControls_ = new TextLayoutControls(*this, settingContentsView_);
    fillControls_ = new TextFillControls(*this, settingContentsView_);
    borderControls_ = new TextBorderControls(*this, settingContentsView_);
    shadowControls_ = new TextShadowControls(*this, settingContentsView_);
    for (QWidget* group : std::initializer_list<QWidget*>{layoutControls_, fillControls_, borderControls_, shadowControls_}) {
        // Each group is pinned to its preferred height, so spare room in the column goes to the
        // stretch at the end and not into the groups.
        group->setFixedHeight(group->sizeHint().height());
        column->addWidget(group);
    }
    column->addWidget(buildAnimateBox());
    column->addStretch(1);
    settingScrollView_->setWidget(settingContentsView_);
    settingScrollView_->setWidgetResizable(true);
    right->addWidget(settingScrollView_, 1);

    auto* bottom = new QHBoxLayout();
    undoBtn_ = MakeSubEditorButton(QStringLiteral("Undo"), this, "undoBtn");
    redoBtn_ = MakeSubEditorButton(QStringLiteral("Redo"), this, "redoBtn");
    // Both buttons start disabled and follow the reports that reach propertyUndoStatusChanged().
    undoBtn_->setEnabled(false);
    redoBtn_->setEnabled(false);
    apply2AllButton_ = MakeSubEditorButton(QStringLiteral("Apply to All"), this, "apply2AllButton");
    saveAsButton_ = MakeSubEditorButton(QStringLiteral("Save as Template"), this, "saveAsButton");
    exportButton_ = MakeSubEditorButton(QStringLiteral("Export"), this, "exportButton");
    exportButton_->setEnabled(false);  // what exporting a template would make is not settled
    doneButton_ = MakeSubEditorButton(QStringLiteral("Done"), this, "doneButton");
    bottom->addWidget(undoBtn_);
    bottom->addWidget(redoBtn_);
    bottom->addStretch(1);
    bottom->addWidget(apply2AllButton_);
    bottom->addWidget(saveAsButton_);
    bottom->addWidget(exportButton_);
    bottom->addWidget(doneButton_);
    right->addLayout(bottom);
    root->addLayout(right);

    connect(undoBtn_, &QPushButton::clicked, this, [this] { onUndoAction(); });
    connect(redoBtn_, &QPushButton::clicked, this, [this] { onRedoAction(); });
    connect(apply2AllButton_, &QPushButton::clicked, this, [this] { onApply2AllAction(); });
    connect(saveAsButton_, &QPushButton::clicked, this, [this] { onSaveAsTemplateAction(); });
    connect(exportButton_, &QPushButton::clicked, this, [this] { onExportTemplateAction(); });
    connect(doneButton_, &QPushButton::clicked, this, [this] { onDoneAction(); });
    setMinimumSize(1280, 780);
}

QWidget* JTextEditViewController::buildTextColumn() {
    // Laid out by hand: the layout pass moves these after the texts are translated.
    textSection_ = new QWidget(settingContentsView_);
    textSection_->setObjectName(QStringLiteral("textSection"));
    titleLabel_ = JTextEditViewControllerMakeLabel(QString(), textSection_, "titleLabel");
    titleLabel_->setGeometry(10, 4, 260, 22);
    titleLabel_->setStyleSheet(QStringLiteral("color: #ffffff;"));
    resetAllButton_ = MakeSubEditorButton(QStringLiteral("Reset All"), textSection_, "resetAllButton");
    connect(resetAllButton_, &QPushButton::clicked, this, [this] { onResetAllAction(); });
    textEditBox_ = new QFrame(textSection_);
    textEditBox_->setObjectName(QStringLiteral("textEditBox"));
    textEditBox_->setGeometry(10, 32, 390, 110);
    auto* boxLayout = new QVBoxLayout(textEditBox_);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    textEditView_ = new QPlainTextEdit(textEditBox_);
    textEditView_->setObjectName(QStringLiteral("textEditView"));
    textEditView_->setUndoRedoEnabled(false);
    QPalette palette = textEditView_->palette();
    palette.setColor(QPalette::Text, QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    palette.setColor(QPalette::Base, QColor(0x14, 0x14, 0x14));
    textEditView_->setPalette(palette);
    // The filter object is a child of the text box, so it lives exactly as long as the box it
    // watches.
    textEditView_->installEventFilter(new UndoKeys(this, textEditView_));
    boxLayout->addWidget(textEditView_);
    connect(textEditView_, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
    resetAllButton_->setGeometry(300, 2, 100, 26);

    fontControl_ = new FontSelectController(fonts_, textSection_);
    fontControl_->setObjectName(QStringLiteral("fontControl"));
    fontControl_->setFontDelegate(this);
    const QRect box = textEditBox_->geometry();
    // The font control hangs below the text box: with the box at y 32 and 110 high it starts at 32
    // + 110 + 8 = 150. QRect's bottom() is y + height - 1, so a control 30 high ends at 179 and
    // the section becomes 187 high.
    fontControl_->setGeometry(box.x(), box.y() + box.height() + 8, box.width(), 30);
    fontControl_->setControlSize(false);
    textSection_->setFixedHeight(fontControl_->geometry().bottom() + 8);
    return textSection_;
}

QWidget* JTextEditViewController::buildTransport() {
    auto* bar = new QWidget(this);
    transportBar_ = bar;
    bar->setObjectName(QStringLiteral("transportBar"));
    bar->installEventFilter(this);  // the total stays at its right end
    bar->setFixedHeight(44);
    progressLabel_ = new QLabel(QStringLiteral("00:00:00.000"), bar);
    progressLabel_->setObjectName(QStringLiteral("progressLabel"));
    progressLabel_->setGeometry(4, 12, 110, 20);
    durationLabel_ = new QLabel(QStringLiteral("00:00:00.000"), bar);
    durationLabel_->setObjectName(QStringLiteral("durationLabel"));
    ExplainClock(progressLabel_, ClockLastField::Milliseconds);
    ExplainClock(durationLabel_, ClockLastField::Milliseconds);
    durationLabel_->setGeometry(530, 12, 110, 20);
    durationLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    playbackButton_ = MakeSubEditorButton(QStringLiteral("Play"), bar, "playbackButton");
    // The checked state shows whether the preview plays. Code sets it with setChecked(), which
    // emits no clicked signal, so updating the button does not run the playback handler.
    playbackButton_->setCheckable(true);
    stopButton_ = MakeSubEditorButton(QStringLiteral("Stop"), bar, "stopButton");
    prevButton_ = MakeSubEditorButton(QStringLiteral("Previous Frame"), bar, "prevButton");
    nextButton_ = MakeSubEditorButton(QStringLiteral("Next Frame"), bar, "nextButton");
    playbackButton_->setGeometry(140, 2, 60, 40);
    stopButton_->setGeometry(200, 2, 60, 40);
    prevButton_->setGeometry(260, 2, 60, 40);
    nextButton_->setGeometry(320, 2, 60, 40);
    connect(playbackButton_, &QPushButton::clicked, this, [this] { onPlaybackButtonAction(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { onStopButtonAction(); });
    connect(prevButton_, &QPushButton::clicked, this, [this] { onBackwardButtonAction(); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { onForwardButtonAction(); });
    return bar;
}

QFrame* JTextEditViewController::buildAnimateBox() {
    animateBox_ = new QFrame(settingContentsView_);
    animateBox_->setObjectName(QStringLiteral("animateBox"));
    animateBox_->setFixedHeight(110);
    auto* caption = JTextEditViewControllerMakeLabel(QStringLiteral("Animation"), animateBox_, "animateBoxTitle");
    caption->setGeometry(10, 4, 200, 20);
    aniDelayLabel_ = JTextEditViewControllerMakeLabel(QStringLiteral("Delay"), animateBox_, "aniDelayLabel");
    aniTimeLabel_ = JTextEditViewControllerMakeLabel(QStringLiteral("Duration"), animateBox_, "aniTimeLabel");
    aniDelayLabel_->setGeometry(10, 30, 60, 22);
    aniTimeLabel_->setGeometry(10, 56, 60, 22);
    // Each field sits with its stepper in a small container, as the layout pass expects.
    const auto fieldBox = [this](int y, const char* field, const char* stepper, QLineEdit** fieldOut,
                                 ArrowStepper** stepperOut) {
        // The container is also the handle the layout pass uses: it moves the field's
        // parentWidget(), which carries the field and its stepper together.
        auto* container = new QWidget(animateBox_);
        container->setObjectName(QString::fromLatin1(field) + QStringLiteral("Box"));
        container->setGeometry(80, y, 96, 22);
        auto* edit = new QLineEdit(container);
        edit->setObjectName(QString::fromLatin1(field));
        edit->setGeometry(0, 0, 76, 22);
        auto* arrows = new ArrowStepper(container);
        arrows->setObjectName(QString::fromLatin1(stepper));
        arrows->setGeometry(80, 0, 15, 22);
        arrows->setMinValue(0);
        // Only a starting limit. setupAnimate() narrows it to the line's length once a line with
        // an animation is loaded.
        arrows->setMaxValue(3600000);
        arrows->setIncrement(10);
        *fieldOut = edit;
        *stepperOut = arrows;
    };
    fieldBox(30, "animateDelayInput", "animatieDelayStepper", &animateDelayInput_, &animatieDelayStepper_);
    fieldBox(56, "animateTimeInput", "animatieTimeStepper", &animateTimeInput_, &animatieTimeStepper_);
    // editingFinished comes on Return and also when the field loses focus, so it can arrive
    // without a new value. The handlers compare with the line and return before opening an undo
    // step.
    connect(animateDelayInput_, &QLineEdit::editingFinished, this, [this] { onAnimationDelayAction(); });
    connect(animateTimeInput_, &QLineEdit::editingFinished, this, [this] { onAnimationTimeAction(); });
    animatieDelayStepper_->setAction([this](ArrowStepper*) { onAnimationDelayStepperAction(); });
    animatieTimeStepper_->setAction([this](ArrowStepper*) { onAnimationTimeStepperAction(); });
    animateSlider_ = new AnimateTimeSlider(animateBox_);
    animateSlider_->setObjectName(QStringLiteral("animateSlider"));
    animateSlider_->setGeometry(190, 30, 212, 48);
    animateSlider_->setAction([this] { onAnimateTimeSliderAction(); });
    // Comes last because it touches the fields, the steppers and the slider made above. They stay
    // disabled until setupAnimate() finds an animation on the line.
    setAnimateEnabled(false);
    return animateBox_;
}

void JTextEditViewController::localizationUpdateDetail() {
    namespace layout = texteditorlayout;
    // The right edge to meet is the text box's: x 10 plus width 390 gives 400.
    layout::FitAndAlignRight(resetAllButton_, textEditBox_->geometry().x() + textEditBox_->geometry().width());
    layout::Transport(playbackButton_, stopButton_, prevButton_, nextButton_);
    layoutControls_->fitTitles();
    fillControls_->fitTitles();
    borderControls_->fitTitles();
    shadowControls_->fitTitles();
    layout::WidenGroup({aniDelayLabel_, aniTimeLabel_});
    layout::ControlRow(aniDelayLabel_, {animateDelayInput_->parentWidget()});
    layout::ControlRow(aniTimeLabel_, {animateTimeInput_->parentWidget()});
}

// ---------------------------------------------------------------------------------------------
// Start and end

void JTextEditViewController::startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) {
    // An editor is started once; a second call changes nothing, even with another clip.
    if (started_) {
        return;
    }
    started_ = true;
    mTimeline_ = timeline;
    mMediaObj_ = clip;
    // Loads from document_, which this method does not set, so the document must be in place
    // before the call for lines to appear. It runs even without a timeline or clip, which leaves a
    // filled view with no player and no open edit.
    setup();
    if (timeline == nullptr || clip == nullptr) {
        return;
    }
    subPlayer_ = MediaPlayerWrapper::initSubtitlePlayer(playerContainer_, this, *timeline,
                                                        std::make_shared<SubEditorClipObject>(clip));
    // A missing player is tolerated here and in the other handlers, so text and style can still be
    // edited without a preview.
    if (subPlayer_ != nullptr) {
        subPlayer_->setChosenItem(dynamic_cast<BlockResource*>(clip->c_pointer()));
        subPlayer_->seek(0.0);
        subPlayer_->stateRecovery();
    }
    if (document_ != nullptr) {
        document_->beginEditPropertyInSubEditor(this);
        // Remembers that the document's edit was really opened, so endEdit() closes it only in
        // that case.
        editOpen_ = true;
    }
    playerContainer_->setFocus(Qt::OtherFocusReason);
    QPointer<JTextEditViewController> self(this);
    // Playback begins after a delay, and the edit may have ended by then. The callback therefore
    // checks the editor, ended_ and the player again before it plays, and sets the transport flag
    // and button to match.
    QTimer::singleShot(startDelayMs_, this, [self] {
        if (self != nullptr && !self->ended_ && self->subPlayer_ != nullptr) {
            self->subPlayer_->play();
            self->transport_.setPlaying(true);
            self->playbackButton_->setChecked(true);
        }
    });
}

void JTextEditViewController::endEdit(bool keep) {
    if (!started_ || ended_) {
        return;
    }
    // Set before the teardown, so a second or nested call returns at once and the player and
    // document are closed a single time.
    ended_ = true;
    // The pickers answer nothing once editing has ended.
    if (styleCollection_ != nullptr) {
        styleCollection_->setCollectionDelegate(nullptr);
    }
    if (animationCollection_ != nullptr) {
        animationCollection_->setCollectionDelegate(nullptr);
    }
    if (subPlayer_ != nullptr) {
        // The player is stopped and prepared for removal before it is released. From then on
        // subPlayer_ is null, and refresh(), playFromStart() and the transport handlers skip it.
        subPlayer_->stop();
        subPlayer_->prepareRemove();
        subPlayer_.reset();
    }
    transport_.setPlaying(false);
    if (document_ != nullptr && editOpen_) {
        editOpen_ = false;
        // keep is passed through unchanged and decides what the document does with the edit. The
        // destructor passes false, so an editor destroyed without an explicit end does not ask for
        // its changes to be kept.
        document_->endEditPropertyInSubEditor(this, keep);
    }
}

bool JTextEditViewController::haveSubChanges() const { return document_ != nullptr && document_->haveSubChanges(); }

// Finds the folder for saved templates. A folder set on this editor wins; otherwise the program is
// reached through the timeline of the clip's own track, or through mTimeline_ when the clip, track
// or its timeline is missing. Without a program the result is empty, which
// onSaveAsTemplateAction() treats as a failed write.
QString JTextEditViewController::styleFolder() const {
    if (!styleFolder_.isEmpty()) {
        return styleFolder_;
    }
    const TimelineClipMirror* clip = mMediaObj_.data();
    TimelineTrackMirror* track = clip != nullptr ? clip->track() : nullptr;
    TimelineWrapper* timeline = track != nullptr ? track->timeline() : mTimeline_;
    if (timeline == nullptr) {
        timeline = mTimeline_;
    }
    VideoEditorAppWrapper* app = timeline != nullptr ? timeline->app() : nullptr;
    return app != nullptr ? app->subStyleSavePath() : QString();
}

// ---------------------------------------------------------------------------------------------
// Loading

void JTextEditViewController::setup() {
    // Must run first: it may choose the line in hand, and the two loaders after it read dialogue_.
    setupDialogueList();
    setupDialogueText();
    setupDialogue();
}

void JTextEditViewController::setTitleText(int index) {
    titleLabel_->setText(LocalizedString(QStringLiteral("Current Dialogue: Line %d")).replace(QStringLiteral("%d"), QString::number(index + 1)));
}

void JTextEditViewController::setupDialogueList() {
    const int n = document_ != nullptr ? document_->nbDialog() : 0;
    titleSegment_->removeAllItems();
    // With no lines the segment is left empty, and the title and dialogue_ are not touched.
    if (n <= 0) {
        titleSegment_->update();
        return;
    }
    QStringList titles;
    for (int i = 1; i <= n; ++i) {
        titles << LocalizedString(QStringLiteral("Line %d")).replace(QStringLiteral("%d"), QString::number(i));
    }
    titleSegment_->setTitles(titles);
    // One row of 41 for each line, the same size buildView() gives the segment: 10 lines need 410.
    titleSegment_->setMinimumHeight(41 * n);
    // Keeps the line in hand selected if the document still knows it. With no line yet, or one the
    // document no longer finds, the first line is taken, which is valid because n is above 0 here.
    int index = dialogue_ != nullptr ? document_->indexOfDialog(dialogue_.get()) : -1;
    if (index < 0) {
        index = 0;
        dialogue_ = document_->getDialogProperty(0);
    }
    titleSegment_->setSelection(index);
    titleSegment_->refresh(false);
    titleSegment_->update();
    setTitleText(index);
}

void JTextEditViewController::setupDialogueText() {
    // setPlainText() emits textChanged before it returns. Without this flag textDidChange() would
    // write the loaded text back to the line and record a step for merely showing it.
    loadingText_ = true;
    textEditView_->setPlainText(dialogue_ != nullptr ? UnescapeDialogueText(dialogue_->text()) : QString());
    loadingText_ = false;
}

void JTextEditViewController::setupDialogue() {
    if (dialogue_ != nullptr) {
        // If setting the name or size calls the font handlers back, they find the line's own value
        // and return without a change.
        fontControl_->setFontname(dialogue_->fontname());
        fontControl_->setFontSize(dialogue_->fontsize());
    }
    layoutControls_->reload();
    fillControls_->reload();
    borderControls_->reload();
    shadowControls_->reload();
    // The animations offered depend on the line; its own is selected without a change.
    animationCollection_->reload();
    setupAnimate();
}

// Restarts the preview from the beginning. The transport flag is set along with the player because
// refresh() looks at that flag, not at the player, to decide whether to pause.
void JTextEditViewController::playFromStart() {
    if (subPlayer_ == nullptr) {
        return;
    }
    subPlayer_->seek(0.0);
    subPlayer_->stateRecovery();
    subPlayer_->play();
    transport_.setPlaying(true);
    playbackButton_->setChecked(true);
}

void JTextEditViewController::saveText() {
    if (dialogue_ == nullptr) {
        return;
    }
    // Stores the escaped form, the counterpart of the unescaping in setupDialogueText(). It opens
    // no step of its own; the caller brackets it.
    dialogue_->setText(EscapeDialogueText(textEditView_->toPlainText()));
}

int JTextEditViewController::selectedLine() const { return titleSegment_->getSelection(); }

// ---------------------------------------------------------------------------------------------
// Changes

void JTextEditViewController::beginChange() {
    if (document_ != nullptr) {
        document_->applyAttributeChanged(false);
    }
}

void JTextEditViewController::endChange() {
    if (document_ != nullptr) {
        document_->applyAttributeChanged(true);
    }
}

// Shows the edited line in the preview. A running preview is paused first, so a caller that wants
// playback has to start it afterwards. The clip's contents are then marked dirty before the frame
// is asked for again, so the redraw comes after the mark. If the clip is gone, the marking is
// skipped.
void JTextEditViewController::refresh() {
    if (transport_.playing() && subPlayer_ != nullptr) {
        subPlayer_->pause();
        transport_.setPlaying(false);
        playbackButton_->setChecked(false);
    }
    if (const TimelineClipMirror* clip = mMediaObj_.data()) {
        if (auto* block = dynamic_cast<BlockResource*>(clip->c_pointer())) {
            if (ObjectAttribute* attribute = block->GetAttribute()) {
                SubtitleMarkContentsDirty(attribute);
            }
        }
    }
    if (subPlayer_ != nullptr) {
        subPlayer_->refreshFrame();
    }
}

void JTextEditViewController::reloadDocument() {
    if (document_ == nullptr) {
        return;
    }
    // The index is read before the reload, and the line is then fetched again by that index, so
    // dialogue_ does not keep pointing to the object from before. With nothing selected it becomes
    // null, and the edit handlers return early.
    const int index = selectedLine();
    document_->reload();
    dialogue_ = index >= 0 ? document_->getDialogProperty(index) : nullptr;
}

void JTextEditViewController::onDialogueChangedAction() {
    const int index = titleSegment_->getSelection();
    if (index < 0 || document_ == nullptr) {
        return;
    }
    // The new line is set before the loaders run, since they read dialogue_. This only shows the
    // line and opens no change.
    dialogue_ = document_->getDialogProperty(index);
    setupDialogueText();
    setupDialogue();
    setTitleText(index);
}

void JTextEditViewController::onCollectionViewChangeAction() {
    const int index = styleAniamteSegment_->getSelection();
    if (index >= 0 && index < tabview_->count()) {
        tabview_->setCurrentIndex(index);
    }
}

void JTextEditViewController::textDidChange() {
    // Skips text put in by the loader. What remains is typing, and each change of the text gets
    // its own begin and end pair.
    if (loadingText_ || dialogue_ == nullptr) {
        return;
    }
    beginChange();
    saveText();
    endChange();
    refresh();
}

void JTextEditViewController::onUndoAction() {
    if (document_ == nullptr) {
        return;
    }
    // After the step the document is read again and the line fetched anew before the controls are
    // filled; otherwise they would show the values from before the undo. The line list is not
    // rebuilt, so the selection stays where it was.
    document_->subUndo();
    reloadDocument();
    setupDialogueText();
    setupDialogue();
    refresh();
}

void JTextEditViewController::onRedoAction() {
    if (document_ == nullptr) {
        return;
    }
    document_->subRedo();
    reloadDocument();
    setupDialogueText();
    setupDialogue();
    refresh();
}

void JTextEditViewController::onResetAllAction() {
    // Without lines there is nothing to reset (the document would otherwise be put back whole).
    const int index = selectedLine();
    if (document_ == nullptr || dialogue_ == nullptr || index < 0 || index >= document_->nbDialog()) {
        return;
    }
    beginChange();
    document_->reset(index);
    endChange();
    // Only after the change is closed is the document read back. setup() then reloads the line
    // list as well as the controls, which undo and redo leave out.
    reloadDocument();
    setup();
    refresh();
}

void JTextEditViewController::onApply2AllAction() {
    if (document_ == nullptr || dialogue_ == nullptr) {
        return;
    }
    beginChange();
    // The line in hand supplies the style, so its controls already show the right values and are
    // not reloaded.
    document_->applyStyle(dialogue_.get(), false);
    endChange();
    refresh();
}

void JTextEditViewController::onSaveAsTemplateAction() {
    if (dialogue_ == nullptr) {
        return;
    }
    // A borrowed pointer, filled by the lambda while the runner takes ownership of the dialog. It
    // is valid only until runner.reset(), and null if the lambda was never run.
    JCustomStyleNameController* dialog = nullptr;
    AlertService* alerts = alerts_;
    std::unique_ptr<JRunModalWindowController> runner =
        JRunModalWindowController::LoadWithViewController([&dialog, alerts] {
            auto made = std::make_unique<JCustomStyleNameController>();
            // Lets the dialog find out whether a style of that name is already there.
            made->setStyleNameExistBlock([](const QString& name) { return SubPreset::IsStyleExist(name); });
            made->setAlertService(alerts);
            dialog = made.get();
            return std::unique_ptr<JRunModalProtocol>(std::move(made));
        });
    if (runner == nullptr || dialog == nullptr) {
        return;
    }
    runner->presentForWindow(window());
    // Only a name the dialog let through (its window closed by Done, after the replace question).
    const bool named = runner->result() == QDialog::Accepted && !dialog->userCancelAction();
    // Copied out before the runner is released, because the dialog goes with it. Cancelling leaves
    // the name empty, and the method ends without saving.
    const QString name = named ? dialog->getText() : QString();
    runner.reset();
    if (name.isEmpty()) {
        return;
    }
    // Without the program's style folder nothing is written (never a file beside the process).
    const QString folder = styleFolder();
    const SubPresetSaveResult result = folder.isEmpty() ? SubPresetSaveResult::WriteFailed
                                                        : SubPreset::saveAsTemplate(folder, dialogue_.get(), name);
    if (result != SubPresetSaveResult::Saved) {
        // Nothing was written; the user learns why.
        CNAlertService panel;
        // Uses the alert service given to the editor, or the local panel if there is none. The
        // panel is a local object, so it outlives the modal call.
        AlertService& service = alerts_ != nullptr ? *alerts_ : static_cast<AlertService&>(panel);
        service.RunModal(SubPreset::saveFailureMessage(result, name).toStdString(),
                         {LocalizedString(QStringLiteral("OK")).toStdString()});
        return;
    }
    // Reached only after a successful save: the picker reads its styles again, and the optional
    // callback tells the outside that the list has changed.
    styleCollection_->reload();
    if (styleListReload_) {
        styleListReload_();
    }
}

// ---------------------------------------------------------------------------------------------
// Font

void JTextEditViewController::onFontFamilyChanged(FontSelectController*) { handleFontChange(); }

void JTextEditViewController::onFontStyleChanged(FontSelectController*) { handleFontChange(); }

// Serves both family and style changes, since either leads to a new font name. A null name, or the
// name the line already has, makes no change. Otherwise the name and the bold and italic values
// derived from the face are written inside one pair, so a single undo restores all three.
void JTextEditViewController::handleFontChange() {
    if (dialogue_ == nullptr) {
        return;
    }
    const QString name = fontControl_->getFontname();
    if (name.isNull() || name == dialogue_->fontname()) {
        return;
    }
    const FontFaceLook look = FontFaceLookOf(name, fontControl_->getFontStyle());
    beginChange();
    dialogue_->setFontname(name);
    // Bold is stored as a number: 2 for a bold face, 0 for any other.
    dialogue_->setBold(look.bold ? 2 : 0);
    dialogue_->setItalic(look.italic);
    endChange();
    refresh();
}

void JTextEditViewController::onFontSizeChanged(FontSelectController*) {
    if (dialogue_ == nullptr) {
        return;
    }
    // Narrowed to float first, so the value compared with the line is the very value that would be
    // stored.
    const auto size = static_cast<float>(fontControl_->getFontSize());
    if (size == dialogue_->fontsize()) {
        return;
    }
    beginChange();
    dialogue_->setFontsize(size);
    endChange();
    refresh();
}

// ---------------------------------------------------------------------------------------------
// Animation timing

void JTextEditViewController::setAnimateEnabled(bool on) {
    for (QWidget* control : std::initializer_list<QWidget*>{animateDelayInput_, animateTimeInput_, animatieDelayStepper_,
                                                            animatieTimeStepper_, animateSlider_}) {
        control->setEnabled(on);
    }
}

// Fills the timing controls from the line in hand. A type above 0 counts as an animation; with
// type 0, or without a line, the controls are emptied, given idle slider values and disabled. It
// only shows values and opens no change, so it can follow any load.
void JTextEditViewController::setupAnimate() {
    if (dialogue_ != nullptr && dialogue_->animateType() > 0) {
        const int duration = dialogue_->animateTime();
        const int delay = dialogue_->animateDelay();
        // Both times become double before the subtraction, so an end before the start gives a
        // negative length and cannot wrap around. The std::max calls below then hold the stepper
        // limits at 0.
        const double length = static_cast<double>(dialogue_->endTime()) - static_cast<double>(dialogue_->startTime());
        animateTimeInput_->setText(QString::number(duration));
        animatieTimeStepper_->setDoubleValue(duration);
        animateDelayInput_->setText(QString::number(delay));
        animatieDelayStepper_->setDoubleValue(delay);
        // The steppers stay inside the line from the start, so a first click cannot end the
        // animation after the line.
        animatieDelayStepper_->setMaxValue(std::max(0.0, length - duration));
        // Each limit leaves room for the other value. For a line of 3000 ms with duration 500 and
        // delay 200, the delay may go up to 2500 and the duration up to 2800.
        animatieTimeStepper_->setMaxValue(std::max(0.0, length - delay));
        animateSlider_->setMaxTime(length);
        // The slider takes its values from the steppers after their limits are set, not straight
        // from the line.
        animateSlider_->setStartTime(animatieDelayStepper_->doubleValue());
        animateSlider_->setDurTime(animatieTimeStepper_->doubleValue());
        setAnimateEnabled(true);
        return;
    }
    animateTimeInput_->clear();
    animateDelayInput_->clear();
    animatieDelayStepper_->setDoubleValue(0);
    animatieTimeStepper_->setDoubleValue(0);
    animateSlider_->setMaxTime(TextAnimationTiming::kIdleMaxTime);
    animateSlider_->setStartTime(0);
    animateSlider_->setDurTime(TextAnimationTiming::kIdleDuration);
    setAnimateEnabled(false);
}

void JTextEditViewController::onAnimationDelayAction() {
    if (dialogue_ == nullptr || dialogue_->animateType() <= 0) {
        return;
    }
    const double maxTime = animateSlider_->maxTime();
    // The typed delay is judged against the line's length and the current duration. A null
    // fieldText means the field may stay as typed.
    const TimingEntry entry = TextAnimationTiming::clampEntry(TextAnimationTiming::IntValueOf(animateDelayInput_->text()),
                                                              maxTime, animateSlider_->durTime());
    if (!entry.fieldText.isNull()) {
        animateDelayInput_->setText(entry.fieldText);
    }
    // Checked after the field is corrected, so a rejected entry is put right on screen even when
    // the resulting delay equals the old one and no step is made.
    if (entry.value == dialogue_->animateDelay()) {
        return;
    }
    animatieDelayStepper_->setDoubleValue(entry.value);
    // A later start leaves less room for the duration: with a length of 3000 and a delay of 400,
    // the duration stepper now stops at 2600.
    animatieTimeStepper_->setMaxValue(maxTime - entry.value);
    animateSlider_->setStartTime(entry.value);
    beginChange();
    dialogue_->setAnimateDelay(entry.value);
    endChange();
    refresh();
}

// The mirror of onAnimationDelayAction(): here the current start is the fixed part, and the new
// duration sets the delay stepper's limit. The field is again corrected before the test for an
// unchanged value.
void JTextEditViewController::onAnimationTimeAction() {
    if (dialogue_ == nullptr || dialogue_->animateType() <= 0) {
        return;
    }
    const double maxTime = animateSlider_->maxTime();
    const TimingEntry entry = TextAnimationTiming::clampEntry(TextAnimationTiming::IntValueOf(animateTimeInput_->text()),
                                                              maxTime, animateSlider_->startTime());
    if (!entry.fieldText.isNull()) {
        animateTimeInput_->setText(entry.fieldText);
    }
    if (entry.value == dialogue_->animateTime()) {
        return;
    }
    animatieDelayStepper_->setMaxValue(maxTime - entry.value);
    animatieTimeStepper_->setDoubleValue(entry.value);
    animateSlider_->setDurTime(entry.value);
    beginChange();
    dialogue_->setAnimateTime(entry.value);
    endChange();
    refresh();
}

void JTextEditViewController::onAnimationDelayStepperAction() {
    if (dialogue_ == nullptr || dialogue_->animateType() <= 0) {
        return;
    }
    const double maxTime = animateSlider_->maxTime();
    // No clamping here, unlike typed entry: the stepper's own maximum was set from the line's
    // length and the duration. The fraction is dropped, because the line's delay is compared and
    // written as a whole number.
    const int delay = static_cast<int>(animatieDelayStepper_->doubleValue());
    if (delay == dialogue_->animateDelay()) {
        return;
    }
    animateDelayInput_->setText(QString::number(delay));
    animatieTimeStepper_->setMaxValue(maxTime - delay);
    animateSlider_->setStartTime(delay);
    beginChange();
    dialogue_->setAnimateDelay(delay);
    endChange();
    refresh();
}

void JTextEditViewController::onAnimationTimeStepperAction() {
    if (dialogue_ == nullptr || dialogue_->animateType() <= 0) {
        return;
    }
    const double maxTime = animateSlider_->maxTime();
    const int duration = static_cast<int>(animatieTimeStepper_->doubleValue());
    if (duration == dialogue_->animateTime()) {
        return;
    }
    animateTimeInput_->setText(QString::number(duration));
    animateSlider_->setDurTime(duration);
    // A longer duration lowers the latest possible delay: with a length of 3000 and a duration of
    // 750, the delay stepper stops at 2250.
    animatieDelayStepper_->setMaxValue(maxTime - duration);
    beginChange();
    dialogue_->setAnimateTime(duration);
    endChange();
    refresh();
}

void JTextEditViewController::onAnimateTimeSliderAction() {
    if (dialogue_ == nullptr || dialogue_->animateType() <= 0) {
        return;
    }
    const int maxTime = static_cast<int>(animateSlider_->maxTime());
    const int start = static_cast<int>(animateSlider_->startTime());
    const int duration = static_cast<int>(animateSlider_->durTime());
    // The slider holds both start and duration, so both are written inside one pair and undone
    // together.
    beginChange();
    dialogue_->setAnimateDelay(start);
    dialogue_->setAnimateTime(duration);
    endChange();
    animatieDelayStepper_->setMinValue(0);
    animatieDelayStepper_->setDoubleValue(start);
    // The steppers and fields follow the slider, which is the source and is not set again. With a
    // length of 3000, start 400 and duration 600, the delay limit is 2400 and the duration limit
    // 2600.
    animatieDelayStepper_->setMaxValue(maxTime - duration);
    animatieTimeStepper_->setMinValue(0);
    animatieTimeStepper_->setDoubleValue(duration);
    animatieTimeStepper_->setMaxValue(maxTime - start);
    animateDelayInput_->setText(QString::number(start));
    animateTimeInput_->setText(QString::number(duration));
    refresh();
}

// ---------------------------------------------------------------------------------------------
// Undo status and keys

void JTextEditViewController::propertyUndoStatusChanged(int status) {
    // Codes 4 and 5 switch the undo button on and off, 0 and 1 do the same for redo, and other
    // codes are ignored. The enabled state matters beyond looks: the key handlers test it before
    // they undo or redo.
    switch (status) {
        case 4: undoBtn_->setEnabled(true); break;
        case 5: undoBtn_->setEnabled(false); break;
        case 0: redoBtn_->setEnabled(true); break;
        case 1: redoBtn_->setEnabled(false); break;
        default: break;
    }
}

bool JTextEditViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == styleAniamteSegment_) {
            // A negative size asks for the width shared by the tabs.
            styleAniamteSegment_->setAlignSize(-1);
        } else if (watched == transportBar_) {
            // Qt sends the resize event after the widget has its new size, so width() is current
            // here. A bar 640 wide with a label 110 wide puts the label at 640 - 110 - 4 = 526.
            durationLabel_->move(transportBar_->width() - durationLabel_->width() - 4, durationLabel_->y());
        }
    }
    // The resize is only observed; the event goes on to the base class and the watched widget.
    return VESubViewController::eventFilter(watched, event);
}

// Qt passes a key event on to the parent when the focused child ignores it, which is how keys
// pressed in a child can arrive here. Undo and redo are consumed even with their button disabled,
// and the left and right arrows step a frame.
void JTextEditViewController::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo)) {
        if (undoBtn_->isEnabled()) {
            onUndoAction();
        }
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        if (redoBtn_->isEnabled()) {
            onRedoAction();
        }
        return;
    }
    if (event->key() == Qt::Key_Left) {
        onBackwardButtonAction();
        return;
    }
    if (event->key() == Qt::Key_Right) {
        onForwardButtonAction();
        return;
    }
    VESubViewController::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Transport: the slider runs in milliseconds of the clip

void JTextEditViewController::showDisplay(const SubEditorTransport::Display& display) {
    progressLabel_->setText(display.current);
    durationLabel_->setText(display.total);
}

void JTextEditViewController::onTimeChanged3(MediaPlayerWrapper*, double currentMs, double totalMs) {
    // An empty result means this report is not to be shown, so the labels and the slider's range
    // and position stay as they are. The slider's tag is brought up to date in either case.
    if (const auto display = transport_.timeReport(currentMs, totalMs)) {
        showDisplay(*display);
        timeNotify_->setMsSecond(static_cast<std::int64_t>(totalMs));
        progressSlider_->setMinValue(0.0);
        // The range is set before the position, so the current time falls inside the new maximum
        // and not the old one.
        progressSlider_->setMaxValue(totalMs);
        progressSlider_->setCurrValue(currentMs);
    }
    progressSlider_->setTag(transport_.sliderTag());
}

void JTextEditViewController::onStateChanged(MediaPlayerWrapper*, int state) {
    // States 0 and 1 change only the button and leave the transport flag alone. State 2 also
    // clears that flag and takes the slider and the player back to 0, ready for the next start.
    if (state == 0) {
        playbackButton_->setChecked(true);
    } else if (state == 1) {
        playbackButton_->setChecked(false);
    } else if (state == 2) {
        transport_.setPlaying(false);
        playbackButton_->setChecked(false);
        progressSlider_->setCurrValue(0.0);
        if (subPlayer_ != nullptr) {
            subPlayer_->seek(0.0);
            subPlayer_->stateRecovery();
        }
    }
}

void JTextEditViewController::onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) {
    ApplyPlayerAspect(player, aspect, attached);
}

// Built anew on each call from the current members, so after endEdit() it carries a null player
// and not a stale pointer.
SubEditorPlayerControls JTextEditViewController::playerControls() {
    return {subPlayer_.get(), &transport_, playbackButton_, progressSlider_};
}

void JTextEditViewController::onPlaybackButtonAction() {
    playerControls().togglePlayback();
    letWindowLoseFirstResponse();
}

void JTextEditViewController::onStopButtonAction() {
    if (subPlayer_ != nullptr) {
        // Pauses before the seek. The labels, the notifier and the slider are then set here from
        // the player's total, without waiting for the next time report.
        playerControls().pauseIfPlaying();
        subPlayer_->seek(0.0);
        subPlayer_->stateRecovery();
        const double total = subPlayer_->getTotalTime3();
        showDisplay(SubEditorTransport::displayFor(0.0, total));
        timeNotify_->setMsSecond(static_cast<std::int64_t>(total));
        progressSlider_->setMaxValue(total);
        progressSlider_->setCurrValue(0.0);
    }
    letWindowLoseFirstResponse();
}

void JTextEditViewController::frameStep(bool forward) {
    playerControls().frameStep(forward);
    letWindowLoseFirstResponse();
}

void JTextEditViewController::onProgressSliderAction(double value, bool continues) {
    if (subPlayer_ == nullptr) {
        return;
    }
    subPlayer_->seek(value);
    // While the preview plays, the time reports write the label. When it stands still, the label
    // follows the slider here, so 1500.7 shows as 1500 ms.
    if (!transport_.playing()) {
        progressLabel_->setText(JTextEditViewControllerTimeText(value));
    }
    // During a drag there is only seeking; stateRecovery() is called once the slider reports its
    // final value.
    if (!continues) {
        subPlayer_->stateRecovery();
    }
}
