/*
 * Shows three stored folders as rows of widgets and lets the user replace or open each one. A
 * table of rows, built once, ties the widgets of a row to its configuration key, so loading,
 * browsing and storing all work from the same entry. A browse click gets a path from the chooser
 * or the built-in dialog, tests it by creating a temporary file, and only then updates the field
 * and the configuration together. Opening reads the path back from the configuration, not from the
 * field. The controls must be built before the rows are loaded or laid out.
 */
#include "shell/PreferenceFolderPane.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryFile>

#include <algorithm>

#include "bridge/AppConfWrapper.h"
#include "controls/PathLineEdit.h"
#include "controls/RevealInFileManager.h"
#include "controls/ModalRunner.h"
#include "controls/MouseOverButton.h"
#include "util/Localize.h"

namespace {

// The first x past the widget: x 30 and width 70 give 100, where QRect::right() would give 99.
int PreferenceFolderPaneRightEdge(const QWidget* widget) { return widget->x() + widget->width(); }

// A small folder with an arrow out of it, in `colour`.
QPixmap OpenFolderImage(const QColor& colour) {
    QPixmap image(20, 20);
    // A new QPixmap starts with undefined pixels, so it has to be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6));
    painter.drawRect(QRectF(2.5, 6.5, 12, 10));
    painter.drawLine(QPointF(9, 11), QPointF(17, 3));
    painter.drawLine(QPointF(12, 3), QPointF(17, 3));
    painter.drawLine(QPointF(17, 3), QPointF(17, 8));
    return image;
}

QString RunFolderDialog(QWidget* window, const QString& start) {
    QFileDialog dialog(window, QString(), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::WindowModal);
    // Cancelling and an empty selection both end in an empty string, which browseFolderAction
    // takes as "change nothing".
    if (CurrentModalRunner().runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().first();
}

}  // namespace

bool FolderIsWritable(const QString& folder) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) {
        return false;
    }
    // Qt replaces the X's with a unique ending, so no existing file is touched, and the probe file
    // is removed when this object goes out of scope.
    QTemporaryFile probe(info.absoluteFilePath() + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}

VEFolderSettingViewController::VEFolderSettingViewController(VideoEditorAppWrapper* app, QWidget* parent)
    : PreferencePaneBase(app, parent) {
    setObjectName(QStringLiteral("VEFolderSettingViewController"));
}

VEFolderSettingViewController::~VEFolderSettingViewController() = default;

// Fills rows_, on which rowOf, the loading and the layout depend. The widgets belong to the pane
// as their parent; a Row merely points to them.
void VEFolderSettingViewController::buildControls() {
    resize(600, 340);
    auto makeRow = [this](const QString& caption, int y, const char* key) {
        Row row{};
        row.caption = new QLabel(caption, this);
        row.caption->move(30, y + 4);
        row.caption->adjustSize();
        row.field = new PathLineEdit(this);
        // Read-only, so a typed path cannot get round the write test in saveFolder.
        row.field->setReadOnly(true);
        row.field->setGeometry(150, y, 300, 26);
        row.browse = new QPushButton(QStringLiteral("Browse..."), this);
        row.browse->setGeometry(460, y, 90, 26);
        row.open = new MouseOverButton(this);
        row.open->setImage(OpenFolderImage(QColor(0x9a, 0x9a, 0x9a)));
        row.open->setMouseoverImage(OpenFolderImage(QColor(0xdd, 0xdd, 0xdd)));
        row.open->setToolTip(QStringLiteral("Open the folder"));
        row.open->setGeometry(558, y + 3, 20, 20);
        // Only the pointer is kept, so the key must be a string literal or otherwise outlive the
        // pane.
        row.key = key;
        QPushButton* browse = row.browse;
        MouseOverButton* open = row.open;
        // The lambdas capture the widget pointers and not `row`, which is a local that is copied
        // into rows_ and then gone.
        connect(browse, &QPushButton::clicked, this, [this, browse] { browseFolderAction(browse); });
        connect(open, &QAbstractButton::clicked, this, [this, open] { openFolder(open); });
        return row;
    };
    rows_.push_back(makeRow(QStringLiteral("Projects:"), 30, "ProjectSavePath"));
    rows_.push_back(makeRow(QStringLiteral("Exports:"), 80, "ProjectOutputPath"));
    rows_.push_back(makeRow(QStringLiteral("Snapshots:"), 130, "ProjectSnapshotPath"));
    // The named members are aliases into the table, so these indexes must follow the order of the
    // push_back calls above.
    projFolderLabel_ = rows_[0].caption;
    projectFolderField_ = rows_[0].field;
    projectFolderBrowseButton_ = rows_[0].browse;
    projectFolderOpenButton_ = rows_[0].open;
    outputFolderLabel_ = rows_[1].caption;
    outputFolderField_ = rows_[1].field;
    outputFolderBrowseButton_ = rows_[1].browse;
    outputFolderOpenButton_ = rows_[1].open;
    snapFolderLabel_ = rows_[2].caption;
    snapshotFolderField_ = rows_[2].field;
    snapshotFolderBrowseButton_ = rows_[2].browse;
    snapshotFolderOpenButton_ = rows_[2].open;
}

