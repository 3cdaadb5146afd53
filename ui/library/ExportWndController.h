#pragma once
// The export window: turns the edited timeline into a media file. It owns one export wrapper for
// its whole life and keeps every setting in the wrapper's profile; its controls only show and
// change that profile. The opener hands it the output size, the frame rate and the user
// configuration (the last output format, JSON {"outputFmt": n}), runs it modally and reads back how
// the last export ended and the configuration.
//
// The window checks a typed name and folder, asks before replacing a file or writing to a nearly
// full disk, starts the export, shows its progress ten times a second, stops it on request, and at
// the end plays the finish sound, shows errors, or closes and then reveals the file and shuts the
// computer down as the user chose. GUI thread only.

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bridge/MediaEncoderWrapper.h"
#include "encoder/ExportSettings.h"

#include "controls/CNAlert.h"
#include "library/ExportArithmetic.h"
#include "library/ExportWindowParts.h"

class ExpCheckButton;
class ExpProgressBar;
class ExportBox;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class LosslessSizeEstimator;
class TimelineWrapper;

class NewExportWndController : public ExportDialog {
    Q_OBJECT
public:
    // How the last export of the window ended.
    enum EndReason : uint64_t { kNotStarted = 0, kStarted = 1, kStoppedByButton = 2, kStoppedByClosing = 3 };
    // Why the window was opened.
    enum ExpType : int { kNoPurpose = 0, kOrdinary = 1, kVideoOnly = 2, kAudioOnly = 3 };

    // The widgets the window is made of (owned by the window).
    struct Outlets {
        ExportBox* LeftOptionBox = nullptr;
        QLabel* basicTabLabel = nullptr;
        QLineEdit* outputFilenameField = nullptr;
        QLineEdit* outputFolderField = nullptr;
        QPushButton* outputFolderButton = nullptr;
        QComboBox* outputFormatList = nullptr;
        QLabel* outputFormatMessage = nullptr;
        QLabel* outputParamsLabel = nullptr;
        QLabel* outResolutionTitleLabel = nullptr;
        QLabel* outResolutionLabel = nullptr;
        QLabel* outDurationTitleLabel = nullptr;
        QLabel* outDurationLabel = nullptr;
        QLabel* outAudioCodecTitleLabel = nullptr;
        QLabel* outAudioCodecLabel = nullptr;
        QLabel* outDiskSpaceTitleLabel = nullptr;
        QLabel* outDiskSpaceLabel = nullptr;
        QLabel* outFilesizeLabel = nullptr;

        QLabel* videoIcon = nullptr;
        QLabel* videoTitle = nullptr;
        ExportBox* videoOptionBox = nullptr;
        QRadioButton* qualityBestButton = nullptr;
        QRadioButton* qualityBetterButton = nullptr;
        QRadioButton* qualityNormalButton = nullptr;
        QComboBox* qualityPresetList = nullptr;
        ExpCheckButton* highQualityEngine = nullptr;
        QLabel* highQualityEngineNote = nullptr;  // the "(Lossless mode)" part in a smaller type
        QComboBox* videoCodecList = nullptr;
        QComboBox* videoFPSList = nullptr;
        QRadioButton* bitrateVButton = nullptr;
        QRadioButton* bitrateFButton = nullptr;
        QRadioButton* bitrateAButton = nullptr;
        QLineEdit* bitrateInputField = nullptr;
        QLabel* bitrateUnitLabel = nullptr;

        QLabel* audioIcon = nullptr;
        QLabel* audioTitle = nullptr;
        ExportBox* audioOptionBox = nullptr;
        ExpCheckButton* audioExportButton = nullptr;
        QLabel* audioCodecTitleLabel = nullptr;
        QComboBox* audioCodecList = nullptr;
        QLabel* audioChannelTitleLabel = nullptr;
        QComboBox* audioChannelList = nullptr;
        QLabel* audioSampleRateTitleLabel = nullptr;
        QComboBox* audioSamplerateList = nullptr;
        QLabel* audioSampleRateUnitLabel = nullptr;
        QLabel* audioBitrateTitleLabel = nullptr;
        QLabel* audioBitrateLabel = nullptr;
        QComboBox* audioBitrateList = nullptr;
        QLabel* audioBitrateUnitLabel = nullptr;

