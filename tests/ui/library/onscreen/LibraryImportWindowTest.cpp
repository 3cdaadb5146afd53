// Importing through the media grid in a real window on a private X server with the real bridge:
// the Video add tile's open dialog (the names typed into it), the progress sheet, the three
// clips shown with their thumbnails and scrolled into view, the bridge's message about the
// truncated fourth, the end announcement, and a screen grab at the three new tiles. Names holding
// bytes that are not UTF-8, quotes and a newline, dropped from a file manager one by one or as their
// folder: each reaches the engine under its own bytes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/LFileLoadWindowController.h"
#include "library/AppNodeFactory.h"
#include "library/AppNodes.h"
#include "library/VEResourceViewController.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "ui/library/onscreen/OpenPanelDriver.h"
#include "util/NotificationCenter.h"
// Xlib's macros clash with names of Qt's: the window fixture comes last.
#include "ui/library/onscreen/LibraryGridWindow.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

TEST_F(LibraryGridWindow, AddTileImportShowsProgressTilesAndTheFailedFile) {
    StartProject();
    const std::string media = scratch / "media";
    fs::create_directories(media);
    // A picture first, so that the grid shows its sections and their add tiles.
    const std::string png = media + "/first.png";
    ASSERT_TRUE(fwtest::MakePicture(png));
    Import(png);
    const std::map<std::string, QRgb> colours = {
        {"red", qRgb(255, 0, 0)}, {"lime", qRgb(0, 255, 0)}, {"blue", qRgb(0, 0, 255)}};
    for (const auto& [name, colour] : colours) {
        ASSERT_TRUE(fwtest::MakeColourClipWithTone(media + "/" + name + ".mp4", name, 440, 2.0));
    }
    // The fourth: the first 1500 bytes of a good clip.
    fs::copy_file(media + "/red.mp4", media + "/trunc.mp4");
    fs::resize_file(media + "/trunc.mp4", 1500);

    VEResourceViewController grid(1, wrapper.get());
    grid.setGeometry(0, 0, 900, 640);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.updateSortType(grid.sortType(), QString(), grid.ascend(), true);
    MouseTrackingCollectionView* view = grid.collectionView();
    ASSERT_EQ(4, view->numberOfSections());
    EXPECT_FALSE(grid.isPlaceholderShown());

    // The dialog is driven like a person would: the folder, the typed names, its accept button.
    OpenPanelDriver driver(QString::fromStdString(media),
                           {QStringLiteral("red.mp4"), QStringLiteral("lime.mp4"), QStringLiteral("blue.mp4"),
                            QStringLiteral("trunc.mp4")});
    bool sheetSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        LFileLoadWindowController* sheet = grid.fileLoadWindowController();
        sheetSeen = sheetSeen || (sheet != nullptr && sheet->isVisible());
    });
    watch.start(5);
    LibraryNodeList announced;
    bool finished = false;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &grid,
                                                [&](QObject*, const QVariantMap& info) {
                                                    announced = VEResourceViewController::AddedMediasOf(info);
                                                    finished = true;
                                                });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewportRectForItem({0, 0}).center());
    ASSERT_TRUE(driver.typed()) << "the open dialog never showed";
    ASSERT_TRUE(SpinUntil([&] { return finished; }, 90000));
    EXPECT_TRUE(sheetSeen) << "no progress sheet";
    ASSERT_EQ(3, announced.size());
    EXPECT_FALSE(wrapper->errorMessages().filter(QStringLiteral("trunc.mp4")).isEmpty())
        << wrapper->errorMessages().join(QLatin1Char('|')).toStdString();

    // The three tiles are in view, with thumbnails, each in its clip's colour on screen.
    const QRect visible = view->viewport()->rect();
    for (const auto& node : announced) {
        const auto path = grid.indexPathOfBaseNode(node);
        ASSERT_TRUE(path) << node->name().toStdString();
        EXPECT_TRUE(visible.intersects(view->viewportRectForItem(*path))) << node->name().toStdString();
    }
    ASSERT_TRUE(SpinUntil([&] {
        return std::all_of(announced.begin(), announced.end(), [](const auto& n) { return !AppNode(n)->thumb().isNull(); });
    }, 20000));
    view->viewport()->update();
    QImage shot;
    const QPoint origin = view->viewport()->mapToGlobal(QPoint(0, 0));
    auto colourAt = [&](const std::shared_ptr<ILibraryNode>& node) {
        const QRect tile = view->viewportRectForItem(*grid.indexPathOfBaseNode(node)).translated(origin);
        return QColor(shot.pixel(tile.center()));
    };
    auto matches = [&](const std::shared_ptr<ILibraryNode>& node) {
        const QRgb want = colours.at(fs::path(node->name().toStdString()).stem().string());
        const QColor got = colourAt(node);
        return std::abs(got.red() - qRed(want)) < 50 && std::abs(got.green() - qGreen(want)) < 50 &&
               std::abs(got.blue() - qBlue(want)) < 50;
    };
    const bool painted = QTest::qWaitFor(
        [&] {
            QApplication::processEvents();
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return !shot.isNull() && std::all_of(announced.begin(), announced.end(), matches);
        },
        8000);
    shot.save(QString::fromStdString(fwtest::TestTmpDir() + "/LibraryImportWindow.png"));
    for (const auto& node : announced) {
        EXPECT_TRUE(matches(node)) << node->name().toStdString() << " shows " << colourAt(node).name().toStdString();
    }
    EXPECT_TRUE(painted);
}

