#include "shell/VEGPUSettingViewController.h"

#include <QLabel>

#include "bridge/AppConfWrapper.h"
#include "controls/LiOSLikeSwitch.h"
#include "util/Localize.h"

VEGPUSettingViewController::VEGPUSettingViewController(VideoEditorAppWrapper* app, QWidget* parent)
    : PreferencePaneBase(app, parent) {
    setObjectName(QStringLiteral("VEGPUSettingViewController"));
}

VEGPUSettingViewController::~VEGPUSettingViewController() = default;

void VEGPUSettingViewController::buildControls() {
    resize(600, 420);
    decLabel_ = new QLabel(QStringLiteral("Hardware-accelerated video decoding"), this);
    decLabel_->move(30, 22);
    decLabel_->adjustSize();
    encLabel_ = new QLabel(QStringLiteral("Hardware-accelerated video encoding"), this);
    encLabel_->move(30, 58);
    encLabel_->adjustSize();
    enableDecAccelerateButton_ = new LiOSLikeSwitch(this);
    enableDecAccelerateButton_->setGeometry(520, 20, 40, 22);
    enableEncAccelerateButton_ = new LiOSLikeSwitch(this);
    enableEncAccelerateButton_->setGeometry(520, 56, 40, 22);
    for (LiOSLikeSwitch* button : {enableDecAccelerateButton_, enableEncAccelerateButton_}) {
        connect(button, &LiOSLikeSwitch::actionTriggered, this, [this, button] { performOperation(button); });
    }
    hardwareDetectContainerView_ = new QWidget(this);
    hardwareDetectContainerView_->setObjectName(QStringLiteral("hardwareDetectContainerView"));
    hardwareDetectContainerView_->setGeometry(0, 96, 600, 324);
}

void VEGPUSettingViewController::initializationInterface() {
    enableDecAccelerateButton_->setChecked(boolSetting(QStringLiteral("EnableVideoDecodeAcceleration")));
    enableEncAccelerateButton_->setChecked(boolSetting(QStringLiteral("EnableVideoEncodeAcceleration")));
}

void VEGPUSettingViewController::viewDidLoad() {
    setupHADResultView();
    LocalizeControlsInView(hardwareDetectContainerView_, true);
}

void VEGPUSettingViewController::performOperation(QObject* sender) {
    AppConfWrapper* config = configuration();
    if (config == nullptr) {
        return;
    }
    if (sender == enableDecAccelerateButton_) {
        config->setConfigureValue(enableDecAccelerateButton_->isChecked() ? 1 : 0,
                                  QStringLiteral("EnableVideoDecodeAcceleration"));
    } else if (sender == enableEncAccelerateButton_) {
        config->setConfigureValue(enableEncAccelerateButton_->isChecked() ? 1 : 0,
                                  QStringLiteral("EnableVideoEncodeAcceleration"));
    }
}

void VEGPUSettingViewController::setupHADResultView() {
    // The hardware-acceleration result view is embedded here once it exists.
}
