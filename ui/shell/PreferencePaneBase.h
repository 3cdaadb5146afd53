#pragma once
// What the four preference panes share over the preferences window's pane base: the application
// wrapper they were made with, its settings store, and the three steps of loading a pane, called in
// a fixed order the first time the pane is shown (or when a caller asks for its view): fill the
// controls from the settings, translate the texts, then lay the rows out for the translated texts.

#include <QString>

#include "shell/PreferenceBaseViewController.h"

class AlertService;
class AppConfWrapper;
class VideoEditorAppWrapper;

class PreferencePaneBase : public PreferenceBaseViewController {
    Q_OBJECT
public:
    // `app` is not owned and outlives the pane.
    explicit PreferencePaneBase(VideoEditorAppWrapper* app, QWidget* parent = nullptr);

    VideoEditorAppWrapper* app() const { return app_; }
    // The application settings of the wrapper.
    AppConfWrapper* configuration() const;

    // Builds the controls (once) and runs the loading steps: initializationInterface, the
    // translation of every control, internationalizationDetailUpdate.
    void loadViewIfNeeded();
    bool viewLoaded() const { return loaded_; }

    // Where the pane's questions go; null: the kit's alert panel.
    void setAlertService(AlertService* alerts) { alerts_ = alerts; }

    // A value read as a boolean / number from the settings.
    bool boolSetting(const QString& key) const;
    double numberSetting(const QString& key) const;

    // Fills the controls from the stored settings.
    virtual void initializationInterface() {}
    // Adjusts texts and positions once the texts are translated.
    virtual void internationalizationDetailUpdate() {}

protected:
    // Makes the pane's controls; called once, before the hooks.
    virtual void buildControls() {}
    // Runs after the three steps, once.
    virtual void viewDidLoad() {}
    void showEvent(QShowEvent* event) override;
    // Shows a one-button notice through the alert service; returns when dismissed.
    void notify(const QString& message);

private:
    VideoEditorAppWrapper* app_;
    AlertService* alerts_ = nullptr;
    bool loaded_ = false;
};

// The "0xcccccc" of a ticked check box's title and "0x808080" of an unticked one.
QColor PreferenceTitleColor(bool on);
