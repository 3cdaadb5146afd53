#pragma once
// What the video and the audio export windows share: the relay that hands the encoder's reports to
// a window while it lives, the windows' dark palette and the alerts of a run (a message, stopping,
// replacing a file and a failed export), each shown through the export services.

#include <QPointer>
#include <QString>

#include "bridge/MediaEncoderWrapper.h"

class CNAlert;
class QWidget;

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
// Asks whether the run should stop; `shown` holds the alert while it is up. True for Yes.
bool AskToStopExport(QWidget* parent, QPointer<CNAlert>& shown);
// Asks whether an existing file of the chosen name is replaced. True for Replace.
bool AskToReplaceExportFile(QWidget* parent);
// "Export Error?" with the failed streams' messages (or "Export failed." without any).
void ShowExportError(QWidget* parent, const QString& videoMessage, const QString& audioMessage);
