#pragma once
// The crop editor: sets the static crop of one video or picture clip (one rectangle and rotation for
// the whole clip) with eleven ratio presets, fields for the centre, size and angle, a rotation
// slider and dragging of the crop frame on its own preview (the source with the frame on the left,
// the result on the right). Every change is one step of the sub-edit's private undo stack (a frame
// change from the state before to the state after); Done keeps them all as one change of the main
// editor. When the clip has motion key frames the editor first asks whether they may be reset.

#include <QPointer>
#include <QVariantMap>

#include <array>
#include <memory>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "controls/LStepperField.h"
#include "subeditors/SubEditorTransport.h"
#include "subeditors/VESubViewController.h"

class AlertService;
class MainProgressSilder;
class QAction;
class MediaPlayerSplitViewContianer;
class QLabel;
class QPushButton;
class StepSlider;
class VideoPropertyMgrWrapper;

class VCropViewController : public VESubViewController,
                            public SubEditorPlayerDelegate,
                            public LStepperFieldDelegate,
                            public PropertySubEditorProtocol {
    Q_OBJECT
public:
    static constexpr int kRatioCount = 11;
    static constexpr int kCustomRatio = 10;
    // The names of the ratio presets, by tag.
    static QString RatioName(int tag);

    explicit VCropViewController(QWidget* parent = nullptr);
    ~VCropViewController() override;

    // VESubViewController.
    void startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) override;
    void endEdit(bool keep) override;
    bool haveSubChanges() const override;

    // The motion question goes through this service (null: the alert panel).
    void setAlertService(AlertService* alerts) { alerts_ = alerts; }
    // How long after the start the preview starts playing (ms).
    void setStartDelayMs(int ms) { startDelayMs_ = ms; }

    // The crop of the clip now: "frame" (centre and size in pixels), "ratio", "angle".
    QVariantMap cropFrameStatus() const;
    VideoPropertyMgrWrapper* propertyMgr() const { return propertyMgr_.get(); }
    MediaPlayerWrapper* cropPlayer() const { return cropPlayer_.get(); }
    bool isPlaying() const { return transport_.playing(); }
    bool ignoreEndEidtorCallback() const { return ignoreEndEditorCallback_; }
    bool gestureOpen() const { return !cropFrameInfo_.isEmpty(); }

    // Controls, for the window's tests.
    MediaPlayerSplitViewContianer* playerGLViews() const { return playerViews_; }
    MainProgressSilder* progressSlider() const { return progressSlider_; }
    QLabel* progressLabel() const { return progressLabel_; }
    QLabel* durationLabel() const { return durationLabel_; }
    QPushButton* playbackButton() const { return playbackButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* backwardButton() const { return backwardButton_; }
    QPushButton* forwardButton() const { return forwardButton_; }
    LStepperField* cropXStepperField() const { return fields_[0]; }
    LStepperField* cropYStepperField() const { return fields_[1]; }
    LStepperField* cropWStepperField() const { return fields_[2]; }
    LStepperField* cropHStepperField() const { return fields_[3]; }
    LStepperField* cropRotateStepperField() const { return fields_[4]; }
    StepSlider* cropRotateSlider() const { return rotateSlider_; }
    QPushButton* ratioButton(int tag) const { return ratioButtons_.at(static_cast<size_t>(tag)); }
    QPushButton* resetButton() const { return resetButton_; }
    QPushButton* undoButton() const { return undoButton_; }
    QPushButton* redoButton() const { return redoButton_; }
    QPushButton* applyButton() const { return applyButton_; }

    // The window's Edit commands: "undo:" and "redo:" (the standard undo and redo keys while the
    // editor or one of its controls has the focus) perform the undo and redo buttons' action.
    QAction* undoAction() const { return undoAction_; }
    QAction* redoAction() const { return redoAction_; }
    // "undo:" is enabled exactly while the undo button is, "redo:" likewise; every other item is.
    bool validateMenuItem(const QAction* item) const;
    // Enables the Edit commands by validateMenuItem.
    void validateMenuItems();

    // Actions.
    void setPresetRatioSelected(QPushButton* button);
    void onResetAction();
    void onUndoRedoActions(QPushButton* sender);
    void onDoneAction() { callDone(); }
    // The rotation slider moved (released: the gesture ends).
    void onRotateSliderAction(bool released);
    void onPlaybackButtonAction();
    void onStopButtonAction();
    void onBackwardButtonAction() { frameStep(false); }
    void onForwardButtonAction() { frameStep(true); }
    void onProgressSliderAction(double value, bool continues);
    // The crop frame is dragged on the preview.
    void onCropOperationStart();
    void onCropGeometryChanged();
    void onCropOperationEnd();

    // LStepperFieldDelegate.
    void stepperFieldValueDidChanged(LStepperField* field) override;
    // PropertySubEditorProtocol.
    void propertyUndoStatusChanged(int status) override;

    // MediaPlayerDelegate.
    void onTimeChanged3(MediaPlayerWrapper* player, double currentMs, double totalMs) override;
    void onStateChanged(MediaPlayerWrapper* player, int state) override;
    void onAspectChanged(MediaPlayerWrapper* player, double aspect, bool attached) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildView();
    void setupProperty();
    void updateProperty();
    void startCropOperation();
    // Captures the state before a gesture (unless one is held).
    void captureStart();
    // One undo step from the held state to the current one; nothing when none is held.
    void commitHeld();
    void commit(const QVariantMap& from);
    void refreshPreview();
    void frameStep(bool forward);
    void showDisplay(const SubEditorTransport::Display& display);
    void pauseIfPlaying();
    SubEditorPlayerControls playerControls();

    TimelineWrapper* timeline_ = nullptr;
    QPointer<TimelineClipMirror> clip_;
    std::shared_ptr<VideoPropertyMgrWrapper> propertyMgr_;
    std::shared_ptr<MediaPlayerWrapper> cropPlayer_;
    QVariantMap cropFrameInfo_;
    bool resetMotionControl_ = false;
    bool notApplyedNow_ = false;
    bool ignoreEndEditorCallback_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool cropStarted_ = false;
    bool rotating_ = false;
    bool showing_ = false;  // the editor is setting its controls
    int startDelayMs_ = 250;
    SubEditorTransport transport_;
    AlertService* alerts_ = nullptr;

    MediaPlayerSplitViewContianer* playerViews_ = nullptr;
    MainProgressSilder* progressSlider_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    QPushButton* playbackButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* backwardButton_ = nullptr;
    QPushButton* forwardButton_ = nullptr;
    std::array<LStepperField*, 5> fields_{};
    StepSlider* rotateSlider_ = nullptr;
    std::array<QPushButton*, kRatioCount> ratioButtons_{};
    QPushButton* resetButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* redoButton_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
};
