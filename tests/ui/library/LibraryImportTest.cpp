// The library grid's import and drops over the real engine behind the bridge: the open dialog with
// the progress sheet and the end announcement, the placeholder following the library, imports into
// an open folder, files and folders dropped from the file manager, and own items dropped on a folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "controls/LFileLoadWindowController.h"
#include "library/AppNodes.h"
#include "library/LibraryFolderWalker.h"
#include "library/VEResourcePlaceHolderViewController.h"
#include "ui/library/LibraryGridFixture.h"
#include "ui/library/LibraryTestSupport.h"
#include "util/NotificationCenter.h"
#include "util/DragTypes.h"

namespace fs = std::filesystem;

namespace {

// Adds to the grid fixture what the import tests share: counting a group's files, finding a folder
// by name, and playing a drag from its entry to the drop.
class LibraryImport : public LibraryGrid {
protected:
    // Every file node of a group, folders' members included.
    static int FileCount(const std::shared_ptr<ILibraryGroup>& group) {
        int count = 0;
        for (const auto& node : group->medias()) {
            auto folder = std::dynamic_pointer_cast<ILibraryGroup>(node);
            // Goes one level deep: a folder counts as the number of its members and anything else
            // as one file. A folder of two pictures beside one loose picture gives 3.
            count += folder ? static_cast<int>(folder->medias().size()) : 1;
        }
        return count;
    }
    // Returns the first folder whose name matches exactly, or null if there is none; callers check
    // the result before they use it.
    static std::shared_ptr<AppMediaFolder> FolderNamed(const std::shared_ptr<ILibraryGroup>& group, const QString& name) {
        for (const auto& node : group->medias()) {
            auto folder = std::dynamic_pointer_cast<AppMediaFolder>(AppNode(node));
            if (folder && folder->name() == name) {
                return folder;
            }
        }
        return nullptr;
    }
    // Sends enter, move and drop to the viewport in the order in which Qt delivers them. sendEvent
    // is synchronous, so the grid's handlers have run when this returns, although the work they
    // started may go on. The drop is sent even if the enter was refused, which a real drag would
    // not do.
    void Drop(VEResourceViewController& grid, const QMimeData& data, QPoint at, Qt::DropActions actions) {
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid.collectionView()->viewport(), &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid.collectionView()->viewport(), &move);
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid.collectionView()->viewport(), &drop);
    }
};

