#pragma once
// The GPU preferences pane: switches for hardware-accelerated video decoding and encoding (written
// the moment they are clicked) and, below them, the hardware-acceleration result view that shows the
// saved encoder test results and can run the test again.

#include <QPointer>

#include "shell/PreferencePaneBase.h"

#include "shell/HADPreferenceViewController.h"
class HardwareAccelManager;
class LiOSLikeSwitch;
class QLabel;

class VEGPUSettingViewController : public PreferencePaneBase {
    Q_OBJECT
public:
    explicit VEGPUSettingViewController(VideoEditorAppWrapper* app, QWidget* parent = nullptr);
    ~VEGPUSettingViewController() override;

    LiOSLikeSwitch* enableDecAccelerateButton() const { return enableDecAccelerateButton_; }
    LiOSLikeSwitch* enableEncAccelerateButton() const { return enableEncAccelerateButton_; }
    QWidget* hardwareDetectContainerView() const { return hardwareDetectContainerView_; }
    // The embedded result view (null until the pane is loaded).
    HADPreferenceViewController* hrvc() const { return hrvc_; }

    // The encoder test manager of the embedded result view (null: the process's); before loading.
    void setAccelManager(HardwareAccelManager* manager) { manager_ = manager; }

    void performOperation(QObject* sender);
    void setupHADResultView();

    void initializationInterface() override;

protected:
    void buildControls() override;
    void viewDidLoad() override;

private:
    LiOSLikeSwitch* enableDecAccelerateButton_ = nullptr;
    LiOSLikeSwitch* enableEncAccelerateButton_ = nullptr;
    QLabel* decLabel_ = nullptr;
    QLabel* encLabel_ = nullptr;
    QWidget* hardwareDetectContainerView_ = nullptr;
    QPointer<HADPreferenceViewController> hrvc_;
    HardwareAccelManager* manager_ = nullptr;
};
