#pragma once
// Drives the media grid's open panel (the library's own, run modally) like a person, every key and
// click sent to the panel's window: once it shows, the folder is typed into its folder field and
// Return pressed, then each name is chosen with a Ctrl+click on its row (or, without names, every
// row with Ctrl+A in the list), and its Select button is clicked. A panel that does not list a name
// is rejected and the test fails rather than hangs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "library/MediaOpenPanel.h"

class OpenPanelDriver {
public:
    // `names` as the system lists them (FileNameFromNative); none: every row.
    OpenPanelDriver(const QString& folder, const QStringList& names) : folder_(folder), names_(names) {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { step(); });
        timer_.start(20);
    }
    // Whether the names were chosen in a shown panel.
    bool typed() const { return typed_; }
    // What the panel listed when the names were chosen.
    QStringList listed() const { return listed_; }

private:
    static QPoint In(QWidget* widget, QPoint at) { return widget->mapTo(widget->window(), at); }

    void step() {
        auto* panel = qobject_cast<MediaOpenPanel*>(QApplication::activeModalWidget());
        if (panel == nullptr || !panel->isVisible() || panel->windowHandle() == nullptr ||
            !panel->windowHandle()->isExposed() || typed_) {
            return;
        }
        QWindow* top = panel->windowHandle();
        if (panel->directory() != folder_) {
            QLineEdit* field = panel->folderField();
            QTest::mouseClick(top, Qt::LeftButton, {}, In(field, field->rect().center()));
            QTest::keyClick(top, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, folder_);
            QTest::keyClick(top, Qt::Key_Return);
            if (panel->directory() != folder_ && ++tries_ > 50) {
                ADD_FAILURE() << "the open panel does not go to " << folder_.toStdString();
                panel->reject();
            }
            return;
        }
        typed_ = true;
        QListWidget* list = panel->fileList();
        listed_ = panel->listedNames();
        if (names_.isEmpty()) {
            // Into the list, then every row.
            const QRect first = list->visualItemRect(list->item(0));
            QTest::mouseClick(top, Qt::LeftButton, {}, In(list->viewport(), first.center()));
            QTest::keyClick(top, Qt::Key_A, Qt::ControlModifier);
        } else {
            bool firstClick = true;
            for (const QString& name : names_) {
                const int row = listed_.indexOf(name);
                if (row < 0) {
                    ADD_FAILURE() << "the open panel does not list " << name.toStdString();
                    panel->reject();
                    return;
                }
                list->scrollToItem(list->item(row));
                const QRect cell = list->visualItemRect(list->item(row));
                QTest::mouseClick(top, Qt::LeftButton, firstClick ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                                  In(list->viewport(), cell.center()));
                firstClick = false;
            }
        }
        QPushButton* select = panel->openButton();
        if (!select->isEnabled()) {
            ADD_FAILURE() << "the open panel's Select button stays disabled";
            panel->reject();
            return;
        }
        QTest::mouseClick(top, Qt::LeftButton, {}, In(select, select->rect().center()));
    }

    QString folder_;
    QStringList names_;
    QTimer timer_;
    bool typed_ = false;
    int tries_ = 0;
    QStringList listed_;
};
