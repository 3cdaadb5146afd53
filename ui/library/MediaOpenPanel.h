#pragma once
// The library's open panel: the files of one folder as the system lists them, to choose one, several
// or all (Ctrl+A) for an import. It reads the folder itself (readdir), so that every name the system
// lists is shown and can be chosen, also one whose bytes are not UTF-8 (which Qt's own file views
// leave out) and one holding quotes or a newline; the chosen paths keep each name's bytes
// (FileNameFromNative). Folders are listed first and entered with a double click or Return; files
// are listed when their extension is one of the panel's; names starting with "." are not listed.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

class MediaOpenPanel : public QDialog {
    Q_OBJECT
public:
    explicit MediaOpenPanel(QWidget* parent = nullptr);

    // The extensions of the files listed (without the dot, matched without regard to case); none
    // lists every file.
    void setExtensions(const QStringList& extensions);
    // Shows `folder` (a path as FileNameFromNative gives it); false, and nothing changes, when it
    // cannot be read.
    bool setDirectory(const QString& folder);
    QString directory() const { return folder_; }
    // Selects the file `path` (in the folder shown, or its own folder, which the panel then shows):
    // false when it is not listed.
    bool selectFile(const QString& path);
    // The paths of the chosen files, in the list's order; each keeps its name's bytes (NativeFileName
    // gives them back).
    QStringList selectedFiles() const;
    // The name of every listed entry as the system lists it (FileNameFromNative), folders first.
    QStringList listedNames() const;

    QListWidget* fileList() const { return list_; }
    QLineEdit* folderField() const { return folderField_; }
    QToolButton* upButton() const { return up_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* cancelButton() const { return cancel_; }

    void accept() override;

private:
    void reload();
    void updateOpenButton();
    void activate(QListWidgetItem* item);
    bool isFolder(const QListWidgetItem* item) const;

    QString folder_;
    QStringList extensions_;
    QListWidget* list_;
    QLineEdit* folderField_;
    QToolButton* up_;
    QPushButton* open_;
    QPushButton* cancel_;
};