TEST_F(LibraryImport, OpenDialogImportWithProgressAndTheEndAnnouncement) {
    StartProject();
    VEResourceViewController grid(1, wrapper.get());
    Show(grid);
    grid.updateSortType(grid.sortType(), QString(), grid.ascend(), true);
    ASSERT_TRUE(grid.isPlaceholderShown());
    // The clips have to exist before the dialog opens, because the script below picks them by
    // their file names.
    const QString red = Clip("red"), green = Clip("green");
    ScriptedModalRunner dialogs;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // Runs for each modal dialog and returns its result code. Anything other than a file dialog is
    // rejected, so an unexpected dialog cannot hold up the test. The filters and the mode are
    // copied out here, while the dialog exists.
    dialogs.script = [&, this](QDialog& dialog) {
        auto* panel = qobject_cast<QFileDialog*>(&dialog);
        if (panel == nullptr) {
            return int(QDialog::Rejected);
        }
        filters = panel->nameFilters();
        mode = panel->fileMode();
        // Two files at once, as typed into its name field.
        panel->setDirectory(QString::fromStdString(folder));
        // Several names in the dialog's name field are written in quotes with a space between
        // them. They are relative to the directory, which is therefore set first.
        panel->selectFile(QStringLiteral("\"red.mp4\" \"green.mp4\""));
        return int(QDialog::Accepted);
    };
    bool sheetSeen = false;
    QTimer watch;
    // The sheet may come and go while the test waits for the import, so a 2 ms timer looks for it
    // and remembers a single sighting. The controller is null before and after the sheet, hence
    // the check before it is asked.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        sheetSeen = sheetSeen || (grid.fileLoadWindowController() != nullptr &&
                                  grid.fileLoadWindowController()->isSheetShown());
    });
    watch.start(2);
    LibraryNodeList announced;
    QObject* announcer = nullptr;
    // The sender doubles as the sign that the import has ended: the wait below runs until it is no
    // longer null.
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &grid,
                                                [&](QObject* sender, const QVariantMap& info) {
                                                    announcer = sender;
                                                    announced = VEResourceViewController::AddedMediasOf(info);
                                                    EXPECT_EQ(1, info.value(QStringLiteral("AVChangedReason")).toInt());
                                                });
    // The placeholder's button starts it.
    QTest::mouseClick(grid.placeHolderVC()->findChild<QAbstractButton*>(), Qt::LeftButton);
    // The click runs the dialog to its end before it returns, so the record can be checked without
    // waiting.
    ASSERT_EQ(std::vector<QString>{QStringLiteral("QFileDialog")}, dialogs.seen);
    // The desktop's chooser, several files at once, filtered to the media types (every one the library
    // takes), then everything.
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Media files ("))) << filters[0].toStdString();
    // The extension has to be followed by a space or the closing bracket. A search for the bare
    // pattern would also accept a longer extension that merely starts the same way, as "*.mp4"
    // does for "*.mp".
    for (const QString& extension : VEResourceViewController::supportedFormats()) {
        EXPECT_TRUE(filters[0].contains(QStringLiteral("*.") + extension + QLatin1Char(' ')) ||
                    filters[0].contains(QStringLiteral("*.") + extension + QLatin1Char(')')))
            << extension.toStdString();
    }
    EXPECT_EQ(filters[1], QStringLiteral("All files (*)"));
    // A real import by the engine, on its own schedule; the limit is generous because it only
    // matters when something fails.
    ASSERT_TRUE(SpinUntil([&] { return announcer != nullptr; }, 60000));
    EXPECT_EQ(&grid, announcer);
    EXPECT_TRUE(sheetSeen);
    // By the time of the announcement the grid has let go of the sheet, so listeners do not find
    // it still in front of the grid.
    EXPECT_EQ(nullptr, grid.fileLoadWindowController()) << "the sheet ended";
    ASSERT_EQ(2, announced.size());
    // The announced nodes have to be the ones that the grid shows. A node that was merely equal,
    // or not yet in the grid, would have no index path.
    for (const auto& node : announced) {
        EXPECT_TRUE(grid.indexPathOfBaseNode(node)) << node->name().toStdString();
    }
    EXPECT_EQ(2, FileCount(wrapper->videoGroup()));
    EXPECT_FALSE(grid.isPlaceholderShown());
}

// Walks the placeholder through a full cycle: shown over the empty library, gone after the first
// file, back once that file is deleted.
TEST_F(LibraryImport, PlaceholderLeavesWithTheFirstFileAndReturnsWhenItIsDeleted) {
    StartProject();
    VEResourceViewController grid(1, wrapper.get());
    Show(grid);
    grid.updateSortType(grid.sortType(), QString(), grid.ascend(), true);
    ASSERT_TRUE(grid.isPlaceholderShown());
    bool done = false;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &grid,
                                                [&done](QObject*, const QVariantMap&) { done = true; });
    // Takes paths directly, without the dialog, and ends with the same announcement as an import
    // through it.
    grid.loadMediaFromPathOrURL(QStringList{Clip("blue")});
    ASSERT_TRUE(SpinUntil([&] { return done; }, 60000));
    EXPECT_FALSE(grid.isPlaceholderShown());
    ASSERT_EQ(1, grid.latestAddMedias().size());
    const auto path = grid.indexPathOfBaseNode(grid.latestAddMedias()[0]);
    ASSERT_TRUE(path);
    LibraryNodeList toDelete;
    // The block only records what it is given, and the placeholder still comes back below, so the
    // removal itself does not depend on the block doing it.
    grid.setDeleteBlock([&toDelete](const LibraryNodeList& nodes) { toDelete = nodes; });
    grid.collectionView()->setSelectionIndexPaths({*path});
    grid.deleteSelection();
    EXPECT_EQ(1, toDelete.size());
    // The block has been called by the time deleteSelection returns, but the library's change
    // reaches the grid later; so the list is checked at once and the placeholder is waited for.
    ASSERT_TRUE(SpinUntil([&] { return grid.isPlaceholderShown(); }, 20000));
}

