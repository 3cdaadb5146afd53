#include "shell/EditorLibraryImport.h"

#include <QFileDialog>
#include <QPointer>

#include "bridge/VideoEditorAppWrapper.h"
#include "controls/ModalRunner.h"
#include "library/VEResourceViewController.h"
#include "util/NotificationCenter.h"

namespace libraryimport {

namespace {
void Load(VEResourceViewController* grid, const QStringList& paths, bool recording) {
    VideoEditorAppWrapper* app = grid->app();
    if (app == nullptr || paths.isEmpty()) {
        return;
    }
    QPointer<VEResourceViewController> self(grid);
    app->loadMediaFiles(paths, nullptr, recording, {}, {}, [self, app, paths] {
        if (!self) {
            return;
        }
        LibraryNodeList added;
        for (const QString& path : paths) {
            if (std::shared_ptr<ILibraryNode> node = app->searchMediaNode(path)) {
                added << node;
            }
        }
        QVariantMap info;
        info.insert(QStringLiteral("AddedMedias"), QVariant::fromValue(added));
        NotificationCenter::defaultCenter().post(QStringLiteral("AddMediaResourceDidFinish"), self.data(), info);
    });
}
}  // namespace

void AddNewMedias(VEResourceViewController* grid, bool onlyFolder) {
    QFileDialog panel(grid->window());
    panel.setObjectName(QStringLiteral("LibraryOpenPanel"));
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setFileMode(onlyFolder ? QFileDialog::Directory : QFileDialog::ExistingFiles);
    QPointer<VEResourceViewController> self(grid);
    if (CurrentModalRunner().runModal(panel) != QDialog::Accepted || !self) {
        return;
    }
    Load(grid, panel.selectedFiles(), false);
}

void LoadRecording(VEResourceViewController* grid, const QString& path) {
    Load(grid, {path}, true);
}

LibraryNodeList AddedMedias(QObject* /*sender*/, const QVariantMap& info) {
    return info.value(QStringLiteral("AddedMedias")).value<LibraryNodeList>();
}

}  // namespace libraryimport
