/*
 * Gates the closing of an export window and shows the alerts around a run. Both ways out, reject()
 * and closeEvent(), pass the same test: the closing_ flag or the window's own windowShouldClose().
 * mayCloseDuringExport is the shared answer to that question and puts AskToStopExport in front of
 * a running encoder. A confirmed stop does not close the window itself; the window does that
 * through closeWithoutAsking once the run has reported its end. The alerts go through
 * CurrentExportServices(), so code that installs its own services decides their answers.
 */
#include "library/ExportWindowParts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include "controls/CNAlert.h"
#include "library/ExportServices.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

QString EXPORTWINDOWPARTS_L(const char* key) { return LocalizedString(QString::fromUtf8(key)); }

}  // namespace

void ExportDialog::reject() {
    // The flag is tested first, so a window that closes itself raises no question.
    if (closing_ || windowShouldClose()) {
        QDialog::reject();
    }
}

void ExportDialog::closeEvent(QCloseEvent* event) {
    if (closing_ || windowShouldClose()) {
        // For a visible dialog Qt's handler calls reject() in turn, so windowShouldClose may be
        // asked twice for one click and has to be able to answer yes both times.
        QDialog::closeEvent(event);
        return;
    }
    // Without this Qt would take the event as accepted and hide the window while the export goes
    // on.
    event->ignore();
}

void ExportDialog::closeWithoutAsking(int result) {
    // Set before done(), so that a close event or a reject() arriving on the way out passes the
    // gate.
    closing_ = true;
    done(result);
}

// Works on the buttons that exist at the time of the call, at any depth below the dialog, so it
// has to come after the window is built.
void ExportDialog::makeDefaultButton(QPushButton* start) {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }
    start->setDefault(true);
}

bool ExportDialog::mayCloseDuringExport(MediaEncoderWrapper* encoder, QPointer<CNAlert>& stopAlert,
                                        const std::function<void()>& stopConfirmed) {
    // A null encoder counts as idle: there is nothing to stop, and the window may close.
    const unsigned status = encoder != nullptr ? encoder->status() : MediaEncoderWrapper::Ready;
    if (status == MediaEncoderWrapper::Ready || status == MediaEncoderWrapper::Finished) {
        return true;
    }
    if (status == MediaEncoderWrapper::Encoding && AskToStopExport(this, stopAlert, encoder)) {
        if (stopConfirmed) {
            // Runs before the stop, so the window has noted its reason by the time the finish
            // report arrives.
            stopConfirmed();
        }
        encoder->stopEncoding();
    }
    return false;
}

// Takes the caller's pointer by reference and leaves it null; a second call then does nothing.
void ExportDialog::releaseEncoder(std::shared_ptr<MediaEncoderWrapper>& encoder, bool serveEvents) {
    if (encoder == nullptr) {
        return;
    }
    encoder->cppRelease();
    if (serveEvents) {
        QElapsedTimer clock;
        clock.start();
        // processEvents returns as soon as nothing is pending, so the loop makes up the 500 ms and
        // also catches events posted late in it.
        while (clock.elapsed() < 500) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
    encoder.reset();
}

void ApplyExportWindowPalette(QWidget* window) {
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    // setColor without a group sets the active, inactive and disabled colours alike.
    pal.setColor(QPalette::Window, NSColorFromHex(QStringLiteral("0x292929")));
    pal.setColor(QPalette::WindowText, NSColorFromHex(QStringLiteral("0xD9D9D9")));
    pal.setColor(QPalette::Base, NSColorFromHex(QStringLiteral("0x1F1F1F")));
    pal.setColor(QPalette::Text, NSColorFromHex(QStringLiteral("0xD9D9D9")));
    pal.setColor(QPalette::Button, NSColorFromHex(QStringLiteral("0x3A3A3A")));
    pal.setColor(QPalette::ButtonText, NSColorFromHex(QStringLiteral("0xD9D9D9")));
    window->setPalette(pal);
}

void ShowExportMessage(QWidget* parent, const QString& message, const QString& informative) {
    // Can live on the stack because runModal returns only with the answer.
    CNAlert alert(parent);
    alert.setMessageText(message);
    if (!informative.isEmpty()) {
        alert.setInformativeText(informative);
    }
    alert.addButtonWithTitle(EXPORTWINDOWPARTS_L("OK"));
    CurrentExportServices().runModal(alert);
}

bool AskToStopExport(QWidget* parent, QPointer<CNAlert>& shown, MediaEncoderWrapper* encoder) {
    auto* alert = new CNAlert(parent);
    alert->setMessageText(EXPORTWINDOWPARTS_L("Are you sure you want to stop the exporting progress?"));
    alert->setInformativeText(EXPORTWINDOWPARTS_L("The encoding task is currently in progress will not be completed."));
    alert->addButtonWithTitle(EXPORTWINDOWPARTS_L("Yes"));
    alert->addButtonWithTitle(EXPORTWINDOWPARTS_L("No"));
    // Published while the question is up, so that a finish report handled in the alert's event
    // loop can find it.
    shown = alert;
    if (encoder != nullptr) {
        encoder->holdFinish(true);
    }
    const int answer = CurrentExportServices().runModal(*alert);
    // Cleared before the alert is deleted; from here on a finish report sees no open question.
    shown = nullptr;
    alert->deleteLater();
    // On Yes the hold lasts until the caller's stop, which ends the run without its file.
    if (encoder != nullptr && answer != 1000) {
        encoder->holdFinish(false);
    }
    return answer == 1000;
}

bool AskToReplaceExportFile(QWidget* parent) {
    CNAlert alert(parent);
    alert.setMessageText(
        EXPORTWINDOWPARTS_L("The file name you specified already exists in the output location. Do you want to replace it?"));
    alert.addButtonWithTitle(EXPORTWINDOWPARTS_L("Replace"));
    alert.addButtonWithTitle(EXPORTWINDOWPARTS_L("Cancel"));
    return CurrentExportServices().runModal(alert) == 1000;
}

namespace {

// An engine message is its text, translated, and may carry the system's reason on a line of its
// own after it, which stays as the system wrote it.
QString LocalizedEngineMessage(const QString& message) {
    // Only the text before the first line break is looked up: "Cannot write\nDisk full" translates
    // "Cannot write" and keeps "\nDisk full" as it is.
    const qsizetype end = message.indexOf(QLatin1Char('\n'));
    if (end < 0) {
        return LocalizedString(message);
    }
    return LocalizedString(message.left(end)) + message.mid(end);
}

}  // namespace

void ShowExportError(QWidget* parent, const QString& videoMessage, const QString& audioMessage) {
    QString info = EXPORTWINDOWPARTS_L("An error occurred in the export file.\nError info:");
    if (!videoMessage.isEmpty()) {
        info += LocalizedEngineMessage(videoMessage);
    }
    if (!audioMessage.isEmpty()) {
        info += LocalizedEngineMessage(audioMessage);
    }
    if (videoMessage.isEmpty() && audioMessage.isEmpty()) {
        info += EXPORTWINDOWPARTS_L("Export failed.");
    }
    ShowExportMessage(parent, EXPORTWINDOWPARTS_L("Export Error?"), info);
}
