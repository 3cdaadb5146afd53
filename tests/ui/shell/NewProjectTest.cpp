// The new-project window and its recent-projects grid over the real engine behind the bridge: the
// rules without widgets, then the window's set-up, New, Open, Cancel and the tiles' open, reveal
// and remove paths on real project folders.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

#include <fstream>

#include "ProjectWindowStandIns.h"
#include "ShellFixture.h"
#include "app/CMacApplication.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/RCTProject.h"
#include "controls/ColorBGButtons.h"
#include "controls/DarkPopups.h"
#include "controls/WebLinks.h"
#include "shell/NewProjWndController.h"
#include "shell/NewProjectRules.h"
#include "shell/VEProjectItem.h"
#include "util/NotificationCenter.h"

namespace {

// Checks the new-project rules as plain functions, then the window and its recent tiles on
// projects made in a scratch folder. A window test calls Start(), prepares the settings or closed
// projects, and only then builds the window with Make(), because the window reads them as it is
// built. Questions are answered from runner.steps by button code, counted from 1000, and file
// panels from panels, so both must be filled before the call that asks. The outcome is read from
// newProj(): 0 while the window stays or is cancelled, 1 after New and 2 after an existing project
// is opened.
TEST(NewProjectRules, PresetTitlesAndComboValues) {
    const std::vector<ResolutionPreset> presets = PresetsFromRows(VideoEditorAppWrapper::buildinResolutions(0));
    // An ASSERT, since the titles are read by index up to 11 below.
    ASSERT_EQ(presets.size(), 12u);
    QStringList titles;
    for (const ResolutionPreset& preset : presets) {
        titles << PresetTitle(preset);
    }
    // Both sides are padded to four characters, the width on its left and the height on its right,
    // so 720 x 480 becomes " 720 x 480  (3 : 2)". Code that compares or parses titles must allow
    // for these spaces.
    EXPECT_EQ(titles[0], "3840 x 2160 (16 : 9) 4K");
    EXPECT_EQ(titles[2], "1920 x 1080 (16 : 9) 1080P");
    EXPECT_EQ(titles[4], " 720 x 1280 (9 : 16)");
    EXPECT_EQ(titles[7], "2532 x 1170 (19.5 : 9) iPhone");
    EXPECT_EQ(titles[9], "1280 x 720  (16 : 9)");
    EXPECT_EQ(titles[11], " 720 x 480  (3 : 2)");
    // Widths and heights go into one list, largest first and each number once: 1080 and 720 occur
    // as both width and height in the presets but appear a single time.
    EXPECT_EQ(ComboValues(presets), (std::vector<int>{3840, 2772, 2560, 2532, 2400, 2160, 1920, 1620, 1440, 1344, 1280,
                                                      1170, 1080, 720, 480}));
    // Exact sizes only: 720 x 128 is no prefix match of 720 x 1280.
    EXPECT_EQ(TitleIndexForSize(titles, QSize(2532, 1170)), 7);
    EXPECT_EQ(TitleIndexForSize(titles, QSize(720, 1280)), 4);
    EXPECT_EQ(TitleIndexForSize(titles, QSize(720, 128)), std::nullopt);
    EXPECT_EQ(TitleIndexForSize(titles, QSize(1080, 1080)), 10);
}

TEST(NewProjectRules, ParsingDescribingAndClamping) {
    struct Parse {
        const char* text;
        QSize size;
    };
    // The text after the second number is ignored, so a whole title can be parsed. A zero, a
    // negative side or no numbers at all gives 1920 x 1080 as a whole, and a side too large is
    // held to 1000000000.
    for (const Parse& p : {Parse{"1920 x 1080", {1920, 1080}}, Parse{" 720 x 480  (3 : 2)", {720, 480}},
                           Parse{"0 x 500", {1920, 1080}}, Parse{"abc", {1920, 1080}}, Parse{"640 x -4", {1920, 1080}},
                           Parse{"99999999999 x 5", {1000000000, 5}}}) {
        EXPECT_EQ(ParseResolution(QString::fromLatin1(p.text)), p.size) << p.text;
    }
    const std::vector<ResolutionPreset> presets = PresetsFromRows(VideoEditorAppWrapper::buildinResolutions(0));
    struct Describe {
        QSize size;
        const char* text;
    };
    // A size on the preset list takes the preset's ratio and name. Others are reduced when that
    // gives small numbers: 1920 x 1200 divided by 240 is 8 : 5. 1366 x 768 only reduces to 683 :
    // 384, so the quotient 1.78 is shown instead.
    for (const Describe& d : {Describe{{1000, 1000}, "Resolution : 1000 x 1000 (1 : 1)"},
                              Describe{{1366, 768}, "Resolution : 1366 x 768 (1.78 : 1.0)"},
                              Describe{{1920, 1200}, "Resolution : 1920 x 1200 (8 : 5)"},
                              Describe{{2532, 1170}, "Resolution : 2532 x 1170 (19.5 : 9) iPhone"},
                              Describe{{1080, 1920}, "Resolution : 1080 x 1920 (9 : 16)"}}) {
        EXPECT_EQ(ResolutionDescription(d.size, presets), QString::fromLatin1(d.text));
    }
    // Typed sides are pulled into 100 to 8000, with both ends allowed.
    for (const auto& [typed, kept] : {std::pair{50, 100}, std::pair{100, 100}, std::pair{101, 101},
                                      std::pair{8000, 8000}, std::pair{9999, 8000}}) {
        EXPECT_EQ(ClampSide(typed), kept) << typed;
    }
    // The same limits as a yes or no answer for the whole size: one side outside is enough to
    // refuse it, here 99 or 8001.
    EXPECT_FALSE(AcceptableSize(QSize(99, 500)));
    EXPECT_TRUE(AcceptableSize(QSize(100, 8000)));
    EXPECT_FALSE(AcceptableSize(QSize(100, 8001)));
    EXPECT_EQ(FreeSizeText(2'500'000'000), "2.50 GB");
    // Units are powers of ten, and a unit is used only above its size: exactly 1,000,000,000 bytes
    // still reads as 1000.00 MB.
    EXPECT_EQ(FreeSizeText(1'000'000'000), "1000.00 MB");
    // KB is the smallest unit here, so 999 bytes are 0.999 KB, rounded to 1.00.
    EXPECT_EQ(FreeSizeText(999), "1.00 KB");
}

TEST(NewProjectRules, NamesProposedAndRefused) {
    const QDate day(2022, 8, 3);
    // The day's highest number plus one, compared as numbers and not as text: 12 beats 7 and gives
    // 13. The .mfw ending is ignored, and so are other names and the 40 of another day.
    EXPECT_EQ(ProposeProjectName({"202208-03-7", "202208-03-12.mfw", "other", "202208-02-40"}, day), "202208-03-13");
    // With nothing for the day the count starts at 0, while a name with an unreadable number
    // already takes that 0 and leads to 1.
    EXPECT_EQ(ProposeProjectName({}, day), "202208-03-0");
    EXPECT_EQ(ProposeProjectName({"202208-03-x"}, day), "202208-03-1") << "no number counts as 0";
    // A number this large is not counted up; the name falls back to a fixed word.
    EXPECT_EQ(ProposeProjectName({"202208-03-99999999"}, day), "Untitled");
    // Refused are path separators, the two directory names and control characters, since the name
    // becomes part of a folder path.
    for (const char* bad : {"../x", "a/b", ".", "..", "tab\there"}) {
        EXPECT_TRUE(ProjectNameProblem(QString::fromLatin1(bad)).has_value()) << bad;
    }
    // Two leading dots are fine as long as they are not the whole name.
    for (const char* good : {"Demo", "..x", "my project"}) {
        EXPECT_FALSE(ProjectNameProblem(QString::fromLatin1(good)).has_value()) << good;
    }
    EXPECT_TRUE(ProjectPathInsideFolder("/tmp", "Demo"));
    // The joined path is judged after its ".." is resolved, which here leads out of /tmp.
    EXPECT_FALSE(ProjectPathInsideFolder("/tmp", "../Demo"));
}

class TrashRules : public ::testing::Test {
protected:
    // The rules look at the disk, so the files must exist. Missing parent folders are made first,
    // because opening a stream creates only the file.
    void Touch(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
    }
    ScratchDir scratch;
};

TEST_F(TrashRules, OnlyTheProjectFolderOrTheProjectFile) {
    // The scratch folder plays the home folder, so the home rule can be tried without touching the
    // real one.
    const QString home = QString::fromStdString(scratch.path());
    Touch(scratch / "a/Demo.mfw/Demo.fwd");
    Touch(scratch / "b/Demo.fwd");
    Touch(scratch / "b/other.txt");
    Touch(scratch / "c/Other.mfw/Demo.fwd");
    Touch(scratch / "Loose.fwd");
    const auto q = [&](const std::string& s) { return QString::fromStdString(scratch / s); };
    // The whole folder goes only when its name matches the project file inside, Demo.mfw with
    // Demo.fwd.
    EXPECT_EQ(TrashTargetFor(q("a/Demo.mfw"), q("a/Demo.mfw/Demo.fwd"), home), q("a/Demo.mfw"));
    EXPECT_EQ(TrashTargetFor(q("b"), q("b/Demo.fwd"), home), q("b/Demo.fwd")) << "a loose file: the file alone";
    EXPECT_EQ(TrashTargetFor(q("c/Other.mfw"), q("c/Other.mfw/Demo.fwd"), home), q("c/Other.mfw/Demo.fwd"))
        << "a folder named for another project: the file alone";
    EXPECT_EQ(TrashTargetFor(q("a"), q("a/Demo.mfw/Demo.fwd"), home), std::nullopt) << "folder and file do not match";
    // A missing project file gives no target at all, although the folder exists and its name ends
    // in .mfw. There is no falling back to the folder.
    EXPECT_EQ(TrashTargetFor(q("a/Demo.mfw"), q("a/Demo.mfw/Gone.fwd"), home), std::nullopt) << "no such file";
    EXPECT_EQ(TrashTargetFor(home, q("Loose.fwd"), home), q("Loose.fwd")) << "in the home folder: the file, never home";
}

class NewProjectWindowTest : public ShellFixture {
protected:
    // The window is built on wrapper.get(), a pointer that does not keep the wrapper alive, so it
    // has to be destroyed while the wrapper still exists.
    void releaseWindows() override {
        window.reset();
    }
    // Gives every window the same size, so tile and placeholder positions can be calculated. The
    // window is not shown yet; tests that need layout or clicks call show(). In window = Make()
    // the new window is built before the previous one is destroyed.
    std::unique_ptr<NewProjWndController> Make() {
        auto made = std::make_unique<NewProjWndController>(wrapper.get());
        made->resize(960, 600);
        return made;
    }
    // The size is stored as two doubles in the application settings. It has to be called before
    // Make() to have an effect on that window.
    void SetCanvas(int w, int h) {
        wrapper->appSetting()->setConfigureValue(double(w), "VideoEditorCanvasSize_Width");
        wrapper->appSetting()->setConfigureValue(double(h), "VideoEditorCanvasSize_Height");
    }
    // A project made and closed again: on the recent list, not open.
    std::string MakeClosedProject(const std::string& name) {
        const std::string work = scratch / "work";
        std::filesystem::create_directories(work);
        // An EXPECT, because the function returns a value and gtest's ASSERT macros can only be
        // used where the function returns void.
        EXPECT_TRUE(wrapper->newProject({{"name", QString::fromStdString(name)}, {"path", QString::fromStdString(work)}}));
        // The creation has to settle before the project is closed, and the closing before the
        // caller goes on, or the recent list could be read too early.
        Idle();
        wrapper->closeProject();
        Idle();
        // Returns the project folder. The project file lies inside it under the same name with the
        // ending .fwd.
        return work + "/" + name + ".mfw";
    }

    RevealRecorder opener;
    ScriptedModalRunner runner;
    StandInPanels panels;
    // Declared last, so that it is destroyed before the recorder, the runner and the panels it may
    // call.
    std::unique_ptr<NewProjWndController> window;
};

TEST_F(NewProjectWindowTest, StoredCanvasSizesSelectPresetsOrCustom) {
    ASSERT_TRUE(Start());
    struct Case {
        int w, h;
        bool custom;
        const char* popup;
        const char* label;  // empty: not checked
    };
    // Only the first size is a preset. The others switch to custom and leave the pop-up on its
    // 1920 x 1080 entry. 720 x 128 looks like the start of 720 x 1280 but must not select it;
    // divided by 16 it reads 45 : 8.
    for (const Case& c : {Case{2532, 1170, false, "2532 x 1170 (19.5 : 9) iPhone", ""},
                          Case{1000, 1000, true, "1920 x 1080 (16 : 9) 1080P", "Resolution : 1000 x 1000 (1 : 1)"},
                          Case{1366, 768, true, "1920 x 1080 (16 : 9) 1080P", "Resolution : 1366 x 768 (1.78 : 1.0)"},
                          Case{1920, 1200, true, "1920 x 1080 (16 : 9) 1080P", "Resolution : 1920 x 1200 (8 : 5)"},
                          Case{720, 128, true, "1920 x 1080 (16 : 9) 1080P", "Resolution : 720 x 128 (45 : 8)"}}) {
        SetCanvas(c.w, c.h);
        window = Make();
        EXPECT_EQ(window->customBtn()->isChecked(), c.custom) << c.w << "x" << c.h;
        EXPECT_EQ(window->videoResolutionPopup()->currentText(), QString::fromLatin1(c.popup));
        // The two ways of choosing a size exclude each other, so exactly one of pop-up and width
        // box is enabled.
        EXPECT_EQ(window->videoResolutionPopup()->isEnabled(), !c.custom);
        EXPECT_EQ(window->widthComboBox()->isEnabled(), c.custom);
        EXPECT_EQ(window->widthComboBox()->currentText(), QString::number(c.w));
        if (*c.label != 0) {
            EXPECT_EQ(window->resolutionLabel()->text(), QString::fromLatin1(c.label));
        }
        // The chosen size comes from the control in use, so a custom size wins over the 1920 x
        // 1080 still shown in the disabled pop-up.
        EXPECT_EQ(window->chosenSize(), QSize(c.w, c.h));
    }
    // The pop-up: twelve presets and four separators; the combo boxes: 15 values, largest first.
    EXPECT_EQ(window->videoResolutionPopup()->count(), 16);
    ASSERT_EQ(window->widthComboBox()->count(), 15);
    EXPECT_EQ(window->widthComboBox()->itemText(0), "3840");
    EXPECT_EQ(window->heightComboBox()->itemText(14), "480");
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0x29, 0x29, 0x29));
}

TEST_F(NewProjectWindowTest, NameFolderTypingAndClamping) {
    ASSERT_TRUE(Start());
    const std::string folder = scratch / "store";
    // Two project folders of the chosen day, 7 and 12, so the proposed name must be 13.
    for (const char* name : {"202208-03-7", "202208-03-12"}) {
        std::filesystem::create_directories(folder + "/" + name);
    }
    wrapper->appSetting()->setConfigureValue(QString::fromStdString(folder), "ProjectSavePath");
    window = Make();
    EXPECT_EQ(window->locationField()->text(), QString::fromStdString(folder));
    // The date can only be replaced on a finished window, which has already proposed a name by the
    // real date. The proposal is therefore made again by hand below.
    window->setToday([] { return QDate(2022, 8, 3); });
    window->checkOutputNameField();
    EXPECT_EQ(window->nameField()->text(), "202208-03-13");
    EXPECT_TRUE(window->freeSizeLabel()->text().contains(" available, Project requires 100.00MB"));

    window->nameField()->setText("   ");
    // A name of spaces counts as empty and disables New; real text enables it again at once.
    EXPECT_FALSE(window->projectNewButton()->isEnabled()) << "spaces only";
    window->nameField()->setText("Demo");
    EXPECT_TRUE(window->projectNewButton()->isEnabled());

    // A missing stored folder is made; the browse panel's folder is stored.
    panels.folder = QString::fromStdString(scratch / "chosen");
    std::filesystem::create_directories(scratch / "chosen");
    window->onBrowseLocation();
    EXPECT_EQ(window->locationField()->text(), panels.folder);
    // The folder is stored as soon as it is chosen, without waiting for New.
    EXPECT_EQ(wrapper->appSetting()->getConfigureValue("ProjectSavePath", AppConfWrapper::kString).toString(), panels.folder);

    window->customBtn()->setChecked(true);
    // setChecked does not emit clicked, so the click's handler has to be called by hand after it.
    window->customCheckButtonClicked();
    // The last pair lies inside the limits and stays as typed. Its 1366 is also the width used in
    // the description at the end of the test.
    for (const auto& [typed, kept] : {std::pair{"50", "100"}, std::pair{"9999", "8000"}, std::pair{"1366", "1366"}}) {
        window->widthComboBox()->lineEdit()->setText(QString::fromLatin1(typed));
        // Setting the text by program does not emit editingFinished, and the clamping hangs on
        // that signal.
        Q_EMIT window->widthComboBox()->lineEdit()->editingFinished();
        EXPECT_EQ(window->widthComboBox()->currentText(), QString::fromLatin1(kept)) << typed;
    }
    window->heightComboBox()->lineEdit()->setText("768");
    Q_EMIT window->heightComboBox()->lineEdit()->editingFinished();
    EXPECT_EQ(window->resolutionLabel()->text(), "Resolution : 1366 x 768 (1.78 : 1.0)");
}

TEST_F(NewProjectWindowTest, NewRefusesBadInputAndCreatesTheProject) {
    ASSERT_TRUE(Start());
    const std::string work = scratch / "work";
    std::filesystem::create_directories(work);
    wrapper->appSetting()->setConfigureValue(QString::fromStdString(work), "ProjectSavePath");
    SetCanvas(1920, 1080);
    window = Make();
    std::vector<QVariantMap> sent;
    // Records what the window asks for and passes it on to the real wrapper, so the test sees both
    // the exact settings and, for refused input, that no request was made.
    window->setProjectCreator([this, &sent](const QVariantMap& settings) {
        sent.push_back(settings);
        return wrapper->newProject(settings);
    });
    // These messages are alerts inside the window and do not go through the modal runner. The
    // helper joins the text of the visible ones and closes them, so the next call finds only new
    // messages; with none visible it returns an empty string.
    const auto sheetText = [this] {
        QString text;
        for (CNAlert* alert : window->findChildren<CNAlert*>()) {
            if (alert->isVisible()) {
                text += alert->messageView()->toPlainText();
                CNAlertSelectCancelButton(alert);
                alert->selectButton(alert->defaultButton());
            }
        }
        QCoreApplication::processEvents();
        return text;
    };

    for (const char* bad : {"../x", "a/b"}) {
        window->nameField()->setText(QString::fromLatin1(bad));
        window->onNewProject();
        EXPECT_FALSE(sheetText().isEmpty()) << bad;
        EXPECT_EQ(window->newProj(), 0);
    }
    window->nameField()->setText("Demo");
    window->customBtn()->setChecked(true);
    window->customCheckButtonClicked();
    // Set without editingFinished, so the clamping does not run and 99 reaches New, whose own
    // check must refuse it.
    window->widthComboBox()->setCurrentText("99");
    window->onNewProject();
    EXPECT_EQ(sheetText(), "Incompatible screen resolution!");
    // Neither the bad names nor the bad size got as far as the creator.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(window->newProj(), 0) << "the window stays";

    // Going back to the preset makes the pop-up's 1920 x 1080 count again, and the 99 left in the
    // width box no longer matters.
    window->customBtn()->setChecked(false);
    window->customCheckButtonClicked();
    window->videoFPSPopup()->setCurrentText("25 fps");
    window->onNewProject();
    ASSERT_EQ(sent.size(), 1u);
    // The size travels as the text "{1920, 1080}", and the frame rate as the number taken from "25
    // fps".
    EXPECT_EQ(sent[0], (QVariantMap{{"name", "Demo"}, {"path", QString::fromStdString(work)},
                                    {"resolution", "{1920, 1080}"}, {"framerate", 25}}));
    EXPECT_EQ(window->newProj(), 1);
    EXPECT_EQ(window->resolution(), QSize(1920, 1080));
    Idle();
    EXPECT_TRUE(std::filesystem::is_regular_file(work + "/Demo.mfw/Demo.fwd"));
    ASSERT_NE(wrapper->projSetting(), nullptr);
    EXPECT_EQ(wrapper->projSetting()->resolution(), QSize(1920, 1080));
    // The size is also kept in the application settings, where the next window finds it.
    EXPECT_EQ(wrapper->appSetting()->canvasSize(), QSize(1920, 1080));
}

TEST_F(NewProjectWindowTest, CancelAsksOnlyWithoutAProjectAndOpenNeedsTheWrappersYes) {
    ASSERT_TRUE(Start());
    SetCanvas(1280, 720);
    window = Make();
    runner.steps = {{1000, {}}};  // "Stay"
    window->cancel();
    // No project is open, so leaving the window would leave the application with nothing to show;
    // that is why a question comes first.
    ASSERT_EQ(runner.names.size(), 1u);
    EXPECT_EQ(runner.names[0], "quitQuestion");
    EXPECT_FALSE(window->isHidden() && window->newProj() != 0);
    runner.steps = {{1001, {}}};  // "Exit"
    window->cancel();
    // Cancelling leaves newProj() at 0 after either answer, so 0 alone does not say whether the
    // window is still open.
    EXPECT_EQ(window->newProj(), 0);
    EXPECT_EQ(wrapper->appSetting()->canvasSize(), QSize(1280, 720)) << "the size is stored whatever the result";

    // Open: a path that does not exist keeps the window; a project ends it with 2.
    const std::string folder = MakeClosedProject("Demo");
    window = Make();
    panels.project = QString::fromStdString(scratch / "missing.fwd");
    window->onOpenProject();
    EXPECT_EQ(window->newProj(), 0);
    EXPECT_FALSE(window->result() == 2);
    // The project's folder is accepted here, not only the .fwd file within it.
    panels.project = QString::fromStdString(folder);
    window->onOpenProject();
    EXPECT_EQ(window->newProj(), 2);
    Idle();
    // From here on a project is open, which the following cancel depends on.
    EXPECT_TRUE(wrapper->hasProject());

    // With a project open, cancelling asks nothing.
    window = Make();
    runner.names.clear();
    window->cancel();
    EXPECT_TRUE(runner.names.empty());
    EXPECT_EQ(window->newProj(), 0);

    // The quit command is refused while the window is up; other commands are not.
    QAction quit("Quit");
    // The command is recognised by its object name; the text on the menu item plays no part.
    quit.setObjectName("MyTerminate:");
    QAction other("Other");
    EXPECT_FALSE(window->validateMenuItem(&quit));
    EXPECT_TRUE(window->validateMenuItem(&other));

    // The open-existing notice ends a window with 2.
    window = Make();
    NotificationCenter::defaultCenter().post("AppWillOpenExistProject");
    // Checked directly after the post, so the window has to react within that call.
    EXPECT_EQ(window->newProj(), 2);
}

TEST_F(NewProjectWindowTest, RecentListPlaceholderTilesAndOpening) {
    ASSERT_TRUE(Start());
    window = Make();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->recentProjectCountLabel()->text(), "(0)");
    QWidget* placeholder = window->emptyPlaceHolderView();
    ASSERT_TRUE(placeholder->isVisible());
    // The placeholder is placed inside the viewport, so the viewport's size is what counts, not
    // the window's.
    const QSize content = window->recentlyProjectCollectionView()->viewport()->size();
    window->recentlyProjectCollectionView()->reloadData();
    EXPECT_NEAR(placeholder->x(), (content.width() - placeholder->width()) * 0.5, 1.0);
    // The free height is split 30 to 70 below and above: with 200 free, 60 lie under the
    // placeholder. The extra 1 in the check is needed because QRect::bottom() is the last row
    // inside the rectangle.
    const double freeHeight = content.height() - placeholder->height();
    EXPECT_NEAR(content.height() - placeholder->geometry().bottom() - 1, freeHeight * 0.3, 1.0) << "30 % from the bottom";

    const std::string first = MakeClosedProject("First");
    // The list is ordered by save time, so both the fixture's clock and the real one move on by
    // more than a second between the two projects.
    clockSeconds += 10;
    QTest::qWait(1100);  // a later save time
    const std::string second = MakeClosedProject("Second");
    window = Make();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->emptyPlaceHolderView()->isVisible());
    EXPECT_EQ(window->recentProjectCountLabel()->text(), "(2)");
    ASSERT_EQ(window->projectDatasource().size(), 2u);
    EXPECT_EQ(window->projectDatasource()[0]->name(), "Second") << "newest first";

    MouseTrackingCollectionView* grid = window->recentlyProjectCollectionView();
    // Section 0, item 1: the older project, since the newest comes first.
    auto* tile = qobject_cast<VEProjectItem*>(grid->itemAtIndexPath({0, 1}));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->nameText(), "First");
    EXPECT_EQ(tile->toolTip(), QString::fromStdString(first));
    EXPECT_FALSE(tile->dateText().isEmpty());
    // Colours: hover over a selected tile, then leaving shows the normal ones.
    tile->setSelected(true);
    EXPECT_EQ(tile->backgroundColor(), QColor(0x2e, 0x2e, 0x2e));
    EXPECT_EQ(tile->borderColor(), QColor(0xdf, 0xdf, 0xdf));
    tile->setEntered(true);
    EXPECT_EQ(tile->backgroundColor(), QColor(0x36, 0x36, 0x36));
    EXPECT_TRUE(tile->removeButtonVisible());
    // Leaving resets the tile to the normal colours even though it was selected before, so the
    // selection's look does not return.
    tile->setEntered(false);
    EXPECT_EQ(tile->backgroundColor(), QColor(0x29, 0x29, 0x29));
    EXPECT_EQ(tile->borderColor().alpha(), 0);
    EXPECT_FALSE(tile->removeButtonVisible());

