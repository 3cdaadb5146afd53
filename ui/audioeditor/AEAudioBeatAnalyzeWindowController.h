#pragma once
// The audio editor's analysis dialog: the user picks which analyses run over the loaded audio
// (onsets, beats, silence), sets their parameters and starts the run. Three groups, each on its own
// background with an on/off box, a title with an icon and a help button, and its value controls; a
// select-all box and the apply button below. Apply hands the beat display choices and the run to the
// editor's manager and closes; the close control (or Escape) sends nothing. The manager reports the
// marks to the editor window; the dialog keeps no results.
//
// The editor makes the dialog once and shows it again on later requests; values and boxes stay as
// the user left them. GUI thread only.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

#include "controls/LStepperField.h"

class BorderedColorView;
class CellSlider;
class LWaveManager;
class MouseOverButton;
class PopoverVC;
class QAbstractButton;
class QCheckBox;
class QLabel;
class StepSlider;
class TitleColoredButton;

class AEAudioBeatAnalyzeWindowController : public QDialog, public LStepperFieldDelegate {
    Q_OBJECT
public:
    // Defaults and ranges of the parameters.
    static constexpr double kOnsetDefault = -18.0;
    static constexpr double kOnsetMin = -90.0;
    static constexpr double kOnsetMax = 0.0;
    static constexpr double kSilenceDefault = -90.0;
    static constexpr double kSilenceMin = -120.0;
    static constexpr double kSilenceMax = 0.0;
    static constexpr double kIntervalDefault = 4.0;
    static constexpr double kIntervalMin = 1.0;
    static constexpr double kIntervalMax = 64.0;
    static constexpr double kOffsetDefault = 0.0;
    static constexpr double kOffsetMin = 0.0;
    static constexpr double kOffsetMax = 63.0;

    explicit AEAudioBeatAnalyzeWindowController(QWidget* parent = nullptr);
    ~AEAudioBeatAnalyzeWindowController() override;

    const std::shared_ptr<LWaveManager>& waveManager() const { return waveManager_; }
    void setWaveManager(std::shared_ptr<LWaveManager> manager) { waveManager_ = std::move(manager); }

    // Builds the window once and gives it the defaults (showWindow calls it).
    void windowDidLoad();
    bool isWindowLoaded() const { return loaded_; }
    // Runs the dialog modally; returns once it has closed.
    void showWindow(QWidget* sender);

    // ---- actions ----
    // A group box changed: its background, the select-all box and the enabled controls follow.
    void checkStateButtonChanged(QAbstractButton* sender);
    // The group boxes take the select-all box's state.
    void selectAllAction();
    // The onset or silence slider moved: its field follows (other senders are ignored).
    void updateParamWithSlider(CellSlider* sender);
    // The onset or silence field changed: its slider follows (other fields move nothing).
    void stepperFieldValueDidChanged(LStepperField* field) override;
    // The help popover for a help button, beside it.
    void displayPopOver(QAbstractButton* sender);
    // Hands the choices to the manager, then closes.
    void startAnalyzeAudio();
    void reloadDefaultValues();
    void updateRelatedControlEnableState();
    void localizationDetailUpdate();

    // The help text of a help button (its translated key, framed by one line feed before and after);
    // empty for another sender.
    QString popoverTextFor(QAbstractButton* sender) const;
    // The popover's content, once made by the first help request.
    PopoverVC* popoverVC() const;

    // Label colours of an active and an inactive group.
    static QColor ActiveLabelColor();
    static QColor InactiveLabelColor();
    // Background of a group that is on.
    static QColor GroupOnColor();

    // ---- controls (after windowDidLoad) ----
    BorderedColorView* gcBackgroundView() const { return gcBackgroundView_; }
    QCheckBox* gcCheckButton() const { return gcCheckButton_; }
    QLabel* gcColorImageView() const { return gcColorImageView_; }
    QLabel* gcTitleLabel() const { return gcTitleLabel_; }
    MouseOverButton* gcTipInfoButton() const { return gcTipInfoButton_; }
    StepSlider* gcSlider() const { return gcSlider_; }
    LStepperField* gcStepperField() const { return gcStepperField_; }
    QLabel* gcTipWeakLabel() const { return gcTipWeakLabel_; }
    QLabel* gcTipStrongLabel() const { return gcTipStrongLabel_; }

