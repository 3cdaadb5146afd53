#include "audioeditor/LAudioEditorController.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "audioeditor/AudioEditorProgressViews.h"
#include "base/TimeText.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/CNAlert.h"
#include "controls/ModalRunner.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineMediaClips.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

QString TimeText(double seconds) {
    return QString::fromStdString(MsToTimeStringCs(static_cast<int64_t>(std::max(0.0, seconds) * 1000.0)));
}

// The clip object of the timeline, read on the GUI thread while it exists.
class TimelineAudioClipSource : public AudioEditorClip {
public:
    explicit TimelineAudioClipSource(TimelineClipMirror* clip) : clip_(clip), block_(clip->c_pointer()) {}
    BlockBase* c_pointer() const override { return clip_ != nullptr ? block_ : nullptr; }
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
    QString projectBundlePath() const override {
        TimelineTrackMirror* track = clip_ != nullptr ? clip_->track() : nullptr;
        TimelineWrapper* timeline = track != nullptr ? track->timeline() : nullptr;
        VideoEditorAppWrapper* app = timeline != nullptr ? timeline->app() : nullptr;
        return app != nullptr ? app->projectBundlePath() : QString();
    }
    int64_t allowedMinDuration() const override {
        const auto* data = qobject_cast<const TimelineClipData*>(clip_.data());
        return data != nullptr ? data->allowedMinDuration() : 33;
    }
    QString mediaFilePath() const override { return clip_ != nullptr ? clip_->mediaFilePath() : QString(); }

private:
    QPointer<TimelineClipMirror> clip_;
    BlockBase* block_ = nullptr;
};

}  // namespace

std::shared_ptr<AudioEditorClip> MakeTimelineAudioClip(TimelineClipMirror* clip) {
    if (clip == nullptr || clip->c_pointer() == nullptr) {
        return nullptr;
    }
    return std::make_shared<TimelineAudioClipSource>(clip);
}

LAudioEditorController::LoadPlan LAudioEditorController::PlanForRange(LRange r) {
    const double l = r.location;
    const double n = r.length;
    if (l == 0.0 && n == 0.0) {
        return {0, 0.0, LMakeRange(0.0, 0.0)};
    }
    if (l < 0.0) {
        return n < 0.0 ? LoadPlan{1, -n, LMakeRange(0.0, -n)} : LoadPlan{1, 0.0, LMakeRange(0.0, n)};
    }
    return n < 0.0 ? LoadPlan{2, 0.0, LMakeRange(l, -n)} : LoadPlan{2, n, LMakeRange(l - n, n)};
}

LAudioEditorController::LAudioEditorController(std::shared_ptr<AudioEditorClip> clip, LRange rangeMs, QWidget* parent)
    : QDialog(parent), clip_(std::move(clip)), initSelection_(LMakeRange(rangeMs.location / 1000.0, rangeMs.length / 1000.0)) {
    setObjectName(QStringLiteral("LAudioEditorController"));
    resize(1000, 720);
}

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

QPushButton* LAudioEditorController::button(const QString& objectName) const {
    for (QPushButton* b : buttons_) {
        if (b->objectName() == objectName) {
            return b;
        }
    }
    return nullptr;
}

