#pragma once
// The base of every preferences pane: a widget the preferences window shows on its right, and that
// writes its current settings when the window closes. The base writes nothing.

#include <QWidget>

class PreferenceBaseViewController : public QWidget {
    Q_OBJECT
public:
    explicit PreferenceBaseViewController(QWidget* parent = nullptr);
    ~PreferenceBaseViewController() override;

    // Writes the pane's current settings. The preferences window calls it for every pane, shown or
    // not, when it closes.
    virtual void storeSetting();
};