    // The remove button shows while the pointer is over the tile; its click asks after the press.
    const QRect frame = grid->viewportRectForItem({0, 1});
    // Gives the grid a pointer position directly, which makes the hover independent of where the
    // real pointer is.
    grid->judgeMousePointerPosition(frame.center());
    ASSERT_TRUE(tile->removeButtonVisible());
    runner.steps = {{1000, {}}};  // Cancel
    // The click goes to the viewport at the place where the tile's button is drawn, computed from
    // the tile's frame.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, VEProjectItem::RemoveButtonRect(frame).center().toPoint());
    // The question is asked from the event loop after the press has been handled, so it has to be
    // waited for.
    ASSERT_TRUE(SpinUntil([this] { return !runner.names.empty(); }, 2000));
    EXPECT_EQ(runner.names.back(), "removeProjectQuestion");
    // Cancel leaves both projects listed.
    EXPECT_EQ(window->projectDatasource().size(), 2u);

    // The folder button reveals the project folder; a double click opens the project.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, VEProjectItem::FinderButtonRect(frame).center().toPoint());
    EXPECT_EQ(opener.revealed, QStringList{QString::fromStdString(first)});
    // A double click in the middle of the tile, away from its two buttons.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, frame.center());
    EXPECT_EQ(window->newProj(), 2);
    Idle();
    EXPECT_EQ(wrapper->projectName(), "First");
}

