/*
 * Hands paths to the current URL opener together with a callback that lists them in an alert. The
 * callback holds its own copy of the paths and a guarded pointer to the parent, so it does not
 * depend on the caller's variables.
 */
#include "controls/RevealInFileManager.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include "controls/CNAlert.h"
#include "controls/ModalRunner.h"
#include "controls/WebLinks.h"
#include "util/Localize.h"

void AlertUnshownPlaces(QWidget* parent, const QStringList& paths) {
    QStringList shown;
    for (const QString& path : paths) {
        // Each path gets its own line, written with the platform's separators.
        shown << QDir::toNativeSeparators(path);
    }
    CNAlert alert(parent);
    alert.setObjectName(QStringLiteral("unshownPlaceAlert"));
    alert.setMessageText(LocalizedString(QStringLiteral("No file manager could show it.")));
    alert.setInformativeText(LocalizedString(QStringLiteral("It is here:")) + QLatin1Char('\n') +
                             shown.join(QLatin1Char('\n')));
    alert.addButtonWithTitle(LocalizedString(QStringLiteral("OK")));
    // The runner only runs the dialog: the panel lays out its texts and buttons first.
    alert.setupContentIfNeeded();
    alert.setWindowModality(Qt::ApplicationModal);
    CurrentModalRunner().runModal(alert);
}

void RevealInFileManager(QWidget* parent, const QStringList& paths) {
    // An empty list neither reaches the opener nor raises an alert.
    if (paths.isEmpty()) {
        return;
    }
    // If the parent is destroyed before the callback runs, the alert gets a null parent instead of
    // a dangling one.
    const QPointer<QWidget> over(parent);
    CurrentUrlOpener().revealFiles(paths, [over, paths] { AlertUnshownPlaces(over.data(), paths); });
}

void OpenFolderInFileManager(QWidget* parent, const QString& folder) {
    if (folder.isEmpty()) {
        return;
    }
    const QPointer<QWidget> over(parent);
    // The single folder becomes a list of one, so both functions share the same alert.
    CurrentUrlOpener().openFolder(folder, [over, folder] { AlertUnshownPlaces(over.data(), {folder}); });
}