// A URI list as file managers write it: each byte outside the unreserved set and "/" as %XX, CRLF
// line ends.
QByteArray FileManagerUriList(const std::vector<std::string>& paths) {
    QByteArray list;
    for (const std::string& path : paths) {
        list += "file://";
        for (const unsigned char byte : path) {
            if (std::isalnum(byte) || byte == '/' || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
                list += static_cast<char>(byte);
            } else {
                list += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
            }
        }
        list += "\r\n";
    }
    return list;
}

TEST_F(LibraryGridWindow, DroppedNamesKeepTheirBytesWhetherFilesOrTheirFolderAreDropped) {
    StartProject();
    const std::string plain = scratch / "plain.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(plain, "red", 440, 1.0));
    // Names as other programs leave them: Latin-1 bytes, quotes, a newline, an apostrophe; in two
    // folders, one to drop file by file, one to drop whole.
    const std::vector<std::string> odd = {"caf\xe9 \xff.mp4", "say \"cheese\".mp4", "two\nlines.mp4",
                                          "it's \"both\"\n.MP4"};
    const std::string media = scratch / "odd names";
    const std::string walked = scratch / "odd \xe9 folder";
    std::vector<std::string> files, walkedFiles;
    for (const std::string& name : odd) {
        for (const auto& [folder, list] : {std::pair{media, &files}, std::pair{walked, &walkedFiles}}) {
            fs::create_directories(folder);
            fs::copy_file(plain, folder + "/" + name);
            list->push_back(folder + "/" + name);
        }
    }

    VEResourceViewController grid(1, wrapper.get());
    grid.setGeometry(0, 0, 900, 640);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.updateSortType(grid.sortType(), QString(), grid.ascend(), true);
    QWidget* viewport = grid.collectionView()->viewport();
    // The drop as the file manager's drag ends over the grid; the paths the engine was given.
    const auto drop = [&](const QByteArray& list) {
        LibraryNodeList announced;
        bool finished = false;
        QObject context;
        NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &context,
                                                    [&](QObject*, const QVariantMap& info) {
                                                        announced = VEResourceViewController::AddedMediasOf(info);
                                                        finished = true;
                                                    });
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), list);
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent release(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &release);
        EXPECT_TRUE(SpinUntil([&] { return finished; }, 90000)) << "the import never ended";
        std::set<std::string> paths;
        for (const auto& node : announced) {
            if (const auto* file = dynamic_cast<const MediaFileResource*>(node->c_resource())) {
                paths.insert(file->GetPath());
            }
        }
        return paths;
    };
    // The files one by one: each reaches the engine under its own bytes.
    EXPECT_EQ(drop(FileManagerUriList(files)), std::set<std::string>(files.begin(), files.end()))
        << wrapper->errorMessages().join(QLatin1Char('|')).toStdString();
    // A folder, walked as "Add Folder..." walks it (its own name not UTF-8 either).
    EXPECT_EQ(drop(FileManagerUriList({walked})), std::set<std::string>(walkedFiles.begin(), walkedFiles.end()))
        << wrapper->errorMessages().join(QLatin1Char('|')).toStdString();
}

}  // namespace
