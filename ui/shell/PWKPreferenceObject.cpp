/*
 * Moves the icons and title into the descriptor and holds the pane through a QPointer, so the
 * descriptor never keeps it alive.
 */
#include "shell/PWKPreferenceObject.h"

#include <utility>

PWKPreferenceObject::PWKPreferenceObject(QPixmap icon, QPixmap highlightedIcon, std::optional<QString> title,
                                         PreferenceBaseViewController* viewController)
    : icon_(std::move(icon)),
      highlightedIcon_(std::move(highlightedIcon)),
      title_(std::move(title)),
      viewController_(viewController) {}
