/*
 * Loads a preference pane once, on its first show event or when a caller asks earlier, and gives
 * its subclasses typed access to the settings. loadViewIfNeeded calls the virtual hooks in a fixed
 * order, so a subclass fills in the hooks and leaves the sequence alone. The setting readers go
 * through configuration(), which is null when there is no wrapper.
 */
#include "shell/PreferencePaneBase.h"

#include <QColor>
#include <QWidget>

#include "app/AlertService.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/CNAlert.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

PreferencePaneBase::PreferencePaneBase(VideoEditorAppWrapper* app, QWidget* parent)
    : PreferenceBaseViewController(parent), app_(app) {}

AppConfWrapper* PreferencePaneBase::configuration() const { return app_ != nullptr ? app_->appSetting() : nullptr; }

void PreferencePaneBase::loadViewIfNeeded() {
    if (loaded_) {
        return;
    }
    // Set before the hooks run, so a hook that shows the pane or asks for its view again returns
    // at once instead of building a second set of controls.
    loaded_ = true;
    buildControls();
    // Controls made while the pane is being shown stay hidden unless shown; those hidden on purpose
    // (a spinner at rest) keep their state.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            child->show();
        }
    }
    initializationInterface();
    LocalizeControlsInView(this, true);
    internationalizationDetailUpdate();
    viewDidLoad();
}

void PreferencePaneBase::showEvent(QShowEvent* event) {
    loadViewIfNeeded();
    PreferenceBaseViewController::showEvent(event);
}

bool PreferencePaneBase::boolSetting(const QString& key) const {
    AppConfWrapper* config = configuration();
    // With no settings store the answer is false, which a caller cannot tell from a setting that
    // is off.
    return config != nullptr && config->getConfigureValue(key, AppConfWrapper::kBool).toBool();
}

double PreferencePaneBase::numberSetting(const QString& key) const {
    AppConfWrapper* config = configuration();
    return config != nullptr ? config->getConfigureValue(key, AppConfWrapper::kNumber).toDouble() : 0.0;
}

void PreferencePaneBase::notify(const QString& message) {
    const QString ok = LocalizedString(QStringLiteral("OK"));
    if (alerts_ != nullptr) {
        alerts_->RunModal(message.toStdString(), {ok.toStdString()});
        return;
    }
    CNAlertService panel;
    panel.RunModal(message.toStdString(), {ok.toStdString()});
}

QColor PreferenceTitleColor(bool on) {
    return NSColorFromHex(on ? QStringLiteral("0xcccccc") : QStringLiteral("0x808080"));
}
