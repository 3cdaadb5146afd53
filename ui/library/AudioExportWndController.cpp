/*
 * Runs a modal window that mixes the ticked timeline tracks into one audio file. showWindow loads
 * the window once, blocks in the modal run, then releases the encoder and may reveal the result.
 * Ticks are written straight to the tracks, and the Start button's "tag" property says whether a
 * click starts or stops a run. The encoder answers through a relay with start, progress and finish
 * reports, which drive the button and the bar. stopReason_ carries the cause of a stop from the
 * click or the closing to the finish report, where it decides whether the window stays, closes or
 * records a file.
 */
#include "library/AudioExportWndController.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/TimeText.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/MediaEncoderNames.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/PathLineEdit.h"
#include "controls/CNAlert.h"
#include "controls/ModalRunner.h"
#include "controls/OutlinedCheckBox.h"
#include "library/ExportArithmetic.h"
#include "library/ExportControls.h"
#include "library/ExportServices.h"
#include "library/ExportWindowParts.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNameMaxChars = 100;
// Pixels. Used for the table's default section size and again for each row in loadTable.
constexpr int kRowHeight = 50;

QString L(const char* key) { return LocalizedString(QString::fromUtf8(key)); }

// Draws the icon in code, in one grey: a rounded block for the main video track, five bars for
// other tracks.
QPixmap TrackIcon(bool video) {
    QPixmap pixmap(20, 20);
    // A new QPixmap holds undefined pixels, so it must be cleared before anything is drawn with
    // gaps around it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NSColorFromHex(QStringLiteral("0xA9A9A9")));
    if (video) {
        painter.drawRoundedRect(QRectF(2, 5, 16, 10), 2, 2);
    } else {
        for (int i = 0; i < 5; ++i) {
            // The heights run 4, 8, 12, 4, 8 and each bar is centred on y = 10. The bars start at
            // x = 2, 5.5, 9, 12.5 and 16, so the last one ends at 18, inside the 20 pixel icon.
            const double h = 4 + (i % 3) * 4;
            painter.drawRect(QRectF(2 + i * 3.5, 10 - h / 2, 2, h));
        }
    }
    return pixmap;
}

}  // namespace

// The encoder is given shared ownership of this object rather than a pointer to the window. Its
// `window` pointer leads back here and is cleared when the window is destroyed.
class ExportAudioWndController::Relay : public ExportEncoderRelay<ExportAudioWndController> {
public:
    using ExportEncoderRelay::ExportEncoderRelay;
};

// ---- AudioTrackCellView ----

AudioTrackCellView::AudioTrackCellView(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    // Its own box: the style's empty box would not show on the dark rows.
    checkButton = new OutlinedCheckBox(this);
    imageView = new QLabel(this);
    textField = new QLabel(this);
    volumeLabel = new QLabel(this);
    row->addWidget(checkButton);
    row->addWidget(imageView);
    // The stretch gives the name all the spare width, which keeps the volume at the right edge of
    // the row.
    row->addWidget(textField, 1);
    row->addWidget(volumeLabel);
}

// Changes only the look of the row; the track's flag is set by tableViewCellChangeState. The
// background is kept in a member for paintEvent, so update() is needed to make a change visible.
void AudioTrackCellView::applyTick(bool ticked) {
    const QColor text = NSColorFromHex(ticked ? QStringLiteral("0xCCCCCC") : QStringLiteral("0x808080"));
    QPalette p = textField->palette();
    p.setColor(QPalette::WindowText, text);
    textField->setPalette(p);
    volumeLabel->setPalette(p);
    // The window's palette reaches the labels once the row is placed in the table, over their own
    // text colour: a style rule keeps it.
    const QString rule = QStringLiteral("QLabel { color: %1; }").arg(text.name());
    textField->setStyleSheet(rule);
    volumeLabel->setStyleSheet(rule);
    // An invalid QColor stands for no background, which is what paintEvent tests for.
    cbackgroundColor = ticked ? NSColorFromHex(QStringLiteral("0x2B2B2B")) : QColor();
    update();
}

