#pragma once
// The General preferences pane: the interface language (takes effect at the next start), the two
// end-of-export notifications, how often an available update is offered, auto-save and its interval,
// the advanced tooltips, and emptying the application's cache folder. Each change is written to the
// settings at once (the language to the user defaults).

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "controls/LStepperField.h"
#include "shell/PreferencePaneBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

// Empties the cache folder `folder` (deletes it and makes it again, empty) when its canonical path is
// `expected`'s; refuses an empty path, "/", the home folder, and a folder (or link) that resolves
// anywhere else. True when the folder was emptied.
bool ClearCacheFolder(const QString& folder, const QString& expected, QString* refusal = nullptr);

class VEGeneralSettingViewController : public PreferencePaneBase, public LStepperFieldDelegate {
    Q_OBJECT
public:
    // The codes of the language pop-up, in item order (the item's tag is the position).
    static QStringList LanguageCodes();

    explicit VEGeneralSettingViewController(VideoEditorAppWrapper* app, QWidget* parent = nullptr);
    ~VEGeneralSettingViewController() override;

    QComboBox* appLanguagePopup() const { return appLanguagePopup_; }
    QCheckBox* openOutputFolderAfterExportedButton() const { return openOutputFolderButton_; }
    QCheckBox* playNotificationSoundAfterConvertedButton() const { return playSoundButton_; }
    QComboBox* checkUpdateFrequencyPopup() const { return checkUpdateFrequencyPopup_; }
    QCheckBox* autoSaveCheckbox() const { return autoSaveCheckbox_; }
    LStepperField* autoSaveFrequencyStepperField() const { return autoSaveFrequencyStepperField_; }
    QLabel* unitLabel() const { return unitLabel_; }
    QCheckBox* showTooltipsBtn() const { return showTooltipsBtn_; }
    QPushButton* clearCacheButton() const { return clearCacheButton_; }
    QProgressBar* indicator() const { return indicator_; }
    QLabel* languageTitleLabel() const { return languageTitleLabel_; }
    QLabel* updateTitleLabel() const { return updateTitleLabel_; }
    QLabel* clearCacheTitleLabel() const { return clearCacheTitleLabel_; }

    // Whether the cache indicator spins now.
    bool indicatorAnimating() const { return animating_; }
    // The folder the clear-cache button empties (the wrapper's temporary folder) and the one place it
    // may be: its canonical path must be this (the application-support folder's "__Temp").
    void setCacheFolders(const QString& folder, const QString& expected);

    // The action of every control; `sender` is the control that changed.
    void performOperation(QObject* sender);
    void stepperFieldValueDidChanged(LStepperField* field) override;
    void onClearCacheData();
    void updateLanguageSelection();

    void initializationInterface() override;
    void internationalizationDetailUpdate() override;

protected:
    void buildControls() override;
    void viewDidLoad() override;

private:
    void updateAutoSaveState();
    void setAnimating(bool on);

    QComboBox* appLanguagePopup_ = nullptr;
    QCheckBox* openOutputFolderButton_ = nullptr;
    QCheckBox* playSoundButton_ = nullptr;
    QComboBox* checkUpdateFrequencyPopup_ = nullptr;
    QCheckBox* autoSaveCheckbox_ = nullptr;
    LStepperField* autoSaveFrequencyStepperField_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    QCheckBox* showTooltipsBtn_ = nullptr;
    QPushButton* clearCacheButton_ = nullptr;
    QProgressBar* indicator_ = nullptr;
    QLabel* languageTitleLabel_ = nullptr;
    QLabel* updateTitleLabel_ = nullptr;
    QLabel* clearCacheTitleLabel_ = nullptr;
    QString cacheFolder_;
    QString expectedCacheFolder_;
    bool animating_ = false;
};

// A check box's title in its colour: "0xcccccc" while ticked, "0x808080" otherwise.
void SetCheckTitleColor(QCheckBox* box);
void SetLabelColor(QLabel* label, bool on);