// New in a projects folder where the project's folder cannot be made: the window says so with the
// folder and the system's reason and stays, no project is open (the main window has none to name),
// and New in a folder that can take it then makes the project without a word about one being edited.
TEST_F(NewProjectWindowTest, NewWhereTheProjectFolderCannotBeMadeSaysWhyAndOpensNothing) {
    ASSERT_TRUE(Start());
    const std::string work = scratch / "work";
    std::filesystem::create_directories(work);
    struct Case {
        std::string folder;
        const char* reason;
    };
    std::vector<Case> cases;
    // A file where the projects folder should be.
    std::ofstream(work + "/taken") << "a file";
    // The system refuses to make a folder below a plain file, and its own wording must reach the
    // user.
    cases.push_back({work + "/taken", "Not a directory"});
    if (geteuid() != 0) {
        // A projects folder without write permission (nothing stops the superuser).
        std::filesystem::create_directories(work + "/readonly");
        std::filesystem::permissions(work + "/readonly", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({work + "/readonly", "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        wrapper->appSetting()->setConfigureValue(QString::fromStdString(c.folder), "ProjectSavePath");
        window = Make();
        window->show();
        // The field is set as well as the stored setting, so New works with exactly this folder.
        window->locationField()->setText(QString::fromStdString(c.folder));
        window->nameField()->setText("Demo");
        window->onNewProject();
        QCoreApplication::processEvents();
        QString message;
        QString informative;
        // Message and details are gathered apart, because the first is a fixed sentence while the
        // second must hold the folder and the reason.
        for (CNAlert* alert : window->findChildren<CNAlert*>()) {
            if (alert->isVisible()) {
                message += alert->messageView()->toPlainText();
                informative += alert->informationView()->toPlainText();
                alert->selectButton(alert->defaultButton());
            }
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(message, "The project folder cannot be made.");
        EXPECT_TRUE(informative.contains(QString::fromStdString(c.folder + "/Demo.mfw"))) << informative.toStdString();
        EXPECT_TRUE(informative.contains(QString::fromLatin1(c.reason))) << informative.toStdString();
        EXPECT_EQ(window->newProj(), 0) << "the window stays";
        EXPECT_FALSE(wrapper->hasProject());
        // The wrapper and the engine are both asked, so a project half made in the engine cannot
        // go unnoticed.
        EXPECT_EQ(wrapper->c_app()->GetCurrentProject(), nullptr);
    }
    // The same window goes on after the failures. If a refused attempt had left a project open,
    // New would now ask about it and the runner would have recorded that question.
    window->locationField()->setText(QString::fromStdString(work));
    window->nameField()->setText("Demo");
    runner.names.clear();
    window->onNewProject();
    Idle();
    EXPECT_EQ(window->newProj(), 1);
    EXPECT_TRUE(runner.names.empty()) << runner.messages.front().toStdString();
    EXPECT_EQ(wrapper->projectName(), "Demo");
    // Write permission is given back so that the scratch folder can be deleted at the end.
    std::filesystem::permissions(work, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    if (std::filesystem::exists(work + "/readonly")) {
        std::filesystem::permissions(work + "/readonly", std::filesystem::perms::owner_all);
    }
}

// A double click on the tile of a project whose folder was deleted after the window listed it: the
// window says that the project is gone and where it was, the tile goes from the grid and the
// recent list, and the window stays for another choice.
TEST_F(NewProjectWindowTest, TheTileOfAProjectThatIsGoneSaysSoAndGoes) {
    ASSERT_TRUE(Start());
    const std::string gone = MakeClosedProject("Gone");
    clockSeconds += 10;
    QTest::qWait(1100);  // a later save time: "Here" is the first tile
    MakeClosedProject("Here");
    window = Make();
    window->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->projectDatasource().size(), 2u);
    ASSERT_EQ(window->projectDatasource()[1]->name(), "Gone");
    // Deleted only after the window has listed it, so the tile is out of date when it is clicked.
    std::filesystem::remove_all(gone);

    MouseTrackingCollectionView* grid = window->recentlyProjectCollectionView();
    const QRect frame = grid->viewportRectForItem({0, 1});
    // Answers the notice that the project is gone, which would otherwise have nobody to close it.
    runner.steps = {{1000, {}}};
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, frame.center());
    QCoreApplication::processEvents();
    ASSERT_EQ(runner.names.size(), 1u);
    EXPECT_EQ(runner.names[0], "recentProjectGone");
    EXPECT_EQ(runner.messages[0], "The project \"Gone\" is no longer there.");
    EXPECT_TRUE(runner.informative[0].contains(QString::fromStdString(gone))) << runner.informative[0].toStdString();
    EXPECT_EQ(window->newProj(), 0) << "the window stays";
    ASSERT_EQ(window->projectDatasource().size(), 1u);
    EXPECT_EQ(window->projectDatasource()[0]->name(), "Here");
    EXPECT_EQ(window->recentProjectCountLabel()->text(), "(1)");
    // Asked of the engine, so the entry is gone from the stored list and not just from this
    // window's copy.
    EXPECT_EQ(wrapper->c_app()->GetRecentProjects().size(), 1u) << "off the recent list too";
}

TEST_F(NewProjectWindowTest, RemovingRecentProjects) {
    ASSERT_TRUE(Start());
    const std::string demo = MakeClosedProject("Demo");
    const std::string keep = MakeClosedProject("Keep");
    // A loose project file beside another file, opened where it is.
    const std::string loose = scratch / "loose";
    std::filesystem::create_directories(loose);
    // The copy lies in a plain folder whose name does not match it, which makes it a loose file by
    // the trash rules.
    std::filesystem::copy_file(keep + "/Keep.fwd", loose + "/Loose.fwd");
    std::ofstream(loose + "/other.txt") << "mine";
    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(loose + "/Loose.fwd")));
    Idle();
    ASSERT_TRUE(wrapper->hasProject());
    window = Make();
    ASSERT_EQ(window->projectDatasource().size(), 3u);
    // By project file: the loose copy keeps the name written in it.
    const auto find = [this](const QString& file) {
        for (const auto& project : window->projectDatasource()) {
            // The slash makes the whole file name count, so a longer name with the same ending
            // does not match.
            if (project->projectFilePath().endsWith("/" + file)) {
                return project;
            }
        }
        // A null pointer means that no listed project has this file.
        return std::shared_ptr<RCTProject>();
    };

    // The open project: only the "in use" message.
    window->removeProject(find("Loose.fwd"));
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0], "The project can't be deleted because it's in use.");
    EXPECT_EQ(window->projectDatasource().size(), 3u);
    // Only after closing can the loose project be removed, which the last step of the test relies
    // on.
    wrapper->closeProject();
    Idle();

    runner.steps = {{1000, {}}};  // Cancel
    window->removeProject(find("Keep.fwd"));
    EXPECT_EQ(window->projectDatasource().size(), 3u);
    // The question names the folder, so the user can see which files are meant before choosing.
    EXPECT_TRUE(runner.informative.back().contains(QString::fromStdString(keep))) << runner.informative.back().toStdString();
    runner.steps = {{1001, {}}};  // Remove from Recently: the files stay
    window->removeProject(find("Keep.fwd"));
    EXPECT_EQ(window->projectDatasource().size(), 2u);
    EXPECT_EQ(window->recentProjectCountLabel()->text(), "(2)");
    EXPECT_TRUE(std::filesystem::exists(keep + "/Keep.fwd"));

    runner.steps = {{1002, {}}};  // Move to Trash: the project folder only
    // The folder Demo.mfw matches Demo.fwd, so the whole project folder goes, while its neighbour
    // Keep.mfw stays even though it has already left the list.
    window->removeProject(find("Demo.fwd"));
    EXPECT_FALSE(std::filesystem::exists(demo));
    EXPECT_TRUE(std::filesystem::exists(scratch / "work/Keep.mfw"));
    runner.steps = {{1002, {}}};  // the loose file only
    window->removeProject(find("Loose.fwd"));
    EXPECT_FALSE(std::filesystem::exists(loose + "/Loose.fwd"));
    // The folder around the loose file may hold other things, so just the project file is moved
    // away.
    EXPECT_TRUE(std::filesystem::exists(loose + "/other.txt"));
    EXPECT_TRUE(window->projectDatasource().empty());
    EXPECT_EQ(window->recentProjectCountLabel()->text(), "(0)");
    EXPECT_TRUE(wrapper->recentProjs().empty());
}

