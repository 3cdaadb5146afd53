#pragma once
// The audio editor window: a modal window on one audio clip of the timeline. It has the clip's
// audio loaded by its manager (showing a progress ring over itself meanwhile), shows it in the
// waveform under a millisecond ruler, and lets the user select, edit, play and mark it from its
// toolbar and the waveform. Saving exports the edited audio to a new file in the project folder;
// the window then closes and its opener reads whether it exported, the file and the clip's marks.
//
// Closing by the close control (or Escape) while there are unsaved changes asks Save / Cancel /
// Don't Save. A load that fails shows an alert naming the media file and closes the window; an
// export that fails shows the reason and keeps the window and its edits. GUI thread only.

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

#include "audioeditor/AudioEditorProgressViews.h"
#include "audioeditor/AudioEditorWaveView.h"
#include "audioeditor/LWaveManager.h"
#include "bridge/LibraryNode.h"

class AEAudioBeatAnalyzeWindowController;
class AEAudioEffectWindowController;
class AEEqualizerWindowController;
class AlertService;
class HeaderColumnView;
class MainProgressSilder;
class QLabel;
class QPushButton;
class QSlider;
class TimelineClipMirror;
class VEHeaderItemAudioEditorViewController;

class LAudioEditorController : public QDialog, public LWaveManagerAgent, public AudioEditorWaveViewDelete {
    Q_OBJECT
public:
    // What the next close means.
    enum QuitType { kPlainClose = 0, kDiscard = 1, kSaveByExport = 2 };
    // The load option, cut duration and selection that an initial range (seconds) asks for.
    struct LoadPlan {
        int option = 0;
        double cutDuration = 0.0;
        LRange selection{};
    };
    static LoadPlan PlanForRange(LRange seconds);

    // `rangeMs` (0, 0): the whole clip; otherwise the range selected once loaded (ms).
    LAudioEditorController(std::shared_ptr<AudioEditorClip> clip, LRange rangeMs, QWidget* parent = nullptr);
    ~LAudioEditorController() override;

    // The library's audio effects, for the effect window.
    void setAudioEffectList(LibraryNodeList effects) { audioEffectList_ = std::move(effects); }
    const LibraryNodeList& audioEffectList() const { return audioEffectList_; }
    // Alerts go through `alerts` (not owned; null: the program's alert panel).
    void setAlertService(AlertService* alerts) { alerts_ = alerts; }
    // Builds the window and starts loading (once; showWindow calls it).
    void windowDidLoad();
    // Centres the window over `opener` and runs it modally; returns once it has closed.
    void showWindow(QWidget* opener);

    bool exported() const { return exported_; }
    QString exportedFile() const { return exportedFile_; }
    // The clip's marks (seconds) the editor hands back.
    std::vector<double> audioClipTags() const;
    int quitType() const { return quitType_; }
    void setQuitType(int type) { quitType_ = type; }
    LRange initSelectionRange() const { return initSelection_; }

    const std::shared_ptr<LWaveManager>& waveManager() const { return manager_; }
    AudioEditorWaveView* waveView() const { return waveView_; }
    AECircleProgressView* loadProgressView() const { return loadProgressView_; }
    AECircleProgressView* effectProgressView() const { return effectProgressView_; }
    QWidget* progressOverlay() const { return overlay_; }
    QWidget* progressPanel() const { return panel_; }
    QDialog* exportSheet() const { return exportSheet_; }
    AEExportProgressView* exportProgressView() const { return exportProgressView_; }
    LGrandientDotLevelView* audioLevelView() const { return levelView_; }
    QPushButton* button(const QString& objectName) const;
    QLabel* playProgressLabel() const { return playProgressLabel_; }
    QLabel* totalDurationLabel() const { return totalDurationLabel_; }
    QLabel* selectionInfoLabel() const { return selectionInfoLabel_; }
    QWidget* selectionIconView() const { return selectionIconView_; }
    HeaderColumnView* headerColumnView() const { return headerColumnView_; }
    // The channel header at a column position (top first), null outside the column.
    VEHeaderItemAudioEditorViewController* channelHeader(int position) const;
    bool selectionIsNotZero() const { return selectionIsNotZero_; }
    // Where the progress slider stands (percent of the duration) after the last applied selection.
    double progressSliderValue() const { return progressSliderValue_; }