void LAudioEditorController::buildLayout() {
    setStyleSheet(QStringLiteral(
        "QDialog#LAudioEditorController { background: #262626; } QLabel { color: #d0d0d0; }"
        "QPushButton { padding: 3px 6px; min-width: 0px; font-size: 11px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto* toolbar = new QHBoxLayout;
    column->addLayout(toolbar);
    const auto add = [&](const char* name, const char* title, auto slot) {
        auto* b = new QPushButton(LocalizedString(QString::fromLatin1(title)), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);

        connect(b, &QPushButton::clicked, this, slot);
        toolbar->addWidget(b);
        buttons_.push_back(b);
        return b;
    };
    add("undoButton", "Undo", [this] { undoAction(); });
    add("redoButton", "Redo", [this] { redoAction(); });
    add("deleteButton", "Delete", [this] { deleteAction(); });
    add("selectAllButton", "Select All", [this] { selectAllAction(); });
    add("audioDBIncrease", "Volume +", [this] { audioDb(true); });
    add("audioDBDecrease", "Volume -", [this] { audioDb(false); });
    add("audioFadeIn", "Fade In", [this] { audioFade(true); });
    add("audioFadeOut", "Fade Out", [this] { audioFade(false); });
    add("muteSelectionButton", "Mute", [this] { muteSelection(true); });
    add("muteUnselectionButton", "Mute Others", [this] { muteSelection(false); });
    add("insertBeatPointButton", "Add Marker", [this] { insertMarker(); });
    add("removeBeatPointButton", "Delete Marker", [this] { removeMarker(); });
    add("lockButton", "Lock", [this] { lockButtonClicked(); })->setCheckable(true);
    toolbar->addStretch(1);
    add("exportButton", "Save", [this] { exportAudio(); });

    waveView_ = new AudioEditorWaveView(this);
    column->addWidget(waveView_, 1);

    auto* transport = new QHBoxLayout;
    column->addLayout(transport);
    const auto addTransport = [&](const char* name, const char* title, auto slot) {
        auto* b = add(name, title, slot);
        toolbar->removeWidget(b);
        transport->addWidget(b);
        return b;
    };
    addTransport("playButton", "Play", [this] { startPlay(); })->setCheckable(true);
    addTransport("playSelectionButton", "Play Sel.", [this] { startPlaySelection(); });
    addTransport("skipPlaySelectionButton", "Play Outside", [this] {
        if (manager_ != nullptr) {
            manager_->startPlaySkipSelection(waveView_->selectedRange());
        }
    });
    addTransport("stopButton", "Stop", [this] { stopPlay(); });
    addTransport("prevFrameButton", "<", [this] {
        if (manager_ != nullptr) {
            manager_->prevSecond();
        }
    });
    addTransport("nextFrameButton", ">", [this] {
        if (manager_ != nullptr) {
            manager_->nextSecond();
        }
    });
    playProgressLabel_ = new QLabel(TimeText(0.0), this);
    playProgressLabel_->setObjectName(QStringLiteral("playProgressLabel"));
    totalDurationLabel_ = new QLabel(TimeText(0.0), this);
    totalDurationLabel_->setObjectName(QStringLiteral("totalDurationLabel"));
    selectionInfoLabel_ = new QLabel(this);
    selectionInfoLabel_->setObjectName(QStringLiteral("selectionInfoLabel"));
    transport->addWidget(playProgressLabel_);
    transport->addWidget(new QLabel(QStringLiteral("/"), this));
    transport->addWidget(totalDurationLabel_);
    transport->addSpacing(16);
    transport->addWidget(selectionInfoLabel_, 1);
    levelView_ = new LGrandientDotLevelView(this);
    levelView_->setObjectName(QStringLiteral("audioLevelView"));
    levelView_->setFixedSize(110, 24);
    levelView_->setStartColor(NSColorFromHex(QStringLiteral("0x2afd7e")));
    levelView_->setMiddleColor(NSColorFromHex(QStringLiteral("0xf5e14b")));
    levelView_->setEndColor(NSColorFromHex(QStringLiteral("0xec3c39")));
    levelView_->setDirection(2);
    transport->addWidget(levelView_);
    addTransport("zoomOutButton", "-", [this] { zoom(false); });
    addTransport("zoomInButton", "+", [this] { zoom(true); });
    addTransport("fitTrackButton", "Fit", [this] { fitTimeline(); });
    addTransport("fitSelectionButton", "Fit Sel.", [this] {
        const LRange s = waveView_->selectedRange();
        if (s.length > 0.0) {
            waveView_->rulerView()->fitSizeToTimeRange(s.location * 1000.0, s.length * 1000.0);
            waveView_->calculateFrame();
            waveView_->reloadWaveForm(true);
        }
    });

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
    button(QStringLiteral("undoButton"))->setEnabled(false);
    button(QStringLiteral("redoButton"))->setEnabled(false);
    button(QStringLiteral("insertBeatPointButton"))->setShortcut(QKeySequence(QStringLiteral("M")));
}

void LAudioEditorController::loadProperties() {
    setWindowTitle(LocalizedString(QStringLiteral("Audio Editor")));
    if (manager_ != nullptr) {
        manager_->setAgentWindowController(nullptr);
        manager_.reset();
    }
    const LoadPlan plan = PlanForRange(initSelection_);
    initSelection_ = plan.selection;
    // The ring shows from the start, so a slow start is visible and can be cancelled.
    auto* ring = new AECircleProgressView(panel_);
    ring->setObjectName(QStringLiteral("loadProgressView"));
    ring->resize(200, 200);
    ring->setProgressLineWidth(10);
    ring->setForegroundColor(NSColorFromHex(QStringLiteral("0x62f58a")));
    ring->setCancelAction([self = QPointer<LAudioEditorController>(this)] {
        if (self != nullptr) {
            self->cancelLoad();
        }
    });
    loadProgressView_ = ring;
    showProgressPanel(ring);
    button(QStringLiteral("exportButton"))->setEnabled(false);
    manager_ = LWaveManager::create(clip_, plan.cutDuration, plan.option);
    manager_->setAgentWindowController(this);
    waveView_->setWaveManager(manager_);
    waveView_->setDelegate(this);
}

void LAudioEditorController::showProgressPanel(AECircleProgressView* ring) {
    for (QObject* child : panel_->children()) {
        if (auto* view = qobject_cast<AECircleProgressView*>(child); view != nullptr && view != ring) {
            view->hide();
        }
    }
    ring->show();
    layoutOverlay();
    overlay_->show();
    overlay_->raise();
}

void LAudioEditorController::hideProgressPanel() {
    overlay_->hide();
}

void LAudioEditorController::layoutOverlay() {
    if (overlay_ == nullptr) {
        return;
    }
    overlay_->setGeometry(rect());
    panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
}

void LAudioEditorController::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutOverlay();
}

void LAudioEditorController::showWindow(QWidget* opener) {
    windowDidLoad();
    if (opener != nullptr) {
        const QRect frame = opener->frameGeometry();
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
    }
    CurrentModalRunner().runModal(*this);
}

std::vector<double> LAudioEditorController::audioClipTags() const {
    std::vector<double> times;
    if (manager_ != nullptr) {
        for (const auto& mark : manager_->manulMarksArray()) {
            times.push_back(mark->markTime());
        }
    }
    return times;
}

// ---- loading ----

void LAudioEditorController::displayLoadProgress(double percent) {
    if (loadProgressView_ != nullptr) {
        overlay_->show();
        loadProgressView_->setProgress(std::max(percent, loadProgressView_->progress()));
    }
    button(QStringLiteral("exportButton"))->setEnabled(false);
}

void LAudioEditorController::loadFileFinished(bool ok) {
    if (!ok) {
        // The window has nothing to edit: it says which file could not be read and closes.
        const QString file = clip_ != nullptr ? QFileInfo(clip_->mediaFilePath()).fileName() : QString();
        const QString reason = manager_ != nullptr ? manager_->loadFailureText() : QString();
        alert(LocalizedString(QStringLiteral("The audio of \"%1\" cannot be opened.")).arg(file),
              reason.isEmpty() ? QString() : reason);
        closeDirectly();
        return;
    }
    loaded_ = true;
    if (loadProgressView_ != nullptr) {
        loadProgressView_->deleteLater();
        loadProgressView_ = nullptr;
    }
    hideProgressPanel();
    waveView_->calculateFrame();
    fitTimeline();
    updateTimeLabel(0.0);
    totalDurationLabel_->setText(TimeText(manager_->duration()));
    if (initSelection_.location == 0.0 && initSelection_.length == 0.0) {
        selectAllAction();
    } else {
        audioEditorWaveViewSelectRange(waveView_, initSelection_, true);
    }
    button(QStringLiteral("exportButton"))->setEnabled(true);
}

void LAudioEditorController::cancelLoad() {
    if (manager_ != nullptr) {
        manager_->cancelLoadAudio();
    }
    closeDirectly();
}

// ---- closing ----

bool LAudioEditorController::windowShouldClose() {
    if (manager_ == nullptr || !manager_->loaded()) {
        if (manager_ != nullptr) {
            manager_->cancelLoadAudio();
        }
        return true;
    }
    if (exportSheet_ != nullptr) {
        return false;  // the export sheet is open: its Cancel ends it first
    }
    if (manager_->dataChangedAlertDisplay() && quitType_ != kDiscard) {
        // Don't Save closes now; Save closes once the export has finished.
        return showAlert();
    }
    switch (quitType_) {
        case kPlainClose:
        case kDiscard:
            return true;
        case kSaveByExport:
            return !exportedFile_.isEmpty() && QFileInfo::exists(exportedFile_);
        default:
            return exported_;
    }
}

bool LAudioEditorController::showAlert() {
    const int answer = ask(LocalizedString(QStringLiteral("Do you want to save the changes you made to the clip?")),
                           LocalizedString(QStringLiteral("Your changes will be lost if you don't save them.")),
                           {LocalizedString(QStringLiteral("Save")), LocalizedString(QStringLiteral("Cancel")),
                            LocalizedString(QStringLiteral("Don't Save"))});
    if (answer == 1000) {
        quitType_ = kSaveByExport;
        exportAudio();
        return false;
    }
    if (answer == 1001) {
        return false;
    }
    quitType_ = kDiscard;
    return true;
}

void LAudioEditorController::closeDirectly() {
    if (quitType_ != kDiscard) {
        quitType_ = kPlainClose;
    }
    closingByController_ = true;
    close();
}

void LAudioEditorController::reject() {
    // Escape: the close control's rules.
    close();
}

void LAudioEditorController::closeEvent(QCloseEvent* event) {
    if (!closingByController_ && !windowShouldClose()) {
        event->ignore();
        return;
    }
    closingByController_ = false;
    event->accept();
    finishClose();
}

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
        exportSheet_->hide();
        exportSheet_->deleteLater();
    }
    done(exported_ ? QDialog::Accepted : QDialog::Rejected);
}