// Qt paints a parent before its children, so the fill lies behind the labels and the check box.
// Only the exposed rectangle is filled.
void AudioTrackCellView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (cbackgroundColor.isValid()) {
        QPainter painter(this);
        painter.fillRect(event->rect(), cbackgroundColor);
    }
}

// ---- the window ----

ExportAudioWndController::ExportAudioWndController(TimelineWrapper* timeline, TrackSource tracks, QWidget* parent)
    : ExportDialog(parent), timeline_(timeline), trackSource_(std::move(tracks)) {
    // No controls exist yet: the widget pointers stay null until loadWindow, which must come
    // before any method that touches the table, fields or buttons.
    setObjectName(QStringLiteral("ExportAudioWndController"));
    relay_ = std::make_shared<Relay>(this);
}

ExportAudioWndController::~ExportAudioWndController() {
    // The order matters: the relay is cut off first, so it no longer points at a window being torn
    // down while the encoder is released. If the window was loaded but never shown, this is where
    // its encoder is released.
    relay_->window = nullptr;
    releaseEncoder(encoder_, false);
}

// The format number must stay equal to the one startEncoding gives to setOutputFmt. Otherwise the
// name proposed and checked for an existing file would differ from the file written.
QString ExportAudioWndController::FileExt() { return GetOutputFileExtension(5); }

bool ExportAudioWndController::settingBool(const char* key) const {
    // The timeline, its app and the app's settings may each be null; the answer is then false, so
    // optional behaviour stays off.
    AppConfWrapper* conf = timeline_ != nullptr && timeline_->app() != nullptr ? timeline_->app()->appSetting() : nullptr;
    return conf != nullptr && conf->getConfigureValue(QString::fromUtf8(key), AppConfWrapper::kBool).toBool();
}

bool ExportAudioWndController::isNeedOpenFile() const { return settingBool("GeneralOpenOutputFolder"); }

// Creates and lays out the controls without any project data, which windowDidLoad fills in
// afterwards. It must run once only, since a widget takes just one top-level layout.
void ExportAudioWndController::buildWindow() {
    setWindowTitle(L("Export Audio"));
    ApplyExportWindowPalette(this);

    auto* root = new QVBoxLayout(this);
    messageLabel_ = new QLabel(this);
    messageLabel_->setWordWrap(true);
    root->addWidget(messageLabel_);
    trackTableView_ = new QTableWidget(this);
    trackTableView_->setObjectName(QStringLiteral("trackTableView"));
    trackTableView_->setColumnCount(1);
    trackTableView_->horizontalHeader()->hide();
    trackTableView_->verticalHeader()->hide();
    // The single column fills the width, so each row is one AudioTrackCellView.
    trackTableView_->horizontalHeader()->setStretchLastSection(true);
    trackTableView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    trackTableView_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    trackTableView_->setSelectionMode(QAbstractItemView::NoSelection);
    trackTableView_->setFocusPolicy(Qt::NoFocus);
    trackTableView_->setShowGrid(false);
    trackTableView_->setMinimumHeight(220);
    root->addWidget(trackTableView_, 1);
    auto* nameRow = new QHBoxLayout();
    nameRow->addWidget(new QLabel(QStringLiteral("Name:"), this));
    outputFilenameField_ = new QLineEdit(this);
    outputFilenameField_->setObjectName(QStringLiteral("outputFilenameField"));
    nameRow->addWidget(outputFilenameField_, 1);
    root->addLayout(nameRow);
    auto* folderRow = new QHBoxLayout();
    folderRow->addWidget(new QLabel(QStringLiteral("Save to:"), this));
    outputFolderField_ = new PathLineEdit(this);
    outputFolderField_->setObjectName(QStringLiteral("outputFolderField"));
    folderRow->addWidget(outputFolderField_, 1);
    outputFolderButton_ = new QPushButton(QStringLiteral("..."), this);
    folderRow->addWidget(outputFolderButton_);
    root->addLayout(folderRow);
    durationLabel_ = new QLabel(this);
    root->addWidget(durationLabel_);
    auto* runRow = new QHBoxLayout();
    progressBar_ = new ExpProgressBar(this);
    progressBar_->setFixedHeight(8);
    startButton_ = new QPushButton(QStringLiteral("Start"), this);
    startButton_->setObjectName(QStringLiteral("startButton"));
    // The state of the button: 0 means a click starts an export, 1 means it stops the running one.
    // encodingStart and encodingFinish switch it, and onStartExportAction goes by it rather than
    // by the translated caption.
    startButton_->setProperty("tag", 0);
    startButton_->setMinimumWidth(110);
    runRow->addWidget(progressBar_, 1);
    runRow->addWidget(startButton_);
    root->addLayout(runRow);
    makeDefaultButton(startButton_);
    resize(560, 520);

    connect(startButton_, &QPushButton::clicked, this, [this] { onStartExportAction(); });
    connect(outputFolderButton_, &QPushButton::clicked, this, [this] { onBrowseSaveFolderAction(); });
}