    // ---- layout and channel headers ----
    // Sizes the toolbar buttons to their (localised) titles and places the rows at the separators.
    void localizationDetailUpdate();
    // A separator of the toolbars by name (opUndoRedoLine, opCenterLeftLine, opCenterMiddleLine,
    // opCenterRightLine, playbackLine); null for another name.
    QWidget* separatorView(const QString& name) const;
    // One header per channel, channel 0 on top (after loading).
    void setupHeaderView();
    void updateHeaderItem(VEHeaderItemAudioEditorViewController* item, int channel);
    // The on/off button and the volume slider (or typed percent) of a header.
    void enabledRow(VEHeaderItemAudioEditorViewController* item);
    // The header's mute button: a muted channel is a channel switched off (silent in playback and
    // in the export of the edited audio); the title button follows, as the mute button follows it.
    void mutedRow(VEHeaderItemAudioEditorViewController* item);
    void updateRowVolumeLevel(VEHeaderItemAudioEditorViewController* item);
    void windowDidResizeNotification();
    // A live scroll (or its end) of the waveform: a horizontal move of 1 point or more since the
    // last full reload fetches the waveform again, a smaller one only redraws.
    void scrollViewDidLiveScrollNotification();
    // The headers follow the waveform's vertical offset.
    void updateHeaderContainerContent();

    // ---- selection ----
    // Makes (location, length) seconds the selection and updates everything that shows it.
    void applySelection(LRange selection);
    void updateSelectionLabelString();
    void notifiyRulerCellUpdateSelection();
    void updateSelectionRelatedButtonState();
    // The clear-marks question: true at once without analysis marks, else only for OK.
    bool displayerAubioMarkWillRemoved();

    // ---- commands (the toolbar's buttons) ----
    void cancelLoad();
    void exportAudio();
    void cancelExport();
    void undoAction();
    void redoAction();
    void deleteAction();
    void cutAction();
    void copyAction();
    void pasteAction();
    void selectAllAction();
    void lockButtonClicked();
    void audioFade(bool in);
    void audioDb(bool up);
    void muteSelection(bool inside);

    // ---- transport and zoom ----
    // How the current or last playback started.
    enum PlayType { kPlayPause = 0, kPlaySelection = 1, kPlaySkipSelection = 2, kStoppedByButton = 4 };
    int playType() const { return playType_; }
    // Playback was paused by a grab of the progress slider or the play-head and resumes at its end.
    bool progressSliderMouseDownPlayingState() const { return progressSliderMouseDownPlayingState_; }
    // Play/pause (nothing while loading), play the selection, play all but the selection, stop.
    void startPlay();
    void startPlaySelection();
    void startPlaySkipSelection();
    void stopPlay();
    void prevSecond();
    void nextSecond();
    // Seeks the player (seconds).
    void seekPlayTime(double seconds);
    // The progress slider at `percent` of the duration; `mouseUp` ends the gesture (the only seek).
    void seekToPlay(double percent, bool mouseUp);
    // The zoom buttons: two percent more (`up`) or less.
    void updateScaleValue(bool up);
    // The zoom slider at `percent`; `mouseUp` ends its drag.
    void updateScaleValueWithSlider(double percent, bool mouseUp);
    // Fits the whole audio (nothing while loading) or the selection into the visible width; the
    // waveform is refreshed on a later turn of the event loop.
    void fitTimeline();
    void fitSelectionTime();
    MainProgressSilder* playProgressSlider() const { return playProgressSlider_; }
    QSlider* scaleSlider() const { return scaleSlider_; }

    // ---- marks, analysis and effects ----
    // The mark buttons (and the key "m" for insert): marks the selection, or the play-head.
    void beatPointOperation(bool insert);
    // Opens the beat analysis window (made once).
    void analyzeAudioBeat();
    // Opens the effect window (made once) over the current selection, centred over the editor.
    void updateSelectionAudioEffect();
    // Opens the equaliser window (made once).
    void updateSelectionAudioEqualizer();
    // The progress ring's cross: cancels a running effect and aborts a running analysis.
    void stopApplyEffect();
    // The origin that centres `frame`'s size over the editor window.
    QPoint calculateSubwindowOrigin(const QRect& frame) const;
    AEAudioEffectWindowController* audioEffectWindowController() const;
    AEEqualizerWindowController* equalizerWindowController() const;
    AEAudioBeatAnalyzeWindowController* beatWindowController() const;
    // The clip's picture the effect window shows (from the timeline clip when there is one).
    void setClipThumbnail(const QImage& image) { thumbnail_ = image; }
    // Closes without asking (the controller's own close).
    void closeDirectly() override;

    // ---- the manager's reports ----
    void displayLoadProgress(double percent) override;
    void loadFileFinished(bool ok) override;
    void applyEffectProgress(double percent) override;
    void applyEffectResult(bool ok) override;
    void updatePlayingButtonStatus(int state) override;
    void pasteFinishedCallback(double durationSec) override;
    void playingAudioLevel(double left, double right) override;
    void updateWaveForm() override;
    void updateSelectionRange(LRange startEnd) override;
    void playProgressCallback(double seconds) override;
    void displayExportProgress(double percent) override;
    void exportFileFinished(const QString& path, bool ok) override;
    void updateUndoRedoStatus(int code) override;
    void analyzeAubioMarksFinished(bool onsetOk, const AudioMarkInfoList& onsets, bool beatOk,
                                   const AudioMarkInfoList& beats, bool quietOk,
                                   const AudioMarkInfoList& quiets) override;
    bool undoButtonEnabled() const override;
    double waveViewRowHeight() const override;

