// The library grid's import: the open dialog, the hand-over to the bridge, the progress sheet and
// the announcement at the end.
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include "app/UserFolders.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/AppInfo.h"
#include "controls/LFileLoadWindowController.h"
#include "controls/ModalRunner.h"
#include "library/AppNodes.h"
#include "library/VEResourceViewController.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {

// One line per file: its name and why it was left out.
QStringList LeftOutFilesLines(const QList<VideoEditorAppWrapper::LeftOutFile>& files) {
    // A file without a reason gives just its name, otherwise "clip.mov: reason". The folder is
    // dropped, so two files of one name from different folders give equal lines. The import notes
    // go through here as well.
    QStringList lines;
    for (const VideoEditorAppWrapper::LeftOutFile& file : files) {
        const QString name = QFileInfo(file.path).fileName();
        lines << (file.reason.isEmpty() ? name : name + QStringLiteral(": ") + file.reason);
    }
    return lines;
}

}  // namespace

// Bare lower-case extensions, with no dot or star; mediaNameFilters() turns them into patterns.
// The list shapes what the file dialog offers and nothing more: loadMediaFromPathOrURL() does not
// consult it, so a file picked under "All files" is handed over whatever its extension.
QStringList VEResourceViewController::supportedFormats() {
    return {"asf",   "avc",  "avi",  "h264", "wmv",  "wmp",  "wm",   "rm",   "rmvb",  "ram",  "ra",   "rpm",
            "rt",    "dat",  "m1v",  "m2v",  "m2t",  "m2ts", "m2p",  "tpr",  "tp",    "pss",  "pva",  "mpg",
            "mpeg",  "m4k",  "mod",  "avs",  "mpe",  "ts",   "m4b",  "m4p",  "m4v",   "mp4",  "mpeg2", "mpg4",
            "mpeg4", "3gp",  "3gpp", "3gp2", "3g2",  "ogm",  "mov",  "qt",   "flv",   "f4v",  "hlv",  "vob",
            "amv",   "evo",  "bik",  "divx", "div",  "mkv",  "mts",  "mtv",  "pmp",   "webm", "vp6",  "vp8",
            "swf",   "vpx",  "xvid", "dv",   "tivo", "mxf",  "tod",  "dav",  "wtv",   "mmv",  "mp3",  "m4a",
            "flac",  "aiff", "ape",  "wma",  "acc",  "aac",  "ogg",  "wav",  "alac",  "wv",   "mpc",  "ass",  "ssa",
            "srt",   "lrc",  "jpg",  "png",  "tiff", "jpeg", "gif",  "heic"};
}

// Qt reads a name filter as a label followed by space-separated patterns in parentheses, so the
// first entry begins "Media files (*.asf *.avc". The dialog starts on the first entry, which is
// why the media types come before the catch-all.
QStringList VEResourceViewController::mediaNameFilters() {
    QStringList patterns;
    for (const QString& extension : supportedFormats()) {
        patterns << QStringLiteral("*.") + extension;
    }
    return {LocalizedString(QStringLiteral("Media files")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                QLatin1Char(')'),
            LocalizedString(QStringLiteral("All files")) + QStringLiteral(" (*)")};
}

// Takes the first candidate that still exists as a folder: the one remembered from the last
// import, then the user's videos folder, and home when both fail. Before any import the remembered
// value is an empty string, and a folder deleted since then fails isDir(); both are passed over.
QString VEResourceViewController::importStartFolder() {
    const QString home = QString::fromStdString(HomeFolder());
    const QString candidates[] = {UserDefaults().value(QLatin1String(kLastImportFolderKey)).toString(),
                                  QString::fromStdString(XdgUserFolder("XDG_VIDEOS_DIR", "Videos"))};
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            return QFileInfo(folder).absoluteFilePath();
        }
    }
    return home;
}

void VEResourceViewController::addNewMedias() { addNewMedias(false); }

void VEResourceViewController::addNewMedias(bool onlyFolder) {
    QStringList chosen;
    // The view controller can be destroyed while the modal dialog is up, so both branches test
    // this pointer after runModal() and before they touch a member.
    QPointer<VEResourceViewController> self(this);
    if (onlyFolder) {
        QFileDialog panel(window());
        panel.setObjectName(QStringLiteral("LibraryOpenPanel"));
        panel.setOption(QFileDialog::DontUseNativeDialog, true);
        panel.setAcceptMode(QFileDialog::AcceptOpen);
        panel.setLabelText(QFileDialog::Accept, LocalizedString(QStringLiteral("Select")));
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly, true);
        panel.setDirectory(importStartFolder());
        if (CurrentModalRunner().runModal(panel) != QDialog::Accepted || !self) {
            return;
        }
        chosen = panel.selectedFiles();
    } else {
        // The desktop's file chooser (its own where a portal or the platform theme offers one, Qt's
        // otherwise) with the media types as its filter, several files at once. A name whose bytes
        // are not UTF-8 is not listed there; a drop from the file manager and "Add Folder..." take it.
        QFileDialog panel(window());
        panel.setObjectName(QStringLiteral("LibraryOpenPanel"));
        panel.setAcceptMode(QFileDialog::AcceptOpen);
        panel.setFileMode(QFileDialog::ExistingFiles);
        panel.setNameFilters(mediaNameFilters());
        panel.setDirectory(importStartFolder());
        if (CurrentModalRunner().runModal(panel) != QDialog::Accepted || !self) {
            return;
        }
        chosen = panel.selectedFiles();
    }
    // The next import starts where this one was chosen (a chosen folder's own parent).
    if (!chosen.isEmpty()) {
        // The first chosen entry alone decides. Choosing /media/trip/a.mp4 stores /media/trip,
        // while choosing the folder /media/trip stores /media.
        UserDefaults().setValue(QLatin1String(kLastImportFolderKey), QFileInfo(chosen.front()).absolutePath());
    }
    // The test looks at what was chosen, not at onlyFolder. Everything else waits for the timer
    // below; its context object is this controller, so it does not fire once the controller is
    // gone.
    if (chosen.size() == 1 && QFileInfo(chosen.front()).isDir()) {
        importWalking(chosen, true);  // the folder is walked off the GUI thread
        return;
    }
    // After the dialog has gone.
    QTimer::singleShot(100, this, [this, chosen] { loadMediaFromPathOrURL(chosen); });
}

