#pragma once
// Showing files and folders in the desktop's file manager, and saying where they are when nothing on
// the desktop could show them (no file manager service answers and the desktop's opener finds no
// program): an alert over `parent` names the place, so that a click on "Show in Folder" or an open
// button never ends in silence.

#include <QString>
#include <QStringList>

class QWidget;

// The files (or folders) `paths`, each selected in its folder.
void RevealInFileManager(QWidget* parent, const QStringList& paths);
// The folder `folder` itself, opened.
void OpenFolderInFileManager(QWidget* parent, const QString& folder);
// The alert both show when nothing answered, over `parent`, naming `paths` one a line.
void AlertUnshownPlaces(QWidget* parent, const QStringList& paths);
