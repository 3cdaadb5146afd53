#pragma once
// One category of the preferences window: its list icons (normal and selected), its title, already
// localised by the caller, and its pane. The window the descriptor is handed to takes the pane as
// its child and deletes it with itself.

#include <QPixmap>
#include <QPointer>
#include <QString>

#include <optional>

#include "shell/PreferenceBaseViewController.h"

class PWKPreferenceObject {
public:
    // `title` may be absent (the row then shows no title). `viewController` is not owned here.
    PWKPreferenceObject(QPixmap icon, QPixmap highlightedIcon, std::optional<QString> title,
                        PreferenceBaseViewController* viewController);

    const QPixmap& preferenceIcon() const { return icon_; }
    const QPixmap& preferenceHighlightedIcon() const { return highlightedIcon_; }
    const std::optional<QString>& preferenceTitle() const { return title_; }
    // Null once the pane was deleted.
    PreferenceBaseViewController* preferenceViewController() const { return viewController_.data(); }

private:
    QPixmap icon_;
    QPixmap highlightedIcon_;
    std::optional<QString> title_;
    QPointer<PreferenceBaseViewController> viewController_;
};
