#pragma once
// Plays a clip backwards: one switch. Reversing a clip whose speed or motion was changed first asks
// whether to clear those changes: "Yes" clears them and reverses as one undoable change, "No"
// leaves the clip as it was and records nothing.

#include "inspector/StackDiscloseViewController.h"

class AlertService;
class LiOSLikeSwitch;
class QLabel;
class SpeedPropertyMgrWrapper;

class ReverseOpt : public StackDiscloseViewController {
    Q_OBJECT
public:
    explicit ReverseOpt(QWidget* parent = nullptr);

    std::shared_ptr<SpeedPropertyMgrWrapper> videoProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    // The switch's action.
    void onReverseClicked();

    // Who asks the question (not owned); null: the alert panel.
    void setAlertService(AlertService* alerts) { alerts_ = alerts; }
    // The question's texts (localised).
    static QString QuestionMessage();
    static QString QuestionInformative();

    LiOSLikeSwitch* reverseBtn() const { return reverseBtn_; }

private:
    // 1000 for "Yes", 1001 for "No".
    int askToClearSpeed();

    LiOSLikeSwitch* reverseBtn_ = nullptr;
    QLabel* reverseTipLabel_ = nullptr;
    AlertService* alerts_ = nullptr;
};