// Accepts the browse button, the open button or the field of a row, and gives null for other
// objects. The result points into rows_, so it would dangle if the vector grew while it was in
// use.
const VEFolderSettingViewController::Row* VEFolderSettingViewController::rowOf(QObject* control) const {
    for (const Row& row : rows_) {
        if (control == row.browse || control == row.open || control == row.field) {
            return &row;
        }
    }
    return nullptr;
}

void VEFolderSettingViewController::initializationInterface() {
    AppConfWrapper* config = configuration();
    for (const Row& row : rows_) {
        row.field->setText(config != nullptr
                               ? config->getConfigureValue(QString::fromLatin1(row.key), AppConfWrapper::kString).toString()
                               : QString());
        row.field->setToolTip(row.field->text());
    }
}

// Refits the rows to captions whose width changes with the language: the browse buttons stay put
// and each field fills the gap between its caption and them.
void VEFolderSettingViewController::internationalizationDetailUpdate() {
    int limit = PreferenceFolderPaneRightEdge(this);
    for (const Row& row : rows_) {
        limit = std::min(limit, row.browse->x());
    }
    // With the browse buttons at x 460 the fields end at 449. A caption ending at 100 then puts
    // its field at 111 with width 338.
    limit -= 11;
    for (const Row& row : rows_) {
        row.caption->adjustSize();
        const int left = PreferenceFolderPaneRightEdge(row.caption) + 11;
        // A very long caption could make the width negative, so it stops at 0.
        row.field->setGeometry(left, row.field->y(), std::max(0, limit - left), row.field->height());
    }
}

void VEFolderSettingViewController::browseFolderAction(QObject* sender) {
    const Row* row = rowOf(sender);
    if (row == nullptr) {
        return;
    }
    const QString start = row->field->text();
    const QString chosen = chooser_ ? chooser_(window(), start) : RunFolderDialog(window(), start);
    if (!chosen.isEmpty()) {
        saveFolder(chosen, sender);
    }
}

bool VEFolderSettingViewController::saveFolder(const QString& path, QObject* button) {
    const Row* row = rowOf(button);
    AppConfWrapper* config = configuration();
    if (row == nullptr || config == nullptr) {
        return false;
    }
    // Tested before anything changes, so a refusal leaves both the field and the stored value as
    // they were.
    if (!FolderIsWritable(path)) {
        notify(LocalizedString(QStringLiteral("The folder \"%1\" cannot be written. Please choose another one."))
                   .arg(path));
        return false;
    }
    // Made absolute so that the stored path does not depend on the working directory of a later
    // run.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    row->field->setText(absolute);
    row->field->setToolTip(absolute);
    config->setConfigureValue(absolute, QString::fromLatin1(row->key));
    return true;
}

void VEFolderSettingViewController::openFolder(QObject* sender) {
    AppConfWrapper* config = configuration();
    if (config == nullptr) {
        return;
    }
    // The snapshot folder is the default: any sender other than the two buttons compared below
    // leads to it.
    const char* key = "ProjectSnapshotPath";
    if (sender == projectFolderOpenButton_) {
        key = "ProjectSavePath";
    } else if (sender == outputFolderOpenButton_) {
        key = "ProjectOutputPath";
    }
    const QString folder = config->getConfigureValue(QString::fromLatin1(key), AppConfWrapper::kString).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return;  // a folder that is gone: nothing to show
    }
    OpenFolderInFileManager(window(), folder);
}