    // ---- the waveform's reports ----
    void audioEditorWaveViewSelectRange(AudioEditorWaveView*, LRange selection, bool seek) override;
    void audioEditorWaveViewPointerLocChange(AudioEditorWaveView*, double x, bool more) override;
    void audioEditorWaveViewPointerLocChange(AudioEditorWaveView*, double x) override;
    void audioEditorWaveViewNewCustomMark(AudioEditorWaveView*, double x) override;
    void audioEditorWaveViewScaleChanged(AudioEditorWaveView*, double factor) override;
    void audioEditorWaveViewDragMark(AudioEditorWaveView*, const std::shared_ptr<OBJC_MarkInfo>& mark,
                                     double x) override;
    void audioEditorWaveViewSetCustomMarkSelected(AudioEditorWaveView*,
                                                  const std::shared_ptr<OBJC_AudioEditorMark>& mark) override;
    void audioEditorWaveViewDragCustomMark(AudioEditorWaveView*, const std::shared_ptr<OBJC_AudioEditorMark>& mark,
                                           double fromX, double toX, bool more) override;

    // Whether the close control may close the window now (asks about unsaved changes).
    bool windowShouldClose();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    double toolbarWidth() const;
    QRectF resourceFrame(const QString& name, double middleShift, double playbackShift) const;
    void loadProperties();
    void showProgressPanel(AECircleProgressView* ring);
    void hideProgressPanel();
    void layoutOverlay();
    // The save prompt; true when the window may close now (Don't Save).
    bool showAlert();
    void cannotApplyAlert();
    void alert(const QString& message, const QString& informative);
    int ask(const QString& message, const QString& informative, const std::vector<QString>& buttons);
    void endExportSheet();
    void updateTimeLabel(double seconds);
    double secondsOfPosition(double x) const;
    void finishClose();
    // The waveform and headers refreshed on a later turn of the event loop (after a fit).
    void refreshWaveFormLater();
    void setPlayButtonFace(bool playing);
    void setSubwindowPreviewButtons(bool on);

    std::shared_ptr<AudioEditorClip> clip_;
    LRange initSelection_{};
    std::shared_ptr<LWaveManager> manager_;
    AlertService* alerts_ = nullptr;
    int quitType_ = kPlainClose;
    bool exported_ = false;
    QString exportedFile_;
    bool loaded_ = false;
    bool closingByController_ = false;
    bool closed_ = false;
    bool exportRunning_ = false;
    // A custom mark's time when its drag began (-1: no drag).
    double markDragStart_ = -1.0;

    AudioEditorWaveView* waveView_ = nullptr;
    QWidget* overlay_ = nullptr;
    QWidget* panel_ = nullptr;
    QPointer<AECircleProgressView> loadProgressView_;
    QPointer<AECircleProgressView> effectProgressView_;
    QPointer<QDialog> exportSheet_;
    QPointer<AEExportProgressView> exportProgressView_;
    LGrandientDotLevelView* levelView_ = nullptr;
    QLabel* playProgressLabel_ = nullptr;
    QLabel* totalDurationLabel_ = nullptr;
    QLabel* selectionInfoLabel_ = nullptr;
    QWidget* selectionIconView_ = nullptr;
    HeaderColumnView* headerColumnView_ = nullptr;
    QWidget* headerContainer_ = nullptr;
    QWidget* toolbarView_ = nullptr;
    QWidget* transportView_ = nullptr;
    std::vector<QWidget*> separators_;
    bool selectionIsNotZero_ = false;
    double progressSliderValue_ = 0.0;
    double lastScrollOriginX_ = 0.0;
    float sliderMouseDown_ = 1.0f;
    std::vector<QPushButton*> buttons_;
    LibraryNodeList audioEffectList_;
    MainProgressSilder* playProgressSlider_ = nullptr;
    QSlider* scaleSlider_ = nullptr;
    int playType_ = kPlayPause;
    bool progressSliderMouseDownPlayingState_ = false;
    QImage thumbnail_;
    QPointer<AEAudioEffectWindowController> audioEffectWindowController_;
    QPointer<AEEqualizerWindowController> equalizerWindowController_;
    QPointer<AEAudioBeatAnalyzeWindowController> beatWindowController_;
};

// The clip of the timeline the editor opens: the timeline's clip object (held weakly), its markers,
// the project folder and its shortest length.
std::shared_ptr<AudioEditorClip> MakeTimelineAudioClip(TimelineClipMirror* clip);
