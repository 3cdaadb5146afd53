// A project's frame rate and its timeline tools through the real program (its own start-up, events to
// its main window's QWindow, lavfi media): a project made at 30 or 60 frames a second in the
// new-project window counts that rate on its ruler, its trims land on that rate's frames and the trim
// label reads as the player's time does; the magnet and the library's icon size chosen by the user
// are saved with the project and come back when it is opened again (after another project was made
// in between); closing the project empties the inspector.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDirIterator>
#include <QMenuBar>
#include <QRegularExpression>

#include <cmath>
#include <optional>

#include "base/TimeText.h"
#include "bridge/ProjConfigWrapper.h"
#include "controls/DarkPopups.h"
#include "controls/MouseOverButton.h"
#include "inspector/OptionRows.h"
#include "model/BlockBase.h"
#include "support/TopWindowInput.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelinePointer.h"
#include "ProgramRoad.h"

namespace {

class ProjectRateTest : public ProgramRoadTest {
protected:
    // The new-project window answered from now on with `name` and the rate `fps` chosen.
    void AnswerNewProject(const QString& name, int fps) {
        modals.handlers["NewProjWndController"] = [this, name, fps](QDialog& dialog) {
            auto& window = dynamic_cast<NewProjWndController&>(dialog);
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            if (onNewProjectWindow) {
                onNewProjectWindow();
            }
            window.nameField()->selectAll();
            QTest::keyClicks(window.nameField(), name);
            window.videoFPSPopup()->setCurrentText(QStringLiteral("%1 fps").arg(fps));
            EXPECT_EQ(window.videoFPSPopup()->currentText(), QStringLiteral("%1 fps").arg(fps));
            QTest::mouseClick(window.projectNewButton(), Qt::LeftButton);
            return window.newProj();
        };
    }
    // The clip `seconds` long at `rate` imported and dropped at the main row's start.
    void ImportAndDrop(const std::string& rate) {
        clipFile = *scratch / ("clip-" + rate + ".mp4");
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(clipFile, 2.0, rate));
        ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
        ASSERT_TRUE(ImportThroughAddMedias(clipFile));
        std::unique_ptr<QMimeData> data;
        ASSERT_TRUE(SpinUntil(
            [&] { return (data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC())) != nullptr; }, 10000));
        ASSERT_TRUE(DropOnTable(*data, MainRowAt(0.0)));
        ASSERT_EQ(MainTrack()->GetChildCount(), 1);
        Idle();
    }
    void Activate() {
        Window()->activateWindow();
        QApplication::setActiveWindow(Window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    }
    BlockBase* Clip() const { return dynamic_cast<BlockBase*>(MainTrack()->GetChild(0)); }
    QWidget* ClipView() const { return Table()->timelineClipViewForObj(Clip()); }
    QWindow* Surface() const { return Window()->windowHandle(); }
    LTimelinePointer* Pointer() const { return Table()->pointerView(); }
    long RulerRate() const { return Table()->rulerView()->rulerCell()->framerate(); }

    // The clip's right edge dragged by `dx` through the window; the snap label shown just before the
    // release (none when no label showed).
    std::optional<QString> TrimRightEdge(int dx) {
        QWidget* clip = ClipView();
        if (clip == nullptr) {
            ADD_FAILURE() << "no clip view";
            return std::nullopt;
        }
        const QPoint from = clip->mapTo(Window(), QPoint(clip->width() - 3, clip->height() / 2));
        const QPoint to = from + QPoint(dx, 0);
        QTest::mouseMove(Surface(), from);
        QTest::mousePress(Surface(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i) {
            QTest::mouseMove(Surface(), from + (to - from) * i / 8);
            QTest::qWait(15);
        }
        std::optional<QString> label;
        if (Pointer()->displayAlign() && !Pointer()->alignPositions().empty()) {
            label = Pointer()->alignPositions().front().time;
        }
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, to);
        Idle();
        QTest::qWait(100);
        return label;
    }

    // Trims of the right edge by a few distances: each ends on a frame of `fps`, and the label shown
    // during the trim reads as the player's duration of the trimmed timeline does.
    void TrimsLandOnFramesOf(int fps) {
        Table()->rulerView()->fitSizeToTimeRange(0, 3000);
        QTest::qWait(100);
        for (int dx : {-23, -41, -67}) {
            SCOPED_TRACE("a trim by " + std::to_string(dx) + " px at " + std::to_string(fps) + " f/s");
            const double before = Clip()->GetEnd();
            const std::optional<QString> label = TrimRightEdge(dx);
            const double end = Clip()->GetEnd();
            ASSERT_LT(end, before - 1.0) << "the trim shortened the clip";
            // Times on the timeline are whole milliseconds: a frame's start, floored.
            const double frame = std::floor(std::round(end * fps / 1000.0) * 1000.0 / fps);
            EXPECT_NEAR(end, frame, 1e-6) << "the trimmed end " << end << " ms is no frame of " << fps << " f/s";
            ASSERT_TRUE(label.has_value()) << "the trim showed its time";
            const QString player = View()->playerDurLabel()->text();
            EXPECT_EQ(label->toStdString(), player.toStdString()) << "the trim label and the player";
            EXPECT_EQ(player.toStdString(), MsToTimecode(static_cast<int64_t>(std::lround(end)), fps));
        }
    }

    // The library's icon size through the grid button's menu, shown on screen, its larger-icons
    // button clicked `clicks` times through the menu's window.
    void GrowIconsBy(int clicks) {
        menus.answer = [clicks](QMenu& menu) {
            menu.popup(QCursor::pos());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
            auto* larger = menu.findChild<MouseOverButton*>(QStringLiteral("iconLargerButton"));
            ASSERT_NE(larger, nullptr);
            for (int i = 0; i < clicks; ++i) {
                ASSERT_TRUE(fwtest::ClickThroughWindow(larger));
                QTest::qWait(20);
            }
            menu.close();
        };
        ASSERT_TRUE(fwtest::ClickThroughWindow(View()->libraryPane()->gridButton()));
        menus.answer = nullptr;
        Idle();
    }
    QAbstractButton* Magnet() const { return View()->toolbar()->button(QStringLiteral("opMagnetButton")); }
    // The inspector shows a panel with at least one number field.
    bool InspectorShowsAPanel() const {
        for (OptionNumberField* field : View()->settingContainer()->findChildren<OptionNumberField*>()) {
            if (field->isVisible()) {
                return true;
            }
        }
        return false;
    }
    // The saved project's editing environment (its ".userdata" file).
    QJsonObject SavedEnvironment(const QString& folder) const {
        QDirIterator files(folder, {QStringLiteral("*.userdata")}, QDir::Files);
        if (!files.hasNext()) {
            return {};
        }
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("environment")).toObject();
    }

    void RateRoad(int fps) {
        AnswerNewProject(QStringLiteral("Rate%1").arg(fps), fps);
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(SpinUntil([this] { return App()->hasProject(); }, 30000));
        Idle();
        ImportAndDrop(std::to_string(fps));
        if (HasFatalFailure()) {
            return;
        }
        Activate();
        EXPECT_EQ(RulerRate(), fps) << "the ruler counts the project's rate";
        TrimsLandOnFramesOf(fps);
        if (HasFatalFailure()) {
            return;
        }
        Shot("trimmed");

        // The magnet off and larger icons, both through the window; the project takes them.
        QAbstractButton* magnet = Magnet();
        ASSERT_NE(magnet, nullptr);
        ASSERT_TRUE(magnet->isChecked()) << "a new project snaps";
        ASSERT_TRUE(fwtest::ClickThroughWindow(magnet));
        Idle();
        ASSERT_FALSE(magnet->isChecked());
        EXPECT_FALSE(App()->projSetting()->autoSnap());
        // One click of the larger-icons button is a size the project keeps.
        GrowIconsBy(1);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NEAR(View()->libraryPane()->currentResourceVC()->iconSizeValue(), 2.0, 1e-6);
        EXPECT_EQ(App()->projSetting()->iconSize(), 2) << "the project keeps the icon size";

        // A click on the clip opens its inspector panel; the project is saved through the menu.
        ASSERT_TRUE(fwtest::ClickThroughWindow(ClipView()));
        Idle();
        ASSERT_TRUE(SpinUntil([this] { return InspectorShowsAPanel(); }, 10000)) << "the clip's panel";
        const QString folder = App()->projectBundlePath();
        ASSERT_FALSE(folder.isEmpty());
        QAction* save = delegate->menuAction(QStringLiteral("onSaveProject"));
        ASSERT_NE(save, nullptr);
        save->trigger();
        ASSERT_TRUE(SpinUntil([this] { return !App()->needSaveProject(); }, 30000)) << "the save ended";
        Idle();
        const QJsonObject saved = SavedEnvironment(folder);
        EXPECT_EQ(saved.value(QStringLiteral("audoSnap")).toInt(-1), 0) << "the magnet is saved off";
        EXPECT_EQ(saved.value(QStringLiteral("mediaIconSize")).toInt(-1), 2) << "the icon size is saved";
        const double trimmedEnd = Clip()->GetEnd();

        // Closed: the inspector is empty while the new-project window is up; another project (of
        // the default tools) is made.
        bool inspectorShowed = true;
        bool panelKept = true;
        const QString durationBefore = View()->timelineDurationLabel()->text();
        const QString totalBefore = View()->playerDurLabel()->text();
        QString durationShown, totalShown;
        onNewProjectWindow = [&] {
            inspectorShowed = InspectorShowsAPanel();
            panelKept = View()->curPropertyVC() != nullptr || View()->userSelectedObject() != nullptr;
            durationShown = View()->timelineDurationLabel()->text();
            totalShown = View()->playerDurLabel()->text();
        };
        AnswerNewProject(QStringLiteral("Between%1").arg(fps), 25);
        QAction* close = delegate->menuAction(QStringLiteral("onCloseProject"));
        ASSERT_NE(close, nullptr);
        close->trigger();
        ASSERT_TRUE(SpinUntil([&] { return App()->hasProject() && App()->projectBundlePath() != folder; }, 30000));
        modals.handlers.erase("NewProjWndController");
        onNewProjectWindow = nullptr;
        Idle();
        EXPECT_FALSE(inspectorShowed) << "the closed project's panel was still in the inspector";
        EXPECT_FALSE(panelKept) << "the closed project's clip was still the inspector's";
        // Behind the new-project window the toolbar and the player count no time any more.
        const auto zeroTime = [](const QString& text) {
            return text.contains(QRegularExpression(QStringLiteral("\\d"))) &&
                   !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
        };
        EXPECT_TRUE(zeroTime(durationShown)) << durationShown.toStdString() << ", before " << durationBefore.toStdString();
        EXPECT_TRUE(zeroTime(totalShown)) << totalShown.toStdString() << ", before " << totalBefore.toStdString();
        EXPECT_EQ(RulerRate(), 25) << "the project between counts its own rate";
        EXPECT_TRUE(Magnet()->isChecked()) << "the project between snaps";
        EXPECT_NEAR(View()->libraryPane()->currentResourceVC()->iconSizeValue(), 1.0, 1e-6);

        // The saved project opened again, handed over as a second start hands a file.
        alerts.answers = {1002};  // "Don't Save" for the project between, if asked
        ASSERT_TRUE(delegate->openFile(folder));
        ASSERT_TRUE(SpinUntil([&] { return App()->hasProject() && App()->projectBundlePath() == folder; }, 30000));
        // The model is read on the engine's load thread: looked at once the load ended.
        ASSERT_TRUE(SpinUntil([&] { return !App()->c_app()->IsLoading() && App()->c_app()->IsProjectReady(); }, 30000));
        Idle();
        ASSERT_TRUE(SpinUntil([&] { return MainTrack() != nullptr && MainTrack()->GetChildCount() == 1 && ClipView() != nullptr; },
                              30000));
        Idle();
        QTest::qWait(400);
        Activate();
        Shot("reopened");
        EXPECT_EQ(RulerRate(), fps) << "the reopened project's rate on the ruler";
        EXPECT_NEAR(Clip()->GetEnd(), trimmedEnd, 0.01);
        EXPECT_FALSE(Magnet()->isChecked()) << "the magnet comes back off";
        EXPECT_FALSE(App()->projSetting()->autoSnap());
        EXPECT_NEAR(View()->libraryPane()->currentResourceVC()->iconSizeValue(), 2.0, 1e-6) << "the icon size comes back";
        TrimsLandOnFramesOf(fps);
    }

    std::string clipFile;
    std::function<void()> onNewProjectWindow;
};

TEST_F(ProjectRateTest, AThirtyFrameProjectTrimsOnItsFramesAndKeepsItsTools) {
    RateRoad(30);
}

TEST_F(ProjectRateTest, ASixtyFrameProjectTrimsOnItsFramesAndKeepsItsTools) {
    RateRoad(60);
}

}  // namespace
