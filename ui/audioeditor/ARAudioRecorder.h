#pragma once
// The voice-over recorder: records sound from an audio input (AudioCapture) into a new WAV file in a
// private temporary folder, and reports the running duration, the file size, the live input level
// and the end of each recording to its delegate, always on the GUI thread.
//
// From the moment a device is chosen the input runs and its level flows (one report per channel,
// coalesced while the GUI thread is busy). A recording starts a take (AudioCaptureTake) that the
// capture feeds; a 0.5 s timer reports duration and size. Stop ends the take and the end report
// follows on the GUI thread. A device lost or a failed write ends the recording with an error.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "audioout/AudioCapture.h"
class AudioCaptureTake;

// What went wrong with a recording: a short description and the reason behind it.
struct RecorderError {
    QString description;
    QString failureReason;
};

class ARAudioRecorderDelegate {
public:
    virtual ~ARAudioRecorderDelegate() = default;
    virtual void recordTimeDuration(const QString& text) = 0;
    virtual void recordFileSize(const QString& text) = 0;
    // One channel's input level, 0 (-60 dB or less) to 1 (0 dB).
    virtual void refreshAudioLevel(double level) = 0;
    // The recording ended: its file, and the error when it failed.
    virtual void exportedAudioFile(const QString& path, const std::optional<RecorderError>& error) = 0;
};

class ARAudioRecorder : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `capture` null: the one FW_AUDIO_INPUT asks for. `folder` empty: the process's private
    // temporary folder. `clock` null: the current local time.
    explicit ARAudioRecorder(std::unique_ptr<AudioCapture> capture = nullptr, QString folder = QString(),
                             Clock clock = nullptr);
    ~ARAudioRecorder() override;

    // One map per device: "Localized" (its name), "Unique" (its identifier), "DefaultOutDev" (bool:
    // the default input), in the capture's order; taken once.
    QList<QVariantMap> audioDeviceList() const { return devices_; }
    // Opens that device as the input (ends a running recording first). False when it cannot be
    // opened; why is kept for the next startRecord.
    bool changeAudioDeviceWithDeviceId(const QString& unique);
    // Starts a recording; false with `error` when no input is open or the file cannot be made.
    bool startRecord(RecorderError* error = nullptr);
    void stopRecord();
    bool isRecording() const { return isRecording_; }
    // The identifier of the device last chosen (open or not).
    QString currentDeviceId() const { return currentDevice_; }
    QString tempAudioFile() const { return tempAudioFile_; }

    ARAudioRecorderDelegate* delegate() const { return delegate_; }
    void setDelegate(ARAudioRecorderDelegate* delegate) { delegate_ = delegate; }

    // "REC-yyyyMMdd-HHmmss" of a moment (calendar year).
    static QString BaseNameFor(const QDateTime& when);
    // "%02d:%02d:%02d" of whole seconds (negative as 0).
    static QString DurationText(double seconds);
    // "0.6 MB", "0.6 KB" or "300 B".
    static QString SizeText(long long bytes);
    // (max(dB, -60) + 60) / 60.
    static double LevelOfDb(double db);
    // The private temporary folder (0700) this process records into; made on first use, kept.
    static QString PrivateFolder();

    // The duration and size timer (tests).
    const QTimer& recordingTimer() const { return timer_; }
    // Runs one tick of the timer.
    void updateAudioRecordDurationFunc();

private:
    void onInput(const float* samples, unsigned frames);
    void deliverLevels();
    void endWithError(const QString& reason);
    void reportEnd(const QString& path, std::optional<RecorderError> error);
    void detachTake();

    std::unique_ptr<AudioCapture> capture_;
    QString folder_;
    Clock clock_;
    // Copied by the capture threads into the reports they queue for the GUI thread.
    const QPointer<ARAudioRecorder> self_;
    QList<QVariantMap> devices_;
    QString openFailure_;
    QString currentDevice_;
    std::unique_ptr<AudioCaptureTake> take_;
    QString tempAudioFile_;
    QTimer timer_;
    bool isRecording_ = false;
    ARAudioRecorderDelegate* delegate_ = nullptr;  // not owned
    // The capture thread's view of the take, and whether it is inside the callback.
    std::atomic<AudioCaptureTake*> activeTake_{nullptr};
    std::atomic<int> inCallback_{0};
    // Latest channel levels (dB) and whether a delivery is queued.
    std::array<std::atomic<double>, 2> levelDb_{};
    std::atomic<int> levelChannels_{0};
    std::atomic<bool> levelQueued_{false};
    // Bumped by every take; error reports of older takes are dropped.
    std::atomic<int> takeSerial_{0};
};
