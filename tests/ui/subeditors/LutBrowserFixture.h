/*
 * Prepares a LUT catalogue on disk, loads it through the shared manager and offers helpers that
 * work the colour editor with mouse events. SetUp() only gets the data ready; a test calls Open()
 * before it uses a helper that reads the editor or its undo stack. Cells are addressed by their
 * index in the list currently shown, which the helpers turn into viewport positions. TearDown()
 * takes things apart in the opposite direction: window, manager, base fixture and finally the
 * scratch environment.
 */
#pragma once
// The colour editor over a real clip with the real LUT manager in a scratch data folder: the user's
// catalogue ("lut.json") holds LUTs of all three groups, two favourites, PNG thumbnails and one
// thumbnail that is no picture. Cells are clicked in the list's viewport; menus are answered by a
// scripted runner.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "CropSubEditFixture.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "controls/MenuRunner.h"
#include "controls/SegmentControl.h"
#include "gl/ShaderCompiler.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/colour/VColorViewController.h"
#include "support/LutFixtures.h"
#include "support/ScratchDir.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"
#include "support/UndoDepth.h"

namespace luttest {

// Menus answered by a function; records the items shown.
class LutMenus : public MenuRunner {
public:
    // The runner in place before is kept and put back by the destructor, so nested instances must
    // be destroyed in the reverse order of their creation.
    LutMenus() { previous_ = InstallMenuRunner(this); }
    ~LutMenus() override { InstallMenuRunner(previous_); }
    // Returns at once without showing anything. The texts are recorded before an item is
    // triggered, so the record holds the menu as it was offered. Only the menu's own entries are
    // seen, not those of submenus, and a separator counts as an entry with its usually empty text.
    void popUp(QMenu& menu, QWidget*, QPoint) override {
        std::vector<QString> items;
        for (QAction* action : menu.actions()) {
            items.push_back(action->text());
        }
        shown.push_back(items);
        if (!choose.isEmpty()) {
            for (QAction* action : menu.actions()) {
                if (action->text() == choose) {
                    action->trigger();
                }
            }
        }
    }
    QString choose;  // the item to trigger, none when empty
    // One list for each menu asked for, in order.
    std::vector<std::vector<QString>> shown;

private:
    MenuRunner* previous_ = nullptr;
};

using NameList = std::vector<std::string>;

// One catalogue entry of the fixture.
struct Entry {
    // Also the stem of the files written for the entry and the lutID the helpers look for, so it
    // has to be unique and fit for a file name.
    const char* name;
    std::vector<const char*> groups;
    bool favorite;
    const char* thumbnail;  // "" none, "png" a picture, "bad" a file that is no picture, "wide" a picture too large
};

// Built once and shared by all tests. Zeta is in two groups, so the groups hold 4, 1 and 3
// entries, 8 in all for 7 LUTs. SetUp() expects the manager to load every entry, whatever its
// thumbnail is like.
inline const std::vector<Entry>& FixtureEntries() {
    static const std::vector<Entry> entries = {
        {"Zeta", {"group1", "group3"}, false, "png"},
        {"Wave", {"group1"}, true, "png"},
        {"alpha", {"group1"}, false, "bad"},
        {"Z-None", {"group1"}, false, ""},
        {"Portra", {"group2"}, false, ""},
        {"Hills", {"group3"}, true, "png"},
        {"Wide", {"group3"}, false, "wide"},
    };
    return entries;
}

// A colour mapping that visibly changes the picture, unlike the identity cubes of the catalogue:
// (0.25, 0, 1) becomes (0.75, 1, 0).
inline std::array<double, 3> Invert(double r, double g, double b) { return {1.0 - r, 1.0 - g, 1.0 - b}; }

class LutBrowserTest : public CropSubEditTest {
protected:
    void SetUp() override {
        CropSubEditTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Must come before WriteCatalogue(), which puts lut.json into the folder this object
        // names.
        env = std::make_unique<fwtest::LutEnvironment>(dir.path(), FW_TEST_STAGE_DIR);
        WriteCatalogue();
        // The catalogue is loaded with the shader compiler's GL context current, which is released
        // again straight afterwards.
        ShaderCompiler::instance().makeCurrent();
        LutMgr::instance().loadConfig();
        ShaderCompiler::instance().doneCurrent();
        ASSERT_TRUE(LutMgr::instance().isConfigLoaded());
        LutMgr::instance().setImportDelay(std::chrono::milliseconds(0));
        // The manager is one shared instance, so the exact count also shows that no LUTs of an
        // earlier test are left in it.
        ASSERT_EQ(LutMgr::instance().getAllLutInfos().size(), FixtureEntries().size());
    }
    void TearDown() override {
        // A test may have closed the window itself or never opened one; only a visible one is
        // closed here.
        if (window != nullptr && window->isVisible()) {
            window->setQuitType(1);
            window->close();
        }
        window.reset();
        // The chooser is not tied to an editor object, so one installed by a test would otherwise
        // still be there for the next.
        VColorViewController::installLutFileChooser({});
        LutMgr::instance().stop();
        CropSubEditTest::TearDown();
        // Kept until the window is gone and the manager stopped, as both work with the files of
        // this environment.
        env.reset();
    }

