// The colour editor's LUT import: the add button with a scripted file chooser, the real LUT manager
// importing on its thread, the sheet's rows arriving on the GUI thread, and the new-marks and the
// scroll position of the rebuilt browser after Done.
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QThread>

#include "LutBrowserFixture.h"
#include "subeditors/colour/VCColorLutLoadController.h"

namespace luttest {
namespace {

using Rows = std::vector<std::pair<bool, std::string>>;

// Imports small generated LUT files through the add button, the real manager's thread and the
// progress sheet, then checks the browser rebuilt after Done. Import replaces the file chooser,
// holds the compile context while it attaches a row recorder, and then lets the import thread run.
// A test waits for the Done button to become enabled, reads the rows, presses Done and waits for
// the sheet to hide before it looks at the lists. The new-marks live on the browser's entries, so
// Marked reads them from the group now shown.
std::array<double, 3> Darker(double r, double g, double b) { return {r * 0.5, g * 0.5, b * 0.5}; }
// Red is held at 1.0, since a full red of 1.0 would become 1.2. Blue falls to 0.8 of its value and
// green stays.
std::array<double, 3> Warmer(double r, double g, double b) { return {std::min(1.0, r * 1.2), g, b * 0.8}; }

// Adds the import helper and two recorders to the browser fixture: the filters the chooser was
// given, over the whole test, and the thread of the rows of the latest import.
class LutImportSheetTest : public LutBrowserTest {
protected:
    // Chooses `files` in the open dialog, presses the add button and waits for the sheet; answers
    // it with a recorder of its rows attached.
    VCColorLutLoadController* Import(const QStringList& files) {
        // Installed anew for each import with its own copy of the file list. The filter is
        // recorded at the moment the editor asks, so the size of filters counts the times this
        // chooser was opened.
        VColorViewController::installLutFileChooser(
            [this, files](QWidget*, const QString&, const QString& filter) {
                filters.push_back(filter);
                return files;
            });
        // The previous import's window is deleted by the next import (a new one may take its address).
        const QPointer<VCColorLutLoadController> before = editor->lutLoadProgressWnd();
        // Kept as a separate flag because the pointer turns null when the old window is deleted.
        // The wait below has to tell "there was none" from "it is gone now".
        const bool hadOne = before != nullptr;
        // The import thread needs the compile context: held here until the recorder is attached.
        ShaderCompiler::instance().makeCurrent();
        QTest::mouseClick(editor->addLutButton(), Qt::LeftButton);
        const bool shown = SpinUntil(
            [&] {
                // The old sheet must be gone before the pointer is trusted to mean the new one.
                // Otherwise a second import could return the finished sheet of the first.
                return editor->lutLoadProgressWnd() != nullptr && (!hadOne || before.isNull()) &&
                       editor->lutLoadProgressWnd()->isVisible();
            },
            5000);
        // The context has to be given back on this path as well, or the import thread would stay
        // blocked. ADD_FAILURE is used because the fatal ASSERT macros cannot leave a function
        // that returns a value.
        if (!shown) {
            ShaderCompiler::instance().doneCurrent();
            ADD_FAILURE() << "no sheet";
            return nullptr;
        }
        VCColorLutLoadController* sheet = editor->lutLoadProgressWnd();
        rowOnGuiThread.clear();
        QObject::connect(
            sheet, &VCColorLutLoadController::rowAdded, sheet,
            [this](int) { rowOnGuiThread.push_back(QThread::currentThread() == qApp->thread()); },
            Qt::DirectConnection);
        ShaderCompiler::instance().doneCurrent();
        return sheet;
    }
    // Turns the table into pairs of success and name. A state other than the text "Success" counts
    // as a failure.
    static Rows RowsOf(const VCColorLutLoadController& sheet) {
        Rows rows;
        for (int i = 0; i < sheet.numberOfRows(); ++i) {
            rows.emplace_back(sheet.objectValue(QStringLiteral("state"), i) == QStringLiteral("Success"),
                              sheet.objectValue(QStringLiteral("name"), i).toStdString());
        }
        return rows;
    }
    QString Path(const std::string& name, const std::string& text) { return QString::fromStdString(Write(name, text)); }
    // Answers false both for an unmarked LUT and for a name that is not in the shown group, so a
    // false result alone does not show that the LUT is listed.
    bool Marked(const char* name) {
        const int index = IndexOf(name);
        return index >= 0 && editor->getCurrentDataSource()[index]->newitem;
    }

