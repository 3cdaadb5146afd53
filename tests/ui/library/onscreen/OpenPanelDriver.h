#pragma once
// Drives the media grid's open panel (Qt's own file dialog, run modally) like a person: once it
// shows, it is pointed at a folder, the file names are typed in quotes and its accept button is
// clicked until it closes (typed afresh while the button stays disabled). A completer popup that opens while typing is closed first (it would take
// the next click); after many clicks the panel is rejected and the test fails rather than hangs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

class OpenPanelDriver {
public:
    OpenPanelDriver(const QString& folder, const QStringList& names) : folder_(folder), names_(names) {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { step(); });
        timer_.start(20);
    }
    // Whether the names were typed into a shown panel.
    bool typed() const { return typed_; }

private:
    void step() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (panel == nullptr || !panel->isVisible()) {
            return;
        }
        if (panel->directory().absolutePath() != folder_) {
            panel->setDirectory(folder_);
            return;
        }
        auto* list = panel->findChild<QListView*>(QStringLiteral("listView"));
        if (list == nullptr || list->model() == nullptr || list->model()->rowCount(list->rootIndex()) < names_.size()) {
            return;  // still reading the folder
        }
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* accept = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (name == nullptr || accept == nullptr) {
            return;
        }
        // Typed again when the panel emptied the field meanwhile (a late re-read of the folder does so
        // on a busy machine).
        if (!typed_ || name->text().isEmpty()) {
            typed_ = true;
            QTest::keyClicks(name, QStringLiteral("\"") + names_.join(QStringLiteral("\" \"")) + QStringLiteral("\""));
            return;  // the click on the next turn, after any completer popup is closed
        }
        // The panel enables its accept button only once its folder model knows every typed file, and
        // judges that again only when the text changes: on a busy machine the folder's files may come
        // in after the typing, so a button still disabled gets the names typed afresh now and then.
        if (!accept->isEnabled()) {
            if (++disabledTurns_ > 1500) {
                ADD_FAILURE() << "the open dialog never enables its accept button for: " << name->text().toStdString();
                panel->reject();
            } else if (disabledTurns_ % 25 == 0) {
                name->clear();
            }
            return;
        }
        // A click that the panel turns down (on a busy machine its folder model may still be reading
        // what the typed names refer to) is tried again, with the names typed afresh now and then.
        if (++clicks_ > 1500) {
            ADD_FAILURE() << "the open dialog does not accept the typed names: " << name->text().toStdString()
                          << " (it selects " << panel->selectedFiles().join(QStringLiteral(", ")).toStdString()
                          << " in " << panel->directory().absolutePath().toStdString() << ")";
            panel->reject();
            return;
        }
        if (clicks_ % 25 == 0) {
            name->clear();
            return;
        }
        // The panel takes the rows selected in its list before the typed names. On a busy machine a
        // row selected while the list still showed the folder above (the folder itself) can stay
        // selected once the list moves into it, and the panel then opens that folder instead of
        // accepting: such a left-over selection is dropped, so that the typed names count.
        if (QItemSelectionModel* selection = list->selectionModel()) {
            for (const QModelIndex& row : selection->selectedRows()) {
                if (row.parent() != list->rootIndex()) {
                    selection->clearSelection();
                    break;
                }
            }
        }
        QTest::mouseClick(accept, Qt::LeftButton);
    }

    QString folder_;
    QStringList names_;
    QTimer timer_;
    bool typed_ = false;
    int clicks_ = 0;
    int disabledTurns_ = 0;
};
