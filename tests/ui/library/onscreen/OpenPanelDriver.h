#pragma once
// Drives the media grid's open dialog (Qt's file dialog, run modally) like a person, every key and
// click sent to the dialog's window: once it shows, the folder is typed into its name field and
// Return pressed (the dialog goes there), then the names are typed into the same field, each in
// quotes as the dialog takes several, and Return pressed. A dialog that does not reach the folder
// is rejected and the test fails rather than hangs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

class OpenPanelDriver {
public:
    OpenPanelDriver(const QString& folder, const QStringList& names) : folder_(folder), names_(names) {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { step(); });
        timer_.start(20);
    }
    // Whether the names were typed into a shown dialog.
    bool typed() const { return typed_; }
    // The dialog's filters, as it showed them.
    QStringList filters() const { return filters_; }

private:
    static QPoint In(QWidget* widget, QPoint at) { return widget->mapTo(widget->window(), at); }

    // Into the name field, everything in it replaced by `text`, then Return.
    static void TypeAndReturn(QFileDialog* panel, QLineEdit* field, const QString& text) {
        QWindow* top = panel->windowHandle();
        QTest::mouseClick(top, Qt::LeftButton, {}, In(field, field->rect().center()));
        QTest::keyClick(top, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(top, Qt::Key_Return);
    }

    void step() {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (panel == nullptr || !panel->isVisible() || panel->windowHandle() == nullptr ||
            !panel->windowHandle()->isExposed() || typed_) {
            return;
        }
        auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (field == nullptr) {
            ADD_FAILURE() << "the open dialog has no name field";
            panel->reject();
            return;
        }
        if (QDir(panel->directory()).canonicalPath() != QDir(folder_).canonicalPath()) {
            TypeAndReturn(panel, field, folder_);
            if (++tries_ > 50) {
                ADD_FAILURE() << "the open dialog does not go to " << folder_.toStdString();
                panel->reject();
            }
            return;
        }
        typed_ = true;
        filters_ = panel->nameFilters();
        QStringList quoted;
        for (const QString& name : names_) {
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        }
        TypeAndReturn(panel, field, quoted.join(QLatin1Char(' ')));
    }

    QString folder_;
    QStringList names_;
    QTimer timer_;
    bool typed_ = false;
    int tries_ = 0;
    QStringList filters_;
};
