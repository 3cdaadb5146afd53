#pragma once
// What the video and the audio export windows share: the dialog's closing rules while an export
// runs, the release of the encoder, the relay that hands the encoder's reports to a window while it
// lives, the windows' dark palette and the alerts of a run (a message, stopping, replacing a file
// and a failed export), each shown through the export services.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "bridge/MediaEncoderWrapper.h"

class CNAlert;
class QCloseEvent;
class QPushButton;
class QWidget;

// An export window's closing: Esc and the close button close it only when windowShouldClose agrees;
// the window closes itself without asking once an export has ended.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Whether the window may close now (it may ask the user to stop a running export).
    virtual bool windowShouldClose() = 0;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Before each modal run: closing asks again.
    void beginModalRun() { closing_ = false; }
    // The end of an export closes the window without asking.
    void closeWithoutAsking(int result);
    // Return presses `start` wherever the focus is: it becomes the window's default button and no
    // other push button takes Return for itself when focused (Qt's dialogs let each do so).
    void makeDefaultButton(QPushButton* start);
    // The shared answer of windowShouldClose for `encoder`: yes when idle or finished; while encoding,
    // asks whether to stop (the question held in `stopAlert`) and on Yes calls `stopConfirmed`, stops
    // the encoder and still answers no (the end of the export closes the window); no while starting
    // or stopping.
    bool mayCloseDuringExport(MediaEncoderWrapper* encoder, QPointer<CNAlert>& stopAlert,
                              const std::function<void()>& stopConfirmed);
    // Joins the encoder's threads and lets go of it; with `serveEvents`, reports queued before the
    // release reach the window (half a second of its events) first.
    static void releaseEncoder(std::shared_ptr<MediaEncoderWrapper>& encoder, bool serveEvents);

private:
    bool closing_ = false;
};

// Hands the encoder's reports to `Window` (encodingStart, encodingProcess, encodingFinish) until the
// window goes.
template <typename Window>
class ExportEncoderRelay : public MediaEncoderDelegate {
public:
    explicit ExportEncoderRelay(Window* window) : window(window) {}
    void encodingStart(MediaEncoderWrapper* encoder) override {
        if (window != nullptr) {
            window->encodingStart(encoder);
        }
    }
    void encodingProcess(MediaEncoderWrapper* encoder, double progress, double fps) override {
        if (window != nullptr) {
            window->encodingProcess(encoder, progress, fps);
        }
    }
    void encodingFinish(MediaEncoderWrapper* encoder, bool v, const QString& vmsg, bool a, const QString& amsg) override {
        if (window != nullptr) {
            window->encodingFinish(encoder, v, vmsg, a, amsg);
        }
    }
    QPointer<Window> window;
};

// The export windows' colours: 0x292929 window, 0x1F1F1F fields, 0x3A3A3A buttons, 0xD9D9D9 text.
void ApplyExportWindowPalette(QWidget* window);

// A message with an OK button (and the informative text when there is one).
void ShowExportMessage(QWidget* parent, const QString& message, const QString& informative = QString());
// Asks whether the run of `encoder` (may be null) should stop; `shown` holds the alert while it is
// up. A run that ends meanwhile waits for the answer before its file is written under its name: on
// No it goes on; on Yes the caller stops it, and no file is left. True for Yes.
bool AskToStopExport(QWidget* parent, QPointer<CNAlert>& shown, MediaEncoderWrapper* encoder);
// Asks whether an existing file of the chosen name is replaced. True for Replace.
bool AskToReplaceExportFile(QWidget* parent);
// "Export Error?" with the failed streams' messages (or "Export failed." without any).
void ShowExportError(QWidget* parent, const QString& videoMessage, const QString& audioMessage);