    std::vector<QString> filters;
    std::vector<bool> rowOnGuiThread;
};

TEST_F(LutImportSheetTest, TheAddCaptionOpensTheChooserAsThePlusDoes) {
    Open();
    std::vector<QString> captions;
    // The scripted chooser returns no files, so the two clicks record captions and start no
    // import.
    VColorViewController::installLutFileChooser([&captions](QWidget*, const QString& caption, const QString&) {
        captions.push_back(caption);
        return QStringList();
    });
    for (QWidget* control : {static_cast<QWidget*>(editor->addLutMsgLabel()), static_cast<QWidget*>(editor->addLutButton())}) {
        ASSERT_TRUE(control->isVisible());
        QWidget* top = control->window();
        // The click goes to the top window at the control's position, so Qt finds the receiving
        // widget itself. A caption covered by another widget or deaf to the mouse would fail here.
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          control->mapTo(top, control->rect().center()));
        QApplication::processEvents();
    }
    EXPECT_EQ(captions, (std::vector<QString>{QStringLiteral("Add LUT"), QStringLiteral("Add LUT")}));
}

TEST_F(LutImportSheetTest, ThreeCubesIntoPortraitArriveInOrderAfterTheWaitAndComeBackMarkedAndScrolledTo) {
    Open();
    LutMgr::instance().setImportDelay(std::chrono::milliseconds(1000));  // the program's wait
    // The group shown when the add button is pressed receives the LUTs, here Portrait.
    ChooseGroup(1);
    QElapsedTimer clock;
    clock.start();
    VCColorLutLoadController* sheet =
        Import({Path("one.cube", fwtest::cubeText(2, Darker)), Path("two.cube", fwtest::cubeText(2, Warmer)),
                Path("three.cube", fwtest::cubeText(2, Invert))});
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(sheet->doneButton()->isEnabled());
    // Stays at -1 if no row arrives, which fails the check against 900 below. The recorder can
    // still be connected here because rows arrive on the GUI thread, which has not returned to its
    // event loop since Import.
    qint64 firstRowMs = -1;
    QObject::connect(sheet, &VCColorLutLoadController::rowAdded, sheet, [&](int) {
        if (firstRowMs < 0) {
            firstRowMs = clock.elapsed();
        }
    });
    // Before the end nothing but Done closes the sheet.
    QTest::keyClick(sheet, Qt::Key_Escape);
    sheet->close();
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(SpinUntil([&] { return sheet->doneButton()->isEnabled(); }, 20000));
    // The clock starts before the add button is pressed, so it covers a little more than the
    // import's own wait. The limit of 900 leaves some room below the 1000 set above.
    EXPECT_GE(firstRowMs, 900) << "the import waits a second";
    // Rows follow the order of the chosen files. A LUT that succeeds gets "Z-" in front of its
    // file's base name: one.cube becomes Z-one.
    EXPECT_EQ(RowsOf(*sheet), (Rows{{true, "Z-one"}, {true, "Z-two"}, {true, "Z-three"}}));
    EXPECT_EQ(rowOnGuiThread, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(sheet->progressLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(sheet->progressIndicator()->value(), 100);
    EXPECT_EQ(sheet->resultTableView()->rowCount(), 3);
    EXPECT_EQ(sheet->getNewLuts(), (QStringList{QStringLiteral("Z-one"), QStringLiteral("Z-two"), QStringLiteral("Z-three")}));

    // The open dialog offered what the catalogue imports, in either letter case, and no spi1d.
    ASSERT_EQ(filters.size(), 1u);
    // Takes the text between the brackets of the filter and splits it at spaces into the wildcards
    // the dialog uses.
    const QRegularExpressionMatch inside = QRegularExpression(QStringLiteral("\\((.*)\\)")).match(filters[0]);
    ASSERT_TRUE(inside.hasMatch()) << filters[0].toStdString();
    const QStringList patterns = inside.captured(1).split(QLatin1Char(' '));
    for (const char* name : {"a.cube", "UPPER.CUBE", "Mixed.Cube", "b.3dl", "B.3DL"}) {
        EXPECT_TRUE(QDir::match(patterns, QString::fromLatin1(name))) << name;
    }
    // The pattern must need the dot and be tied to the end of the name: "cube" has no dot and
    // "a.cube.txt" ends differently.
    for (const char* name : {"x.spi1d", "cube", "a.cube.txt", "a.png"}) {
        EXPECT_FALSE(QDir::match(patterns, QString::fromLatin1(name))) << name;
    }

    // A list one row high: the last import lies below it until the list scrolls.
    editor->lutList()->setFixedHeight(100);
    // Lets the list take its new height before Done, since the scroll position after the rebuild
    // depends on it.
    QCoreApplication::processEvents();
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !sheet->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->selectedLutGroup(), 1);
    // The rebuilt list is in name order, not import order, so Z-three stands before Z-two although
    // it was imported last.
    EXPECT_EQ(Shown(), (NameList{"None", "Portra", "Z-one", "Z-three", "Z-two"}));
    EXPECT_FALSE(Marked("Portra"));
    EXPECT_EQ(editor->selectedLutIndex(), 0) << "nothing chosen";
    // The whole cell must lie inside the viewport. The scroll bar check after it shows that the
    // list really had to move.
    const QRect last = editor->lutList()->viewportRectForItem(CVIndexPath{0, IndexOf("Z-three")});
    EXPECT_TRUE(editor->lutList()->viewport()->rect().contains(last)) << "scrolled to the last import";
    EXPECT_GT(editor->lutList()->verticalScrollBar()->value(), 0);
    // setFixedHeight set both the minimum and the maximum, so both have to be lifted.
    editor->lutList()->setMinimumHeight(0);
    editor->lutList()->setMaximumHeight(QWIDGETSIZE_MAX);
    QCoreApplication::processEvents();
    editor->lutList()->scrollToTop();
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->lutList()->verticalScrollBar()->value(), 0);
    // The mark is checked twice, on the entry in the data and on the green dot of the cell built
    // from it.
    for (const char* name : {"Z-one", "Z-two", "Z-three"}) {
        EXPECT_TRUE(Marked(name)) << name;
        VCColorLutItem* item = editor->lutItemAt(IndexOf(name));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->greenViewHidden()) << name;
    }
    EXPECT_NE(fwtest::readText(env->appSupport + "/lut.json").find("\"Z-two\""), std::string::npos);

