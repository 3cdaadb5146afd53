#pragma once
// The Folder preferences pane: the folders where projects, player snapshots and exported files go.
// Each row shows its stored folder; its browse button lets the user choose another (stored at once)
// and its open button shows the folder in the file manager.

#include <QString>

#include <functional>

#include "shell/PreferencePaneBase.h"

class MouseOverButton;
class QLabel;
class QLineEdit;
class QPushButton;

// Whether a file can be made in `folder` (tried with a temporary file, so read-only mounts and
// kernel file systems count as unwritable whoever runs the program).
bool FolderIsWritable(const QString& folder);

class VEFolderSettingViewController : public PreferencePaneBase {
    Q_OBJECT
public:
    // Asks the user for a folder over `window`, starting in `start`; empty when cancelled.
    using FolderChooser = std::function<QString(QWidget* window, const QString& start)>;

    explicit VEFolderSettingViewController(VideoEditorAppWrapper* app, QWidget* parent = nullptr);
    ~VEFolderSettingViewController() override;

    // Empty: a folder dialog run window-modally on the pane's window.
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

    QLabel* projFolderLabel() const { return projFolderLabel_; }
    QLabel* snapFolderLabel() const { return snapFolderLabel_; }
    QLabel* outputFolderLabel() const { return outputFolderLabel_; }
    QLineEdit* projectFolderField() const { return projectFolderField_; }
    QLineEdit* snapshotFolderField() const { return snapshotFolderField_; }
    QLineEdit* outputFolderField() const { return outputFolderField_; }
    QPushButton* projectFolderBrowseButton() const { return projectFolderBrowseButton_; }
    QPushButton* snapshotFolderBrowseButton() const { return snapshotFolderBrowseButton_; }
    QPushButton* outputFolderBrowseButton() const { return outputFolderBrowseButton_; }
    MouseOverButton* projectFolderOpenButton() const { return projectFolderOpenButton_; }
    MouseOverButton* snapshotFolderOpenButton() const { return snapshotFolderOpenButton_; }
    MouseOverButton* outputFolderOpenButton() const { return outputFolderOpenButton_; }

    void browseFolderAction(QObject* sender);
    // Puts `path` into the row of `button` and stores it; a folder that cannot be written is refused
    // with a notice naming it (the row keeps its folder). False when nothing was stored.
    bool saveFolder(const QString& path, QObject* button);
    void openFolder(QObject* sender);

    void initializationInterface() override;
    void internationalizationDetailUpdate() override;

protected:
    void buildControls() override;

private:
    struct Row {
        QLabel* caption;
        QLineEdit* field;
        QPushButton* browse;
        MouseOverButton* open;
        const char* key;
    };
    const Row* rowOf(QObject* control) const;

    QLabel* projFolderLabel_ = nullptr;
    QLabel* snapFolderLabel_ = nullptr;
    QLabel* outputFolderLabel_ = nullptr;
    QLineEdit* projectFolderField_ = nullptr;
    QLineEdit* snapshotFolderField_ = nullptr;
    QLineEdit* outputFolderField_ = nullptr;
    QPushButton* projectFolderBrowseButton_ = nullptr;
    QPushButton* snapshotFolderBrowseButton_ = nullptr;
    QPushButton* outputFolderBrowseButton_ = nullptr;
    MouseOverButton* projectFolderOpenButton_ = nullptr;
    MouseOverButton* snapshotFolderOpenButton_ = nullptr;
    MouseOverButton* outputFolderOpenButton_ = nullptr;
    std::vector<Row> rows_;
    FolderChooser chooser_;
};