        ExpCheckButton* hardwareStateButton = nullptr;
        QPushButton* hardwareLinkBtn = nullptr;
        QPushButton* resetButton = nullptr;
        ExpProgressBar* progressBar = nullptr;
        QLabel* progressLabel = nullptr;
        QLabel* remaindLabel = nullptr;
        QPushButton* startButton = nullptr;
        ExpCheckButton* shutdownButton = nullptr;
    };

    // The description under the format list, by format index (a translation key).
    static QString FormatDescription(int format);

    explicit NewExportWndController(TimelineWrapper* timeline, QWidget* parent = nullptr);
    ~NewExportWndController() override;

    // ---- the opener, in this order ----
    // Creates the export wrapper for output frames of `size`.
    void setupWithExportSize(QSizeF size);
    void setPlayerFPS(VideoFPS fps) { playerFPS_ = fps; }
    void setUserConfig(const QByteArray& data) { profileData_ = data; }
    bool isExportable() const;
    void setExpType(int kind) { expType_ = kind; }
    void setExportWillStartBlock(std::function<void()> block) { exportWillStartBlock_ = std::move(block); }
    // Called once whenever an encoding ends (done, stopped or failed), before the window reports the
    // outcome or closes.
    void setExportDidEndBlock(std::function<void()> block) { exportDidEndBlock_ = std::move(block); }
    // The page about hardware encoding that the link button opens.
    // The page of "Learn more"; without one (no page configured) the link is not shown.
    void setHardwareGuideLink(const QString& link);
    // Runs the window modally; after it closed, releases the encoder, reveals the written files and
    // shuts the computer down as chosen.
    void showWindow();
    uint64_t endReason() const { return endReason_; }
    QByteArray getUserConfig() const { return profileData_; }

    // ---- state (tests and the opener read it) ----
    // Builds and fills the window once (showWindow does it first).
    void loadWindow();
    const Outlets& outlets() const { return ui_; }
    MediaEncoderWrapper* encoder() const { return encoder_.get(); }
    MediaEncoderProfile* profile() const;
    TimelineWrapper* timeline() const { return timeline_; }
    int expType() const { return expType_; }
    VideoFPS playerFPS() const { return playerFPS_; }
    double exportProgress() const { return export_progress_; }
    double exportFps() const { return export_fps_; }
    int64_t exportFileSize() const { return export_filesize_; }
    int64_t exportSizeBound() const { return export_sizebound_; }
    // True while the FLAC sound is being measured; the estimate counts half of the PCM meanwhile.
    bool sizeEstimatePending() const;
    int64_t currSpaceSize() const { return curr_spacesize_; }
    bool neesShowFPS() const { return neesShowFPS_; }
    bool bitrateChanged() const { return bitrateChanged_; }
    const QStringList& outputFileURLs() const { return outputFileURLs_; }
    bool progressTimerRunning() const;
    CNAlert* stopAlert() const { return stopAlert_; }
    // Quitting is not offered while the window is up.
    bool validateMenuItem(const QAction* item) const;

    // ---- operations ----
    int GetFileFormat() const;
    QString FileExt() const;
    void setupGeneralInfo();
    void updateCodecInfo();
    void updateFileSize();
    ExportSizeInputs sizeInputs() const;
    void checkResetButtonState();
    void setVideoState(bool on);
    void setAudioState(bool on, int option);
    void setOptionBoxEnable(bool enable);
    // Free space as read (none: unreadable); tests set it through this hook.
    void setSpaceReader(std::function<std::optional<int64_t>(const QString&)> reader) { spaceReader_ = std::move(reader); }

    // ---- actions ----
    void onBrowseSaveFolderAction();
    void onFormatChangeAction();
    void onResetAction();
    void onCheckMoreAction();
    void onVideoQualityChangeAction(QObject* sender);
    void onHighQualityEngineAction();
    void onVideoCodecChangeAction();
    void onFrameRateChangeAction();
    void onBitRateTypeChangeAction(QRadioButton* sender);
    void onBitRateValueChangeAction();
    void onAudioOptionAction();
    void onAudioCodecChangeAction();
    void onAudioSampleRateChangeAction();
    void onAudioChannelChangeAction();
    void onAudioBitRateChangeAction();
    void onStartExportAction();

