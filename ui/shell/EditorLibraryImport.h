#pragma once
// The media grid's import as the editor view uses it: the add menu's open dialog, a recording's
// import, and the items an import announced at its end.

#include <QString>
#include <QVariantMap>

#include "bridge/LibraryNode.h"

class QObject;
class VEResourceViewController;

namespace libraryimport {
// The open dialog of the grid (files, or one folder), then the import of the chosen files.
void AddNewMedias(VEResourceViewController* grid, bool onlyFolder);
// Imports `path` into the grid as a voice-over recording.
void LoadRecording(VEResourceViewController* grid, const QString& path);
// The items an "AddMediaResourceDidFinish" announced (in its user information).
LibraryNodeList AddedMedias(QObject* sender, const QVariantMap& info);
}  // namespace libraryimport
