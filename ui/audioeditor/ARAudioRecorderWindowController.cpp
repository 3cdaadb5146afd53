/*
 * Runs the recording dialog, which switches between a record interface and a review interface laid
 * over the same area. Stopping a recording does not switch by itself: the recorder's end report
 * arrives later through exportedAudioFile, which creates the player and shows the review controls.
 * The recorder and the player both drive one level view, so the recorder's delegate is detached
 * while a take is reviewed and attached again for live input. The recorder is created when the
 * window loads and released by windowWillClose, which save, reject and the destructor share.
 */
#include "audioeditor/ARAudioRecorderWindowController.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "controls/ARAudioLevelView.h"
#include "controls/CNAlert.h"
#include "controls/DarkPopups.h"
#include "controls/ModalRunner.h"
#include "util/Localize.h"

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 230;

// The record interface's microphone and the review interface's speaker, drawn in light grey.
QPixmap IconPixmap(bool microphone) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0xd0, 0xd0, 0xd0);
    painter.setPen(QPen(ink, 2));
    if (microphone) {
        painter.setBrush(ink);
        painter.drawRoundedRect(QRectF(11, 3, 10, 17), 5, 5);
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 180 and sweeping 180 draws the lower half, a cup whose bottom at y = 25
        // meets the stand drawn next.
        painter.drawArc(QRectF(7, 9, 18, 16), 180 * 16, 180 * 16);
        painter.drawLine(QPointF(16, 25), QPointF(16, 29));
        painter.drawLine(QPointF(11, 29), QPointF(21, 29));
    } else {
        QPainterPath speaker;
        speaker.moveTo(5, 12);
        speaker.lineTo(11, 12);
        speaker.lineTo(18, 5);
        speaker.lineTo(18, 27);
        speaker.lineTo(11, 20);
        speaker.lineTo(5, 20);
        speaker.closeSubpath();
        painter.setBrush(ink);
        painter.drawPath(speaker);
        painter.setBrush(Qt::NoBrush);
        // From -60 through 120 degrees reaches +60, so both arcs open towards the speaker and
        // bulge to the right as sound waves.
        painter.drawArc(QRectF(16, 10, 8, 12), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(16, 6, 14, 20), -60 * 16, 120 * 16);
    }
    return pixmap;
}

}  // namespace

// No controls exist yet after construction; windowDidLoad builds them and the recorder.
ARAudioRecorderWindowController::ARAudioRecorderWindowController(QWidget* parent,
                                                                 RecorderFactory makeRecorder)
    : QDialog(parent), makeRecorder_(std::move(makeRecorder)) {
    setObjectName(QStringLiteral("ARAudioRecorderWindowController"));
}

ARAudioRecorderWindowController::~ARAudioRecorderWindowController() {
    // Covers a dialog destroyed without having been closed; after a normal close, closed_ turns
    // this into a no-op.
    windowWillClose();
}

