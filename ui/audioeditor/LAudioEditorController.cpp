/*
 * Runs a modal audio editing window for one clip: it builds the controls, loads the audio through
 * an LWaveManager, turns clicks, keys and waveform gestures into manager calls, and shows what the
 * manager reports back. showWindow() builds the window and starts the load, and loadFileFinished()
 * makes it usable. The selection is held by waveView_ in seconds; buttons, ruler band and texts
 * are derived from it. Saving is asynchronous: exportAudio() starts it and exportFileFinished()
 * closes the window. quitType_ and closingByController_ decide how a close request is treated.
 */
#include "audioeditor/LAudioEditorController.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

#include "audioeditor/AEAudioBeatAnalyzeWindowController.h"
#include "audioeditor/AEAudioEffectWindowController.h"
#include "audioeditor/AEEqualizerWindowController.h"
#include "audioeditor/AudioEditorProgressViews.h"
#include "audioeditor/AudioEditorRulerCell.h"
#include "audioeditor/AudioEditorToolbarLayout.h"
#include "base/TimeText.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/CNAlert.h"
#include "controls/DoubleStickSlider.h"
#include "controls/MainProgressSilder.h"
#include "controls/ScreenFit.h"
#include "controls/TitleColorButtons.h"
#include "controls/ModalRunner.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/VEHeaderItemAudioEditorViewController.h"
#include "util/ClockTips.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// Room that resourceFrame() reserves between the zoom buttons. The slider itself is later
// stretched over whatever gap the placed buttons leave, so its real width can differ.
constexpr double kScaleSliderWidth = 100.0;

// Seconds are clamped at zero and cut to whole milliseconds, not rounded: 1.2345 s is formatted
// from 1234 ms, and -0.5 s shows as zero.
QString TimeText(double seconds) {
    return QString::fromStdString(MsToTimeStringCs(static_cast<int64_t>(std::max(0.0, seconds) * 1000.0)));
}

// The clip object of the timeline, read on the GUI thread while it exists.
class TimelineAudioClipSource : public AudioEditorClip {
public:
    // Dereferences clip straight away, so it must not be null; MakeTimelineAudioClip() tests that
    // before it builds one. The block pointer is taken once here and not refreshed later.
    explicit TimelineAudioClipSource(TimelineClipMirror* clip) : clip_(clip), block_(clip->c_pointer()) {}
    // Tests clip_ and not block_: the raw pointer would still look valid after the timeline clip
    // is gone.
    BlockBase* c_pointer() const override { return clip_ != nullptr ? block_ : nullptr; }
    // A deleted clip, or one that is not a TimelineAVClip, fails the cast and gives an empty list.
    // Null entries are skipped, so the result can be shorter than the clip's own list.
    std::vector<Tag> tags() const override {
        std::vector<Tag> tags;
        if (const auto* media = qobject_cast<const TimelineAVClip*>(clip_.data())) {
            for (const auto& tag : media->tags()) {
                if (tag != nullptr) {
                    tags.push_back({tag->type(), tag->time()});
                }
            }
        }
        return tags;
    }
    // Climbs from clip to track to timeline to application. A missing link anywhere on the way
    // gives an empty path instead of a crash, for instance when the clip has been taken off its
    // track.
    QString projectBundlePath() const override {
        TimelineTrackMirror* track = clip_ != nullptr ? clip_->track() : nullptr;
        TimelineWrapper* timeline = track != nullptr ? track->timeline() : nullptr;
        VideoEditorAppWrapper* app = timeline != nullptr ? timeline->app() : nullptr;
        return app != nullptr ? app->projectBundlePath() : QString();
    }
    // In milliseconds, with 33 as the fallback when there is no clip data. exportAudio() scales it
    // by 0.001 and so compares the duration with 0.033 s in that case.
    int64_t allowedMinDuration() const override {
        const auto* data = qobject_cast<const TimelineClipData*>(clip_.data());
        return data != nullptr ? data->allowedMinDuration() : 33;
    }
    QString mediaFilePath() const override { return clip_ != nullptr ? clip_->mediaFilePath() : QString(); }
    // The clip's picture on the timeline (none for a clip without one).
    QImage thumb() const {
        const auto* data = qobject_cast<const TimelineClipData*>(clip_.data());
        return data != nullptr ? data->thumb() : QImage();
    }

private:
    // Becomes null by itself when the timeline deletes the clip, which is what the methods above
    // test. It does not keep the clip alive.
    QPointer<TimelineClipMirror> clip_;
    BlockBase* block_ = nullptr;
};

}  // namespace

// Gives no clip source when there is no clip or it has no block. Code in the controller therefore
// treats clip_ as something that may be null.
std::shared_ptr<AudioEditorClip> MakeTimelineAudioClip(TimelineClipMirror* clip) {
    if (clip == nullptr || clip->c_pointer() == nullptr) {
        return nullptr;
    }
    return std::make_shared<TimelineAudioClipSource>(clip);
}

// Reads the signs of the requested range, in seconds, as a choice of load option, and returns that
// option with the cut duration and the selection to show after loading. The selection returned has
// no negative length, whichever branch is taken.
LAudioEditorController::LoadPlan LAudioEditorController::PlanForRange(LRange r) {
    const double l = r.location;
    const double n = r.length;
    // Exactly zero for both means that no range was asked for. The empty selection makes
    // loadFileFinished() select the whole audio.
    if (l == 0.0 && n == 0.0) {
        return {0, 0.0, LMakeRange(0.0, 0.0)};
    }
    if (l < 0.0) {
        // With a negative location the selection starts at zero and the size of the location is
        // ignored. (-1, -2) gives a cut of 2 and the selection 0 to 2; (-1, 2) gives no cut and
        // the same selection.
        return n < 0.0 ? LoadPlan{1, -n, LMakeRange(0.0, -n)} : LoadPlan{1, 0.0, LMakeRange(0.0, n)};
    }
    // With a positive length the location is the selection's end, with a negative one its start.
    // (5, 2) gives a cut of 2 and the selection 3 to 5; (5, -2) gives no cut and the selection 5
    // to 7.
    return n < 0.0 ? LoadPlan{2, 0.0, LMakeRange(l, -n)} : LoadPlan{2, n, LMakeRange(l - n, n)};
}

// The caller's range is in milliseconds and is kept in seconds, the unit of the selection code:
// 1500 becomes 1.5. No child widget exists yet; windowDidLoad() creates them, so methods that can
// run earlier test their pointers.
LAudioEditorController::LAudioEditorController(std::shared_ptr<AudioEditorClip> clip, LRange rangeMs, QWidget* parent)
    : QDialog(parent), clip_(std::move(clip)), initSelection_(LMakeRange(rangeMs.location / 1000.0, rangeMs.length / 1000.0)) {
    setObjectName(QStringLiteral("LAudioEditorController"));
    resize(1000, 780);
}

// The manager and the waveform both hold a plain pointer back to this window. Both are cleared
// here so that neither can report to a window that is gone, and a load still in progress is
// cancelled first.
LAudioEditorController::~LAudioEditorController() {
    if (manager_ != nullptr) {
        if (!manager_->loaded()) {
            manager_->cancelLoadAudio();
        }
        manager_->setAgentWindowController(nullptr);
    }
    if (waveView_ != nullptr) {
        waveView_->setDelegate(nullptr);
    }
}

// Finds a button by the object name given to it in buildLayout(), or returns null. Many callers
// use the result without a test, so a button must not be renamed or dropped there without
// following its name through this class.
QPushButton* LAudioEditorController::button(const QString& objectName) const {
    for (QPushButton* b : buttons_) {
        if (b->objectName() == objectName) {
            return b;
        }
    }
    return nullptr;
}

