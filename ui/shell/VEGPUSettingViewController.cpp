/*
 * Shows two switches that mirror the decode and encode acceleration settings, and hosts the
 * hardware result view below them. buildControls creates the switches and an empty container,
 * initializationInterface copies the saved values into the switches, and viewDidLoad fills the
 * container. buildControls has to run first, since the other two use the widgets it creates.
 */
#include "shell/VEGPUSettingViewController.h"

#include <QLabel>

#include "bridge/AppConfWrapper.h"
#include "controls/LiOSLikeSwitch.h"
#include "shell/HADPreferenceViewController.h"
#include "util/Localize.h"

VEGPUSettingViewController::VEGPUSettingViewController(VideoEditorAppWrapper* app, QWidget* parent)
    : PreferencePaneBase(app, parent) {
    setObjectName(QStringLiteral("VEGPUSettingViewController"));
}

VEGPUSettingViewController::~VEGPUSettingViewController() = default;

void VEGPUSettingViewController::buildControls() {
    resize(620, 560);
    decLabel_ = new QLabel(QStringLiteral("Hardware-accelerated video decoding"), this);
    decLabel_->move(30, 22);
    decLabel_->adjustSize();
    encLabel_ = new QLabel(QStringLiteral("Hardware-accelerated video encoding"), this);
    encLabel_->move(30, 58);
    encLabel_->adjustSize();
    enableDecAccelerateButton_ = new LiOSLikeSwitch(this);
    enableDecAccelerateButton_->setGeometry(540, 20, 40, 22);
    enableEncAccelerateButton_ = new LiOSLikeSwitch(this);
    enableEncAccelerateButton_->setGeometry(540, 56, 40, 22);
    // Both switches share one slot; the lambda captures the button so that performOperation can
    // tell by pointer which setting to write.
    for (LiOSLikeSwitch* button : {enableDecAccelerateButton_, enableEncAccelerateButton_}) {
        connect(button, &LiOSLikeSwitch::actionTriggered, this, [this, button] { performOperation(button); });
    }
    hardwareDetectContainerView_ = new QWidget(this);
    hardwareDetectContainerView_->setObjectName(QStringLiteral("hardwareDetectContainerView"));
    hardwareDetectContainerView_->setGeometry(0, 90, 620, 470);
}

// The keys must stay the same as those in performOperation, or a saved choice would not be read
// back.
void VEGPUSettingViewController::initializationInterface() {
    enableDecAccelerateButton_->setChecked(boolSetting(QStringLiteral("EnableVideoDecodeAcceleration")));
    enableEncAccelerateButton_->setChecked(boolSetting(QStringLiteral("EnableVideoEncodeAcceleration")));
}

void VEGPUSettingViewController::viewDidLoad() {
    // The result view goes in first, so that it is already there when the container is localized.
    setupHADResultView();
    LocalizeControlsInView(hardwareDetectContainerView_, true);
}

void VEGPUSettingViewController::performOperation(QObject* sender) {
    AppConfWrapper* config = configuration();
    if (config == nullptr) {
        return;
    }
    // The state is stored as 1 or 0; a sender that is neither switch writes nothing.
    if (sender == enableDecAccelerateButton_) {
        config->setConfigureValue(enableDecAccelerateButton_->isChecked() ? 1 : 0,
                                  QStringLiteral("EnableVideoDecodeAcceleration"));
    } else if (sender == enableEncAccelerateButton_) {
        config->setConfigureValue(enableEncAccelerateButton_->isChecked() ? 1 : 0,
                                  QStringLiteral("EnableVideoEncodeAcceleration"));
    }
}

void VEGPUSettingViewController::setupHADResultView() {
    HADPreferenceViewController::Options options;
    // manager_ is copied here, so setAccelManager has no effect on a result view that already
    // exists.
    options.manager = manager_;
    hrvc_ = new HADPreferenceViewController(options, hardwareDetectContainerView_);
    // The geometry is relative to the container, so only its size (620 x 470) is taken, not its
    // position.
    hrvc_->setGeometry(QRect(QPoint(0, 0), hardwareDetectContainerView_->frameGeometry().size()));
    hrvc_->show();
}