// The widgets get this dialog as parent, which deletes them, so the members are plain pointers.
void ARAudioRecorderWindowController::buildLayout() {
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QStringLiteral(
        "QDialog#ARAudioRecorderWindowController { background: #262626; }"
        "QLabel { color: #d0d0d0; }"
        "QLabel#durationLabel, QLabel#fileNameLabel { font-size: 22px; }"
        "QLabel#noDeviceLabel { color: #e0a040; }"
        "QPushButton { color: #e8e8e8; background: #3c3c3c; border: 1px solid #555555; border-radius: 4px;"
        " padding: 3px 8px; }"
        "QPushButton:checked { background: #5a5a5a; }"
        "QPushButton#recordButton { background: #c0392b; border-color: #d65548; }"
        "QPushButton#recordButton:checked { background: #e74c3c; }"
        "QPushButton:disabled, QPushButton#recordButton:disabled { background: #484848; color: #7a7a7a;"
        " border-color: #505050; }"));
    deviceListPopUp_ = new LPPUButton(this);
    deviceListPopUp_->setObjectName(QStringLiteral("deviceListPopUp"));
    deviceListPopUp_->setGeometry(20, 16, kWidth - 40, 26);
    noDeviceLabel_ = new QLabel(QStringLiteral("No audio input device found."), this);
    noDeviceLabel_->setObjectName(QStringLiteral("noDeviceLabel"));
    noDeviceLabel_->setGeometry(20, 46, kWidth - 40, 18);
    noDeviceLabel_->setAlignment(Qt::AlignCenter);
    microphoneIconView_ = new QLabel(this);
    microphoneIconView_->setPixmap(IconPixmap(true));
    audioIconView_ = new QLabel(this);
    audioIconView_->setPixmap(IconPixmap(false));
    // Both icons take the same place, as do the duration and file name labels below;
    // displayOrHideRelatedControls shows one of each pair.
    for (QLabel* icon : {microphoneIconView_, audioIconView_}) {
        icon->setGeometry(60, 76, 32, 32);
    }
    durationLabel_ = new QLabel(this);
    durationLabel_->setObjectName(QStringLiteral("durationLabel"));
    fileNameLabel_ = new QLabel(this);
    fileNameLabel_->setObjectName(QStringLiteral("fileNameLabel"));
    for (QLabel* label : {durationLabel_, fileNameLabel_}) {
        label->setGeometry(104, 74, kWidth - 124, 36);
    }
    sizeLabel_ = new QLabel(this);
    sizeLabel_->setObjectName(QStringLiteral("sizeLabel"));
    sizeLabel_->setGeometry(104, 110, kWidth - 124, 18);
    audioLevelView_ = new ARAudioLevelView(this);
    audioLevelView_->setObjectName(QStringLiteral("audioLevelView"));
    audioLevelView_->setGeometry((kWidth - 200) / 2, 140, 200, 14);
    const auto makeButton = [this](const char* name, const char* title, bool checkable,
                                   void (ARAudioRecorderWindowController::*action)()) {
        auto* button = new QPushButton(QString::fromLatin1(title), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(checkable);
        // Without focus the buttons do not react to the space bar, so a recording is not started
        // or stopped by a stray key press.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, action);
        return button;
    };
    recordButton_ =
        makeButton("recordButton", "Record", true, &ARAudioRecorderWindowController::toggleRecord);
    // Centred at x = (440 - 110) / 2 = 165, the place the re-record button takes in the review
    // interface.
    recordButton_->setGeometry((kWidth - 110) / 2, 176, 110, 32);
    playbackButton_ =
        makeButton("playbackButton", "Play", true, &ARAudioRecorderWindowController::togglePlay);
    reRecordButton_ =
        makeButton("reRecordButton", "Re-record", false, &ARAudioRecorderWindowController::reRecord);
    saveRecordButton_ =
        makeButton("saveRecordButton", "Save", false, &ARAudioRecorderWindowController::saveRecordFile);
    playbackButton_->setGeometry(40, 176, 110, 32);
    reRecordButton_->setGeometry(165, 176, 110, 32);
    saveRecordButton_->setGeometry(290, 176, 110, 32);
    // activated fires when the user picks an entry, not on setCurrentIndex, so selecting the
    // default device in code does not open it a second time.
    connect(deviceListPopUp_, &QComboBox::activated, this, [this](int) { changeDevice(); });
}

// Safe to call again: loaded_ keeps the controls and the recorder from being built twice.
void ARAudioRecorderWindowController::windowDidLoad() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    buildLayout();
    // The factory lets the owner supply its own recorder; without one, a recorder with default
    // capture, folder and clock is made.
    audioRecorder_ = makeRecorder_ ? makeRecorder_() : std::make_unique<ARAudioRecorder>();
    // Set before initializeInterface opens an input, so that the first level reports already have
    // a receiver.
    audioRecorder_->setDelegate(this);
    deviceListPopUp_->clear();
    deviceListDicts_ = audioRecorder_->audioDeviceList();
    for (const QVariantMap& device : deviceListDicts_) {
        deviceListPopUp_->addItem(device.value(QStringLiteral("Localized")).toString());
    }
    // With no devices the window still opens, but recording is disabled and the notice is shown.
    const bool any = !deviceListDicts_.isEmpty();
    recordButton_->setEnabled(any);
    deviceListPopUp_->setEnabled(any);
    deviceListPopUp_->awakeFromNib();
    noDeviceLabel_->setVisible(!any);
    initializeInterface();
}

