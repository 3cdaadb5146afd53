/*
 * Asks the user for a project or a folder through Qt's own file dialog and hands back a path,
 * empty on cancel. Callers reach the panels through CurrentProjectFilePanels, which prefers an
 * installed replacement and otherwise uses one shared DialogPanels object. The dialogs run through
 * the current modal runner, not by their own exec.
 */
#include "shell/ProjectFilePanels.h"

#include <QFileDialog>
#include <QFileInfo>

#include "bridge/VideoEditorAppWrapper.h"
#include "controls/ModalRunner.h"
#include "util/Localize.h"

namespace {

QString Dotted(const QString& extension) {
    return QStringLiteral(".") + extension;
}

class DialogPanels final : public ProjectFilePanels {
public:
    QString chooseProject(QWidget* parent) override {
        QFileDialog dialog(parent, LocalizedString(QStringLiteral("Open Project")));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // arg() binds to the pattern alone, so a percent sign in the translated word is left as it
        // is. For extensions "a" and "b" the pattern becomes " (*.a *.b)".
        dialog.setNameFilter(LocalizedString(QStringLiteral("Projects")) + QStringLiteral(" (*%1 *%2)")
                                                                               .arg(Dotted(VideoEditorAppWrapper::projectBundleExtension()),
                                                                                    Dotted(VideoEditorAppWrapper::projectFileExtension())));
        // A project folder is a project: opening it answers it instead of entering it.
        QString enteredProject;
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                         [&dialog, &enteredProject](const QString& path) {
                             if (IsProjectFolder(path)) {
                                 enteredProject = path;
                                 // The cast is needed because QFileDialog declares done()
                                 // protected while QDialog has it public; the call is virtual and
                                 // still reaches the file dialog's version.
                                 static_cast<QDialog&>(dialog).done(QDialog::Accepted);
                             }
                         });
        const int result = CurrentModalRunner().runModal(dialog);
        // Checked before the dialog's result, since the folder was entered rather than selected
        // and selectedFiles() need not name it.
        if (!enteredProject.isEmpty()) {
            return enteredProject;
        }
        if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().constFirst();
    }

    QString chooseFolder(QWidget* parent, const QString& start) override {
        QFileDialog dialog(parent, LocalizedString(QStringLiteral("Choose Folder")), start);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (CurrentModalRunner().runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().constFirst();
    }

private:
    static bool IsProjectFolder(const QString& path) {
        // Both tests count: a plain file with the folder ending is not taken here, and an ordinary
        // folder is entered as usual.
        return path.endsWith(Dotted(VideoEditorAppWrapper::projectBundleExtension())) && QFileInfo(path).isDir();
    }
};

DialogPanels& dialogPanels() {
    static DialogPanels panels;
    return panels;
}

// Not owned: whoever installs panels must put null back before destroying them, or later calls use
// a dangling pointer.
ProjectFilePanels* installed = nullptr;

}  // namespace

ProjectFilePanels& CurrentProjectFilePanels() {
    return installed != nullptr ? *installed : dialogPanels();
}

void SetProjectFilePanels(ProjectFilePanels* panels) {
    installed = panels;
}