void ExportAudioWndController::loadWindow() {
    if (loaded_) {
        return;
    }
    // Set before building, so a call made while the window is being built returns at once instead
    // of building it twice.
    loaded_ = true;
    buildWindow();
    windowDidLoad();
}

void ExportAudioWndController::windowDidLoad() {
    LocalizeControlsInView(this, true);
    messageLabel_->setText(
        L("Select any track, and click the Start button to extract the audio file in MP3 format. You can convert the "
          "extracted MP3 file to a text file using any tool you like."));
    // Without a source the list is empty, which leaves the table empty and Start disabled.
    trackList_ = trackSource_ ? trackSource_() : std::vector<std::shared_ptr<AudioExportTrack>>();
    if (timeline_ != nullptr) {
        encoder_ = MediaEncoderWrapper::createForAudio(relay_, *timeline_);
        encoder_->getProfile();
    }
    progressBar_->setMinValue(0.0);
    progressBar_->setMaxValue(100.0);
    progressBar_->setCurrValue(0.0);
    outputFileURLs_.clear();
    // The folder comes before the name, because the name proposal looks for existing files in the
    // folder field's text.
    setupOutputFolder();
    setupOutputFilename();
    // This reads trackList_ and not the table, so it can run before the rows exist.
    updateSelectionState();
    loadTable();
}

void ExportAudioWndController::setupOutputFolder() {
    AppConfWrapper* conf = timeline_ != nullptr && timeline_->app() != nullptr ? timeline_->app()->appSetting() : nullptr;
    // onBrowseSaveFolderAction stores the chosen folder under the same key, so it becomes the
    // proposal here next time.
    outputFolderField_->setText(
        conf != nullptr ? conf->getConfigureValue(QStringLiteral("ProjectOutputPath"), AppConfWrapper::kString).toString()
                        : QString());
}

void ExportAudioWndController::setupOutputFilename() {
    const QString project = timeline_ != nullptr && timeline_->app() != nullptr ? timeline_->app()->projectName() : QString();
    outputFilenameField_->setText(ProposeOutputName(project, outputFolderField_->text(), FileExt(),
                                                    [](const fs::path& path) {
                                                        std::error_code ec;
                                                        // The error_code form does not throw; a path that
                                                        // cannot be examined counts as not existing.
                                                        return fs::exists(path, ec);
                                                    }));
}

void ExportAudioWndController::loadTable() {
    trackTableView_->setRowCount(static_cast<int>(trackList_.size()));
    for (size_t i = 0; i < trackList_.size(); ++i) {
        const AudioExportTrack& track = *trackList_[i];
        auto* cell = new AudioTrackCellView();
        // The row's only link to its track: an index into trackList_. The list must therefore keep
        // its order while the rows exist.
        cell->rowNumber = static_cast<int>(i);
        const bool video = track.type() == 1;
        cell->imageView->setPixmap(TrackIcon(video));
        // The main video track goes by visibility, whatever its mute state; other tracks go by
        // mute. A muted audio track keeps its row but shows no check box. haveSelection and
        // updateSelectionState repeat this test, so a change must be made in all three places.
        const bool offered = video ? track.visibled() : !track.mute();
        cell->checkButton->setVisible(offered);
        cell->checkButton->setChecked(track.isExportAudio());
        cell->textField->setText(LocalizedString(track.name()));
        cell->applyTick(track.isExportAudio());
        // The key holds a printf pattern that is replaced as plain text: a value of 80 gives
        // "Volume: 80%". A translation has to keep "%ld%%", or the number will not appear.
        cell->volumeLabel->setText(L("Volume: %ld%%").replace(QStringLiteral("%ld%%"),
                                                                QStringLiteral("%1%").arg(track.opacity())));
        QPointer<ExportAudioWndController> self(this);
        QPointer<AudioTrackCellView> weakCell(cell);
        connect(cell->checkButton, &QCheckBox::clicked, this, [self, weakCell] {
            // The change is handled once control is back in the event loop. The window or the row
            // may be gone by then, so both are held weakly and checked.
            QTimer::singleShot(0, [self, weakCell] {
                if (self != nullptr && weakCell != nullptr) {
                    self->tableViewCellChangeState(weakCell);
                }
            });
        });
        // The table takes ownership of the cell, which is why it was created without a parent.
        trackTableView_->setCellWidget(static_cast<int>(i), 0, cell);
        trackTableView_->setRowHeight(static_cast<int>(i), kRowHeight);
    }
}