void ARAudioRecorderWindowController::initializeInterface() {
    setWindowTitle(QString());
    recorderExportedPath_.clear();
    displayPlayingInterface_ = false;
    setLevelColour(false);
    durationLabel_->setText(QStringLiteral("00:00:00"));
    sizeLabel_->setText(QStringLiteral("0.0B"));
    // Opens the input at once, so the level view moves before anything is recorded.
    activeDefaultAudioDevice();
    displayOrHideRelatedControls();
    LocalizeControlsInView(this, true);
}

void ARAudioRecorderWindowController::displayOrHideRelatedControls() {
    const bool review = displayPlayingInterface_;
    for (QWidget* w : std::initializer_list<QWidget*>{microphoneIconView_, durationLabel_, recordButton_}) {
        w->setVisible(!review);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{audioIconView_, fileNameLabel_, playbackButton_,
                                                      reRecordButton_, saveRecordButton_}) {
        w->setVisible(review);
    }
    // Each switch of interface begins with the play button up, whatever state the last review left
    // it in.
    playbackButton_->setChecked(false);
}

// Picks the input marked as default if it has both a name and an identifier, otherwise the first
// in the list. The search ends at the first marked entry: if that one lacks an identifier, the
// first device is used even when another marked entry follows.
void ARAudioRecorderWindowController::activeDefaultAudioDevice() {
    if (deviceListDicts_.isEmpty()) {
        deviceListPopUp_->setCurrentIndex(-1);
        return;
    }
    const QString localizedKey = QStringLiteral("Localized");
    const QString uniqueKey = QStringLiteral("Unique");
    QVariantMap chosen = deviceListDicts_.first();
    for (const QVariantMap& device : deviceListDicts_) {
        if (device.value(QStringLiteral("DefaultOutDev")).toBool()) {
            if (!device.value(uniqueKey).toString().isEmpty() &&
                !device.value(localizedKey).toString().isEmpty()) {
                chosen = device;
            }
            break;
        }
    }
    deviceListPopUp_->setCurrentIndex(deviceListPopUp_->findText(chosen.value(localizedKey).toString()));
    // A failure to open is not shown here; it appears in the alert when the user tries to record.
    audioRecorder_->changeAudioDeviceWithDeviceId(chosen.value(uniqueKey).toString());
}

// Finds the device by the title shown in the popup. An entry without an identifier leaves the
// current input as it is.
void ARAudioRecorderWindowController::changeDevice() {
    const QString title = deviceListPopUp_->currentText();
    for (const QVariantMap& device : deviceListDicts_) {
        if (device.value(QStringLiteral("Localized")).toString() == title) {
            if (!device.value(QStringLiteral("Unique")).toString().isEmpty()) {
                audioRecorder_->changeAudioDeviceWithDeviceId(
                    device.value(QStringLiteral("Unique")).toString());
            }
            return;
        }
    }
}

void ARAudioRecorderWindowController::setLevelColour(bool active) {
    // White at full opacity while recording or playing, and at 30 percent while idle.
    audioLevelView_->setForgroundColor(QColor::fromRgbF(1, 1, 1, active ? 1.0f : 0.3f));
}

void ARAudioRecorderWindowController::toggleRecord() {
    // A checkable button changes its state before clicked is emitted, so isChecked() already holds
    // what the user wants.
    startRecord(recordButton_->isChecked());
}

