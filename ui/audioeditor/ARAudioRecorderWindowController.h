#pragma once
// The voice-over recorder window: choose an input device, record while the timeline plays (the
// state block starts and pauses it), listen to the take, record again or save it. The opener gives
// it the play-head position and the state block, runs it with showWindow and then reads
// finalSavePath (empty: nothing kept).
//
// Two interfaces share the window: the record interface (microphone, duration, Record) and the
// review interface (file name, Play, Re-record, Save); the device list, the size and the level
// meter show in both. The window cannot close while recording.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "audioeditor/ARAudioPlayer.h"
#include "audioeditor/ARAudioRecorder.h"

class ARAudioLevelView;
class LPPUButton;
class QLabel;
class QPushButton;

class ARAudioRecorderWindowController : public QDialog,
                                        public ARAudioRecorderDelegate,
                                        public ARAudioPlayerDelegate {
    Q_OBJECT
public:
    using RecorderFactory = std::function<std::unique_ptr<ARAudioRecorder>()>;
    using AlertPresenter = std::function<void(const RecorderError& error)>;

    // `makeRecorder` null: a recorder over the input FW_AUDIO_INPUT asks for.
    explicit ARAudioRecorderWindowController(QWidget* parent = nullptr,
                                             RecorderFactory makeRecorder = nullptr);
    ~ARAudioRecorderWindowController() override;

    void setPlayPosition(double ms) { playPosition_ = ms; }
    double playPosition() const { return playPosition_; }
    void setStateChange(std::function<void(bool started, double ms)> block) {
        stateChange_ = std::move(block);
    }
    // Loads the window (once) and runs it modally until it closes.
    void showWindow();
    QString finalSavePath() const { return finalSavePath_; }
    // Replaces the alert (tests); null restores the alert panel.
    void setAlertPresenter(AlertPresenter presenter) { alertPresenter_ = std::move(presenter); }

    // Builds the controls, makes the recorder and selects the default device (once).
    void windowDidLoad();

    // Actions of the controls.
    void toggleRecord();
    void changeDevice();
    void togglePlay();
    void reRecord();
    void saveRecordFile();

    // ARAudioRecorderDelegate
    void recordTimeDuration(const QString& text) override;
    void recordFileSize(const QString& text) override;
    void refreshAudioLevel(double level) override;
    void exportedAudioFile(const QString& path, const std::optional<RecorderError>& error) override;
    // ARAudioPlayerDelegate
    void playingAudioMetersUpdate(double level) override;
    void audioPlayerDidFinishedPlay(bool success) override;

    // Closing: whether it may close now (playback pauses; refused with an alert while recording),
    // and what closing releases.
    bool windowShouldClose();
    void windowWillClose();

    // The parts, for the opener's tests.
    ARAudioRecorder* audioRecorder() const { return audioRecorder_.get(); }
    ARAudioPlayer* audioPlayer() const { return audioPlayer_.get(); }
    QList<QVariantMap> deviceListDicts() const { return deviceListDicts_; }
    QString recorderExportedPath() const { return recorderExportedPath_; }
    bool displayPlayingInterface() const { return displayPlayingInterface_; }
    LPPUButton* deviceListPopUp() const { return deviceListPopUp_; }
    QLabel* durationLabel() const { return durationLabel_; }
    QLabel* sizeLabel() const { return sizeLabel_; }
    QLabel* fileNameLabel() const { return fileNameLabel_; }
    QLabel* noDeviceLabel() const { return noDeviceLabel_; }
    QPushButton* recordButton() const { return recordButton_; }
    QPushButton* playbackButton() const { return playbackButton_; }
    QPushButton* reRecordButton() const { return reRecordButton_; }
    QPushButton* saveRecordButton() const { return saveRecordButton_; }
    QLabel* microphoneIconView() const { return microphoneIconView_; }
    QLabel* audioIconView() const { return audioIconView_; }
    ARAudioLevelView* audioLevelView() const { return audioLevelView_; }

public Q_SLOTS:
    void reject() override;

private:
    void buildLayout();
    void initializeInterface();
    void displayOrHideRelatedControls();
    void activeDefaultAudioDevice();
    void startRecord(bool start);
    void stopRec();
    void displayAlertWithError(const RecorderError& error);
    void setLevelColour(bool active);

    RecorderFactory makeRecorder_;
    AlertPresenter alertPresenter_;
    std::unique_ptr<ARAudioRecorder> audioRecorder_;
    std::unique_ptr<ARAudioPlayer> audioPlayer_;
    QList<QVariantMap> deviceListDicts_;
    QString recorderExportedPath_;
    bool displayPlayingInterface_ = false;
    double playPosition_ = 0;
    std::function<void(bool, double)> stateChange_;
    QString finalSavePath_;
    bool loaded_ = false;
    bool closed_ = false;
    // Between a started recording and its stop or failure: the state block was told "started".
    bool blockToldStarted_ = false;

    // Owned by the window.
    LPPUButton* deviceListPopUp_ = nullptr;
    QLabel* noDeviceLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* fileNameLabel_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    QPushButton* playbackButton_ = nullptr;
    QPushButton* reRecordButton_ = nullptr;
    QPushButton* saveRecordButton_ = nullptr;
    QLabel* microphoneIconView_ = nullptr;
    QLabel* audioIconView_ = nullptr;
    ARAudioLevelView* audioLevelView_ = nullptr;
};
