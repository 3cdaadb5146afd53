#include "shell/EditorAlerts.h"

#include "controls/CNAlert.h"
#include "controls/ModalRunner.h"
#include "util/Localize.h"

void ShowEditorAlert(QWidget* parent, const QString& message, const QString& informative) {
    CNAlert alert(parent);
    alert.setObjectName(QStringLiteral("EditorAlert"));
    alert.setProperty("messageText", message);
    alert.setMessageText(message);
    if (!informative.isEmpty()) {
        alert.setInformativeText(informative);
    }
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("OK")));
    // The runner only runs the dialog: the panel lays out its texts and buttons first.
    alert.setupContentIfNeeded();
    alert.setWindowModality(Qt::ApplicationModal);
    CurrentModalRunner().runModal(alert);
}