    // ---- the encoder's reports ----
    void encodingStart(MediaEncoderWrapper* encoder);
    void encodingProcess(MediaEncoderWrapper* encoder, double progress, double fps);
    void encodingFinish(MediaEncoderWrapper* encoder, bool videoOk, const QString& videoMessage, bool audioOk,
                        const QString& audioMessage);
    // The 0.1-second refresh of the progress texts and bar.
    void encodingProcessTimerRefreshCallback();
    // Whether the window may close now (asks to stop a running export).
    bool windowShouldClose() override;

    // ---- option controls ----
    void setupQuality();
    void setupQualityButton(int index);
    void setupVideoCodec(bool apply = true);
    void setupFrameRate(bool apply = true);
    void setupBitrate();
    void setupBitRateButton(int mode);
    void setupAudioCodec(bool apply = true);
    void setupAudioChannels(bool apply = true);
    void setupSampleRate(bool apply = true);
    void setupAudioBitRate(bool apply = true);
    int64_t getBitrate() const;
    void updateBitrateIfNeed();
    void updateHardwareButtonEnableState();

public Q_SLOTS:
    void done(int result) override;

private:
    class Relay;

    void buildWindow();
    void windowDidLoad();
    void setupOutputFolder();
    void setupOutputFilename();
    void setupFormatList();
    void setUserdata(const QByteArray& data);
    void refreshOptions();
    void onHighQualityEngineActionHelper(bool reset);
    void startEncoding();
    bool alertBeforeStop();
    bool alertBeforeReplace();
    bool alertCheckEnoughSpaceAndContine();
    bool checkOutputFilename(const QString& name, bool showAlert);
    void alertWhenError(const QString& videoMessage, const QString& audioMessage);
    void alertMessage(const QString& message, const QString& informative);
    void shutdownRefreshTimer();
    void encoderFinishedWithStopAlert(const QString& videoMessage, const QString& audioMessage, bool failed);
    void encoderFinishedWithoutStopAlert(const QString& videoMessage, const QString& audioMessage, bool failed);
    void encoderFinishedResetUI();
    void recordOutputFile();
    bool isNeedOpenFile() const;
    bool settingBool(const char* key) const;
    void setSetting(const char* key, double value);
    void fillList(QComboBox* list, const std::vector<std::pair<QString, int>>& items, int current);
    // The measured bytes of the FLAC sound at the inputs' settings; none while they are measured
    // (the request is made here).
    std::optional<int64_t> measuredLosslessBytes(const ExportSizeInputs& inputs);

    Outlets ui_;
    QSizeF ExportSize_;
    QStringList outputFileURLs_;
    double export_progress_ = 0.0;
    double export_fps_ = 0.0;
    int64_t export_filesize_ = 0;
    int64_t export_sizebound_ = 0;  // what the free-space check takes
    int64_t curr_spacesize_ = 0;
    bool InitBehavior_ = false;
    bool neesShowFPS_ = false;
    bool bitrateChanged_ = false;
    int expType_ = kNoPurpose;
    std::function<void()> exportWillStartBlock_;
    std::function<void()> exportDidEndBlock_;
    VideoFPS playerFPS_{25, 1};
    uint64_t endReason_ = kNotStarted;
    QByteArray profileData_;
    QPointer<CNAlert> stopAlert_;
    QDateTime startConvertDate_;
    QTimer* exportRefreshTimer_ = nullptr;  // owned by the window
    std::shared_ptr<MediaEncoderWrapper> encoder_;
    std::shared_ptr<Relay> relay_;
    std::vector<VideoFPS> frameRateArray_;
    TimelineWrapper* timeline_ = nullptr;  // not owned
    QString guideLink_;
    bool loaded_ = false;
    bool lastRunRecorded_ = false;
    std::function<std::optional<int64_t>(const QString&)> spaceReader_;
    // Measures FLAC's size from the project's sound; made when FLAC is first estimated.
    std::unique_ptr<LosslessSizeEstimator> losslessEstimator_;
};