// Keeps stateChange_ calls in pairs through blockToldStarted_: false is reported after a true and
// once for it, so stopping with nothing started tells the listener nothing.
void ARAudioRecorderWindowController::startRecord(bool start) {
    if (audioRecorder_ == nullptr) {
        return;
    }
    if (!start) {
        // The review interface does not appear yet; it waits for the recorder's end report.
        stopRec();
        if (blockToldStarted_) {
            blockToldStarted_ = false;
            if (stateChange_) {
                stateChange_(false, playPosition_);
            }
        }
        return;
    }
    // The previous end report detached this window. Without attaching it again, the new take's
    // duration, size and end would go unseen.
    if (audioRecorder_->delegate() == nullptr) {
        audioRecorder_->setDelegate(this);
    }
    RecorderError error;
    if (!audioRecorder_->startRecord(&error)) {
        // Nothing records: the button goes back and the reason is shown.
        recordButton_->setChecked(false);
        displayAlertWithError(error);
        return;
    }
    recordButton_->setChecked(true);
    recordButton_->setText(LocalizedString(QStringLiteral("Stop")));
    setLevelColour(true);
    // Choosing another device would end the running recording, so the list is locked until
    // stopRec.
    deviceListPopUp_->setEnabled(false);
    blockToldStarted_ = true;
    if (stateChange_) {
        stateChange_(true, playPosition_);
    }
}

// Serves both a stop by the user and a recording that ended with an error. In the second case the
// recorder holds no take any more, so stopRecord returns without another end report.
void ARAudioRecorderWindowController::stopRec() {
    audioRecorder_->stopRecord();
    recordButton_->setText(LocalizedString(QStringLiteral("Record")));
    setLevelColour(false);
    // Brings the meter back to rest, as the last level of the recording would otherwise stay on it
    // until the next report.
    audioLevelView_->updateAudioLevel(0, true);
    deviceListPopUp_->setEnabled(!deviceListDicts_.isEmpty());
}

void ARAudioRecorderWindowController::recordTimeDuration(const QString& text) {
    durationLabel_->setText(text);
}

void ARAudioRecorderWindowController::recordFileSize(const QString& text) {
    sizeLabel_->setText(text);
}

void ARAudioRecorderWindowController::refreshAudioLevel(double level) {
    audioLevelView_->updateAudioLevel(level, true);
}

// Handles the end of a take in either of two ways: an error leaves the record interface up and
// shows the reason, while a finished file opens the review interface with a player for it.
void ARAudioRecorderWindowController::exportedAudioFile(const QString& path,
                                                        const std::optional<RecorderError>& error) {
    if (error.has_value()) {
        stopRec();
        // setChecked does not emit clicked, so toggleRecord is not run by this.
        recordButton_->setChecked(false);
        // The timeline stops playing too.
        if (blockToldStarted_) {
            blockToldStarted_ = false;
            if (stateChange_) {
                stateChange_(false, playPosition_);
            }
        }
        displayAlertWithError(*error);
    } else {
        recorderExportedPath_ = path;
        displayPlayingInterface_ = true;
        displayOrHideRelatedControls();
        fileNameLabel_->setText(QFileInfo(path).fileName());
        // Assigning destroys the player of the previous take, which closes its output.
        audioPlayer_ = std::make_unique<ARAudioPlayer>(path);
    }
    if (audioRecorder_ != nullptr) {
        // The input stays open during review; detaching keeps its levels off the view that will
        // show playback.
        audioRecorder_->setDelegate(nullptr);
    }
}

void ARAudioRecorderWindowController::togglePlay() {
    // The click has already pressed the button in, so it is put back when there is nothing to
    // play.
    if (audioPlayer_ == nullptr) {
        playbackButton_->setChecked(false);
        return;
    }
    if (playbackButton_->isChecked()) {
        // One source at a time feeds the level view: the player takes over here, and pausing hands
        // it back to the live input.
        audioRecorder_->setDelegate(nullptr);
        audioPlayer_->setDelegate(this);
        audioPlayer_->startPlay();
        setLevelColour(true);
    } else {
        audioRecorder_->setDelegate(this);
        audioPlayer_->pausePlay();
        setLevelColour(false);
    }
}

void ARAudioRecorderWindowController::playingAudioMetersUpdate(double level) {
    audioLevelView_->updateAudioLevel(level, true);
}