int LAudioEditorController::ask(const QString& message, const QString& informative,
                                const std::vector<QString>& buttons) {
    std::vector<std::string> titles;
    for (const QString& b : buttons) {
        titles.push_back(b.toStdString());
    }
    const std::string text = informative.isEmpty() ? message.toStdString()
                                                   : message.toStdString() + "\n" + informative.toStdString();
    CNAlertService panel;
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
    const double minimum = clip_ != nullptr ? static_cast<double>(clip_->allowedMinDuration()) * 0.001 : 0.0;
    if (manager_->duration() < minimum) {
        cannotApplyAlert();
        return;
    }
    const int previous = quitType_;
    quitType_ = kSaveByExport;
    if (manager_->isPlaying()) {
        manager_->stopPlay();
    }
    switch (manager_->applyExport()) {
        case LWaveManager::ExportStart::Started:
            exportRunning_ = true;
            displayExportProgress(0.0);
            break;
        case LWaveManager::ExportStart::Unchanged:
            break;  // the manager closed the window
        case LWaveManager::ExportStart::NoProjectFolder:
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
    if (!exportRunning_) {
        return;
    }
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
            if (exportSheet_ != nullptr && manager_ != nullptr) {
                cancelExport();
            }
        });
        sheet->move(mapToGlobal(QPoint((width() - 300) / 2, (height() - 150) / 2)));
        exportSheet_ = sheet;
        exportProgressView_ = view;
        sheet->show();
    }
    exportProgressView_->setProgress(std::max(percent, exportProgressView_->progress()));
}

