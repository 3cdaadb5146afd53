#pragma once
// Plays a finished recording back: the file is decoded (FFmpeg) to 48 kHz stereo and played through
// the audio output (RtAudioWriter, a silent sink without a device). While playing a 0.1 s timer
// reports the level of channel 0 over the last 0.1 s; at the end of the file the delegate is told
// on the GUI thread. A file that cannot be decoded plays nothing, reports level 0 and never ends.

#include <rtaudio/RtAudio.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>

#include "audioout/AudioCaptureDecoder.h"

class RtAudioWriter;

class ARAudioPlayerDelegate {
public:
    virtual ~ARAudioPlayerDelegate() = default;
    // The playback level, 0 (-60 dB or less) to 1 (0 dB).
    virtual void playingAudioMetersUpdate(double level) = 0;
    virtual void audioPlayerDidFinishedPlay(bool success) = 0;
};

class ARAudioPlayer : public QObject {
    Q_OBJECT
public:
    explicit ARAudioPlayer(const QString& path);
    ~ARAudioPlayer() override;

    void startPlay();
    void pausePlay();
    bool isPlaying() const { return playing_; }
    bool isLoaded() const { return audio_.frames() > 0; }
    // (max(dB, -60) + 60) / 60.
    static double calculateDecibels(double db);
    // Seconds played so far.
    double currentTime() const;

    ARAudioPlayerDelegate* delegate() const { return delegate_; }
    void setDelegate(ARAudioPlayerDelegate* delegate) { delegate_ = delegate; }

    const QTimer& progressTimer() const { return timer_; }
    // One tick of the meter timer.
    void refreshTimeCallback();

private:
    static int outputCallback(void* output, void* input, unsigned int frames, double time,
                              RtAudioStreamStatus status, void* user);
    void audioPlayerDidFinishPlaying(bool success);
    void stopOutput();

    DecodedAudio audio_;
    std::unique_ptr<RtAudioWriter> output_;
    bool outputOpen_ = false;
    bool playing_ = false;
    std::atomic<long long> position_{0};
    std::atomic<bool> endQueued_{false};
    QTimer timer_;
    ARAudioPlayerDelegate* delegate_ = nullptr;  // not owned
    const QPointer<ARAudioPlayer> self_;
};