// Runs when playback reaches the end of the file. The button is raised in code, so togglePlay does
// not run and the recorder stays detached until the user plays and pauses, or records again.
void ARAudioRecorderWindowController::audioPlayerDidFinishedPlay(bool success) {
    if (!success) {
        return;
    }
    playbackButton_->setChecked(false);
    setLevelColour(false);
    audioLevelView_->updateAudioLevel(0, true);
}

// Returns to the record interface without starting a take; the record button does that. The player
// is just paused and stays until the next finished take replaces it or the window closes.
void ARAudioRecorderWindowController::reRecord() {
    if (audioPlayer_ != nullptr) {
        audioPlayer_->pausePlay();
    }
    displayPlayingInterface_ = false;
    displayOrHideRelatedControls();
    recorderExportedPath_.clear();
    sizeLabel_->setText(QStringLiteral("0.0B"));
    durationLabel_->setText(QStringLiteral("00:00:00"));
}

void ARAudioRecorderWindowController::saveRecordFile() {
    if (recorderExportedPath_.isEmpty()) {
        return;
    }
    if (audioPlayer_ != nullptr) {
        audioPlayer_->pausePlay();
    }
    // Copied first, because reRecord clears recorderExportedPath_.
    finalSavePath_ = recorderExportedPath_;
    reRecord();
    // Cleanup comes before done(), so the input and the output are released by the time the modal
    // run ends.
    if (windowShouldClose()) {
        windowWillClose();
        done(QDialog::Accepted);
    }
}

void ARAudioRecorderWindowController::displayAlertWithError(const RecorderError& error) {
    // A presenter that has been set replaces the modal alert, so the call does not block on a
    // dialog here.
    if (alertPresenter_) {
        alertPresenter_(error);
        return;
    }
    CNAlert alert(this);
    alert.setInformativeText(error.failureReason);
    alert.setMessageText(error.description);
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("OK")));
    alert.runModal();
}

// Playback is paused without asking, but a running recording refuses the close with an alert, and
// the caller must then leave the window open.
bool ARAudioRecorderWindowController::windowShouldClose() {
    if (audioPlayer_ != nullptr) {
        audioPlayer_->pausePlay();
        if (playbackButton_ != nullptr) {
            playbackButton_->setChecked(false);
        }
    }
    if (audioRecorder_ != nullptr && audioRecorder_->isRecording()) {
        displayAlertWithError(RecorderError{
            LocalizedString(QStringLiteral("Window close failed.")),
            LocalizedString(QStringLiteral("Recording window cannot be closed while recording."))});
        return false;
    }
    return true;
}

void ARAudioRecorderWindowController::windowWillClose() {
    if (closed_) {
        return;
    }
    // Set before the teardown, so a later call from the destructor finds the work done.
    closed_ = true;
    if (audioPlayer_ != nullptr) {
        audioPlayer_->pausePlay();
        audioPlayer_.reset();
    }
    if (audioRecorder_ != nullptr) {
        // Detached before it is destroyed, so the recorder has no window to report to while it
        // shuts down.
        audioRecorder_->setDelegate(nullptr);
        audioRecorder_.reset();  // closes the input and joins its threads
    }
}

// QDialog sends both the Escape key and the window's close button through here, so neither can get
// past the recording check.
void ARAudioRecorderWindowController::reject() {
    if (!windowShouldClose()) {
        return;
    }
    windowWillClose();
    QDialog::reject();
}

void ARAudioRecorderWindowController::showWindow() {
    // Loaded first because buildLayout fixes the size that the centring below relies on.
    windowDidLoad();
    QWidget* opener = parentWidget() != nullptr ? parentWidget()->window() : QApplication::activeWindow();
    if (opener != nullptr && opener != this) {
        const QRect frame = opener->frameGeometry();
        // For an opener at x = 100 that is 1000 wide, the dialog goes to 100 + (1000 - 440) / 2 =
        // 380.
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
    }
    CurrentModalRunner().runModal(*this);
}