void LAudioEditorController::endExportSheet() {
    if (exportSheet_ != nullptr) {
        QDialog* sheet = exportSheet_;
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
    exportRunning_ = false;
    endExportSheet();
    if (!ok) {
        // The edits stay; the engine removed what it had written.
        exported_ = false;
        exportedFile_.clear();
        if (quitType_ == kSaveByExport) {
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
        closingByController_ = true;
        close();
    }
}

void LAudioEditorController::cancelExport() {
    exportRunning_ = false;
    if (manager_ != nullptr) {
        manager_->cancelExport();
    }
    quitType_ = kPlainClose;
    endExportSheet();
}

// ---- effects and analysis ----

void LAudioEditorController::applyEffectProgress(double percent) {
    if (effectProgressView_ == nullptr) {
        auto* ring = new AECircleProgressView(panel_);
        ring->setObjectName(QStringLiteral("effectProgressView"));
        ring->resize(200, 200);
        ring->setProgressLineWidth(10);
        ring->setForegroundColor(NSColorFromHex(QStringLiteral("0x62f58a")));
        ring->setCancelAction([self = QPointer<LAudioEditorController>(this)] {
            if (self != nullptr && self->manager_ != nullptr) {
                self->manager_->cancelAudioEffectApply();
            }
        });
        effectProgressView_ = ring;
    }
    if (overlay_->isHidden()) {
        effectProgressView_->setProgress(0.0);
        showProgressPanel(effectProgressView_);
    }
    effectProgressView_->setProgress(std::max(percent, effectProgressView_->progress()));
    button(QStringLiteral("exportButton"))->setEnabled(false);
}

void LAudioEditorController::applyEffectResult(bool) {
    hideProgressPanel();
    if (effectProgressView_ != nullptr) {
        effectProgressView_->setProgress(0.0);
    }
    button(QStringLiteral("exportButton"))->setEnabled(loaded_);
    updateWaveForm();
}

void LAudioEditorController::analyzeAubioMarksFinished(bool, const AudioMarkInfoList& onsets, bool,
                                                       const AudioMarkInfoList& beats, bool,
                                                       const AudioMarkInfoList& quiets) {
    waveView_->clearAllAubioMarks();
    waveView_->appendBeatMarks(onsets);
    waveView_->appendBeatMarks(beats);
    waveView_->appendBeatMarks(quiets);
}

// ---- playback, selection and state reports ----

void LAudioEditorController::updatePlayingButtonStatus(int state) {
    button(QStringLiteral("playButton"))->setChecked(state == 1);
    button(QStringLiteral("playButton"))->setText(LocalizedString(state == 1 ? QStringLiteral("Pause") : QStringLiteral("Play")));
    if (state == 0) {
        levelView_->setLeftLevel(0);
    }
}

void LAudioEditorController::pasteFinishedCallback(double durationSec) {
    totalDurationLabel_->setText(TimeText(durationSec));
    waveView_->calculateFrame();
}

void LAudioEditorController::playingAudioLevel(double left, double right) {
    levelView_->setLeftLevel(static_cast<int>(left));
    levelView_->setRightLevel(static_cast<int>(right));
}

void LAudioEditorController::updateWaveForm() {
    waveView_->calculateFrame();
    waveView_->reloadWaveForm(true);
}

void LAudioEditorController::updateSelectionRange(LRange startEnd) {
    waveView_->setSelectedRangeInSecond(LMakeRange(startEnd.location, startEnd.length - startEnd.location));
    waveView_->setTimeInSecond(startEnd.location);
    updateTimeLabel(startEnd.location);
    updateSelectionRelatedButtonState();
}

void LAudioEditorController::playProgressCallback(double seconds) {
    waveView_->setTimeInSecond(seconds);
    updateTimeLabel(seconds);
}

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
}

bool LAudioEditorController::undoButtonEnabled() const {
    const QPushButton* undo = button(QStringLiteral("undoButton"));
    return undo != nullptr && undo->isEnabled();
}

double LAudioEditorController::waveViewRowHeight() const {
    return waveView_ != nullptr ? waveView_->rowHeight() : AudioEditorWaveView::kRowHeight;
}

void LAudioEditorController::updateTimeLabel(double seconds) {
    playProgressLabel_->setText(TimeText(seconds));
}

void LAudioEditorController::updateSelectionRelatedButtonState() {
    const LRange s = waveView_ != nullptr ? waveView_->selectedRange() : LRange{};
    const bool selection = s.length > 0.01;
    for (const char* name : {"deleteButton", "audioFadeIn", "audioFadeOut", "audioDBIncrease", "audioDBDecrease",
                             "muteSelectionButton", "muteUnselectionButton", "playSelectionButton",
                             "skipPlaySelectionButton", "fitSelectionButton"}) {
        if (QPushButton* b = button(QString::fromLatin1(name))) {
            b->setEnabled(selection);
        }
    }
    if (selectionInfoLabel_ != nullptr) {
        selectionInfoLabel_->setText(selection ? TimeText(s.location) + QStringLiteral(" - ") +
                                                     TimeText(s.location + s.length)
                                               : QString());
    }
}

double LAudioEditorController::secondsOfPosition(double x) const {
    return waveView_->rulerView()->msecFromPos(x) / 1000.0;
}

// ---- the waveform's reports ----

void LAudioEditorController::audioEditorWaveViewSelectRange(AudioEditorWaveView*, LRange selection, bool seek) {
    waveView_->setSelectedRangeInSecond(selection);
    if (seek && manager_ != nullptr) {
        waveView_->setTimeInSecond(selection.location);
        manager_->seekPlayerTo(selection.location);
        updateTimeLabel(selection.location);
    }
    updateSelectionRelatedButtonState();
}

void LAudioEditorController::audioEditorWaveViewPointerLocChange(AudioEditorWaveView*, double x, bool more) {
    if (manager_ == nullptr) {
        return;
    }
    const double t = std::clamp(secondsOfPosition(x), 0.0, manager_->duration());
    waveView_->setTimeInSecond(t);
    manager_->seekPlayerTo(t, !more);
    updateTimeLabel(t);
}

void LAudioEditorController::audioEditorWaveViewPointerLocChange(AudioEditorWaveView*, double x) {
    if (manager_ == nullptr) {
        return;
    }
    const double t = std::clamp(secondsOfPosition(x), 0.0, manager_->duration());
    manager_->seekPlayerTo(t);
    updateTimeLabel(t);
}

void LAudioEditorController::audioEditorWaveViewNewCustomMark(AudioEditorWaveView*, double x) {
    if (manager_ != nullptr) {
        manager_->insertCustomMarkAtTime(secondsOfPosition(x));
        waveView_->reloadWaveForm(false);
    }
}

void LAudioEditorController::audioEditorWaveViewScaleChanged(AudioEditorWaveView*, double) {}

void LAudioEditorController::audioEditorWaveViewDragMark(AudioEditorWaveView*, const std::shared_ptr<OBJC_MarkInfo>& mark,
                                                         double x) {
    if (mark != nullptr && manager_ != nullptr) {
        mark->setValue(static_cast<float>(std::clamp(secondsOfPosition(x), 0.0, manager_->duration())));
        mark->setParamType(mark->paramType() == 1 ? 4 : mark->paramType());
        waveView_->reloadWaveForm(false);
    }
}

void LAudioEditorController::audioEditorWaveViewSetCustomMarkSelected(
    AudioEditorWaveView*, const std::shared_ptr<OBJC_AudioEditorMark>& mark) {
    if (manager_ == nullptr || mark == nullptr) {
        return;
    }
    manager_->unselectAllMarks();
    manager_->makeMarksSelected({mark});
    waveView_->reloadWaveForm(false);
}

void LAudioEditorController::audioEditorWaveViewDragCustomMark(AudioEditorWaveView*,
                                                               const std::shared_ptr<OBJC_AudioEditorMark>& mark,
                                                               double fromX, double toX, bool more) {
    if (manager_ == nullptr || mark == nullptr) {
        return;
    }
    const double duration = manager_->duration();
    if (!more) {
        // The first step of a drag remembers where the mark was.
        if (markDragStart_ < 0.0) {
            markDragStart_ = mark->markTime();
        }
        const double delta = secondsOfPosition(toX) - secondsOfPosition(fromX);
        mark->setMarkTime(std::clamp(markDragStart_ + delta, 0.0, duration));
        manager_->unselectAllMarks();
        mark->setSelected(true);
    } else {
        const double to = mark->markTime();
        mark->setSelected(true);
        manager_->moveCustomMarkAtTime(markDragStart_, to);
        markDragStart_ = -1.0;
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

void LAudioEditorController::deleteAction() {
    const LRange s = waveView_->selectedRange();
    if (manager_ != nullptr && s.length > 0.0) {
        manager_->deleteAudioTrack(LMakeRange(s.location, s.location + s.length));
    }
}

void LAudioEditorController::selectAllAction() {
    if (manager_ == nullptr) {
        return;
    }
    waveView_->setSelectedRangeInSecond(LMakeRange(0.0, manager_->duration()));
    updateSelectionRelatedButtonState();
}

void LAudioEditorController::startPlay() {
    if (manager_ == nullptr) {
        return;
    }
    if (manager_->isPlaying()) {
        manager_->pausePlay();
    } else {
        manager_->startPlay();
    }
}

void LAudioEditorController::startPlaySelection() {
    if (manager_ != nullptr) {
        manager_->startPlaySelection(waveView_->selectedRange());
    }
}

void LAudioEditorController::stopPlay() {
    if (manager_ != nullptr) {
        manager_->stopPlay();
    }
}

void LAudioEditorController::fitTimeline() {
    if (manager_ != nullptr && manager_->duration() > 0.0) {
        waveView_->rulerView()->fitSizeToDuration(manager_->duration() * 1000.0);
        waveView_->calculateFrame();
        waveView_->reloadWaveForm(true);
    }
}

void LAudioEditorController::lockButtonClicked() {
    waveView_->setEditable(!waveView_->isEditable());
    button(QStringLiteral("lockButton"))->setChecked(!waveView_->isEditable());
}

void LAudioEditorController::insertMarker() {
    if (manager_ == nullptr) {
        return;
    }
    const LRange s = waveView_->selectedRange();
    if (s.length != 0.0 && !manager_->isPlaying()) {
        waveView_->markSelectionRange();
    } else {
        manager_->insertCustomMarkAtTime(waveView_->playHeadTime());
    }
    waveView_->reloadWaveForm(false);
}

void LAudioEditorController::removeMarker() {
    if (manager_ != nullptr) {
        manager_->removeCustomMarks(manager_->customMarksInRange(waveView_->selectedRange()));
        waveView_->reloadWaveForm(false);
    }
}

void LAudioEditorController::audioFade(bool in) {
    const LRange s = waveView_->selectedRange();
    if (manager_ != nullptr && s.length > 0.0) {
        in ? manager_->audioFadeIn(s) : manager_->audioFadeOut(s);
    }
}

void LAudioEditorController::audioDb(bool up) {
    const LRange s = waveView_->selectedRange();
    if (manager_ != nullptr && s.length > 0.0) {
        up ? manager_->audioDBIncrease(s) : manager_->audioDBDecrease(s);
    }
}

void LAudioEditorController::muteSelection(bool inside) {
    const LRange s = waveView_->selectedRange();
    if (manager_ != nullptr && s.length > 0.0) {
        const LRange startEnd = LMakeRange(s.location, s.location + s.length);
        inside ? manager_->muteSelectionTrack(startEnd) : manager_->muteUnselectionTrack(startEnd);
    }
}

void LAudioEditorController::zoom(bool in) {
    LTimelineRulerView* ruler = waveView_->rulerView();
    ruler->setScalePercent(ruler->scalePercent() + (in ? 5.0 : -5.0), false);
}

void LAudioEditorController::keyPressEvent(QKeyEvent* event) {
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
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteAction();
        return;
    }
    QDialog::keyPressEvent(event);
}
