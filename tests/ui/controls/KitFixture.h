#pragma once
// What the kit's tests share: DejaVu Sans as the application font (stable metrics), user defaults in
// a scratch file, and recording stand-ins for the browser and the application's link answers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPixmap>
#include <QWidget>
#include <QFont>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "controls/AppInfo.h"
#include "controls/WebLinks.h"
#include "support/RecordingLinks.h"
#include "support/ScratchDir.h"

// A pixmap of one colour.
inline QPixmap Filled(QColor c, int w = 20, int h = 20) {
    QPixmap p(w, h);
    p.fill(c);
    return p;
}

// The pointer enters `w` at `at` (its own coordinates) / leaves it.
inline void Enter(QWidget* w, QPointF at = QPointF(2, 2)) {
    QEnterEvent e(at, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &e);
}
inline void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

using fwtest::FakeLinkDelegate;
using fwtest::RecordingOpener;

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
        SetUserDefaultsFile(QString::fromStdString(scratch / "defaults.ini"));
        SetUrlOpener(&opener);
        SetAppLinkDelegate(&links);
    }
    void TearDown() override {
        SetUrlOpener(nullptr);
        SetAppLinkDelegate(nullptr);
        SetUserDefaultsFile(QString::fromStdString(scratch / "gone.ini"));
    }
    ScratchDir scratch;
    RecordingOpener opener;
    FakeLinkDelegate links;
};