AudioTrackCellView* ExportAudioWndController::cellAt(int row) const {
    // Gives null for a row without a cell widget.
    return qobject_cast<AudioTrackCellView*>(trackTableView_->cellWidget(row, 0));
}

void ExportAudioWndController::tableViewCellChangeState(AudioTrackCellView* cell) {
    if (cell == nullptr || cell->rowNumber < 0 || cell->rowNumber >= static_cast<int>(trackList_.size())) {
        return;
    }
    const bool ticked = cell->checkButton->isChecked();
    // The flag goes to the timeline's track at once, not when the export starts, so it stays
    // changed even if the window is closed without exporting.
    trackList_[static_cast<size_t>(cell->rowNumber)]->setExportAudio(ticked);
    cell->applyTick(ticked);
    updateSelectionState();
}

bool ExportAudioWndController::haveSelection() const {
    for (size_t i = 0; i < trackList_.size(); ++i) {
        const AudioExportTrack& track = *trackList_[i];
        // A flag on a track that is not offered does not count, so a flagged but muted audio track
        // alone cannot enable Start.
        const bool offered = track.type() == 1 ? track.visibled() : !track.mute();
        if (offered && track.isExportAudio()) {
            return true;
        }
    }
    return false;
}

void ExportAudioWndController::updateSelectionState() {
    double length = 0.0;
    for (const auto& track : trackList_) {
        const bool offered = track->type() == 1 ? track->visibled() : !track->mute();
        if (offered && track->isExportAudio()) {
            // The tracks are mixed together rather than joined, so the longest one sets the
            // length: 60000 ms and 45500 ms give 60000 ms. With nothing selected it stays 0.
            length = std::max(length, track->duration());
        }
    }
    startButton_->setEnabled(haveSelection());
    durationLabel_->setText(L("Audio Time: %@").replace(
        QStringLiteral("%@"), QString::fromStdString(MsToTimeString(static_cast<int64_t>(std::trunc(length))))));
}

void ExportAudioWndController::onBrowseSaveFolderAction() {
    QPointer<ExportAudioWndController> self(this);
    CurrentExportServices().chooseFolder(this, outputFolderField_->text(), [self](const QString& path) {
        // An empty path means no folder was chosen; the field and the setting then stay as they
        // are.
        if (self == nullptr || path.isEmpty()) {
            return;
        }
        self->outputFolderField_->setText(path);
        AppConfWrapper* conf = self->timeline_ != nullptr && self->timeline_->app() != nullptr
                                   ? self->timeline_->app()->appSetting()
                                   : nullptr;
        if (conf != nullptr) {
            conf->setConfigureValue(path, QStringLiteral("ProjectOutputPath"));
        }
    });
}

// ---- alerts ----

void ExportAudioWndController::alertMessage(const QString& message) { ShowExportMessage(this, message); }

// stopAlert_ is handed over so that encodingFinish can tell whether the question is still open
// when the run ends.
bool ExportAudioWndController::alertBeforeStop() { return AskToStopExport(this, stopAlert_, encoder_.get()); }

bool ExportAudioWndController::alertBeforeReplace() { return AskToReplaceExportFile(this); }

