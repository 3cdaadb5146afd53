#pragma once
// The constant speed of a video clip: a row of preset buttons (1/4 to 16x and "Custom"), a drawing
// of the clip's speed curve, its average speed and a button for the speed-curve editor. A preset is
// one undoable change that retimes the clip on the timeline; "Custom" asks the editor for the
// constant-speed dialog ("VideoClipRequestEditConstantSpeedNotification", the clip as sender and the
// wrapper in the user information), the curve button for the curve editor
// ("VideoClipRequestEditCurveSpeedNotification", the clip as sender). The button of the clip's
// speed is checked; a speed no preset matches checks none.

#include <QString>

#include <utility>
#include <vector>

#include "inspector/StackDiscloseViewController.h"

class CurveView;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class SpeedPropertyMgrWrapper;

class PlaySpeedOpt : public StackDiscloseViewController {
    Q_OBJECT
public:
    static constexpr const char* kConstantSpeedRequest = "VideoClipRequestEditConstantSpeedNotification";
    static constexpr const char* kCurveSpeedRequest = "VideoClipRequestEditCurveSpeedNotification";
    // The user-information key holding the clip's speed wrapper (a shared pointer).
    static constexpr const char* kSpeedWrapperKey = "speedWrapper";

    explicit PlaySpeedOpt(QWidget* parent = nullptr);

    std::shared_ptr<SpeedPropertyMgrWrapper> videoProperty() const;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;

    // The preset at `index` (the last is "Custom").
    void speedConstantChange(int index);
    void displaySpeedCurveEditor();
    void displayConstantSpeedEditor();

    // The presets in order: label (untranslated) and speed (0 for "Custom").
    static const std::vector<std::pair<QString, double>>& SpeedTitleMap();
    // The index of the preset that `speed` matches at a resolution of 1/1000; -1 for none.
    static int PresetIndexForSpeed(double speed);

    QButtonGroup* speedConstantSegmentedControl() const { return segments_; }
    QAbstractButton* segment(int index) const;
    // -1 when none is checked.
    int selectedSegment() const;
    QPushButton* speedCurveEditButton() const { return curveButton_; }
    CurveView* curveView() const { return curveView_; }
    QLabel* avgSpeedLabel() const { return avgSpeedLabel_; }

private:
    void selectSegment(int index);

    QButtonGroup* segments_ = nullptr;
    QPushButton* curveButton_ = nullptr;
    CurveView* curveView_ = nullptr;
    QLabel* avgSpeedLabel_ = nullptr;
    QLabel* linearLabel_ = nullptr;
    QLabel* nonlinearLabel_ = nullptr;
};
