#pragma once
// The Editor preferences pane: detailed clip pictures on the timeline (written at once), which
// stream playback favours when the computer cannot keep up, and the default durations of new photos,
// transitions and effects (written when the preferences window closes).

#include <QString>

#include "shell/PreferencePaneBase.h"

class LPPUButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

// A duration in seconds as the pane shows it: three decimals, or one when the last two are zeros,
// or two when the last is one (5 -> "5.0", 2.25 -> "2.25", 0.034 -> "0.034").
QString DurationText(double seconds);
// A typed photo duration corrected: below 0.03 in magnitude (empty and non-numeric texts included)
// 5 seconds, otherwise held to 0.034 .. 7200.
double CorrectedPhotoDuration(const QString& text);

class VEEditorSettingViewController : public PreferencePaneBase {
    Q_OBJECT
public:
    explicit VEEditorSettingViewController(VideoEditorAppWrapper* app, QWidget* parent = nullptr);
    ~VEEditorSettingViewController() override;

    // The tip under the priority pop-up for an index.
    static QString SyncTipOfIndex(int index);

    QCheckBox* trackSnapshotEnableButton() const { return trackSnapshotEnableButton_; }
    QToolButton* keyframeInfoButton() const { return keyframeInfoButton_; }
    QLabel* syncTitleLabel() const { return syncTitleLabel_; }
    QComboBox* synchronizationPopup() const { return synchronizationPopup_; }
    QToolButton* synchronizationInfoButton() const { return synchronizationInfoButton_; }
    QLabel* syncTipLabel() const { return syncTipLabel_; }
    QLabel* picTitleLabel() const { return picTitleLabel_; }
    QLabel* picSecLabel() const { return picSecLabel_; }
    QComboBox* photoDurationPopup() const { return photoDurationPopup_; }
    QLabel* transTitleLabel() const { return transTitleLabel_; }
    QLabel* transSecLabel() const { return transSecLabel_; }
    LPPUButton* transitionDurationPopup() const { return transitionDurationPopup_; }
    QLabel* effectTtitleLabel() const { return effectTitleLabel_; }
    QLabel* effectSecLabel() const { return effectSecLabel_; }
    LPPUButton* effectDurationPopup() const { return effectDurationPopup_; }

    void performOperation(QObject* sender);
    void durationPopClicked(QObject* sender);
    // The end of editing in the photo duration box: the text corrected and shown again.
    void controlTextDidEndEditing();
    void storeSetting() override;
    void updateSyncTipLabelContentWithIndex(int index);

    void initializationInterface() override;
    void internationalizationDetailUpdate() override;

protected:
    void buildControls() override;

private:
    QCheckBox* trackSnapshotEnableButton_ = nullptr;
    QToolButton* keyframeInfoButton_ = nullptr;
    QLabel* syncTitleLabel_ = nullptr;
    QComboBox* synchronizationPopup_ = nullptr;
    QToolButton* synchronizationInfoButton_ = nullptr;
    QLabel* syncTipLabel_ = nullptr;
    QLabel* picTitleLabel_ = nullptr;
    QLabel* picSecLabel_ = nullptr;
    QComboBox* photoDurationPopup_ = nullptr;
    QLabel* transTitleLabel_ = nullptr;
    QLabel* transSecLabel_ = nullptr;
    LPPUButton* transitionDurationPopup_ = nullptr;
    QLabel* effectTitleLabel_ = nullptr;
    QLabel* effectSecLabel_ = nullptr;
    LPPUButton* effectDurationPopup_ = nullptr;
};
