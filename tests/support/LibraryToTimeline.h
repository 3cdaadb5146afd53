#pragma once
// The steps the real-window tests take to bring a file from disk onto the timeline as a user does:
// "Add Medias..." with the open panel answered by the test, and the library tile's drag data run
// over the track table as the grid's drag runs it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QTest>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "bridge/LibraryNode.h"
#include "library/VEResourceViewController.h"
#include "support/SpinEventLoop.h"
#include "util/NotificationCenter.h"

namespace fwtest {

// The user's answer to the open panel (a file dialog): `file` selected and opened. Any other modal
// window is refused.
inline int OpenInFilePanel(QDialog& dialog, const std::string& file) {
    auto* panel = qobject_cast<QFileDialog*>(&dialog);
    if (panel == nullptr) {
        return static_cast<int>(QDialog::Rejected);
    }
    panel->selectFile(QString::fromStdString(file));
    return static_cast<int>(QDialog::Accepted);
}

// The folder the open panel (a file dialog) shows; "" for another window.
inline QString OpenPanelFolder(QDialog& dialog) {
    auto* panel = qobject_cast<QFileDialog*>(&dialog);
    return panel != nullptr ? panel->directory().absolutePath() : QString();
}

// Clicks the library's add button (the caller scripted its menu and the open panel) and waits up to
// a minute for the library to announce that the import finished; whether it did.
inline bool ClickAddAndAwaitImport(QWidget* addButton) {
    bool announced = false;
    QObject context;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &context,
                                                [&announced](QObject*, const QVariantMap&) { announced = true; });
    QTest::mouseClick(addButton, Qt::LeftButton);
    return SpinUntil([&] { return announced; }, 60000);
}

// The drag data of the grid's tile whose item `match` accepts (null when no tile matches).
inline std::unique_ptr<QMimeData> TileDragData(VEResourceViewController* grid,
                                               const std::function<bool(const ILibraryNode&)>& match) {
    for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
        for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
            const std::shared_ptr<ILibraryNode> node = grid->baseMediaAtIndexPath(CVIndexPath{section, item});
            if (node != nullptr && match(*node)) {
                return grid->writeItemsAtIndexPaths({CVIndexPath{section, item}});
            }
        }
    }
    return nullptr;
}

// The drag data of the grid's tile whose item's name starts with `stem` (a file's name without its
// extension, as the library shows it).
inline std::unique_ptr<QMimeData> TileNamed(VEResourceViewController* grid, const char* stem) {
    return TileDragData(grid, [stem](const ILibraryNode& node) { return node.name().startsWith(QLatin1String(stem)); });
}

// The drag data of the grid's first media tile (items that are no media, as the add tile, give none);
// null while the grid shows no media.
inline std::unique_ptr<QMimeData> FirstTileDragData(VEResourceViewController* grid) {
    for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
        for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
            if (std::unique_ptr<QMimeData> data = grid->writeItemsAtIndexPaths({CVIndexPath{section, item}})) {
                return data;
            }
        }
    }
    return nullptr;
}

// The drag as the grid's drag runs it over `target`: it enters `lead` points right of `to`, moves
// there in four steps and drops at `to` (the target's coordinates); `settle` runs after the drop.
// False when the enter is refused, else whether the drop was taken.
inline bool DragAndDrop(QWidget* target, const QMimeData& data, const QPoint& to, int lead,
                        const std::function<void()>& settle) {
    const QPoint from(to.x() + lead, to.y());
    QDragEnterEvent enter(from, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    for (int step = 1; step <= 4; ++step) {
        const QPoint at(from.x() + (to.x() - from.x()) * step / 4, to.y());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QDropEvent drop(to, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    settle();
    return drop.isAccepted();
}

}  // namespace fwtest
