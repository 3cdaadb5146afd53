/*
 * Passes the editor view's import requests, and the reading of what an import announced, straight
 * on to the grid's class, keeping no state of its own.
 */
#include "shell/EditorLibraryImport.h"

#include "library/VEResourceViewController.h"

namespace libraryimport {

void AddNewMedias(VEResourceViewController* grid, bool onlyFolder) {
    grid->addNewMedias(onlyFolder);
}

void LoadRecording(VEResourceViewController* grid, const QString& path) {
    grid->loadMediaFromPathOrURL(QStringList{path}, true);
}

LibraryNodeList AddedMedias(QObject* /*sender*/, const QVariantMap& info) {
    return VEResourceViewController::AddedMediasOf(info);
}

}  // namespace libraryimport