// The target of an import is the folder that is open in the grid: the new picture comes from
// outside "Trip" and still ends up in it.
TEST_F(LibraryImport, ImportIntoAnOpenFolderGoesToThatFolder) {
    StartProject();
    Import({Picture("Trip/a.png"), Picture("Trip/b.png")});
    VEResourceViewController grid(1, wrapper.get());
    Show(grid);
    grid.updateSortType(grid.sortType(), QString(), grid.ascend(), true);
    auto folder = FolderNamed(wrapper->pictureGroup(), QStringLiteral("Trip"));
    ASSERT_TRUE(folder);
    // Has to come before the import, since the open folder decides where the files go.
    grid.openFolder(folder);
    bool done = false;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &grid,
                                                [&done](QObject*, const QVariantMap&) { done = true; });
    grid.loadMediaFromPathOrURL(QStringList{Picture("c.png")});
    ASSERT_TRUE(SpinUntil([&] { return done; }, 60000));
    ASSERT_TRUE(grid.displayFolder());
    // Two pictures from the start and the new one make three. The section has three items too, as
    // an open folder shows no add tile.
    EXPECT_EQ(3, grid.displayFolder()->medias().size());
    EXPECT_EQ(3, grid.collectionView()->numberOfItemsInSection(0));
    EXPECT_EQ(0, wrapper->pictureGroup()->medias().size() - 1) << "nothing at the top level besides the folder";
}

TEST_F(LibraryImport, AFolderChosenInTheOpenDialogImportsOnlyItsMedia) {
    StartProject();
    VEResourceViewController grid(1, wrapper.get());
    Show(grid);
    grid.updateSortType(grid.sortType(), QString(), grid.ascend(), true);
    // The folder holds one clip and one text file, so the import has something to take and
    // something to leave out.
    const fs::path root = fs::path(folder) / "chosen";
    fs::create_directories(root);
    ASSERT_TRUE(fwtest::MakeColourClipWithTone((root / "video.mp4").string(), "red", 440, 1.0));
    std::ofstream(root / "notes.txt") << "notes";
    ScriptedModalRunner dialogs;
    dialogs.script = [&root](QDialog& dialog) {
        auto* panel = qobject_cast<QFileDialog*>(&dialog);
        if (panel == nullptr) {
            return int(QDialog::Rejected);
        }
        panel->setDirectory(QString::fromStdString(root.parent_path().string()));
        // A folder is chosen by its name relative to the parent directory set just before, in the
        // same way as a file.
        panel->selectFile(QStringLiteral("chosen"));
        return int(QDialog::Accepted);
    };
    int imports = 0;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &grid,
                                                [&imports](QObject*, const QVariantMap&) { ++imports; });
    grid.addNewMedias(true);
    // Read before any event is processed: the dialog has closed and addNewMedias has returned, but
    // the result of the walk can only arrive through the event loop.
    EXPECT_EQ(1, grid.folderWalker().running()) << "the chosen folder is walked off the GUI thread";
    ASSERT_TRUE(SpinUntil([&] { return imports == 1; }, 60000));
    EXPECT_EQ(1, FileCount(wrapper->videoGroup()));
    // No error message names the text file, so it was sorted out before the files were handed to
    // the bridge. A text file dropped on its own does produce such a message, as the next test
    // shows.
    EXPECT_TRUE(wrapper->errorMessages().filter(QStringLiteral("notes.txt")).isEmpty()) << "filtered out";
}