    // The JSON is put together without any escaping, so names and paths must not contain quotes or
    // backslashes.
    void WriteCatalogue() {
        std::string json = R"({"colorspace":[)";
        bool first = true;
        for (const Entry& e : FixtureEntries()) {
            const std::string cube = dir / (std::string(e.name) + ".cube");
            // An identity cube with two points per axis, the smallest that still spans the whole
            // range.
            fwtest::writeText(cube, fwtest::cubeText(2, fwtest::identityColour));
            std::string thumb;
            if (std::string(e.thumbnail) == "png") {
                thumb = dir / (std::string(e.name) + ".png");
                QImage image(60, 40, QImage::Format_RGB32);
                image.fill(QColor(200, 40, 40));
                image.save(QString::fromStdString(thumb), "PNG");
            } else if (std::string(e.thumbnail) == "wide") {
                thumb = dir / (std::string(e.name) + ".png");
                // Too large in width alone: 6000 by 4 is just 24000 pixels, so a limit on the area
                // would not catch it.
                QImage image(6000, 4, QImage::Format_RGB32);
                image.fill(QColor(40, 200, 40));
                image.save(QString::fromStdString(thumb), "PNG");
            } else if (std::string(e.thumbnail) == "bad") {
                // The file is named .png like the real pictures, so its content alone gives it
                // away.
                thumb = dir / (std::string(e.name) + ".png");
                fwtest::writeText(thumb, "#!/bin/sh\necho not a picture\n");
            }
            std::string groups;
            for (const char* g : e.groups) {
                // Gives "group1","group3" for Zeta, with a comma only between names.
                groups += std::string(groups.empty() ? "" : ",") + "\"" + g + "\"";
            }
            // Both paths point to the one cube file. An entry without a thumbnail gets an empty
            // string here, not a missing key.
            json += std::string(first ? "" : ",") + R"({"name":")" + e.name + R"(","copiedFilePath":")" + cube +
                    R"(","originalFilePath":")" + cube + R"(","canBeDelete":true,"favorite":)" +
                    (e.favorite ? "true" : "false") + R"(,"thumbnail":")" + thumb + R"(","categories":[)" + groups +
                    "]}";
            first = false;
        }
        json += "]}";
        fwtest::writeText(env->appSupport + "/lut.json", json);
    }

    // The alert service and the delays are set before windowDidLoad(), so that loading already
    // runs with them. The ASSERTs leave only this function, so a caller that must not go on after
    // a failure has to check HasFatalFailure().
    void Open() {
        window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 3);
        window->setAlertService(&alerts);
        window->setClosingRunMs(20);
        editor = static_cast<VColorViewController*>(window->getViewController());
        ASSERT_NE(editor, nullptr);
        editor->setStartDelayMs(60000);
        editor->setLutLoadDelayMs(0);
        window->windowDidLoad();
        // A fixed size keeps the layout, and with it the positions clicked, the same from run to
        // run.
        window->resize(1400, 860);
        window->show();
        // The property manager is not there at once, and SubStack() goes through it, so it is
        // waited for here.
        ASSERT_TRUE(SpinUntil([&] { return editor->propertyMgr() != nullptr; }, 5000));
        QCoreApplication::processEvents();
    }

    // The names of the shown list, in order.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        // The count comes from the list view and the names from the data source, so a view that
        // has not followed a change of the source shows up in the result.
        const int count = editor->lutList()->numberOfItemsInSection(0);
        for (int i = 0; i < count; ++i) {
            names.push_back(editor->getCurrentDataSource()[i]->lutID.toStdString());
        }
        return names;
    }
    static std::vector<std::string> Names(const VColorViewController::LutList& list) {
        std::vector<std::string> names;
        for (const auto& e : list) {
            names.push_back(e->lutID.toStdString());
        }
        return names;
    }
    // The comparison is exact, including upper and lower case. A name not in the current list
    // gives -1, which ClickCell() turns into a failure.
    int IndexOf(const char* name) const {
        const auto& list = editor->getCurrentDataSource();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i]->lutID == QLatin1String(name)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QPoint CellCentre(int index) const {
        return editor->lutList()->viewportRectForItem(CVIndexPath{0, index}).center();
    }
    void ClickCell(int index, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_GE(index, 0);
        QTest::mouseClick(editor->lutList()->viewport(), button, modifiers, CellCentre(index));
        QCoreApplication::processEvents();
    }
    void ClickStar(int index) {
        // The star's frame is given within the cell, so it is mapped onto the cell's place in the
        // viewport before the click. The index must be that of a shown cell.
        const QRectF star = VCColorLutItem::toFrame(VCColorLutItem::favButtonFrame(),
                                                    editor->lutList()->viewportRectForItem(CVIndexPath{0, index}));
        QTest::mouseClick(editor->lutList()->viewport(), Qt::LeftButton, {}, star.center().toPoint());
        QCoreApplication::processEvents();
    }
    // A click on the segment of `group`.
    void ChooseGroup(int group) {
        SegmentControl* control = editor->lutGroupControl();
        const QPoint at = control->frameOfIndex(group).center().toPoint();
        QTest::mousePress(control, Qt::LeftButton, {}, at);
        QTest::mouseRelease(control, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        // Confirms that the segment's index and the group number are the same thing, and stops the
        // helper if the click had no effect.
        ASSERT_EQ(editor->selectedLutGroup(), group);
    }
    // Valid only after Open(), as the stack is reached through the editor's property manager.
    CommandManager& SubStack() { return *editor->propertyMgr()->c_subCommandManager(); }
    int SubSteps() { return fwtest::UndoDepth(SubStack()); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir / name;
        fwtest::writeText(path, text);
        return path;
    }

    // Declared before env, so that the folder outlives the environment set up inside it even if
    // TearDown() is cut short.
    ScratchDir dir;
    std::unique_ptr<fwtest::LutEnvironment> env;
    ScriptedAlerts alerts;
    std::unique_ptr<VESubWindowController> window;
    // Taken from window in Open(), and to be used only as long as window exists.
    VColorViewController* editor = nullptr;
};

}  // namespace luttest
