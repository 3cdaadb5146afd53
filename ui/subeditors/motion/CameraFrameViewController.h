#pragma once
// The frame rectangle editor shown in a key-frame row's popover: a ratio pop-up (the eleven ratio
// modes of the crop) and four numeric fields for the crop's centre x and y and its width and height
// in pixels, each held to the range the crop allows now. Every change goes straight into the key
// frame at `curNodeTime` through the clip's video property wrapper (which redraws the preview); the
// row that opened the editor turns the whole visit into one undo step. Nothing is cached: every
// refresh reads the wrapper again.

#include <QWidget>
#include <memory>

#include "controls/LStepperField.h"

class QComboBox;
class QFrame;
class QLabel;
class VideoPropertyMgrWrapper;

class CameraFrameViewController : public QWidget, public LStepperFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kRatioCount = 11;
    // The pop-up's title for ratio mode `tag` (0..10), localised where it is a word.
    static QString RatioTitle(int tag);

    explicit CameraFrameViewController(QWidget* parent = nullptr);
    ~CameraFrameViewController() override;

    std::shared_ptr<VideoPropertyMgrWrapper> propertyMgr() const { return propertyMgr_; }
    void setPropertyMgr(std::shared_ptr<VideoPropertyMgrWrapper> wrapper) {
        propertyMgr_ = std::move(wrapper);
    }
    // File time (ms) of the key frame being edited.
    double curNodeTime() const { return curNodeTime_; }
    void setCurNodeTime(double fileTimeMs) { curNodeTime_ = fileTimeMs; }

    // Selects the key frame's ratio in the pop-up, then updateCoordinateValue.
    void setupUIParams();
    // The four fields' limits and values from the wrapper.
    void updateCoordinateValue();
    // The pop-up chose a ratio: the wrapper reshapes the rectangle, the fields follow.
    void onAspectPopupChanged();
    // LStepperFieldDelegate: x/y move the centre, width/height resize (whole pixels).
    void stepperFieldValueDidChanged(LStepperField* field) override;

    QLabel* aspectLabel() const { return aspectLabel_; }
    QComboBox* aspectPopup() const { return aspectPopup_; }
    QFrame* aspectBox() const { return aspectBox_; }
    LStepperField* xStepperField() const { return fields_[0]; }
    LStepperField* yStepperField() const { return fields_[1]; }
    LStepperField* wStepperField() const { return fields_[2]; }
    LStepperField* hStepperField() const { return fields_[3]; }

private:
    void buildView();
    void refreshPosition();
    void refreshSize();

    std::shared_ptr<VideoPropertyMgrWrapper> propertyMgr_;
    double curNodeTime_ = 0.0;
    QLabel* aspectLabel_ = nullptr;
    QComboBox* aspectPopup_ = nullptr;
    QFrame* aspectBox_ = nullptr;
    LStepperField* fields_[4] = {};
};