    BorderedColorView* dbBackgroundView() const { return dbBackgroundView_; }
    QCheckBox* dbCheckButton() const { return dbCheckButton_; }
    QLabel* dbColorImageView() const { return dbColorImageView_; }
    QLabel* dbTitleLabel() const { return dbTitleLabel_; }
    MouseOverButton* dbTipInfoButton() const { return dbTipInfoButton_; }
    LStepperField* dbStepperField() const { return dbStepperField_; }
    LStepperField* dbOffsetStepperField() const { return dbOffsetStepperField_; }
    QLabel* dbEdgeLabel() const { return dbEdgeLabel_; }
    QLabel* dbOffsetLabel() const { return dbOffsetLabel_; }
    QCheckBox* dbPointBeatCheckButton() const { return dbPointBeatCheckButton_; }
    MouseOverButton* edgeTipButton() const { return edgeTipButton_; }
    MouseOverButton* offsetTipButton() const { return offsetTipButton_; }

    BorderedColorView* mtBackgroundView() const { return mtBackgroundView_; }
    QCheckBox* mtCheckButton() const { return mtCheckButton_; }
    QLabel* mtColorImageView() const { return mtColorImageView_; }
    QLabel* mtTitleLabel() const { return mtTitleLabel_; }
    MouseOverButton* mtTipInfoButton() const { return mtTipInfoButton_; }
    StepSlider* mtSlider() const { return mtSlider_; }
    LStepperField* mtStepperField() const { return mtStepperField_; }
    QLabel* mtTipLowLabel() const { return mtTipLowLabel_; }
    QLabel* mtTipHighLabel() const { return mtTipHighLabel_; }

    TitleColoredButton* detectAllCheckButton() const { return detectAllCheckButton_; }
    TitleColoredButton* applyDetectButton() const { return applyDetectButton_; }

public Q_SLOTS:
    // Escape takes the close control's path (nothing is sent).
    void reject() override;

private:
    void buildLayout();
    void layoutGroupTitle(BorderedColorView* background, QLabel* title, QLabel* icon, QAbstractButton* help);

    std::shared_ptr<LWaveManager> waveManager_;
    bool loaded_ = false;
    // The help popover's content: made on first use, kept (a child of this window).
    QPointer<PopoverVC> popoverVC_;

    // Widgets: children of this window.
    BorderedColorView* gcBackgroundView_ = nullptr;
    QCheckBox* gcCheckButton_ = nullptr;
    QLabel* gcColorImageView_ = nullptr;
    QLabel* gcTitleLabel_ = nullptr;
    MouseOverButton* gcTipInfoButton_ = nullptr;
    StepSlider* gcSlider_ = nullptr;
    LStepperField* gcStepperField_ = nullptr;
    QLabel* gcTipWeakLabel_ = nullptr;
    QLabel* gcTipStrongLabel_ = nullptr;

    BorderedColorView* dbBackgroundView_ = nullptr;
    QCheckBox* dbCheckButton_ = nullptr;
    QLabel* dbColorImageView_ = nullptr;
    QLabel* dbTitleLabel_ = nullptr;
    MouseOverButton* dbTipInfoButton_ = nullptr;
    LStepperField* dbStepperField_ = nullptr;
    LStepperField* dbOffsetStepperField_ = nullptr;
    QLabel* dbEdgeLabel_ = nullptr;
    QLabel* dbOffsetLabel_ = nullptr;
    QCheckBox* dbPointBeatCheckButton_ = nullptr;
    MouseOverButton* edgeTipButton_ = nullptr;
    MouseOverButton* offsetTipButton_ = nullptr;

    BorderedColorView* mtBackgroundView_ = nullptr;
    QCheckBox* mtCheckButton_ = nullptr;
    QLabel* mtColorImageView_ = nullptr;
    QLabel* mtTitleLabel_ = nullptr;
    MouseOverButton* mtTipInfoButton_ = nullptr;
    StepSlider* mtSlider_ = nullptr;
    LStepperField* mtStepperField_ = nullptr;
    QLabel* mtTipLowLabel_ = nullptr;
    QLabel* mtTipHighLabel_ = nullptr;

    TitleColoredButton* detectAllCheckButton_ = nullptr;
    TitleColoredButton* applyDetectButton_ = nullptr;
};