void ExportAudioWndController::alertWhenError(const QString& videoMessage, const QString& audioMessage) {
    ShowExportError(this, videoMessage, audioMessage);
}

// ---- the run ----

void ExportAudioWndController::onStartExportAction() {
    // One handler serves both Start and Stop. For a start it checks the name, then the folder,
    // then the full path, and asks about replacing a file last, when nothing else can refuse the
    // export.
    if (timeline_ == nullptr || encoder_ == nullptr) {
        return;
    }
    if (!haveSelection()) {
        alertMessage(L("No track to export!"));
        return;
    }
    if (QWidget* focus = focusWidget()) {
        // A line edit signals the end of editing when it loses focus, so this completes a pending
        // edit before the texts are read below.
        focus->clearFocus();
    }
    const int tag = startButton_->property("tag").toInt();
    if (tag == 1) {
        if (alertBeforeStop()) {
            // Set before stopEncoding, so that the finish report is judged as a stop and not as a
            // completed export. The button then stays disabled until encodingFinish enables it,
            // which prevents a second stop request.
            stopReason_ = kStoppedByButton;
            encoder_->stopEncoding();
            startButton_->setEnabled(false);
        }
        return;
    }
    if (tag != 0) {
        return;
    }
    const QString name = outputFilenameField_->text().trimmed();
    const QString folder = outputFolderField_->text();
    const OutputNameCheck check = CheckOutputName(name, FileExt(), kNameMaxChars);
    if (check == OutputNameCheck::Empty) {
        return;
    }
    if (check == OutputNameCheck::TooLong) {
        alertMessage(L("The file name you specified too long, please make file name shorter"));
        return;
    }
    if (check == OutputNameCheck::Invalid) {
        alertMessage(L("The file name is not valid."));
        return;
    }
    // The folder is made with its missing parents; an empty field names no folder.
    const fs::path dir = AbsoluteFolder(folder);
    std::error_code ec;
    bool folderReady = !folder.trimmed().isEmpty() && fs::is_directory(dir, ec);
    if (!folderReady && !folder.trimmed().isEmpty()) {
        fs::create_directories(dir, ec);
        // create_directories also returns false when there was nothing to create, so its result is
        // not used; the folder is tested again instead.
        folderReady = fs::is_directory(dir, ec);
    }
    if (!folderReady) {
        auto* sheet = new CNAlert(this);
        sheet->setMessageText(L("The output folder does not exist."));
        CurrentExportServices().beginSheet(sheet, this);
        return;
    }
    const std::optional<fs::path> file = OutputPathIn(folder, name, FileExt());
    if (!file) {
        alertMessage(L("The file name is not valid."));
        return;
    }
    if (fs::exists(*file, ec) && !alertBeforeReplace()) {
        return;
    }
    startEncoding();
    // Disabled until encodingStart turns it into Stop, so a second click cannot start another run
    // in between.
    startButton_->setEnabled(false);
}

void ExportAudioWndController::startEncoding() {
    // Clears the reason left by an earlier run. After a stop by the button it would still be 1,
    // and the next completed export would be treated as stopped.
    stopReason_ = kNone;
    // The encoder was created when the window loaded, and the ticks may have changed since, so it
    // is given the timeline again before each run.
    encoder_->refreshAudioTimeline(*timeline_);
    MediaEncoderProfile* p = encoder_->getProfile();
    // The folder and the trimmed name are formed just as in onStartExportAction, so the encoder
    // gets the place that was checked there.
    p->setOutputDir(QString::fromStdString(AbsoluteFolder(outputFolderField_->text()).string()));
    p->setOutputName(outputFilenameField_->text().trimmed());
    p->setOutputACodec(1);
    p->setOutputFmt(5);
    p->setHardwareAccel(0);
    encoder_->startEncoding();
}

void ExportAudioWndController::encodingStart(MediaEncoderWrapper* encoder) {
    startButton_->setEnabled(true);
    startButton_->setText(L("Stop"));
    startButton_->setProperty("tag", 1);
    encodingProcess(encoder, 0.0, 0.0);
}