// Two rules for drops: files found inside a folder are filtered by type, hidden ones included,
// while a single dropped file goes to the bridge as it is and is refused there with a message.
TEST_F(LibraryImport, FileManagerDropsImportFolderTreesAndPassOneFileOnUnfiltered) {
    StartProject();
    VEResourceViewController grid(1, wrapper.get());
    Show(grid);
    grid.updateSortType(grid.sortType(), QString(), grid.ascend(), true);
    const fs::path root = fs::path(folder) / "drop";
    fs::create_directories(root / "sub");
    ASSERT_TRUE(fwtest::MakeColourClipWithTone((root / "video.mp4").string(), "red", 440, 1.0));
    ASSERT_TRUE(fwtest::MakeColourClipWithTone((root / ".hidden.mp4").string(), "blue", 440, 1.0));
    ASSERT_TRUE(fwtest::MakePicture((root / "sub" / "pic.png").string()));
    std::ofstream(root / "notes.txt") << "notes";
    // Points from drop/sub back to drop. A walk that followed it would meet the same files again
    // under drop/sub/loop and go on in circles, and the exact counts below would no longer hold.
    fs::create_directory_symlink("..", root / "sub" / "loop");
    int imports = 0;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &grid,
                                                [&imports](QObject*, const QVariantMap&) { ++imports; });
    QMimeData tree;
    tree.setUrls({QUrl::fromLocalFile(QString::fromStdString(root.string()))});
    Drop(grid, tree, QPoint(100, 100), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    EXPECT_EQ(1, grid.folderWalker().running()) << "the drop returned before its folder was walked";
    ASSERT_TRUE(SpinUntil([&] { return imports == 1; }, 60000));
    EXPECT_EQ(0, grid.folderWalker().running());
    // Two videos are the visible one and the hidden one; the picture comes from the subfolder.
    EXPECT_EQ(2, FileCount(wrapper->videoGroup()));
    EXPECT_EQ(1, FileCount(wrapper->pictureGroup()));
    EXPECT_TRUE(wrapper->errorMessages().filter(QStringLiteral("notes.txt")).isEmpty()) << "filtered out";

    QMimeData single;
    single.setUrls({QUrl::fromLocalFile(QString::fromStdString((root / "notes.txt").string()))});
    Drop(grid, single, QPoint(100, 100), Qt::CopyAction | Qt::LinkAction);
    // The refusal is waited for, since the bridge handles the file after the drop has returned.
    ASSERT_TRUE(SpinUntil([&] { return !wrapper->errorMessages().filter(QStringLiteral("notes.txt")).isEmpty(); }, 60000))
        << "the one file reached the bridge, which refused it";
}

TEST_F(LibraryImport, AGridClosedWhileItsFolderIsWalkedImportsNothing) {
    StartProject();
    const fs::path root = fs::path(folder) / "big";
    fs::create_directories(root);
    // The files are no real videos; their number is what counts, as it gives the walk enough to do
    // to be still under way when the grid is destroyed.
    for (int i = 0; i < 3000; ++i) {
        std::ofstream(root / ("f" + std::to_string(i) + ".mp4")) << "x";
    }
    int imports = 0;
    // The observer is an object of its own and not the grid, so an announcement sent after the
    // grid's end would still be counted.
    QObject watcher;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &watcher,
                                                [&imports](QObject*, const QVariantMap&) { ++imports; });
    for (int round = 0; round < 5; ++round) {
        auto grid = std::make_unique<VEResourceViewController>(1, wrapper.get());
        Show(*grid);
        QMimeData tree;
        tree.setUrls({QUrl::fromLocalFile(QString::fromStdString(root.string()))});
        Drop(*grid, tree, QPoint(100, 100), Qt::CopyAction | Qt::LinkAction);
        EXPECT_EQ(1, grid->folderWalker().running());
        // Rounds 1 and 3 wait 1 and 3 ms before the grid goes, rounds 0, 2 and 4 not at all. The
        // destruction thus meets the walk at different stages, including a result that is ready
        // but not yet delivered.
        if (round % 2 == 1) {
            QThread::msleep(static_cast<unsigned long>(round));  // at times after the walk ended
        }
        grid.reset();  // stops and joins the walk; its result is dropped
        // Lets events that are already posted run; without it a late result would stay in the
        // queue and the zero below would prove nothing.
        Idle();
    }
    EXPECT_EQ(0, imports);
    EXPECT_EQ(0, FileCount(wrapper->videoGroup()));
}