    // An imported LUT removed from its only group leaves the catalogue file; the rebuild drops the marks.
    LutMenus menus;
    menus.choose = QStringLiteral("Remove");
    ClickCell(IndexOf("Z-two"), Qt::RightButton);
    EXPECT_EQ(fwtest::readText(env->appSupport + "/lut.json").find("\"Z-two\""), std::string::npos);
    EXPECT_EQ(Shown(), (NameList{"None", "Portra", "Z-one", "Z-three"}));
    EXPECT_FALSE(Marked("Z-one"));
}

TEST_F(LutImportSheetTest, FailedFilesAreRowsOfTheirOwnAndMarksAddUpUntilAMarkedLutIsChosen) {
    Open();
    ChooseGroup(0);
    VCColorLutLoadController* sheet =
        Import({Path("bad.cube", "LUT_3D_SIZE 2\n0 0\nnot numbers\n"), Path("x.spi1d", "Version 1\n"),
                Path("UPPER.CUBE", fwtest::cubeText(2, Darker)), Path("three.3dl", fwtest::threeDlText(Invert))});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return sheet->doneButton()->isEnabled(); }, 20000));
    // A failed file keeps its plain base name and its place in the order. The upper-case extension
    // is accepted, and the name keeps its letter case.
    EXPECT_EQ(RowsOf(*sheet), (Rows{{false, "bad"}, {false, "x"}, {true, "Z-UPPER"}, {true, "Z-three"}}));
    EXPECT_EQ(sheet->resultTableView()->item(0, 1)->text(), QStringLiteral("Failed"));
    EXPECT_EQ(sheet->resultTableView()->item(2, 1)->text(), QStringLiteral("Success"));
    // Failed rows take the same way to the GUI thread as successful ones, so there are four
    // entries for four files.
    EXPECT_EQ(rowOnGuiThread, (std::vector<bool>(4, true)));
    sheet->onDoneAction();
    ASSERT_TRUE(SpinUntil([&] { return !sheet->isVisible(); }, 5000));
    EXPECT_TRUE(Marked("Z-UPPER"));
    EXPECT_TRUE(Marked("Z-three"));

    // A second import marks both imports' LUTs.
    sheet = Import({Path("more.cube", fwtest::cubeText(2, Warmer))});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return sheet->doneButton()->isEnabled(); }, 20000));
    sheet->onDoneAction();
    ASSERT_TRUE(SpinUntil([&] { return !sheet->isVisible(); }, 5000));
    for (const char* name : {"Z-UPPER", "Z-three", "Z-more"}) {
        EXPECT_TRUE(Marked(name)) << name;
    }
    ASSERT_TRUE(editor->allNewItems().has_value());
    // Two LUTs from the first import and one from the second; the failed files bad and x add
    // nothing.
    EXPECT_EQ(editor->allNewItems()->size(), 3);

    // Choosing a marked LUT clears every mark of its group.
    ClickCell(IndexOf("Z-three"));
    EXPECT_EQ(editor->propertyMgr()->getLut(), QStringLiteral("Z-three"));
    for (const char* name : {"Z-UPPER", "Z-three", "Z-more"}) {
        EXPECT_FALSE(Marked(name)) << name;
        EXPECT_TRUE(editor->lutItemAt(IndexOf(name))->greenViewHidden()) << name;
    }
    // After the choice the set is checked as present but empty, not as absent.
    EXPECT_TRUE(editor->allNewItems()->isEmpty());
    // The choice of Z-three must be prepared before the next import starts, so that the loader's
    // work and the import do not overlap.
    ASSERT_TRUE(SpinUntil([&] { return !editor->compileLut(); }, 10000));

    // An import in which nothing succeeds still ends; nothing is marked.
    sheet = Import({Path("y.spi1d", "Version 1\n")});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return sheet->doneButton()->isEnabled(); }, 20000));
    // A file that fails still gives a row and still enables Done, so the sheet can be left.
    EXPECT_EQ(RowsOf(*sheet), (Rows{{false, "y"}}));
    sheet->onDoneAction();
    ASSERT_TRUE(SpinUntil([&] { return !sheet->isVisible(); }, 5000));
    EXPECT_FALSE(Marked("Z-more"));
}