// Creates every widget of the window once, called from windowDidLoad(). The order within buttons_
// does not matter for placement, because localizationDetailUpdate() works by object name; a new
// button needs a name of its own.
void LAudioEditorController::buildLayout() {
    setStyleSheet(QStringLiteral(
        "QDialog#LAudioEditorController { background: #262626; } QLabel { color: #d0d0d0; }"
        "QPushButton { padding: 3px 6px; min-width: 0px; font-size: 11px; }"
        "QWidget#separator { background: #3a3a3a; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    // The toolbars place their buttons themselves (localizationDetailUpdate).
    toolbarView_ = new QWidget(this);
    toolbarView_->setObjectName(QStringLiteral("toolbarView"));
    toolbarView_->setFixedHeight(44);
    column->addWidget(toolbarView_);
    // The two lambdas below capture this variable by reference. Pointing it at another bar later
    // redirects everything they add from then on.
    QWidget* bar = toolbarView_;
    const auto add = [&](const char* name, const char* title, auto slot) {
        auto* b = new QPushButton(LocalizedString(QString::fromLatin1(title)), bar);
        b->setObjectName(QString::fromLatin1(name));
        // Without focus on the buttons, Space and the other shortcuts reach the window's
        // keyPressEvent() instead of pressing the button clicked last.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, slot);
        buttons_.push_back(b);
        return b;
    };
    const auto separator = [&](const char* name) {
        auto* line = new QWidget(bar);
        line->setObjectName(QStringLiteral("separator"));
        // The style sheet finds separators by the shared object name, so the name that tells them
        // apart has to be kept in a property. Placement and separatorView() look there.
        line->setProperty("separatorName", QString::fromLatin1(name));
        line->setAttribute(Qt::WA_StyledBackground, true);
        separators_.push_back(line);
        return line;
    };
    add("undoButton", "Undo", [this] { undoAction(); });
    add("redoButton", "Redo", [this] { redoAction(); });
    add("deleteButton", "Delete", [this] { deleteAction(); });
    separator("opUndoRedoLine");
    add("analyzeButton", "Analyze", [this] { analyzeAudioBeat(); });
    add("selectAllButton", "Select All", [this] { selectAllAction(); });
    separator("opCenterLeftLine");
    add("audioDBIncrease", "Volume +", [this] { audioDb(true); });
    add("audioDBDecrease", "Volume -", [this] { audioDb(false); });
    add("audioFadeIn", "Fade In", [this] { audioFade(true); });
    add("audioFadeOut", "Fade Out", [this] { audioFade(false); });
    separator("opCenterMiddleLine");
    add("muteUnselectionButton", "Mute Others", [this] { muteSelection(false); });
    add("muteSelectionButton", "Mute", [this] { muteSelection(true); });
    separator("opCenterRightLine");
    add("equalizerButton", "Equalizer", [this] { updateSelectionAudioEqualizer(); });
    add("effectButton", "Effect", [this] { updateSelectionAudioEffect(); });
    add("lockButton", "Lock", [this] { lockButtonClicked(); })->setCheckable(true);
    add("exportButton", "Save", [this] { exportAudio(); });

    // The channel headers beside the waveform, level with its rows below the ruler.
    auto* editorRow = new QHBoxLayout;
    editorRow->setSpacing(0);
    column->addLayout(editorRow, 1);
    headerContainer_ = new QWidget(this);
    headerContainer_->setObjectName(QStringLiteral("headerContainer"));
    headerContainer_->setFixedWidth(120);
    headerColumnView_ = new HeaderColumnView(headerContainer_);
    headerColumnView_->setObjectName(QStringLiteral("headerColumnView"));
    headerColumnView_->setInsertButton(false);
    editorRow->addWidget(headerContainer_);
    waveView_ = new AudioEditorWaveView(this);
    editorRow->addWidget(waveView_, 1);
    // Scrolling is handled by this window instead, so that the channel headers move together with
    // the waveform and the kind of reload can be chosen by direction.
    waveView_->setReloadsOnScroll(false);
    for (QScrollBar* scrollBar : {waveView_->horizontalScrollBar(), waveView_->verticalScrollBar()}) {
        connect(scrollBar, &QScrollBar::valueChanged, this, [this] { scrollViewDidLiveScrollNotification(); });
    }

    // The play-head's place in the whole audio, then the time and selection texts and the transport.
    playProgressSlider_ = new MainProgressSilder(this);
    playProgressSlider_->setObjectName(QStringLiteral("playProgressSlider"));
    playProgressSlider_->setFixedHeight(16);
    playProgressSlider_->setMinValue(0.0);
    playProgressSlider_->setMaxValue(100.0);
    playProgressSlider_->setBarColor(QColor(0x4a, 0x4a, 0x4a));
    playProgressSlider_->setKnobColor(NSColorFromHex(QStringLiteral("0x62f58a")));
    // The slider reports whether more moves follow, while seekToPlay() expects whether the gesture
    // has ended, hence the negation.
    playProgressSlider_->setContinuesAction([this](double value, bool continues) { seekToPlay(value, !continues); });
    column->addWidget(playProgressSlider_);
    auto* status = new QHBoxLayout;
    column->addLayout(status);
    playProgressLabel_ = new QLabel(TimeText(0.0), this);
    playProgressLabel_->setObjectName(QStringLiteral("playProgressLabel"));
    totalDurationLabel_ = new QLabel(TimeText(0.0), this);
    totalDurationLabel_->setObjectName(QStringLiteral("totalDurationLabel"));
    ExplainClock(playProgressLabel_, ClockLastField::Hundredths);
    ExplainClock(totalDurationLabel_, ClockLastField::Hundredths);
    selectionInfoLabel_ = new QLabel(this);
    selectionInfoLabel_->setObjectName(QStringLiteral("selectionInfoLabel"));
    selectionInfoLabel_->hide();
    selectionIconView_ = new QLabel(QStringLiteral("\u2194"), this);
    selectionIconView_->setObjectName(QStringLiteral("selectionIconView"));
    selectionIconView_->hide();
    status->addWidget(playProgressLabel_);
    status->addWidget(new QLabel(QStringLiteral("/"), this));
    status->addWidget(totalDurationLabel_);
    status->addSpacing(16);
    status->addWidget(selectionIconView_);
    status->addWidget(selectionInfoLabel_, 1);
    levelView_ = new LGrandientDotLevelView(this);
    levelView_->setObjectName(QStringLiteral("audioLevelView"));
    levelView_->setFixedSize(110, 24);
    levelView_->setStartColor(NSColorFromHex(QStringLiteral("0x2afd7e")));
    levelView_->setMiddleColor(NSColorFromHex(QStringLiteral("0xf5e14b")));
    levelView_->setEndColor(NSColorFromHex(QStringLiteral("0xec3c39")));
    levelView_->setDirection(2);
    status->addWidget(levelView_);

    transportView_ = new QWidget(this);
    transportView_->setObjectName(QStringLiteral("transportView"));
    transportView_->setFixedHeight(44);
    column->addWidget(transportView_);
    // From here on the add and separator lambdas put their widgets on the transport bar.
    bar = transportView_;
    add("playButton", "Play", [this] { startPlay(); })->setCheckable(true);
    add("playSelectionButton", "Play Sel.", [this] { startPlaySelection(); });
    add("skipPlaySelectionButton", "Play Outside", [this] { startPlaySkipSelection(); });
    add("stopButton", "Stop", [this] { stopPlay(); });
    add("prevFrameButton", "<", [this] { prevSecond(); });
    add("nextFrameButton", ">", [this] { nextSecond(); });
    separator("playbackLine");
    add("insertBeatPointButton", "Add Marker", [this] { beatPointOperation(true); });
    add("removeBeatPointButton", "Delete Marker", [this] { beatPointOperation(false); });
    add("fitSelectionButton", "Fit Sel.", [this] { fitSelectionTime(); });
    add("fitTrackButton", "Fit", [this] { fitTimeline(); });
    add("scaleDownButton", "-", [this] { updateScaleValue(false); });
    add("scaleUpButton", "+", [this] { updateScaleValue(true); });
    scaleSlider_ = new QSlider(Qt::Horizontal, bar);
    scaleSlider_->setObjectName(QStringLiteral("scaleSlider"));
    // The steps are whole percents of zoom. Code that moves this slider to follow the ruler blocks
    // its signals, since valueChanged would otherwise send the rounded value back and change the
    // zoom again.
    scaleSlider_->setRange(0, 100);
    scaleSlider_->setFocusPolicy(Qt::NoFocus);
    // A drag sends every step with more to come, its release (and a click or key step) the last.
    connect(scaleSlider_, &QSlider::valueChanged, this,
            [this](int value) { updateScaleValueWithSlider(value, !scaleSlider_->isSliderDown()); });
    connect(scaleSlider_, &QSlider::sliderReleased, this,
            [this] { updateScaleValueWithSlider(scaleSlider_->value(), true); });

    // The progress overlay: a nearly transparent cover with a dark rounded panel in its middle.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("progressOverlay"));
    overlay_->setAttribute(Qt::WA_StyledBackground, true);
    overlay_->setStyleSheet(QStringLiteral("QWidget#progressOverlay { background: rgba(0, 0, 0, 13); }"));
    panel_ = new QWidget(overlay_);
    panel_->setObjectName(QStringLiteral("progressPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    panel_->setStyleSheet(QStringLiteral("QWidget#progressPanel { background: #2b2b2b; border-radius: 10px; }"));
    panel_->resize(200, 200);
    overlay_->hide();
}

// At a window width of 1000 with margins of 8 on both sides this gives 984.
double LAudioEditorController::toolbarWidth() const {
    // The bars span the window within its margins (also before the layout has sized them).
    const QMargins m = layout() != nullptr ? layout()->contentsMargins() : QMargins();
    return std::max(0, width() - m.left() - m.right());
}

// Gives the starting rectangle, in the bar's own coordinates, that LayoutToolbars() works from. At
// a bar width of 984 without shifts the middle separator starts at 492 and the playback separator
// at 443, which is 442.8 rounded. Names without a rule of their own start at the left edge, 44
// wide.
QRectF LAudioEditorController::resourceFrame(const QString& name, double middleShift, double playbackShift) const {
    // Where the window's layout puts its buttons and separators before the rules place them. The
    // middle and playback separators stand at a half and 0.45 of the width, moved right when the
    // rows before them would not fit.
    const double w = toolbarWidth();
    const double middle = std::round(w / 2.0 + middleShift);
    const double playback = std::round(w * 0.45 + playbackShift);
    if (name == QLatin1String("opCenterMiddleLine")) {
        return {middle, 10.0, 1.0, 24.0};
    }
    if (name == QLatin1String("playbackLine")) {
        return {playback, 10.0, 1.0, 24.0};
    }
    // Has to come after the test for opCenterMiddleLine, whose name also begins with these two
    // letters and would otherwise be put at the left edge.
    if (name.startsWith(QLatin1String("op"))) {
        return {0.0, 10.0, 1.0, 24.0};
    }
    if (name == QLatin1String("undoButton")) {
        return {0.0, 0.0, 44.0, 44.0};
    }
    // The zoom slider (kScaleSliderWidth) stands between the zoom buttons.
    if (name == QLatin1String("scaleUpButton")) {
        // At a width of 984 the zoom-in button starts at 940 and the zoom-out button at 796. The
        // latter ends at 840, which leaves exactly 100 for the slider.
        return {w - 44.0, 0.0, 44.0, 44.0};
    }
    if (name == QLatin1String("scaleDownButton")) {
        return {w - 88.0 - kScaleSliderWidth, 0.0, 44.0, 44.0};
    }
    if (name == QLatin1String("fitSelectionButton")) {
        return {w - 88.0 - kScaleSliderWidth - 5.0 - 200.0, 0.0, 44.0, 44.0};
    }
    return {0.0, 0.0, 44.0, 44.0};
}

// Places both button rows by hand in up to two passes: the first with the separators in their
// normal places, the second with them moved right if the first made rows collide. It runs after
// the titles are localized and again on every resize, because both titles and width decide the
// result.
void LAudioEditorController::localizationDetailUpdate() {
    // A resize can arrive before buildLayout() has made the bars.
    if (toolbarView_ == nullptr) {
        return;
    }
    std::map<QString, double> fitted;
    for (QPushButton* b : buttons_) {
        fitted[b->objectName()] = b->sizeHint().width();
    }
    // The play button reads Pause while playing: it keeps room for the longer of its two titles.
    if (QPushButton* play = button(QStringLiteral("playButton"))) {
        // The two titles are put on the button just to measure them, and the shown one is restored
        // afterwards. Thus a change of face while playing needs no new layout.
        const QString shown = play->text();
        for (const QString& title : {QStringLiteral("Play"), QStringLiteral("Pause")}) {
            play->setText(LocalizedString(title));
            fitted[play->objectName()] = std::max(fitted[play->objectName()], double(play->sizeHint().width()));
        }
        play->setText(shown);
    }
    // Builds fresh starting rectangles for the given shifts and runs the placement rules over
    // them. The name hides QWidget::layout() inside this method.
    const auto layout = [&](double middleShift, double playbackShift) {
        std::map<QString, QRectF> frames;
        for (QPushButton* b : buttons_) {
            frames[b->objectName()] = resourceFrame(b->objectName(), middleShift, playbackShift);
        }
        for (QWidget* line : separators_) {
            const QString name = line->property("separatorName").toString();
            frames[name] = resourceFrame(name, middleShift, playbackShift);
        }
        return aetoolbar::LayoutToolbars(frames, fitted);
    };
    std::map<QString, QRectF> placed = layout(0.0, 0.0);
    // Long titles: the edit row must not run into the undo row (which ends with the analysis
    // button), nor the transport out of the window.
    const double editOverlap =
        placed[QStringLiteral("analyzeButton")].right() + 8.0 - placed[QStringLiteral("selectAllButton")].x();
    const double transportOverlap = -placed[QStringLiteral("playButton")].x();
    // Suppose Analyze ends at 420 and Select All starts at 400: the overlap with the gap of 8 is
    // 28, so the middle separator moves 28 to the right. A row that already fits has a value of
    // zero or less and is clamped to no shift.
    if (editOverlap > 0.0 || transportOverlap > 0.0) {
        placed = layout(std::max(0.0, editOverlap), std::max(0.0, transportOverlap));
    }
    // at() throws for an absent name, so the map returned by LayoutToolbars() must hold every
    // button and separator that was put in.
    for (QPushButton* b : buttons_) {
        QRectF r = placed.at(b->objectName());
        r.setHeight(44.0);
        b->setGeometry(r.toRect());
    }
    for (QWidget* line : separators_) {
        line->setGeometry(placed.at(line->property("separatorName").toString()).toRect());
    }
    if (scaleSlider_ != nullptr) {
        const QRect down = button(QStringLiteral("scaleDownButton"))->geometry();
        const QRect up = button(QStringLiteral("scaleUpButton"))->geometry();
        // QRect::right() is the last pixel inside the rectangle, hence the ones. With zoom-out at
        // 796 to 839 and zoom-in at 940, the slider starts at 840 and is 100 wide; if the buttons
        // meet, its width stops at zero.
        scaleSlider_->setGeometry(down.right() + 1, 12, std::max(0, up.x() - down.right() - 1), 20);
    }
    // Lock and save stay at the toolbar's right end.
    const double w = toolbarWidth();
    QPushButton* save = button(QStringLiteral("exportButton"));
    QPushButton* lock = button(QStringLiteral("lockButton"));
    const double saveWidth = std::max(44, save->sizeHint().width());
    const double lockWidth = std::max(44, lock->sizeHint().width());
    // Replaces the place the rules gave to save and lock. They are laid from the right edge
    // inwards, save first, each as wide as its title but at least 44.
    save->setGeometry(QRectF(w - saveWidth, 0.0, saveWidth, 44.0).toRect());
    lock->setGeometry(QRectF(w - saveWidth - lockWidth, 0.0, lockWidth, 44.0).toRect());
    // The window is kept wide enough for the processing row before lock and save, and for the marks
    // before the zoom buttons.
    const double toolbarShort =
        placed[QStringLiteral("effectButton")].right() + 8.0 - (w - saveWidth - lockWidth);
    const double transportShort = placed[QStringLiteral("removeBeatPointButton")].right() + 8.0 -
                                  std::min(placed[QStringLiteral("fitSelectionButton")].x(),
                                           placed[QStringLiteral("fitTrackButton")].x());
    // Widening by d moves the processing row (from the middle) d / 2 away from lock and save, and
    // the marks (from 0.45 of the width) 0.55 d away from the zoom row.
    const double shortBy = std::max(toolbarShort / 0.5, transportShort / 0.55);
    // Raising the minimum above the current width makes Qt resize the window, which leads back
    // into this method through resizeEvent() with room enough. The minimum is not lowered again
    // here when titles become shorter.
    if (shortBy > 0.0) {
        setMinimumWidth(width() + static_cast<int>(std::ceil(shortBy)));
    }
}

// Builds the window on the first call and does nothing on later ones, with waveView_ as the sign
// that it exists. The layout must come first, since loadProperties() uses the panel, the save
// button and the waveform.
void LAudioEditorController::windowDidLoad() {
    if (waveView_ != nullptr) {
        return;
    }
    buildLayout();
    quitType_ = kPlainClose;
    loadProperties();
    levelView_->setMono(true);
    levelView_->setLeftLevel(0);
    button(QStringLiteral("playButton"))->setChecked(false);
    updateSelectionRelatedButtonState();
    // There is no edit to step through yet. Afterwards these two follow the codes passed to
    // updateUndoRedoStatus().
    button(QStringLiteral("undoButton"))->setEnabled(false);
    button(QStringLiteral("redoButton"))->setEnabled(false);
    LocalizeControlsInView(this, true);
    // Comes after the localization because the widths of the translated titles decide the places.
    localizationDetailUpdate();
}

// Connects a new manager to the window and the waveform. An earlier manager is detached before it
// is let go, so that a late report from it cannot reach the window. Progress then arrives in
// displayLoadProgress() and the outcome in loadFileFinished().
void LAudioEditorController::loadProperties() {
    setWindowTitle(LocalizedString(QStringLiteral("Audio Editor")));
    if (manager_ != nullptr) {
        manager_->setAgentWindowController(nullptr);
        manager_.reset();
    }
    const LoadPlan plan = PlanForRange(initSelection_);
    // From here on the member holds the selection to show after loading and no longer the range
    // the caller passed.
    initSelection_ = plan.selection;
    // The ring shows from the start, so a slow start is visible and can be cancelled.
    auto* ring = new AECircleProgressView(panel_);
    ring->setObjectName(QStringLiteral("loadProgressView"));
    ring->resize(200, 200);
    ring->setProgressLineWidth(10);
    ring->setForegroundColor(NSColorFromHex(QStringLiteral("0x62f58a")));
    // The guarded pointer turns a cancel that arrives after the window is gone into a no-op.
    ring->setCancelAction([self = QPointer<LAudioEditorController>(this)] {
        if (self != nullptr) {
            self->cancelLoad();
        }
    });
    loadProgressView_ = ring;
    showProgressPanel(ring);
    // Stays off until loadFileFinished() has audio to save.
    button(QStringLiteral("exportButton"))->setEnabled(false);
    manager_ = LWaveManager::create(clip_, plan.cutDuration, plan.option);
    manager_->setAgentWindowController(this);
    waveView_->setWaveManager(manager_);
    waveView_->setDelegate(this);
}

// Shows one ring on the shared panel and hides the others, so that a load ring and an effect ring
// cannot lie on top of each other.
void LAudioEditorController::showProgressPanel(AECircleProgressView* ring) {
    for (QObject* child : panel_->children()) {
        if (auto* view = qobject_cast<AECircleProgressView*>(child); view != nullptr && view != ring) {
            view->hide();
        }
    }
    ring->show();
    // Needed on repeated use: analyzeAubioMarksFinished() hides the panel separately from the
    // cover.
    panel_->show();
    layoutOverlay();
    overlay_->show();
    overlay_->raise();
    // Runs last because it reads whether the cover and the panel are hidden, and turns the
    // selection commands off while both are up.
    updateSelectionRelatedButtonState();
}

// Hides the cover and leaves the button states alone. Callers bring those up to date afterwards,
// once the cover no longer counts as shown.
void LAudioEditorController::hideProgressPanel() {
    overlay_->hide();
}

// The cover fills the window and the panel sits in its middle: in a window of 1000 by 780 the
// panel of 200 by 200 goes to (400, 290).
void LAudioEditorController::layoutOverlay() {
    if (overlay_ == nullptr) {
        return;
    }
    overlay_->setGeometry(rect());
    panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
}

void LAudioEditorController::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The rows re-anchor at the separators of the new width.
    localizationDetailUpdate();
    windowDidResizeNotification();
}

// The window is built before it is centred, since building can raise its minimum width. An opener
// at x 100 that is 1400 wide puts a window of 1000 at x 300. The fit to the screen comes last so
// that it can correct that place.
void LAudioEditorController::showWindow(QWidget* opener) {
    windowDidLoad();
    if (opener != nullptr) {
        const QRect frame = opener->frameGeometry();
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
    }
    FitWindowToScreen(this);
    CurrentModalRunner().runModal(*this);
}

// Returns mark times in seconds: the custom marks in the manager's order, then the analysis marks
// by time. The list as a whole is therefore not sorted. With custom marks at 2.0 and 1.0 and
// analysed ones at 1.0, 3.0 and 3.0, the result is 2.0, 1.0, 3.0.
std::vector<double> LAudioEditorController::audioClipTags() const {
    std::vector<double> times;
    if (manager_ != nullptr) {
        for (const auto& mark : manager_->manulMarksArray()) {
            times.push_back(mark->markTime());
        }
    }
    // The marks of the analysis shown are the user's too: they go with the clip after the user
    // marks, in time order, once each and never twice at a user mark's time.
    if (waveView_ != nullptr && manager_ != nullptr &&
        (manager_->editorFlag() & LWaveManager::kAnalysisMarks) != 0) {
        std::vector<double> analysed = waveView_->shownAubioMarkTimes();
        std::sort(analysed.begin(), analysed.end());
        // Fixes where the custom marks end before the list grows. Analysed times are searched for
        // among those; a repeat among the analysed ones is found by looking at the last entry
        // alone, which works because they are sorted. Times are compared exactly.
        const size_t custom = times.size();
        for (const double t : analysed) {
            const bool taken = std::find(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(custom), t) !=
                                   times.begin() + static_cast<std::ptrdiff_t>(custom) ||
                               (times.size() > custom && times.back() == t);
            if (!taken) {
                times.push_back(t);
            }
        }
    }
    return times;
}

// ---- loading ----

void LAudioEditorController::displayLoadProgress(double percent) {
    if (loadProgressView_ != nullptr) {
        overlay_->show();
        // The load ring does not run backwards: a report of 40 after one of 55 leaves it at 55.
        loadProgressView_->setProgress(std::max(percent, loadProgressView_->progress()));
    }
    button(QStringLiteral("exportButton"))->setEnabled(false);
}

// On failure it reports and closes; on success it takes the window from loading to editing. The
// cover goes before the selection is applied, because the selection commands stay disabled while
// it is up.
void LAudioEditorController::loadFileFinished(bool ok) {
    if (!ok) {
        // The window has nothing to edit: it says which file could not be read and closes.
        const QString file = clip_ != nullptr ? QFileInfo(clip_->mediaFilePath()).fileName() : QString();
        const QString reason = manager_ != nullptr ? manager_->loadFailureText() : QString();
        alert(LocalizedString(QStringLiteral("The audio of \"%1\" cannot be opened.")).arg(file),
              reason.isEmpty() ? QString() : reason);
        // Skips the questions of windowShouldClose(), as no edit can exist yet.
        closeDirectly();
        return;
    }
    // Opens exportAudio(), and lets applyEffectResult() enable the save button again after an
    // effect.
    loaded_ = true;
    if (loadProgressView_ != nullptr) {
        loadProgressView_->deleteLater();
        loadProgressView_ = nullptr;
    }
    hideProgressPanel();
    // The frame is set up for the loaded audio before the headers and the zoom, which both take
    // sizes from the waveform.
    waveView_->calculateFrame();
    setupHeaderView();
    fitTimeline();
    updateTimeLabel(0.0);
    totalDurationLabel_->setText(TimeText(manager_->duration()));
    // Also true for a request such as (-1, 0), which PlanForRange() turns into an empty selection
    // at zero.
    if (initSelection_.location == 0.0 && initSelection_.length == 0.0) {
        selectAllAction();
    } else {
        // Uses the same path as a selection made on the waveform, with seek set, so that the
        // play-head and the time label move to its start.
        audioEditorWaveViewSelectRange(waveView_, initSelection_, true);
    }
    button(QStringLiteral("exportButton"))->setEnabled(true);
}

// Also reached from the cross on the load ring. The manager is stopped first, then the window
// closes without asking.
void LAudioEditorController::cancelLoad() {
    if (manager_ != nullptr) {
        manager_->cancelLoadAudio();
    }
    closeDirectly();
}

// ---- closing ----

bool LAudioEditorController::windowShouldClose() {
    // Before loading is complete there is nothing to save, so the load is cancelled and the close
    // is allowed without a question.
    if (manager_ == nullptr || !manager_->loaded()) {
        if (manager_ != nullptr) {
            manager_->cancelLoadAudio();
        }
        return true;
    }
    if (exportSheet_ != nullptr) {
        return false;  // the export sheet is open: its Cancel ends it first
    }
    // A user who has already chosen Don't Save is not asked a second time.
    if (manager_->dataChangedAlertDisplay() && quitType_ != kDiscard) {
        // Don't Save closes now; Save closes once the export has finished.
        return showAlert();
    }
    switch (quitType_) {
        case kPlainClose:
        case kDiscard:
            return true;
        // A save counts as done only when the path that exportFileFinished() stored names a file
        // that exists on disk.
        case kSaveByExport:
            return !exportedFile_.isEmpty() && QFileInfo::exists(exportedFile_);
        default:
            return exported_;
    }
}

// Returns whether the window may close now. The codes follow the order of the titles: 1000 is
// Save, 1001 is Cancel, and any other answer is taken as Don't Save.
bool LAudioEditorController::showAlert() {
    const int answer = ask(LocalizedString(QStringLiteral("Do you want to save the changes you made to the clip?")),
                           LocalizedString(QStringLiteral("Your changes will be lost if you don't save them.")),
                           {LocalizedString(QStringLiteral("Save")), LocalizedString(QStringLiteral("Cancel")),
                            LocalizedString(QStringLiteral("Don't Save"))});
    if (answer == 1000) {
        quitType_ = kSaveByExport;
        exportAudio();
        // Refuses this close because the export has only been started. exportFileFinished() closes
        // the window when the file is there; if the export fails, the window stays open with its
        // edits.
        return false;
    }
    if (answer == 1001) {
        return false;
    }
    quitType_ = kDiscard;
    return true;
}

// Closes without consulting windowShouldClose(). A choice to discard is kept; any other type is
// reset to a plain close, so a pending save does not linger.
void LAudioEditorController::closeDirectly() {
    if (quitType_ != kDiscard) {
        quitType_ = kPlainClose;
    }
    closingByController_ = true;
    close();
}

// The inherited version would end the dialog at once and so skip the question about unsaved
// changes. Going through close() leads to closeEvent() instead.
void LAudioEditorController::reject() {
    // Escape: the close control's rules.
    close();
}

// Common end of the close paths. closingByController_ marks a close that the code has already
// decided on; any other request must pass windowShouldClose() or is ignored.
void LAudioEditorController::closeEvent(QCloseEvent* event) {
    if (!closingByController_ && !windowShouldClose()) {
        event->ignore();
        return;
    }
    // Good for one close only, so a later request is tested again.
    closingByController_ = false;
    event->accept();
    finishClose();
}

// Stops outstanding work and ends the modal run; closed_ makes a second call do nothing. The
// dialog result tells the opener whether an export succeeded: accepted if so, rejected otherwise.
void LAudioEditorController::finishClose() {
    if (closed_) {
        return;
    }
    closed_ = true;
    if (manager_ != nullptr) {
        if (!manager_->loaded()) {
            manager_->cancelLoadAudio();
        }
        // The engine's stop is synchronous: the output has stopped when it returns.
        if (manager_->isPlaying()) {
            manager_->stopPlay();
        }
    }
    if (exportSheet_ != nullptr) {
        // Hiding the sheet does not emit its rejected signal, so this does not run the cancel
        // handler attached to it.
        exportSheet_->hide();
        exportSheet_->deleteLater();
    }
    done(exported_ ? QDialog::Accepted : QDialog::Rejected);
}

// Shows a modal question and returns the service's code for the button chosen. Callers depend on
// the order of the titles they pass, since they compare the result with 1000 and 1001.
int LAudioEditorController::ask(const QString& message, const QString& informative,
                                const std::vector<QString>& buttons) {
    std::vector<std::string> titles;
    for (const QString& b : buttons) {
        titles.push_back(b.toStdString());
    }
    // An empty part is left out together with its line break, so displayerAubioMarkWillRemoved(),
    // which passes no message, does not get a blank first line.
    const std::string text = informative.isEmpty() ? message.toStdString()
                             : message.isEmpty()   ? informative.toStdString()
                                                   : message.toStdString() + "\n" + informative.toStdString();
    CNAlertService panel;
    // A service set from outside takes the place of the standard panel, which makes it possible to
    // answer these questions without a visible dialog.
    AlertService& service = alerts_ != nullptr ? *alerts_ : static_cast<AlertService&>(panel);
    return service.RunModal(text, titles);
}

void LAudioEditorController::alert(const QString& message, const QString& informative) {
    ask(message, informative, {LocalizedString(QStringLiteral("OK"))});
}

void LAudioEditorController::cannotApplyAlert() {
    alert(LocalizedString(QStringLiteral("Warning")), LocalizedString(QStringLiteral("Cannot apply because of duration Error.")));
}

// ---- export ----

void LAudioEditorController::exportAudio() {
    if (manager_ == nullptr || !loaded_ || exportSheet_ != nullptr) {
        return;  // nothing loaded, or an export runs (its sheet is open)
    }
    // Converts the clip's limit from milliseconds: 33 becomes 0.033 s, and audio shorter than that
    // is turned down with an alert. Without a clip the limit is zero.
    const double minimum = clip_ != nullptr ? static_cast<double>(clip_->allowedMinDuration()) * 0.001 : 0.0;
    if (manager_->duration() < minimum) {
        cannotApplyAlert();
        return;
    }
    // The type is set before the export starts because exportFileFinished() reads it to decide
    // whether to close. The former value is kept for the cases where no export begins.
    const int previous = quitType_;
    quitType_ = kSaveByExport;
    if (manager_->isPlaying()) {
        manager_->stopPlay();
    }
    switch (manager_->applyExport()) {
        case LWaveManager::ExportStart::Started:
            // Must be set before the first progress call, which returns at once while no export is
            // running.
            exportRunning_ = true;
            displayExportProgress(0.0);
            break;
        case LWaveManager::ExportStart::Unchanged:
            break;  // the manager closed the window
        case LWaveManager::ExportStart::NoProjectFolder:
            // Undoes the change above. When showAlert() led here the former value is already
            // kSaveByExport, and restoring that would leave a save pending that never started, so
            // a plain close is used.
            quitType_ = previous == kSaveByExport ? kPlainClose : previous;
            alert(LocalizedString(QStringLiteral("Save the project first.")), QString());
            break;
        case LWaveManager::ExportStart::Refused:
            quitType_ = previous == kSaveByExport ? kPlainClose : previous;
            alert(LocalizedString(QStringLiteral("The audio cannot be exported now.")), QString());
            break;
    }
}

void LAudioEditorController::displayExportProgress(double percent) {
    // Drops progress that is still on its way when the export has been cancelled or has ended;
    // otherwise it would open the sheet again.
    if (!exportRunning_) {
        return;
    }
    // The sheet is made at the first report and reused for the later ones.
    if (exportSheet_ == nullptr) {
        auto* sheet = new QDialog(this, Qt::Sheet);
        sheet->setObjectName(QStringLiteral("exportSheet"));
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setFixedSize(300, 150);
        auto* view = new AEExportProgressView(sheet);
        view->setObjectName(QStringLiteral("exportProgressView"));
        view->setGeometry(0, 0, 300, 150);
        connect(view->cancelButton(), &QPushButton::clicked, this, [this] { cancelExport(); });
        // The sheet's own close control cancels too.
        connect(sheet, &QDialog::rejected, this, [this] {
            // endExportSheet() clears the pointer before it hides the sheet, so an end brought
            // about by the code is not mistaken for a cancel by the user.
            if (exportSheet_ != nullptr && manager_ != nullptr) {
                cancelExport();
            }
        });
        sheet->move(mapToGlobal(QPoint((width() - 300) / 2, (height() - 150) / 2)));
        exportSheet_ = sheet;
        exportProgressView_ = view;
        sheet->show();
    }
    // Keeps the highest value shown so far, so the bar does not jump back.
    exportProgressView_->setProgress(std::max(percent, exportProgressView_->progress()));
}

void LAudioEditorController::endExportSheet() {
    if (exportSheet_ != nullptr) {
        QDialog* sheet = exportSheet_;
        // Cleared before the sheet is hidden, so that anything triggered by the hiding already
        // finds no export sheet. The object is deleted later because this can run inside a signal
        // of the sheet itself.
        exportSheet_ = nullptr;
        exportProgressView_ = nullptr;
        sheet->hide();
        sheet->deleteLater();
    }
}

void LAudioEditorController::exportFileFinished(const QString& path, bool ok) {
    // A result of an export the user cancelled meanwhile changes nothing: the window keeps its edits
    // and hands back nothing.
    if (!exportRunning_) {
        return;
    }
    // Cleared before the sheet goes, so that a late progress report cannot bring it back.
    exportRunning_ = false;
    endExportSheet();
    if (!ok) {
        // The edits stay; the engine removed what it had written.
        exported_ = false;
        exportedFile_.clear();
        if (quitType_ == kSaveByExport) {
            // The failed save is forgotten, so the next attempt to close asks about the changes
            // again.
            quitType_ = kPlainClose;
            alert(LocalizedString(QStringLiteral("The edited audio could not be saved.")),
                  LocalizedString(QStringLiteral("The audio file could not be written to the project folder.")));
        }
        return;
    }
    exported_ = true;
    exportedFile_ = path;
    if (quitType_ == kSaveByExport) {
        if (manager_ != nullptr) {
            manager_->stopPlay();
        }
        // The file is written, so the window closes without going through windowShouldClose(),
        // which would consult the manager about changes once more.
        closingByController_ = true;
        close();
    }
}

// The flag drops first: if the manager delivers a result while it cancels, exportFileFinished()
// ignores it. The window stays open with its edits.
void LAudioEditorController::cancelExport() {
    exportRunning_ = false;
    if (manager_ != nullptr) {
        manager_->cancelExport();
    }
    quitType_ = kPlainClose;
    endExportSheet();
}

// ---- effects and analysis ----

AEAudioEffectWindowController* LAudioEditorController::audioEffectWindowController() const {
    return audioEffectWindowController_;
}

AEEqualizerWindowController* LAudioEditorController::equalizerWindowController() const {
    return equalizerWindowController_;
}

AEAudioBeatAnalyzeWindowController* LAudioEditorController::beatWindowController() const {
    return beatWindowController_;
}

// Centres a subwindow over the editor in screen coordinates. With the editor at (100, 50) sized
// 1000 by 780, a frame of 600 by 400 goes to (300, 240).
QPoint LAudioEditorController::calculateSubwindowOrigin(const QRect& frame) const {
    const QRect editor = frameGeometry();
    return {editor.x() + (editor.width() - frame.width()) / 2, editor.y() + (editor.height() - frame.height()) / 2};
}

// Opens the effect window for the current selection. The window is created once and kept, so
// whatever may have changed since the last time is handed to it again on each opening: selection,
// presets, the need for a warning, and the picture.
void LAudioEditorController::updateSelectionAudioEffect() {
    if (manager_ == nullptr) {
        return;
    }
    if (manager_->isPlaying()) {
        manager_->pausePlay();
    }
    const LRange selection = waveView_->selectedRange();
    if (audioEffectWindowController_ == nullptr) {
        auto* window = new AEAudioEffectWindowController(QStringLiteral("AEAudioEffectWindowController"), manager_,
                                                         selection, this);
        window->setAlertService(alerts_);
        audioEffectWindowController_ = window;
    }
    AEAudioEffectWindowController* window = audioEffectWindowController_;
    // With analysis marks on the waveform the window is told to ask before it applies anything, in
    // line with displayerAubioMarkWillRemoved() for the editor's own commands.
    window->setAlertBeforeApply(waveView_->hasAubioMarks());
    window->updateEQPresetResources(audioEffectList_);
    window->updateSelectionRange(selection);
    // The clip's picture reaches the window on the next turn of the event loop (inside its run).
    QImage picture = thumbnail_;
    if (picture.isNull()) {
        if (const auto* source = dynamic_cast<const TimelineAudioClipSource*>(clip_.get())) {
            picture = source->thumb();
        }
    }
    // The window is the timer's context, so the call is dropped if the window is destroyed first.
    // The picture is captured by value because the local is gone by then.
    QTimer::singleShot(0, window, [window, picture] { window->updateThumbnail(picture); });
    window->move(calculateSubwindowOrigin(window->frameGeometry()));
    window->showWindow();
}

// Refused during loading. The window is created on first use with the editor as its parent and
// reused later, so it keeps the manager it was given then.
void LAudioEditorController::updateSelectionAudioEqualizer() {
    if (manager_ == nullptr || manager_->isLoading()) {
        return;
    }
    if (equalizerWindowController_ == nullptr) {
        auto* window = new AEEqualizerWindowController(this);
        window->setWaveManager(manager_);
        equalizerWindowController_ = window;
    }
    equalizerWindowController_->showWindow(this);
}

// The marks found come back through analyzeAubioMarksFinished(), followed by applyEffectResult(),
// which takes the cover away.
void LAudioEditorController::analyzeAudioBeat() {
    if (manager_ == nullptr || manager_->isLoading()) {
        return;
    }
    if (beatWindowController_ == nullptr) {
        auto* window = new AEAudioBeatAnalyzeWindowController(this);
        window->setWaveManager(manager_);
        beatWindowController_ = window;
    }
    beatWindowController_->showWindow(this);
}

void LAudioEditorController::applyEffectProgress(double percent) {
    if (effectProgressView_ == nullptr) {
        // The first report puts the ring up over the editor; its cross stops the work.
        auto* ring = new AECircleProgressView(panel_);
        ring->setObjectName(QStringLiteral("effectProgressView"));
        ring->resize(200, 200);
        ring->setForegroundColor(NSColorFromHex(QStringLiteral("0x62f58a")));
        ring->setCancelAction([self = QPointer<LAudioEditorController>(this)] {
            if (self != nullptr) {
                self->stopApplyEffect();
            }
        });
        effectProgressView_ = ring;
        showProgressPanel(ring);
    }
    // The ring follows every report, a smaller one too.
    button(QStringLiteral("exportButton"))->setEnabled(false);
    // Unlike the load and export displays, this one can fall.
    effectProgressView_->setProgress(percent);
}

// One ring serves both effects and analysis and does not know which of them is running, so both
// are told to stop.
void LAudioEditorController::stopApplyEffect() {
    if (manager_ != nullptr) {
        manager_->cancelAudioEffectApply();
        manager_->abortAubioAnalyze();
    }
}

// Ends an effect as well as an analysis. After an analysis the ring has already been removed,
// hence the null test. The cover is hidden before the button states are worked out, as they depend
// on it.
void LAudioEditorController::applyEffectResult(bool ok) {
    if (effectProgressView_ != nullptr) {
        effectProgressView_->hide();
        effectProgressView_->deleteLater();
        effectProgressView_ = nullptr;
    }
    hideProgressPanel();
    if (ok) {
        // A change that took effect can alter both samples and channel settings, so the headers
        // are refreshed along with the waveform. After a failure a plain redraw is enough.
        updateWaveForm();
    } else {
        waveView_->reloadWaveForm(false);
    }
    button(QStringLiteral("exportButton"))->setEnabled(loaded_);
    updateSelectionRelatedButtonState();
}

// Each of the three detectors reports its own success, so a failed one does not discard the marks
// of the others.
void LAudioEditorController::analyzeAubioMarksFinished(bool onsetOk, const AudioMarkInfoList& onsets, bool beatOk,
                                                       const AudioMarkInfoList& beats, bool quietOk,
                                                       const AudioMarkInfoList& quiets) {
    // The earlier analysis goes in any case: if all three detectors fail, no analysis marks are
    // left.
    waveView_->clearAllAubioMarks();
    if (onsetOk) {
        waveView_->appendBeatMarks(onsets);
    }
    if (beatOk) {
        waveView_->appendBeatMarks(beats);
    }
    if (quietOk) {
        waveView_->appendBeatMarks(quiets);
    }
    // The ring goes with the results; the cover goes with the result report that follows.
    if (effectProgressView_ != nullptr) {
        effectProgressView_->hide();
        effectProgressView_->deleteLater();
        effectProgressView_ = nullptr;
    }
    // Hiding the panel is enough for updateSelectionRelatedButtonState() to turn the selection
    // commands on again, although the cover is still up at this point.
    panel_->hide();
    updateSelectionRelatedButtonState();
}

// ---- playback reports ----

void LAudioEditorController::setPlayButtonFace(bool playing) {
    QPushButton* play = button(QStringLiteral("playButton"));
    // A click flips a checkable button by itself, before the player has reacted. Setting it here
    // makes the button follow the state the player reports.
    play->setChecked(playing);
    play->setText(LocalizedString(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
    play->setProperty("image", playing ? QStringLiteral("VEPopPlayerPauseNor") : QStringLiteral("VEPopPlayerPlayNor"));
    play->setProperty("alternateImage",
                      playing ? QStringLiteral("VEPopPlayerPauseDown") : QStringLiteral("VEPopPlayerPlayDown"));
    play->setProperty("mouseoverImage",
                      playing ? QStringLiteral("VEPopPlayerPauseOn") : QStringLiteral("VEPopPlayerPlayOn"));
}

// The effect and equalizer windows have their own preview buttons, which must agree with the
// editor's player. Each window exists only after its first use.
void LAudioEditorController::setSubwindowPreviewButtons(bool on) {
    if (audioEffectWindowController_ != nullptr && audioEffectWindowController_->previewButton() != nullptr) {
        audioEffectWindowController_->previewButton()->setState(on ? 1 : 0);
    }
    if (equalizerWindowController_ != nullptr && equalizerWindowController_->eqPreviewButton() != nullptr) {
        equalizerWindowController_->eqPreviewButton()->setChecked(on);
    }
}

// Handles the player's state codes: 1 shows playing, while 0 and 2 both show it as not playing.
// Only 0 moves the play-head; 2 leaves it where it is. Other codes are ignored.
void LAudioEditorController::updatePlayingButtonStatus(int state) {
    if (state == 1) {
        setPlayButtonFace(true);
        setSubwindowPreviewButtons(true);
        return;
    }
    if (state != 0 && state != 2) {
        return;
    }
    if (state == 0 && manager_ != nullptr) {
        // Playback ended or was stopped: back to the selection's end after playing the selection,
        // else to the start.
        const LRange s = waveView_->selectedRange();
        // After playing a selection that starts at 3 s and lasts 2 s the play-head rests at 5 s.
        // In the other modes, and after the Stop button, it returns to zero.
        const double at = playType_ == kPlaySelection ? s.location + s.length : 0.0;
        manager_->seekPlayerTo(at);
        waveView_->setTimeInSecond(at);
        updateTimeLabel(at);
        const double duration = manager_->duration();
        playProgressSlider_->setCurrValue(duration > 0.0 ? at / duration * 100.0 : 0.0);
        if (audioEffectWindowController_ != nullptr && audioEffectWindowController_->previewProgressSlider() != nullptr) {
            audioEffectWindowController_->previewProgressSlider()->setCurrValue(0.0);
        }
    }
    setSubwindowPreviewButtons(false);
    levelView_->setLeftLevel(0);
    setPlayButtonFace(false);
}

void LAudioEditorController::playingAudioLevel(double left, double right) {
    // A report that arrives after playback paused or stopped moves nothing.
    if (manager_ == nullptr || !manager_->isPlaying()) {
        return;
    }
    levelView_->setLeftLevel(static_cast<int>(left));
    levelView_->setRightLevel(static_cast<int>(right));
}

void LAudioEditorController::playProgressCallback(double seconds) {
    waveView_->setTimeInSecond(seconds);
    updateTimeLabel(seconds);
    // The slider counts in percent: 30 s of 120 s is 25. Without a manager or with an empty audio
    // it stays at zero, which avoids a division by zero.
    const double duration = manager_ != nullptr ? manager_->duration() : 0.0;
    playProgressSlider_->setCurrValue(duration > 0.0 ? seconds / duration * 100.0 : 0.0);
}

bool LAudioEditorController::undoButtonEnabled() const {
    const QPushButton* undo = button(QStringLiteral("undoButton"));
    return undo != nullptr && undo->isEnabled();
}

// Gives the default row height as long as the waveform has not been built.
double LAudioEditorController::waveViewRowHeight() const {
    return waveView_ != nullptr ? waveView_->rowHeight() : AudioEditorWaveView::kRowHeight;
}

void LAudioEditorController::updateTimeLabel(double seconds) {
    playProgressLabel_->setText(TimeText(seconds));
}

// The ruler works in milliseconds and pixels, the manager and the selection in seconds.
double LAudioEditorController::secondsOfPosition(double x) const {
    return waveView_->rulerView()->msecFromPos(x) / 1000.0;
}

// ---- the waveform's reports ----

void LAudioEditorController::audioEditorWaveViewPointerLocChange(AudioEditorWaveView*, double x, bool more) {
    if (manager_ == nullptr || !manager_->loaded()) {
        return;
    }
    // Dragging the play-head holds playback and resumes it when the drag ends; the player seeks on
    // every move.
    if (more) {
        // The flag is set only if this drag interrupted playback, so audio that was already paused
        // stays paused after the release. seekToPlay() uses the same flag for the progress slider.
        if (manager_->isPlaying()) {
            manager_->pausePlay();
            progressSliderMouseDownPlayingState_ = true;
        }
    } else if (progressSliderMouseDownPlayingState_) {
        manager_->startPlay();
        progressSliderMouseDownPlayingState_ = false;
    }
    // A drag beyond the end stops there: 12.4 s in an audio of 10 s becomes 10 s. The label is
    // held at zero at the other end.
    const double t = std::min(secondsOfPosition(x), manager_->duration());
    seekPlayTime(t);
    waveView_->setTimeInSecond(t);
    updateTimeLabel(std::max(0.0, t));
}

// Moves the player to the new mark and collapses the selection to that point before inserting it.
void LAudioEditorController::audioEditorWaveViewNewCustomMark(AudioEditorWaveView*, double x) {
    if (manager_ == nullptr) {
        return;
    }
    const double t = waveView_->rulerView()->msecFromPos(x) * 0.001;
    seekPlayTime(t);
    applySelection(LMakeRange(t, 0.0));
    manager_->insertCustomMarkAtTime(t);
    waveView_->reloadWaveForm(false);
}

void LAudioEditorController::audioEditorWaveViewScaleChanged(AudioEditorWaveView*, double) {
    if (manager_ == nullptr || !manager_->loaded()) {
        return;
    }
    // The slider only follows here. With its signals on, it would set the ruler to the rounded
    // percentage and cause another scale change.
    const QSignalBlocker quiet(scaleSlider_);
    scaleSlider_->setValue(static_cast<int>(std::lround(waveView_->rulerView()->scalePercent())));
    // The ruler's band is stored in pixels, so the same selection needs a new band after each
    // change of zoom.
    if (waveView_->selectedRange().length != 0.0) {
        notifiyRulerCellUpdateSelection();
    }
}

void LAudioEditorController::audioEditorWaveViewDragMark(AudioEditorWaveView*, const std::shared_ptr<OBJC_MarkInfo>& mark,
                                                         double x) {
    if (mark == nullptr) {
        return;
    }
    mark->setParamType(4);
    // The mark's value is in seconds, converted from the pixel position by way of milliseconds.
    mark->setValue(static_cast<float>(waveView_->rulerView()->msecFromPos(x) * 0.001));
    waveView_->reloadWaveForm(false);
}

// At most one mark is left selected: all are cleared before the new one is set. A null mark just
// clears them and disables the remove button.
void LAudioEditorController::audioEditorWaveViewSetCustomMarkSelected(
    AudioEditorWaveView*, const std::shared_ptr<OBJC_AudioEditorMark>& mark) {
    if (manager_ == nullptr) {
        return;
    }
    manager_->unselectAllMarks();
    if (mark != nullptr) {
        manager_->makeMarksSelected({mark});
    }
    button(QStringLiteral("removeBeatPointButton"))->setEnabled(mark != nullptr);
    waveView_->reloadWaveForm(false);
}

// Here the last argument is true at the release, whereas in the play-head drag above true means
// that the drag goes on. While the mark is moving its time is written directly, with no undo step.
void LAudioEditorController::audioEditorWaveViewDragCustomMark(AudioEditorWaveView*,
                                                               const std::shared_ptr<OBJC_AudioEditorMark>& mark,
                                                               double fromX, double toX, bool more) {
    if (manager_ == nullptr || mark == nullptr) {
        return;
    }
    LTimelineRulerView* ruler = waveView_->rulerView();
    const double to = ruler->msecFromPos(toX) * 0.001;
    if (more) {
        // The release: one undoable move (the command first takes the mark back by the distance,
        // then moves it). The distance counts from the mark's own time before the drag, not from the
        // press, so that an undo puts the mark back exactly where it was.
        const double from = markDragStart_ >= 0.0 ? markDragStart_ : ruler->msecFromPos(fromX) * 0.001;
        markDragStart_ = -1.0;
        manager_->moveCustomMarkAtTime(from, to);
    } else {
        // A negative value means that no drag is under way. The mark's time is saved on the first
        // step only, because the next line overwrites it.
        if (markDragStart_ < 0.0) {
            markDragStart_ = mark->markTime();
        }
        mark->setMarkTime(to);
    }
    waveView_->reloadWaveForm(false);
}


// ---- commands ----

void LAudioEditorController::undoAction() {
    if (manager_ != nullptr) {
        manager_->undo();
    }
}

void LAudioEditorController::redoAction() {
    if (manager_ != nullptr) {
        manager_->redo();
    }
}

// ---- transport and zoom ----

void LAudioEditorController::startPlay() {
    if (manager_ == nullptr || manager_->isLoading()) {
        return;
    }
    // The one button both starts and pauses. The play type is set on either path, so when playback
    // ends after a normal start the play-head goes back to zero.
    if (manager_->isPlaying()) {
        manager_->pausePlay();
    } else {
        manager_->startPlay();
    }
    playType_ = kPlayPause;
}

void LAudioEditorController::startPlaySelection() {
    if (manager_ == nullptr) {
        return;
    }
    manager_->startPlaySelection(waveView_->selectedRange());
    // Read by updatePlayingButtonStatus() when playback ends, to leave the play-head at the
    // selection's end.
    playType_ = kPlaySelection;
}

void LAudioEditorController::startPlaySkipSelection() {
    if (manager_ == nullptr) {
        return;
    }
    manager_->startPlaySkipSelection(waveView_->selectedRange());
    playType_ = kPlaySkipSelection;
}

void LAudioEditorController::stopPlay() {
    // Set before the manager stops, because the stop report reads it. Had the selection type
    // remained, the play-head would go to the selection's end instead of the start.
    playType_ = kStoppedByButton;
    if (manager_ != nullptr) {
        manager_->stopPlay();
    }
    levelView_->setLeftLevel(0);
}

void LAudioEditorController::prevSecond() {
    if (manager_ != nullptr) {
        manager_->prevSecond();
    }
}

void LAudioEditorController::nextSecond() {
    if (manager_ != nullptr) {
        manager_->nextSecond();
    }
}

void LAudioEditorController::seekPlayTime(double seconds) {
    if (manager_ != nullptr) {
        manager_->seekPlayerTo(seconds);
    }
}

// Takes a percentage of the whole duration: 25 of 120 s is 30 s. During the drag just the time
// label follows; the player and the play-head move once, at the end.
void LAudioEditorController::seekToPlay(double percent, bool mouseUp) {
    if (manager_ == nullptr || !manager_->loaded()) {
        return;
    }
    const double t = percent / 100.0 * manager_->duration();
    if (mouseUp) {
        // The player seeks once, at the end of the gesture, and resumes when the grab paused it.
        seekPlayTime(t);
        if (progressSliderMouseDownPlayingState_) {
            manager_->startPlay();
            progressSliderMouseDownPlayingState_ = false;
        }
        LTimelineRulerView* ruler = waveView_->rulerView();
        ruler->setMarkerLocation(ruler->posFromMsec(t * 1000.0));
        waveView_->setTimeInSecond(t);
    } else if (manager_->isPlaying()) {
        // Playback is held on the first move of the drag. Later moves find it paused and leave the
        // flag as it is, so the release still knows to resume.
        progressSliderMouseDownPlayingState_ = true;
        manager_->pausePlay();
    }
    updateTimeLabel(t);
}

// Steps the zoom by two percent from the ruler's own value, not the slider's, so fractions are not
// lost through the slider's whole numbers.
void LAudioEditorController::updateScaleValue(bool up) {
    if (manager_ == nullptr || manager_->isLoading()) {
        return;
    }
    LTimelineRulerView* ruler = waveView_->rulerView();
    const double percent = ruler->scalePercent() + (up ? 2.0 : -2.0);
    {
        const QSignalBlocker quiet(scaleSlider_);
        scaleSlider_->setValue(static_cast<int>(std::lround(percent)));
    }
    ruler->setScalePercent(percent, false);
}

void LAudioEditorController::updateScaleValueWithSlider(double percent, bool mouseUp) {
    if (manager_ == nullptr || manager_->isLoading()) {
        return;
    }
    // The second argument tells the ruler that more steps follow, so it is false for the last one
    // of a gesture.
    waveView_->rulerView()->setScalePercent(percent, !mouseUp);
}

void LAudioEditorController::refreshWaveFormLater() {
    // After the ruler's new zoom is in place: a later turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        waveView_->calculateFrame();
        updateWaveForm();
    });
}

// Chooses the zoom at which the whole audio fits. The frame is recalculated at once and again by
// the queued refresh, which also redraws the waveform and the headers.
void LAudioEditorController::fitTimeline() {
    if (manager_ == nullptr || manager_->isLoading()) {
        return;
    }
    waveView_->rulerView()->fitSizeToDuration(manager_->duration() * 1000.0);
    waveView_->calculateFrame();
    const QSignalBlocker quiet(scaleSlider_);
    scaleSlider_->setValue(static_cast<int>(std::lround(waveView_->rulerView()->scalePercent())));
    refreshWaveFormLater();
}

// Zooms to the length of the selection and then scrolls to its start.
void LAudioEditorController::fitSelectionTime() {
    if (manager_ == nullptr) {
        return;
    }
    const LRange s = waveView_->selectedRange();
    LTimelineRulerView* ruler = waveView_->rulerView();
    ruler->fitSizeToDuration(s.length * 1000.0);
    // The order matters. posFromMsec() depends on the new zoom, and a scroll bar clamps to its
    // range, so the frame has to be brought up to date before the scroll position is set.
    waveView_->calculateFrame();
    waveView_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(ruler->posFromMsec(s.location * 1000.0))));
    {
        const QSignalBlocker quiet(scaleSlider_);
        scaleSlider_->setValue(static_cast<int>(std::lround(ruler->scalePercent())));
    }
    refreshWaveFormLater();
}

// ---- marks ----

void LAudioEditorController::beatPointOperation(bool insert) {
    if (manager_ == nullptr || manager_->isLoading()) {
        return;
    }
    const LRange s = waveView_->selectedRange();
    const double playHead = waveView_->rulerView()->msecFromPos(waveView_->rulerView()->markerLocation()) * 0.001;
    if (insert) {
        // While audio plays, a selection is disregarded and the mark goes in at the play-head, so
        // marks can be tapped in by ear. Otherwise a selection marks the analysis marks inside it,
        // or the range itself if it holds none.
        if (s.length != 0.0 && !manager_->isPlaying()) {
            if (waveView_->aubioMarkInSelectionRange()) {
                waveView_->markAllAubioMarkInSelectionRange();
            } else {
                waveView_->markSelectionRange();
            }
        } else {
            manager_->insertCustomMarkAtTime(playHead);
        }
    } else {
        // A selection removes the custom marks inside it; without one, the mark at the play-head
        // is removed.
        if (s.length != 0.0) {
            if (manager_->anyCustomMarkAtRange(s)) {
                manager_->removeCustomMarks(manager_->customMarksInRange(s));
            }
        } else {
            manager_->removeCustomMarkAtTime(playHead);
        }
        button(QStringLiteral("removeBeatPointButton"))->setEnabled(false);
    }
    waveView_->reloadWaveForm(false);
}


// ---- layout and channel headers ----

VEHeaderItemAudioEditorViewController* LAudioEditorController::channelHeader(int position) const {
    // Null for a position without a header, for a header of another type, and before the column
    // exists. updateHeaderItem() accepts that.
    return headerColumnView_ != nullptr
               ? dynamic_cast<VEHeaderItemAudioEditorViewController*>(headerColumnView_->headerItemAtIndex(position))
               : nullptr;
}

// Rebuilds the headers from the manager's channel count, so it is called once the audio is loaded.
// Without a manager the column stays empty.
void LAudioEditorController::setupHeaderView() {
    headerColumnView_->removeAllTrackHeaders();
    headerColumnView_->setInsertButton(false);
    updateHeaderContainerContent();
    const int channels = manager_ != nullptr ? manager_->channels() : 0;
    // Every header goes in at the top, the last channel first: channel 0 ends on top.
    for (int d = 0; d < channels; ++d) {
        auto* item = dynamic_cast<VEHeaderItemAudioEditorViewController*>(headerColumnView_->insertHeaderItemType(
            VEHeaderItemAudioEditorViewController::kHeaderType, waveView_->rowHeight(), 0, false));
        if (item == nullptr) {
            continue;
        }
        updateHeaderItem(item, channels - 1 - d);
        // The callbacks hold a guarded pointer, as a header might still call after the window has
        // gone.
        QPointer<LAudioEditorController> self(this);
        item->connectTrackVolumeSliderAction([self](VEHeaderItemAudioEditorViewController* header) {
            if (self != nullptr) {
                self->updateRowVolumeLevel(header);
            }
        });
        item->connectTrackEnabledAction([self](VEHeaderItemAudioEditorViewController* header) {
            if (self != nullptr) {
                self->enabledRow(header);
            }
        });
        item->connectTrackMuteButtonAction([self](VEHeaderItemAudioEditorViewController* header) {
            if (self != nullptr) {
                self->mutedRow(header);
            }
        });
        // Enter in the percent text hands the keys back to the waveform (its shortcuts).
        connect(item->trackVolumeValueLabel(), &QLineEdit::returnPressed, this, [this] { waveView_->setFocus(); });
    }
}

// Copies a channel's state from the manager into its header. The title button is checked when the
// channel is on and the mute button when it is off, so the two are always opposite. A volume of
// 0.5 is shown as 50%.
void LAudioEditorController::updateHeaderItem(VEHeaderItemAudioEditorViewController* item, int channel) {
    if (item == nullptr || manager_ == nullptr) {
        return;
    }
    item->trackTitleButton()->setTitle(manager_->channelNameAtIndex(channel));
    item->trackTitleButton()->setChecked(manager_->trackAtIndexIsEnabled(channel));
    item->trackMuteButton()->setChecked(!manager_->trackAtIndexIsEnabled(channel));
    item->trackTitleButton()->setTitleColor(NSColorFromHex(QStringLiteral("0xffffff")));
    const double percent = static_cast<double>(manager_->trackVolumeAtIndex(channel)) * 100.0;
    item->trackVolumeSlider()->setDoubleValue(percent);
    item->trackVolumeValueLabel()->setText(QString::asprintf("%.0f%%", percent));
}

// Redraws the waveform and then reads every header from the manager again, for changes that came
// from elsewhere than the headers, such as an effect or a paste.
void LAudioEditorController::updateWaveForm() {
    waveView_->reloadWaveForm(true);
    const int channels = manager_ != nullptr ? manager_->channels() : 0;
    for (int i = 0; i < channels; ++i) {
        // The header at a position shows the channel of that position.
        const int position = channels - 1 - i;
        updateHeaderItem(channelHeader(position), position);
    }
}

// Takes the title button as the user's choice, brings its colour and the mute button in line, and
// then tells the manager. The header's position in the column serves as the channel number.
void LAudioEditorController::enabledRow(VEHeaderItemAudioEditorViewController* item) {
    if (item == nullptr || manager_ == nullptr) {
        return;
    }
    const bool on = item->trackTitleButton()->isChecked();
    item->trackTitleButton()->setTitleColor(NSColorFromHex(on ? QStringLiteral("0xffffff") : QStringLiteral("0x808080")));
    item->trackMuteButton()->setChecked(!on);
    const int64_t position = headerColumnView_->itemViewAtIndex(item);
    // A header without a channel at its position changes nothing.
    if (position < 0 || position >= manager_->channels()) {
        return;
    }
    manager_->setTrackEnabled(static_cast<int>(position), on);
    waveView_->reloadWaveForm(false);
}

// Turns a click on mute into the opposite state of the title button and lets enabledRow() do the
// rest, so both buttons share one path.
void LAudioEditorController::mutedRow(VEHeaderItemAudioEditorViewController* item) {
    if (item == nullptr) {
        return;
    }
    item->trackTitleButton()->setChecked(!item->trackMuteButton()->isChecked());
    enabledRow(item);
}

// Passes a header's volume on according to the kind of event. A drag changes the sound as it goes
// but is recorded as a single edit on release: a drag from 0.8 to 0.5 ends as one step between
// those two values.
void LAudioEditorController::updateRowVolumeLevel(VEHeaderItemAudioEditorViewController* item) {
    if (item == nullptr || manager_ == nullptr) {
        return;
    }
    const int64_t position = headerColumnView_->itemViewAtIndex(item);
    if (position < 0 || position >= manager_->channels()) {
        return;
    }
    const int index = static_cast<int>(position);
    // The header works in percent and the manager in a factor, so 50 becomes 0.5.
    const float volume = static_cast<float>(item->trackVolumeSlider()->doubleValue() * 0.01);
    using Event = VEHeaderItemAudioEditorViewController::VolumeEvent;
    switch (item->currentVolumeEvent()) {
        case Event::Press:
            // Remembered as the starting value of the edit that Release records. Nothing is sent
            // to the manager yet.
            sliderMouseDown_ = volume;
            break;
        case Event::Drag:
            manager_->setTrackVolume(index, volume);
            break;
        case Event::Release:
            // The whole drag is one edit.
            manager_->setTrackVolume(index, sliderMouseDown_, volume);
            break;
        case Event::Typed: {
            // A typed volume is one complete edit from the volume before.
            const float before = manager_->trackVolumeAtIndex(index);
            // Entering the value already in force makes no edit.
            if (before != volume) {
                manager_->setTrackVolume(index, before, volume);
            }
            break;
        }
        case Event::Other:
            break;
    }
    waveView_->updateWaveViewScaleValue(volume, index);
}

// Until the audio is loaded there is no waveform to size, so the progress cover is fitted to the
// window instead.
void LAudioEditorController::windowDidResizeNotification() {
    if (manager_ != nullptr && manager_->loaded()) {
        waveView_->calculateFrame();
        waveView_->reloadWaveForm(true);
    } else {
        layoutOverlay();
    }
    updateHeaderContainerContent();
}

// Runs for both scroll bars. The headers follow at the end in any case, because a vertical scroll
// moves them too.
void LAudioEditorController::scrollViewDidLiveScrollNotification() {
    if (manager_ != nullptr && manager_->loaded()) {
        const double x = waveView_->visibleDocumentRect().x();
        // A horizontal change below one pixel means a vertical scroll, for which the lighter
        // reload is used. The origin is stored only with the other kind, so small moves add up:
        // from 100, a move to 100.6 is light and the next to 101.2 is not.
        if (std::abs(x - lastScrollOriginX_) < 1.0) {
            waveView_->reloadWaveForm(false);
        } else {
            waveView_->reloadWaveForm(true);
            lastScrollOriginX_ = x;
        }
    }
    updateHeaderContainerContent();
}

void LAudioEditorController::updateHeaderContainerContent() {
    if (headerColumnView_ == nullptr || waveView_ == nullptr) {
        return;
    }
    // The column sits level with the waveform's rows: below the ruler, as tall as the rows' area.
    const int top = waveView_->viewport()->y();
    headerColumnView_->setGeometry(0, top, headerContainer_->width(), std::max(0, waveView_->viewport()->height()));
    headerColumnView_->setContentOffset(waveView_->visibleDocumentRect().y());
}

// ---- selection ----

void LAudioEditorController::applySelection(LRange selection) {
    // The waveform receives the range first because it may trim it; the ruler band and the label
    // then read back what was kept.
    waveView_->setSelectedRangeInSecond(selection);
    // A selection of up to 0.01 s counts as none, so a tiny slip of the mouse does not enable the
    // selection commands.
    selectionIsNotZero_ = std::abs(selection.length) > 0.01;
    LTimelineRulerView* ruler = waveView_->rulerView();
    // The ruler's band shows the range the view kept: a range reported past the audio's end (the
    // engine's region after an edit) is banded only as far as the audio goes.
    const LRange shown = waveView_->selectedRange();
    const double start = ruler->posFromMsec(shown.location * 1000.0);
    const double width = ruler->posFromMsec(std::max(0.0, shown.length) * 1000.0);
    // This limit is in pixels, not in time: when zoomed far out, a real selection can be too
    // narrow for a band although its commands are enabled.
    if (width > 1.0) {
        AddRulerSelectionBand(ruler, TLWMakeRange(start, width));
    } else {
        ClearRulerSelectionBand(ruler);
    }
    // The progress slider's place for the selection's start.
    progressSliderValue_ = manager_ != nullptr && manager_->duration() > 0.0
                               ? selection.location / manager_->duration() * 100.0
                               : 0.0;
    if (selectionIsNotZero_) {
        updateSelectionLabelString();
    } else {
        selectionInfoLabel_->hide();
        selectionIconView_->hide();
    }
    updateSelectionRelatedButtonState();
}

// Shows start, end and length of the range held by the waveform. A selection at 3 s that lasts 2 s
// is written as 3, 5 and 2 in the clock format.
void LAudioEditorController::updateSelectionLabelString() {
    const LRange s = waveView_->selectedRange();
    selectionIconView_->show();
    selectionInfoLabel_->show();
    const auto ms = [](double seconds) {
        return QString::fromStdString(MsToTimeStringCs(static_cast<int64_t>(seconds * 1000.0)));
    };
    QString text = LocalizedString(QStringLiteral("Select: %@ - %@ Duration: %@"));
    // The placeholders are filled from left to right, one for each part. A translation with fewer
    // of them ends the loop early instead of failing.
    for (const QString& part : {ms(s.location), ms(s.location + s.length), ms(s.length)}) {
        const qsizetype at = text.indexOf(QStringLiteral("%@"));
        if (at < 0) {
            break;
        }
        text.replace(at, 2, part);
    }
    selectionInfoLabel_->setText(text);
}

void LAudioEditorController::notifiyRulerCellUpdateSelection() {
    LTimelineRulerView* ruler = waveView_->rulerView();
    const LRange s = waveView_->selectedRange();
    ClearRulerSelectionBand(ruler);
    AddRulerSelectionBand(ruler, TLWMakeRange(ruler->posFromMsec(s.location * 1000.0), ruler->posFromMsec(s.length * 1000.0)));
}

// Derives the enabled state of the selection commands from selectionIsNotZero_ and the progress
// panel. It has to be called after either changes, and does nothing before the waveform exists.
void LAudioEditorController::updateSelectionRelatedButtonState() {
    if (waveView_ == nullptr) {
        return;
    }
    // The progress panel is up while an effect or analysis runs (it goes with the analysis results).
    const bool e = selectionIsNotZero_ && (overlay_ == nullptr || overlay_->isHidden() || panel_->isHidden());
    // Names are looked up one by one and absent ones are skipped, so a new command that needs a
    // selection only has to be added to this list.
    for (const char* name : {"fitSelectionButton", "audioDBIncrease", "audioDBDecrease", "audioFadeIn", "audioFadeOut",
                             "skipPlaySelectionButton", "playSelectionButton", "muteSelectionButton",
                             "muteUnselectionButton", "effectButton", "deleteButton"}) {
        if (QPushButton* b = button(QString::fromLatin1(name))) {
            b->setEnabled(e);
        }
    }
    if (QPushButton* b = button(QStringLiteral("removeBeatPointButton"))) {
        // Looks at analysis marks alone. Callers that care about custom marks set the button again
        // afterwards.
        b->setEnabled(waveView_->aubioMarkInSelectionRange());
    }
    if (QPushButton* b = button(QStringLiteral("selectAllButton"))) {
        b->setEnabled(true);
    }
    if (selectionIsNotZero_) {
        updateSelectionLabelString();
    }
}

// The argument holds start and end, not start and length: (3, 5) becomes a selection at 3 s that
// lasts 2 s.
void LAudioEditorController::updateSelectionRange(LRange startEnd) {
    applySelection(LMakeRange(startEnd.location, startEnd.length - startEnd.location));
}

// Takes a new selection from the waveform or from loadFileFinished(). With seek set, the
// play-head, the player and the time label go to its start before the selection is applied.
void LAudioEditorController::audioEditorWaveViewSelectRange(AudioEditorWaveView*, LRange selection, bool seek) {
    LTimelineRulerView* ruler = waveView_->rulerView();
    if (seek) {
        ruler->setMarkerLocation(ruler->posFromMsec(selection.location * 1000.0));
        if (manager_ != nullptr) {
            manager_->seekPlayerTo(selection.location);
        }
        updateTimeLabel(selection.location);
    }
    applySelection(selection);
    // A selection made with the mouse shows on the ruler only when longer than a second.
    if (selection.length > 1.0) {
        AddRulerSelectionBand(ruler, TLWMakeRange(ruler->posFromMsec(selection.location * 1000.0),
                                                  ruler->posFromMsec(selection.length * 1000.0)));
    } else {
        ClearRulerSelectionBand(ruler);
    }
    // Comes after applySelection(), which sets this button by the analysis marks. For a selection
    // made here the custom marks inside it decide.
    if (QPushButton* b = button(QStringLiteral("removeBeatPointButton"))) {
        b->setEnabled(manager_ != nullptr && manager_->anyCustomMarkAtRange(selection));
    }
}

// A plain click, as opposed to the drag overload with the extra argument: the selection collapses
// to the clicked time, clamped to the audio's end, and selected marks are released.
void LAudioEditorController::audioEditorWaveViewPointerLocChange(AudioEditorWaveView*, double x) {
    if (manager_ == nullptr || !manager_->loaded()) {
        return;
    }
    const double t = std::min(secondsOfPosition(x), manager_->duration());
    applySelection(LMakeRange(t, 0.0));
    updateSelectionRelatedButtonState();
    selectionInfoLabel_->hide();
    selectionIconView_->hide();
    ClearRulerSelectionBand(waveView_->rulerView());
    manager_->unselectAllMarks();
    // The player follows the play-head the click placed.
    manager_->seekPlayerTo(std::max(0.0, t));
    updateTimeLabel(std::max(0.0, t));
}

// Sets the selection without applySelection(), so the play-head stays where it is and
// selectionIsNotZero_ has to be set here by hand. An empty audio leaves it false.
void LAudioEditorController::selectAllAction() {
    if (manager_ == nullptr || manager_->isLoading()) {
        return;
    }
    const double duration = manager_->duration();
    waveView_->setSelectedRangeInSecond(LMakeRange(0.0, duration));
    selectionIsNotZero_ = duration > 0.0;
    updateSelectionRelatedButtonState();
    LTimelineRulerView* ruler = waveView_->rulerView();
    AddRulerSelectionBand(ruler, TLWMakeRange(ruler->posFromMsec(0.0), ruler->posFromMsec(duration * 1000.0)));
    // Comes last because updateSelectionRelatedButtonState() enables this button each time. It is
    // therefore off only until the next change of selection.
    button(QStringLiteral("selectAllButton"))->setEnabled(false);
}

// Returns whether an edit may go ahead. Without analysis marks it agrees silently; otherwise the
// user has to choose OK, which is the code 1000. Delete, mute and fade call it before they touch
// the audio.
bool LAudioEditorController::displayerAubioMarkWillRemoved() {
    if (!waveView_->hasAubioMarks()) {
        return true;
    }
    const int answer = ask(QString(), LocalizedString(QStringLiteral("This operation will clear all marks on the timeline.")),
                           {LocalizedString(QStringLiteral("OK")), LocalizedString(QStringLiteral("Cancel"))});
    return answer == 1000;
}

// ---- editing ----

void LAudioEditorController::cutAction() {
    const LRange s = waveView_->selectedRange();
    if (manager_ != nullptr && s.length != 0.0) {
        // The manager's cut, copy, replace, delete and mute calls take start and end in the range,
        // while the waveform gives start and length. A selection at 3 s that lasts 2 s is passed
        // as (3, 5).
        manager_->cutAudioTrack(LMakeRange(s.location, s.location + s.length));
    }
    // The selected audio is gone, so the selection shrinks to the point where it began. A paste
    // that follows goes in at the play-head.
    applySelection(LMakeRange(s.location, 0.0));
}

void LAudioEditorController::copyAction() {
    const LRange s = waveView_->selectedRange();
    if (manager_ != nullptr && s.length != 0.0) {
        manager_->copyAudioTrack(LMakeRange(s.location, s.location + s.length));
    }
}

void LAudioEditorController::pasteAction() {
    if (manager_ == nullptr) {
        return;
    }
    const LRange s = waveView_->selectedRange();
    // Without a selection the copied audio is inserted at the play-head; with one it takes the
    // place of the selected part.
    if (s.length <= 0.0) {
        LTimelineRulerView* ruler = waveView_->rulerView();
        manager_->insertAudioTrack(ruler->msecFromPos(ruler->markerLocation()) / 1000.0);
    } else {
        manager_->replaceAudioTrack(LMakeRange(s.location, s.location + s.length));
    }
}

void LAudioEditorController::deleteAction() {
    const LRange s = waveView_->selectedRange();
    // Asked before anything changes, so Cancel leaves both marks and audio as they are.
    if (!displayerAubioMarkWillRemoved()) {
        return;
    }
    if (manager_ != nullptr && s.length != 0.0) {
        manager_->deleteAudioTrack(LMakeRange(s.location, s.location + s.length));
    }
}

// One handler for both mute commands: true silences the selection, false everything outside it.
// Without a selection nothing is muted.
void LAudioEditorController::muteSelection(bool inside) {
    const LRange s = waveView_->selectedRange();
    if (!displayerAubioMarkWillRemoved()) {
        return;
    }
    if (manager_ != nullptr && s.length != 0.0) {
        const LRange startEnd = LMakeRange(s.location, s.location + s.length);
        inside ? manager_->muteSelectionTrack(startEnd) : manager_->muteUnselectionTrack(startEnd);
    }
    // Muting the rest also takes the view back to its start. The scroll bars' signals then reload
    // the waveform and realign the headers.
    if (!inside) {
        waveView_->horizontalScrollBar()->setValue(0);
        waveView_->verticalScrollBar()->setValue(0);
    }
}

// Hands over the selection as start and length, unlike the cut and mute commands, and does not ask
// about analysis marks.
void LAudioEditorController::audioDb(bool up) {
    const LRange s = waveView_->selectedRange();
    if (manager_ != nullptr) {
        up ? manager_->audioDBIncrease(s) : manager_->audioDBDecrease(s);
    }
}

void LAudioEditorController::audioFade(bool in) {
    const LRange s = waveView_->selectedRange();
    // The fades set a level over time, and the same question as for delete and mute comes first.
    // The range is again start and length.
    if (!displayerAubioMarkWillRemoved()) {
        return;
    }
    if (manager_ != nullptr) {
        in ? manager_->audioFadeIn(s) : manager_->audioFadeOut(s);
    }
}

// Each code changes one button: 1 and 2 turn Redo on and off, 3 and 4 do the same for Undo. The
// waveform is redrawn for other codes too.
void LAudioEditorController::updateUndoRedoStatus(int code) {
    switch (code) {
        case 1:
            button(QStringLiteral("redoButton"))->setEnabled(true);
            break;
        case 2:
            button(QStringLiteral("redoButton"))->setEnabled(false);
            break;
        case 3:
            button(QStringLiteral("undoButton"))->setEnabled(true);
            break;
        case 4:
            button(QStringLiteral("undoButton"))->setEnabled(false);
            break;
        default:
            break;
    }
    waveView_->reloadWaveForm(false);
}

// The argument is not used; the new duration is read from the manager. The frame is recalculated
// before the redraw because the length of the audio may have changed.
void LAudioEditorController::pasteFinishedCallback(double) {
    const double duration = manager_ != nullptr ? manager_->duration() : 0.0;
    totalDurationLabel_->setText(QString::fromStdString(MsToTimeStringCs(static_cast<int64_t>(duration * 1000.0))));
    waveView_->calculateFrame();
    updateWaveForm();
    LTimelineRulerView* ruler = waveView_->rulerView();
    const double end = ruler->posFromMsec(duration * 1000.0);
    // If the audio became shorter, the play-head could stand beyond its end, so it is pulled back
    // there. Otherwise it does not move.
    if (ruler->markerLocation() > end) {
        ruler->setMarkerLocation(end);
    }
}

void LAudioEditorController::lockButtonClicked() {
    waveView_->setEditable(!waveView_->isEditable());
    // The click has already flipped the button, so its state is set again from the waveform:
    // checked means locked. This keeps the two in step whatever the button showed before.
    button(QStringLiteral("lockButton"))->setChecked(!waveView_->isEditable());
}

// Tests the keys from top to bottom and returns at the first match, so a key handled early never
// gets to the lock test further down.
void LAudioEditorController::keyPressEvent(QKeyEvent* event) {
    // The buttons' own keys.
    if (event->matches(QKeySequence::Undo)) {
        undoAction();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redoAction();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        startPlay();
        return;
    }
    // The keypad flag is masked out; with Control, Shift or another modifier the key is not taken
    // as the marker shortcut.
    if (event->key() == Qt::Key_M && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        beatPointOperation(true);
        return;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteAction();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // The base class answers Escape with reject(), which is overridden here to go through the
        // normal close questions.
        QDialog::keyPressEvent(event);
        return;
    }
    // Cut, copy and paste work on an editable waveform only; any other key is consumed.
    if (!waveView_->isEditable() || !(event->modifiers() & Qt::ControlModifier)) {
        // Accepting the event keeps it from QDialog, whose own handling would let Enter press a
        // default button.
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copyAction();
    } else if (event->matches(QKeySequence::Paste)) {
        pasteAction();
    } else if (event->matches(QKeySequence::Cut)) {
        cutAction();
    } else {
        QDialog::keyPressEvent(event);
    }
}

// Looks at the separatorName property because all separators share one object name. An unknown
// name gives null.
QWidget* LAudioEditorController::separatorView(const QString& name) const {
    for (QWidget* line : separators_) {
        if (line->property("separatorName").toString() == name) {
            return line;
        }
    }
    return nullptr;
}