// The order matters: the drops that must change nothing come first, while "Trip" still has two
// pictures, and the index paths gathered for them remain valid for the drop that succeeds.
TEST_F(LibraryImport, OwnItemsDroppedOnAPictureFolderJoinIt) {
    StartProject();
    Import({Picture("Trip/a.png"), Picture("Trip/b.png")});
    Import({Picture("Other/c.png"), Picture("Other/d.png")});
    // Imported one at a time so that they stay loose; the pairs above, imported together from one
    // directory, become folders. The count of three loose nodes below confirms it.
    for (const char* name : {"e.png", "f.png", "g.png"}) {
        Import({Picture(name)});
    }
    Import({Clip("red")});
    VEResourceViewController grid(1, wrapper.get());
    Show(grid);
    grid.updateSortType(0, QString(), true, true);
    auto trip = FolderNamed(wrapper->pictureGroup(), QStringLiteral("Trip"));
    auto other = FolderNamed(wrapper->pictureGroup(), QStringLiteral("Other"));
    ASSERT_TRUE(trip && other);
    std::vector<CVIndexPath> loose;
    // Collects the index paths of the plain files in the picture group and skips the two folders,
    // which are of another kind.
    for (const auto& node : wrapper->pictureGroup()->contents()) {
        if (node->kind() == LibraryNodeKind::MediaBase) {
            loose.push_back(*grid.indexPathOfBaseNode(node));
        }
    }
    ASSERT_EQ(3u, loose.size());
    // Looks the folder up again on every call, because its tile can move as soon as pictures leave
    // the top level.
    const auto tripAt = [&] { return grid.collectionView()->viewportRectForItem(*grid.indexPathOfBaseNode(trip)).center(); };
    const Qt::DropActions move = Qt::MoveAction | Qt::CopyAction;

    // The pictures' own data under another process's token (their real UUIDs kept) joins nothing.
    std::unique_ptr<QMimeData> forged = grid.writeItemsAtIndexPaths(loose);
    ASSERT_TRUE(forged->hasFormat(QString(kImageDragType)));
    ForgeDragToken(*forged, ForeignDragTokenHex());
    Drop(grid, *forged, tripAt(), move);
    // Gives a wrongly accepted drop the time to take effect; checked at once, the folder would
    // have two members in either case.
    Idle();
    EXPECT_EQ(2, trip->medias().size());

    // A video joins nothing; three pictures join.
    std::unique_ptr<QMimeData> video = grid.writeItemsAtIndexPaths({*grid.indexPathOfBaseNode(wrapper->videoGroup()->contents()[0])});
    Drop(grid, *video, tripAt(), move);
    Idle();
    EXPECT_EQ(2, trip->medias().size());
    std::unique_ptr<QMimeData> pictures = grid.writeItemsAtIndexPaths(loose);
    Drop(grid, *pictures, tripAt(), move);
    // The two members and the three loose pictures make five; the drop of "Other" below adds its
    // two and makes seven.
    ASSERT_TRUE(SpinUntil([&] { return trip->medias().size() == 5; }, 20000));
    EXPECT_FALSE(grid.lastDragEnteredIndexPath()) << "the folder-add icon is cleared by the drop";

    // A folder dropped on another gives it its pictures.
    grid.updateSortType(0, QString(), true, true);
    // The folder is looked up only after the grid has been sorted anew, as its place changed when
    // the loose pictures left the group.
    std::unique_ptr<QMimeData> folderData = grid.writeItemsAtIndexPaths({*grid.indexPathOfBaseNode(other)});
    ASSERT_TRUE(folderData->hasFormat(QString(kFolderDragType)));
    Drop(grid, *folderData, tripAt(), move);
    ASSERT_TRUE(SpinUntil([&] { return trip->medias().size() == 7; }, 20000));
}

}  // namespace
