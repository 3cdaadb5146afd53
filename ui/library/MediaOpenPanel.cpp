/*
 * Reads one folder at a time with readdir, puts its entries, sorted and filtered, into a list
 * widget and turns the chosen rows back into paths. A change of folder passes through
 * setDirectory, which tries the folder before storing it in folder_; reload then rebuilds the rows
 * from folder_ and extensions_. A row carries a readable text for the eye and, under kNameRole,
 * the listed name from which paths are built. Chosen files end the dialog; with none chosen, a
 * selected current folder is entered instead.
 */
#include "library/MediaOpenPanel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "util/Localize.h"
#include "util/NativeFileNames.h"

namespace {

constexpr int kNameRole = Qt::UserRole;        // the name as the system lists it (FileNameFromNative)
constexpr int kFolderRole = Qt::UserRole + 1;  // whether the entry is a folder

struct Entry {
    QString name;
    bool folder = false;
};

// The entries of the folder `native` not starting with "."; false when it cannot be read.
bool ReadFolder(const QByteArray& native, std::vector<Entry>& entries) {
    DIR* dir = ::opendir(native.constData());
    if (dir == nullptr) {
        return false;
    }
    // The descriptor belongs to `dir`: closedir releases it, so it must not be closed on its own.
    // fstatat resolves each bare name against it, with no full path to build.
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat info {};
        // A link counts as what it leads to; one that leads nowhere is listed as a file.
        const bool known = ::fstatat(fd, entry->d_name, &info, 0) == 0;
        // The bytes are copied out of d_name here because the next readdir may overwrite them.
        // When fstatat failed, `known` is false and the entry counts as a file.
        entries.push_back({FileNameFromNative(QByteArray(entry->d_name)), known && S_ISDIR(info.st_mode)});
    }
    ::closedir(dir);
    return true;
}

// "/" and "a.mp4" give "/a.mp4", not "//a.mp4"; "/home" and "a.mp4" give "/home/a.mp4".
QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace

MediaOpenPanel::MediaOpenPanel(QWidget* parent)
    : QDialog(parent),
      list_(new QListWidget(this)),
      folderField_(new QLineEdit(this)),
      up_(new QToolButton(this)),
      open_(new QPushButton(LocalizedString(QStringLiteral("Select")), this)),
      cancel_(new QPushButton(LocalizedString(QStringLiteral("Cancel")), this)) {
    setObjectName(QStringLiteral("LibraryOpenPanel"));
    setWindowTitle(LocalizedString(QStringLiteral("Import File")));
    list_->setObjectName(QStringLiteral("fileList"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);
    folderField_->setObjectName(QStringLiteral("folderField"));
    up_->setObjectName(QStringLiteral("upButton"));
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up_->setToolTip(LocalizedString(QStringLiteral("Enclosing Folder")));
    open_->setObjectName(QStringLiteral("openButton"));
    open_->setDefault(true);
    cancel_->setObjectName(QStringLiteral("cancelButton"));

    auto* path = new QHBoxLayout();
    path->addWidget(up_);
    path->addWidget(folderField_, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(open_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(path);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(up_, &QToolButton::clicked, this, [this] {
        // "/home/user" goes to "/home", and "/home", whose only slash is at 0, goes to "/". The
        // root itself, and an empty folder_ with no slash, stay put.
        const qsizetype slash = folder_.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0 && folder_ != QLatin1String("/")) {
            setDirectory(slash == 0 ? QStringLiteral("/") : folder_.left(slash));
        }
    });
    connect(folderField_, &QLineEdit::returnPressed, this, [this] {
        // The field shows names readably: only a path typed anew is read as a path.
        if (folderField_->text() != ReadableFileName(folder_) && !setDirectory(folderField_->text())) {
            folderField_->setText(ReadableFileName(folder_));
        }
        list_->setFocus();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { activate(item); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { updateOpenButton(); });
    // The current item can move without a change of selection, and updateOpenButton depends on
    // both.
    connect(list_, &QListWidget::currentItemChanged, this, [this] { updateOpenButton(); });
    connect(open_, &QPushButton::clicked, this, &MediaOpenPanel::accept);
    connect(cancel_, &QPushButton::clicked, this, &MediaOpenPanel::reject);
    setDirectory(QDir::homePath());
}

void MediaOpenPanel::setExtensions(const QStringList& extensions) {
    extensions_.clear();
    for (const QString& extension : extensions) {
        extensions_ << extension.toLower();
    }
    reload();
}

// Trailing slashes are cut so that selectFile can compare folders as strings and the up button
// finds the parent: "/home/user//" becomes "/home/user", while "/" keeps its one character.
bool MediaOpenPanel::setDirectory(const QString& folder) {
    QString clean = folder;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/'))) {
        clean.chop(1);
    }
    if (clean.isEmpty()) {
        return false;
    }
    // A trial read whose entries are thrown away: it settles whether the folder opens before
    // folder_ changes, and reload reads it again.
    std::vector<Entry> probe;
    if (!ReadFolder(NativeFileName(clean), probe)) {
        return false;
    }
    folder_ = clean;
    reload();
    return true;
}

void MediaOpenPanel::reload() {
    // Deletes the old items, so no QListWidgetItem pointer taken earlier is valid after reload.
    list_->clear();
    folderField_->setText(ReadableFileName(folder_));
    std::vector<Entry> entries;
    if (folder_.isEmpty() || !ReadFolder(NativeFileName(folder_), entries)) {
        updateOpenButton();
        return;
    }
    // Folders come first, then names without regard to case. Names equal but for case are ordered
    // by code unit, so "A.mp4" stands before "a.mp4" whatever order readdir gives.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) {
            return a.folder;
        }
        const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry& entry : entries) {
        if (!entry.folder && !extensions_.isEmpty()) {
            // Just the part after the last dot counts: "clip.old.MP4" is matched as "mp4". A file
            // without a dot is dropped while a filter is set.
            const qsizetype dot = entry.name.lastIndexOf(QLatin1Char('.'));
            if (dot < 0 || !extensions_.contains(entry.name.mid(dot + 1).toLower())) {
                continue;
            }
        }
        auto* item = new QListWidgetItem(entry.folder ? folderIcon : fileIcon, ReadableFileName(entry.name), list_);
        item->setData(kNameRole, entry.name);
        item->setData(kFolderRole, entry.folder);
        // The name as it is, where the list shows a newline or a byte that is no text as a sign.
        item->setToolTip(entry.name.contains(QLatin1Char('\n')) || item->text() != entry.name
                             ? ReadableFileName(entry.name)
                             : QString());
    }
    updateOpenButton();
}

bool MediaOpenPanel::isFolder(const QListWidgetItem* item) const {
    return item != nullptr && item->data(kFolderRole).toBool();
}

// A bare name is looked for in the folder shown; "/a/b.mp4" is split into "/a" and "b.mp4". The
// panel stays in the new folder even when the name is not found there, for example because the
// extension filter left it out.
bool MediaOpenPanel::selectFile(const QString& path) {
    QString name = path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
        if (folder != folder_ && !setDirectory(folder)) {
            return false;
        }
        name = path.mid(slash + 1);
    }
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(kNameRole).toString() == name) {
            list_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
            list_->scrollToItem(item);
            return true;
        }
    }
    return false;
}

QStringList MediaOpenPanel::selectedFiles() const {
    QStringList files;
    // Walking the rows keeps the list's order, whatever order the files were clicked in; selected
    // folders are skipped.
    for (int row = 0; row < list_->count(); ++row) {
        const QListWidgetItem* item = list_->item(row);
        if (item->isSelected() && !isFolder(item)) {
            files << JoinPath(folder_, item->data(kNameRole).toString());
        }
    }
    return files;
}

QStringList MediaOpenPanel::listedNames() const {
    QStringList names;
    for (int row = 0; row < list_->count(); ++row) {
        names << list_->item(row)->data(kNameRole).toString();
    }
    return names;
}

void MediaOpenPanel::updateOpenButton() {
    QListWidgetItem* current = list_->currentItem();
    // Must agree with accept: enabled when accept would finish the dialog or enter a folder.
    open_->setEnabled(!selectedFiles().isEmpty() || (current != nullptr && current->isSelected() && isFolder(current)));
}

void MediaOpenPanel::activate(QListWidgetItem* item) {
    if (isFolder(item)) {
        // The path is built before setDirectory runs, since its reload deletes `item`; hence
        // nothing touches `item` afterwards.
        setDirectory(JoinPath(folder_, item->data(kNameRole).toString()));
        return;
    }
    accept();
}

void MediaOpenPanel::accept() {
    // Files win over folders: with two files and a folder selected, the dialog ends and the folder
    // is ignored. With nothing selected the call does nothing and the dialog stays open.
    if (!selectedFiles().isEmpty()) {
        QDialog::accept();
        return;
    }
    // Only a folder chosen: it is opened.
    QListWidgetItem* current = list_->currentItem();
    if (current != nullptr && current->isSelected() && isFolder(current)) {
        activate(current);
    }
}