TEST_F(NewProjectWindowTest, ThumbnailsLoadOnThePoolAndBrokenOnesKeepThePlaceholder) {
    ASSERT_TRUE(Start());
    const std::string good = MakeClosedProject("Good");
    const std::string broken = MakeClosedProject("Broken");
    // 640 x 360 is four times 160 x 90, so the thumbnail keeps the whole picture and its middle
    // stays plain red.
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    // The picture lies in the project folder under the project's name. Both files are written
    // before Make(), since the window starts loading as it is built.
    ASSERT_TRUE(picture.save(QString::fromStdString(good + "/Good.png")));
    std::ofstream(broken + "/Broken.png") << "not a picture";
    window = Make();
    // The pictures come from other threads. The count must reach 0 first, and it has to do so for
    // the broken file as well.
    ASSERT_TRUE(SpinUntil([this] { return window->pendingThumbnails() == 0; }, 10000));
    std::shared_ptr<RCTProject> goodProject, brokenProject;
    // Sorts the two by name, because their order in the list depends on save times that this test
    // does not space out.
    for (const auto& project : window->projectDatasource()) {
        (project->name() == "Good" ? goodProject : brokenProject) = project;
    }
    ASSERT_TRUE(goodProject && brokenProject);
    const QImage shown = window->pictureFor(*goodProject);
    EXPECT_EQ(shown.size(), QSize(160, 90));
    EXPECT_EQ(shown.pixelColor(80, 45).red(), 200);
    const QImage placeholder = window->pictureFor(*brokenProject);
    EXPECT_FALSE(placeholder.isNull());
    // Any pixel that is not the picture's red will do; the placeholder's exact look is left open.
    EXPECT_NE(placeholder.pixelColor(5, 5).red(), 200);
    EXPECT_TRUE(ProjectThumbnailCache::instance().contains(QString::fromStdString(good + "/Good.png")));
    // A failed read is not remembered, so a picture that is later replaced by a good one can still
    // be found.
    EXPECT_FALSE(ProjectThumbnailCache::instance().contains(QString::fromStdString(broken + "/Broken.png")));
    // A second window finds the picture at once.
    window = Make();
    // Read straight after Make(), before the event loop can finish a load. The good picture comes
    // from the cache and is not counted.
    EXPECT_EQ(window->pendingThumbnails(), 1) << "only the broken one is read again";
    ASSERT_TRUE(SpinUntil([this] { return window->pendingThumbnails() == 0; }, 10000));
}

}  // namespace
