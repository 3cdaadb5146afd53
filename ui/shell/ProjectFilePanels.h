#pragma once
// The open panels of the project windows: choosing a project to open (a project file, or a project
// folder ending in the folder extension) and choosing a storage folder. The program's panels are
// non-native file dialogs run through the modal runner; tests install panels that answer at once.

#include <QString>

class QWidget;

class ProjectFilePanels {
public:
    virtual ~ProjectFilePanels() = default;
    // The chosen project file or project folder; empty when the user cancelled.
    virtual QString chooseProject(QWidget* parent) = 0;
    // The chosen folder, starting at `start`; empty when the user cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& start) = 0;
};

// The panels in use (the file dialogs unless others were installed). Not owned; null restores
// the file dialogs.
ProjectFilePanels& CurrentProjectFilePanels();
void SetProjectFilePanels(ProjectFilePanels* panels);
