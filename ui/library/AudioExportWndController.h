#pragma once
// The audio export window: the sound of the chosen timeline tracks mixed into one MP3 file. It lists
// the tracks that can carry sound, each with a check box that is the track's export-audio flag,
// proposes a name and folder, and runs an audio-only export through its own export wrapper with
// progress, stop and errors. The opener runs it modally; afterwards the written file is revealed
// when the user wants it. GUI thread only.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bridge/MediaEncoderWrapper.h"
#include "library/AudioExportTrack.h"
#include "library/ExportWindowParts.h"

#include "controls/CNAlert.h"
class ExpProgressBar;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TimelineWrapper;

// One row of the track table: the track's icon and name, its volume, the check box and, for a
// ticked track, the row background.
class AudioTrackCellView : public QWidget {
    Q_OBJECT
public:
    explicit AudioTrackCellView(QWidget* parent = nullptr);
    int rowNumber = 0;
    QLabel* imageView = nullptr;
    QLabel* textField = nullptr;
    QLabel* volumeLabel = nullptr;
    QCheckBox* checkButton = nullptr;
    QColor cbackgroundColor;  // invalid: none
    // Text and background by the tick.
    void applyTick(bool ticked);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ExportAudioWndController : public ExportDialog {
    Q_OBJECT
public:
    enum StopReason : uint64_t { kNone = 0, kStoppedByButton = 1, kStoppedByClosing = 2 };
    using TrackSource = std::function<std::vector<std::shared_ptr<AudioExportTrack>>()>;

    // `tracks` answers the timeline's usable audio tracks when the window loads.
    ExportAudioWndController(TimelineWrapper* timeline, TrackSource tracks, QWidget* parent = nullptr);
    ~ExportAudioWndController() override;

    // Builds the window once (showWindow does it first).
    void loadWindow();
    // Runs the window modally; afterwards releases the encoder and reveals the written files.
    void showWindow();
    static QString FileExt();

    // ---- state ----
    TimelineWrapper* timeline() const { return timeline_; }
    MediaEncoderWrapper* encoder() const { return encoder_.get(); }
    uint64_t stopReason() const { return stopReason_; }
    const QStringList& outputFileURLs() const { return outputFileURLs_; }
    const std::vector<std::shared_ptr<AudioExportTrack>>& trackList() const { return trackList_; }
    CNAlert* stopAlert() const { return stopAlert_; }
    QTableWidget* trackTableView() const { return trackTableView_; }
    AudioTrackCellView* cellAt(int row) const;
    QLineEdit* outputFilenameField() const { return outputFilenameField_; }
    QLineEdit* outputFolderField() const { return outputFolderField_; }
    QPushButton* outputFolderButton() const { return outputFolderButton_; }
    ExpProgressBar* progressBar() const { return progressBar_; }
    QLabel* durationLabel() const { return durationLabel_; }
    QLabel* messageLabel() const { return messageLabel_; }
    QPushButton* startButton() const { return startButton_; }
    bool haveSelection() const;

    // ---- actions ----
    void onStartExportAction();
    void onBrowseSaveFolderAction();
    void tableViewCellChangeState(AudioTrackCellView* cell);
    void updateSelectionState();
    bool windowShouldClose() override;

    // ---- the encoder's reports ----
    void encodingStart(MediaEncoderWrapper* encoder);
    void encodingProcess(MediaEncoderWrapper* encoder, double progress, double fps);
    void encodingFinish(MediaEncoderWrapper* encoder, bool videoOk, const QString& videoMessage, bool audioOk,
                        const QString& audioMessage);

private:
    class Relay;

    void buildWindow();
    void windowDidLoad();
    void setupOutputFolder();
    void setupOutputFilename();
    void loadTable();
    void startEncoding();
    bool alertBeforeStop();
    bool alertBeforeReplace();
    void alertMessage(const QString& message);
    void alertWhenError(const QString& videoMessage, const QString& audioMessage);
    void encoderFinishedWithStopAlert(const QString& videoMessage, const QString& audioMessage, bool failed);
    void encoderFinishedWithoutStopAlert(const QString& videoMessage, const QString& audioMessage, bool failed,
                                         bool close);
    bool isNeedOpenFile() const;
    bool settingBool(const char* key) const;

    TimelineWrapper* timeline_ = nullptr;  // not owned
    TrackSource trackSource_;
    QPointer<CNAlert> stopAlert_;
    uint64_t stopReason_ = kNone;
    QStringList outputFileURLs_;
    std::vector<std::shared_ptr<AudioExportTrack>> trackList_;
    std::shared_ptr<MediaEncoderWrapper> encoder_;
    std::shared_ptr<Relay> relay_;
    bool loaded_ = false;

    QLabel* messageLabel_ = nullptr;
    QTableWidget* trackTableView_ = nullptr;
    QLineEdit* outputFilenameField_ = nullptr;
    QLineEdit* outputFolderField_ = nullptr;
    QPushButton* outputFolderButton_ = nullptr;
    ExpProgressBar* progressBar_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    QPushButton* startButton_ = nullptr;
};