void ExportAudioWndController::encodingProcess(MediaEncoderWrapper* /*encoder*/, double progress, double /*fps*/) {
    progressBar_->setCurrentValue(AudioExportBarValue(progress));
}

// Puts the button and bar back to idle before judging the result, so the window is ready for
// another run if it stays open. The sound, when enabled, plays for every outcome, including a
// failed or stopped run.
void ExportAudioWndController::encodingFinish(MediaEncoderWrapper* /*encoder*/, bool videoOk,
                                              const QString& videoMessage, bool audioOk, const QString& audioMessage) {
    startButton_->setEnabled(true);
    startButton_->setText(L("Start"));
    startButton_->setProperty("tag", 0);
    progressBar_->setCurrentValue(0.0);
    if (settingBool("GeneralPlayNotificationSound")) {
        CurrentExportServices().playFinishSound();
    }
    const ExportOutcome outcome =
        JudgeExportFinish(stopReason_ != kNone, videoOk, videoMessage, audioOk, audioMessage);
    const bool failed = outcome == ExportOutcome::Failure;
    if (stopAlert_ != nullptr) {
        QPointer<ExportAudioWndController> self(this);
        // The stop question is still open, so the rest waits for the event loop. The messages are
        // captured by value because the reference parameters may not outlive this call.
        QTimer::singleShot(0, this, [self, videoMessage, audioMessage, failed] {
            if (self != nullptr) {
                self->encoderFinishedWithStopAlert(videoMessage, audioMessage, failed);
            }
        });
    } else {
        encoderFinishedWithoutStopAlert(videoMessage, audioMessage, failed, true);
    }
}

void ExportAudioWndController::encoderFinishedWithStopAlert(const QString& videoMessage, const QString& audioMessage,
                                                            bool failed) {
    // The run ended by itself while the question was open, so the question is dismissed through
    // its cancel button. Passing false for `close` records a finished file but leaves the window
    // open.
    CNAlertSelectCancelButton(stopAlert_);
    encoderFinishedWithoutStopAlert(videoMessage, audioMessage, failed, false);
}

void ExportAudioWndController::encoderFinishedWithoutStopAlert(const QString& videoMessage,
                                                               const QString& audioMessage, bool failed, bool close) {
    // A failure shows the error and keeps the window open for another try. A completed run records
    // its file and closes if asked to. A stop by the button does neither, so the window simply
    // stays.
    if (failed) {
        alertWhenError(videoMessage, audioMessage);
        return;
    }
    if (stopReason_ == kNone) {
        if (encoder_ != nullptr && encoder_->EncoderInst() != nullptr) {
            MediaEncoderProfile* p = encoder_->getProfile();
            // The path is built from the profile the run used, not from the fields, whose text may
            // have been edited since the start.
            if (const std::optional<fs::path> file = OutputPathIn(p->getOutputDir(), p->getOutputName(), FileExt())) {
                outputFileURLs_.append(QString::fromStdString(file->string()));
            }
        }
        if (close) {
            closeWithoutAsking(QDialog::Accepted);
        }
    } else if (stopReason_ == kStoppedByClosing) {
        // Stopped by closing: nothing was written; the window goes.
        closeWithoutAsking(QDialog::Rejected);
    }
}

// ---- closing ----

bool ExportAudioWndController::windowShouldClose() {
    // Closing during a run takes two steps: the callback only marks the reason and disables the
    // button. encoderFinishedWithoutStopAlert finds kStoppedByClosing when the run ends and then
    // closes the window.
    return mayCloseDuringExport(encoder_.get(), stopAlert_, [this] {
        stopReason_ = kStoppedByClosing;
        startButton_->setEnabled(false);
    });
}

void ExportAudioWndController::showWindow() {
    loadWindow();
    beginModalRun();
    CurrentModalRunner().runModal(*this);
    // Reports queued before the release still reach the window.
    releaseEncoder(encoder_, true);
    // Reveals nothing if the last run was stopped, even when an earlier run in the same window
    // wrote a file. The list is empty when the window was closed without a completed export.
    if (stopReason_ == kNone && isNeedOpenFile() && !outputFileURLs_.isEmpty()) {
        CurrentExportServices().revealFiles(outputFileURLs_);
    }
}