TEST_F(LutImportSheetTest, ACancelledChoiceStartsNothingAndTheFavoriteGroupImportsIntoLifestyle) {
    // Wave is also a favourite, and the last group holding the clip's LUT is the one opened. This
    // gives a Favorite group with the add button still showing.
    attribute->setLut("Wave", nullptr);
    Open();
    ASSERT_EQ(editor->selectedLutGroup(), 3) << "opened on the favourites";
    ASSERT_FALSE(editor->addLutButton()->isHidden()) << "the start leaves the add button";
    VColorViewController::installLutFileChooser([](QWidget*, const QString&, const QString&) { return QStringList(); });
    // Playback is started first so that the add button has something to stop, even when the choice
    // is then cancelled.
    editor->onPlaybackAction();
    ASSERT_TRUE(editor->isPlaying());
    QTest::mouseClick(editor->addLutButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isPlaying()) << "the add button stops playback";
    // Gives the event loop time in which a wrongly started import would show its sheet.
    QTest::qWait(50);
    EXPECT_EQ(editor->lutLoadProgressWnd(), nullptr) << "cancelled: no import";

    VCColorLutLoadController* sheet = Import({Path("fav.cube", fwtest::cubeText(2, Warmer))});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return sheet->doneButton()->isEnabled(); }, 20000));
    sheet->onDoneAction();
    ASSERT_TRUE(SpinUntil([&] { return !sheet->isVisible(); }, 5000));
    // Favorite is not a category of its own, so the new LUT goes to group1, which is Lifestyle.
    EXPECT_EQ(LutMgr::instance().getLutInfo("Z-fav").categories, (std::vector<std::string>{"group1"}));
    EXPECT_EQ(editor->selectedLutGroup(), 3) << "the shown group stays";
    // Z-fav comes after Z-None because "N" is below "f" in plain order, and before Zeta because
    // "-" is below "e".
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(0)),
              (NameList{"None", "Wave", "Z-None", "Z-fav", "Zeta", "alpha"}));
}

}  // namespace
}  // namespace luttest
