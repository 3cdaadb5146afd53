#pragma once
// What the export windows reach outside themselves: their questions and messages (alert panels),
// the folder chooser, the sound at the end of an export, showing the written files and shutting the
// computer down. The windows use the process's services; tests install their own.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CNAlert;
class QWidget;

class ExportServices {
public:
    virtual ~ExportServices() = default;
    // Runs the alert application-modally; answers its code (1000 for the first added button).
    virtual int runModal(CNAlert& alert);
    // Shows the alert as a sheet on `window`; the window owns it from then on.
    virtual void beginSheet(CNAlert* alert, QWidget* window);
    // Lets the user pick a folder (a sheet on `window`); `chosen` gets the path, or is not called
    // on Cancel.
    virtual void chooseFolder(QWidget* window, const QString& start, std::function<void(const QString&)> chosen);
    // The short sound that says an export ended.
    virtual void playFinishSound();
    // Shows the files, selected, in the file manager.
    virtual void revealFiles(const QStringList& paths);
    // Asks the system to shut down; 0 when the request was accepted.
    virtual int shutDown();
    // The guide page on hardware encoding in the user's browser.
    virtual void openGuideLink(const QString& link);
};

// A 16-bit PCM WAV file's sound: interleaved samples in [-1, 1].
struct PcmSound {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    std::vector<float> samples;
};
// Reads a RIFF/WAVE file of 16-bit PCM (1 or 2 channels), skipping other chunks; none for anything
// else or a damaged file.
std::optional<PcmSound> ReadPcmWav(const QByteArray& bytes);
// The finish sound bundled with the program.
QByteArray FinishSoundWav();

// Frames of the finish sound handed to the audio output so far (the silent sink's included).
unsigned long long FinishSoundFramesPlayed();

// The services in use (the desktop's by default). Not owned; null restores the default.
ExportServices& CurrentExportServices();
void SetExportServices(ExportServices* services);