// The import reports back through three callbacks: start, progress and end. Between start and end,
// onAddOrRemoveVideoNotification() collects the new nodes in latestAddMedias_, which the end
// callback then scrolls to and announces.
void VEResourceViewController::loadMediaFromPathOrURL(const QStringList& paths, bool recAudio) {
    if (app_ == nullptr || paths.isEmpty()) {
        return;
    }
    QPointer<VEResourceViewController> self(this);
    // New media go into the folder that is open, or to a null destination when none is. The cast
    // names ILibraryGroup as the base through which the folder becomes an ILibraryNode.
    ILibraryNode* destination = displayFolder_ ? static_cast<ILibraryGroup*>(displayFolder_.get()) : nullptr;
    // The callbacks hold a guarded pointer instead of this, because the controller may be gone by
    // the time one of them runs. Each tests it first.
    app_->loadMediaFiles(
        paths, destination, recAudio,
        [self] {
            if (self) {
                // Emptied before the first node arrives; otherwise the announcement at the end
                // would repeat the media of the previous import.
                self->latestAddMedias_.clear();
                self->displayFileLoadWindow();
            }
        },
        [self](const QString& message, double progress) {
            if (self) {
                self->updateFileLoadProgress({{QStringLiteral("progress"), progress},
                                              {QStringLiteral("message"), message.isNull() ? QString("") : message}});
            }
        },
        [self] {
            if (!self) {
                return;
            }
            // The sheet goes first, then the grid is refreshed and scrolled, and the notification
            // comes last, so its receivers find the grid already up to date. scrollToNewMedia()
            // leaves latestAddMedias_ filled, which the insert below depends on.
            self->hideFileLoadWindow();
            self->scrollToNewMedia();
            QVariantMap info;
            info.insert(QStringLiteral("AVChangedReason"), 1);
            info.insert(QString::fromLatin1(kAddedMediasKey), QVariant::fromValue(self->latestAddMedias_));
            // The key is inserted only when there is something to tell. LeftOutFilesOf() turns a
            // missing key into an empty list, so receivers need no separate check.
            if (self->app_ != nullptr && !self->app_->lastImportLeftOut().isEmpty()) {
                info.insert(QString::fromLatin1(kLeftOutFilesKey), LeftOutFilesLines(self->app_->lastImportLeftOut()));
            }
            if (self->app_ != nullptr && !self->app_->lastImportNotes().isEmpty()) {
                info.insert(QString::fromLatin1(kImportNotesKey), LeftOutFilesLines(self->app_->lastImportNotes()));
            }
            NotificationCenter::defaultCenter().post(QStringLiteral("AddMediaResourceDidFinish"), self.data(), info);
        });
}

// A missing key, or a value of another type, gives an empty list. The list holds shared pointers,
// so a receiver that keeps it also keeps the nodes alive.
LibraryNodeList VEResourceViewController::AddedMediasOf(const QVariantMap& userInfo) {
    return userInfo.value(QString::fromLatin1(kAddedMediasKey)).value<LibraryNodeList>();
}

QStringList VEResourceViewController::LeftOutFilesOf(const QVariantMap& userInfo) {
    return userInfo.value(QString::fromLatin1(kLeftOutFilesKey)).toStringList();
}

QStringList VEResourceViewController::ImportNotesOf(const QVariantMap& userInfo) {
    return userInfo.value(QString::fromLatin1(kImportNotesKey)).toStringList();
}

void VEResourceViewController::displayFileLoadWindow() {
    // One sheet at a time: a second start while one is up goes on using the sheet already shown.
    if (fileLoadWindowController_) {
        return;
    }
    auto* sheet = new LFileLoadWindowController(window());
    fileLoadWindowController_ = sheet;
    QPointer<VEResourceViewController> self(this);
    sheet->beginSheet(window(), [self, sheet] {
        // The comparison keeps a late callback from an older sheet from clearing the pointer to a
        // newer one. The sheet is deleted outside the test, so it is released even when the
        // controller has gone first.
        if (self && self->fileLoadWindowController_ == sheet) {
            self->fileLoadWindowController_.clear();
        }
        sheet->deleteLater();
    });
}

void VEResourceViewController::updateFileLoadProgress(const QVariantMap& progress) {
    // Progress can arrive with no sheet up, before it opens or after it has closed; it is then
    // dropped.
    if (!fileLoadWindowController_) {
        return;
    }
    const double value = progress.value(QStringLiteral("progress")).toDouble();
    fileLoadWindowController_->setIndicatorValue(value);
    // The value is a fraction and is shown as a rounded whole percentage: 0.426 becomes "43%".
    fileLoadWindowController_->loadingProgressField()->setText(QString::asprintf("%.f%%", value * 100));
    fileLoadWindowController_->loadingFileNameField()->setText(progress.value(QStringLiteral("message")).toString());
}

void VEResourceViewController::hideFileLoadWindow() {
    // The pointer is not cleared here. That, and deleting the sheet, is left to the callback given
    // to beginSheet().
    if (fileLoadWindowController_) {
        fileLoadWindowController_->endSheet();
    }
}
