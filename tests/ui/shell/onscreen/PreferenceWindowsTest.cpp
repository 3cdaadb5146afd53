// The preferences frame, the hardware-acceleration pane, the news rows and the debug command in real
// X windows on the private server, driven by synthetic input and read back at the widgets'
// rectangles: the preferences window (test panes; the hardware pane in "GPU Setting" over the real
// test manager running Debian's ffmpeg against a render-node file that is no device) opens on its
// first pane, moves its tab on a click, shows spinners during the test and the result marks at the
// end, and stores its panes on closing; the news rows follow the pointer and the selection; the
// program's debug command shows its window, whose Set refuses text that is not a number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "SpineFixture.h"
#include "controls/ColorView.h"
#include "controls/HADTableIconHelper.h"
#include "controls/HADTableView.h"
#include "encoder/CEncodeProfle.h"
#include "shell/DebugPreferenceWindowController.h"
#include "shell/HADPreferenceViewController.h"
#include "shell/HardwareAccelManager.h"
#include "shell/PWKPreferenceTitleView.h"
#include "shell/PWKPreferenceWindowController.h"
#include "shell/VEADItemCellView.h"
#include "shell/VEADTableRowView.h"
#include "support/RgbWithin.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SpinEventLoop.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

using Rgb = std::array<int, 3>;

bool PreferenceWindowsNear(const Rgb& c, QColor want, int tolerance) { return RgbWithin(c, want.rgb(), tolerance); }
// Neutral and bright: red above 128, with green within 11 of red and blue within 11 of green.
// (0xE6, 0xE6, 0xE6) passes; the tab's red (0xC0, 0x37, 0x37) fails, its first two channels being
// 137 apart.
bool LightGrey(const Rgb& c) {
    return c[0] > 0x80 && std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12;
}

// Counts the matching pixels in the part of `rect` that lies inside the picture. Both ends are
// inclusive, as QRect's bottom() and right() name the last row and column, and a rectangle outside
// the picture gives 0.
int PreferenceWindowsCount(const WindowPixels& pixels, const QRect& rect, const std::function<bool(const Rgb&)>& match) {
    int n = 0;
    for (int y = std::max(rect.top(), 0); y <= std::min(rect.bottom(), pixels.height() - 1); ++y) {
        for (int x = std::max(rect.left(), 0); x <= std::min(rect.right(), pixels.width() - 1); ++x) {
            n += match(pixels.rgb(x, y));
        }
    }
    return n;
}

// A widget's rectangle in its window.
QRect PreferenceWindowsInWindow(QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

// A plain pane that appends its index to a shared log when it is told to store, so the test can
// check which panes were stored, how often and in what order. The log is held by bare pointer and
// must outlive the panes.
class CountingPane : public PreferenceBaseViewController {
public:
    CountingPane(int index, std::vector<int>* log) : index_(index), log_(log) {
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x21, 0x21, 0x21));
        setPalette(p);
        // A plain QWidget subclass does not paint its palette's window colour by itself; without
        // this the colour set above would not show.
        setAutoFillBackground(true);
        resize(700, 560);
    }
    void storeSetting() override { log_->push_back(index_); }

private:
    int index_;
    std::vector<int>* log_;
};

QPixmap Swatch(QColor colour) {
    QPixmap p(24, 24);
    p.fill(colour);
    return p;
}

// Adds a polling grab to the X fixture. The tests keep the picture that met the condition and do
// their further counts on it, so those counts all describe one moment.
class WindowsTest : public XScreenTest {
protected:
    // The pixels of `widget`'s window once `ready` holds for them (bounded wait; a failure if never).
    std::unique_ptr<WindowPixels> GrabWhen(QWidget* widget, const std::function<bool(const WindowPixels&)>& ready,
                                           const char* what) {
        // Whichever widget is passed, its whole window is grabbed, which is what makes rectangles
        // from PreferenceWindowsInWindow fit the picture.
        QWidget* window = widget->window();
        std::unique_ptr<WindowPixels> shot;
        // Events are processed between tries so the window can paint. On a timeout the failure is
        // recorded without ending the test, and the last picture is returned, so the caller's
        // counts still run on something.
        const bool seen = QTest::qWaitFor(
            [&] {
                XSync(x, kXlibFalse);
                shot = std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(),
                                                      window->height());
                return shot->valid() && ready(*shot);
            },
            15000);
        EXPECT_TRUE(seen) << "the window never showed " << what;
        return shot;
    }
};

// Gives the hardware manager a private world: its own data folder, its own ffmpeg program and its
// own folder of render nodes, so that the outcome does not depend on the graphics hardware of the
// machine running the test.
class PreferencesOnScreen : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        std::filesystem::create_directories(dir / "nodes");
        // A render-node file that is no device: ffmpeg runs and its hardware encoders cannot open.
        std::ofstream(dir / "nodes/renderD128") << "";
        // Debian's ffmpeg, each run half a second late, so a screen grab can meet the test running.
        const std::string tool = dir / "ffmpeg";
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before it is made executable and run. `exec` with "$@" passes the arguments through
        // unchanged and hands ffmpeg's own exit status back to the manager.
        std::ofstream(tool) << "#!/bin/sh\nsleep 0.5\nexec /usr/bin/ffmpeg \"$@\"\n";
        ::chmod(tool.c_str(), 0755);
        manager.setFfmpegProgramForTesting(tool);
        manager.setRenderNodeFolderForTesting(dir / "nodes");
    }
    // The order of these members matters. The folder must exist before the variable that points
    // into it, and the variable must be set before the manager is constructed. They are destroyed
    // in reverse, so the manager goes while its folder is still there.
    ScratchDir dir;
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").c_str()};
    HardwareAccelManager manager;
};

}  // namespace

TEST_F(PreferencesOnScreen, OpensOnTheFirstPaneMovesTheTabRunsTheHardwareTestAndStoresEveryPane) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/ffmpeg"));
    // The data folder is new, so no earlier result is found and the pane has a test to run.
    ASSERT_FALSE(manager.detected());
    std::vector<int> stored;
    std::vector<PWKPreferenceObject> preferences;
    const char* titles[] = {"General", "Folder", "Editor", "GPU Setting"};
    HADPreferenceViewController* had = nullptr;
    for (int i = 0; i < 4; ++i) {
        auto* pane = new CountingPane(i, &stored);
        // Only the fourth pane holds the real hardware view, filling it with no margins. The view
        // is a child of the counting pane, so storing is still logged under index 3.
        if (i == 3) {
            HADPreferenceViewController::Options options;
            options.manager = &manager;
            had = new HADPreferenceViewController(options, pane);
            auto* layout = new QVBoxLayout(pane);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(had);
        }
        preferences.emplace_back(Swatch(QColor(0x60, 0x60, 0x60)), Swatch(QColor(0xE6, 0xE6, 0xE6)),
                                 QString::fromLatin1(titles[i]), pane);
    }
    QWidget main;
    main.setGeometry(0, 0, 1400, 900);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    PWKPreferenceWindowController window(std::move(preferences), &main);

    bool scripted = false;
    // Nothing runs the event loop between here and showWindow, so this script starts inside the
    // window's modal loop and drives it from there.
    QTimer::singleShot(0, &window, [&] {
        // A failed ASSERT returns only from this lambda. The guard cancels the window on every way
        // out, as otherwise the modal loop would go on and showWindow would not return. `scripted`
        // records that the script was entered at all.
        auto finish = qScopeGuard([&] {
            scripted = true;
            window.cancel();
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(QApplication::activeModalWidget(), &window) << "modal: the program's quit waits";
        const QRect row0 = PreferenceWindowsInWindow(window.viewForRow(0));
        const QRect row3 = PreferenceWindowsInWindow(window.viewForRow(3));
        // Recognises the tab by two single pixels: the pane's dark grey at the middle of the row
        // and red at its left edge. Both are needed to call the row selected.
        auto tabAt = [](const WindowPixels& p, const QRect& row) {
            return PreferenceWindowsNear(p.rgb(row.center().x(), row.center().y()), QColor(0x21, 0x21, 0x21), 3) &&
                   PreferenceWindowsNear(p.rgb(row.left(), row.center().y()), QColor(0xC0, 0x37, 0x37), 3);
        };
        auto shot = GrabWhen(&window, [&](const WindowPixels& p) { return tabAt(p, row0); }, "the first row's tab");
        EXPECT_FALSE(tabAt(*shot, row3));
        const QRect title0 = PreferenceWindowsInWindow(window.viewForRow(0)->titleLabel());
        // The wide tolerance of 40 takes in the softened edges of the letters as well as their
        // full colour.
        EXPECT_GT(PreferenceWindowsCount(*shot, title0, [](const Rgb& c) { return PreferenceWindowsNear(c, QColor(0xE6, 0xE6, 0xE6), 40); }), 10);

        // A click on "GPU Setting".
        QListWidget* list = window.preferenceList();
        // Sent to the viewport, because visualItemRect is in its coordinates and it is the
        // viewport that receives the list's mouse events.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(3)).center());
        ASSERT_EQ(window.selectedRow(), 3);
        // Waits for the tab to have arrived on the fourth row and to have left the first, so a
        // picture taken between the two is not accepted.
        shot = GrabWhen(&window, [&](const WindowPixels& p) { return tabAt(p, row3) && !tabAt(p, row0); },
                        "the tab on the fourth row");
        ASSERT_TRUE(had->isVisible());

        // The hardware test: spinners in the rows not tested yet.
        QTest::mouseClick(had->actionButton(), Qt::LeftButton);
        // The form has to reach its resting position before the cells are measured, or their
        // rectangles would be read while they are still moving.
        ASSERT_TRUE(SpinUntil([&] { return had->formScrollView()->pos() == QPoint(0, 0); }, 5000));
        HADTableView* table = had->formView();
        const int encoder = table->columnOfIdentifier(QStringLiteral("Encoder"));
        std::vector<int> untested;
        // The list is rebuilt for each picture, as results come in while it waits. Table row 0 is
        // the header, so row 1 belongs to formDatas()[0], and an allowEncode of -1 marks a row
        // with no result yet. If rows 1 and 2 are done, rows 3 to 6 must each show at least 4
        // light grey pixels, and the list ends as {3, 4, 5, 6}. If no row is left untested the
        // condition cannot hold, so the picture has to be caught while the test runs.
        shot = GrabWhen(&window, [&](const WindowPixels& p) {
            untested.clear();
            for (int row = 1; row <= 6; ++row) {
                if (had->formDatas()[static_cast<size_t>(row - 1)].allowEncode != -1) {
                    continue;
                }
                QWidget* cell = table->cellWidget(row, encoder);
                if (cell == nullptr || PreferenceWindowsCount(p, PreferenceWindowsInWindow(cell), LightGrey) < 4) {
                    return false;
                }
                untested.push_back(row);
            }
            return !untested.empty();
        }, "spinners in the untested rows");
        EXPECT_FALSE(untested.empty());
        // Checked right after the grab: the run is still going, and the button that started it
        // cannot start a second one.
        EXPECT_TRUE(had->isTestRunning());
        EXPECT_FALSE(had->actionButton()->isEnabled());

        // The end: the summary with the non-support mark in both GPU groups, support in the CPU ones.
        ASSERT_TRUE(SpinUntil([&] { return !had->isTestRunning() && had->showsSummary() &&
                                           had->nextStepView()->pos() == QPoint(0, 0); }, 60000));
        // The mark colours come from the icon helper itself, so the test follows a change of
        // colour there; the tolerance of 12 admits slightly blended pixels.
        auto red = [](const Rgb& c) { return PreferenceWindowsNear(c, HADTableIconHelper::nonSupportColor(), 12); };
        auto green = [](const Rgb& c) { return PreferenceWindowsNear(c, HADTableIconHelper::supportColor(), 12); };
        using G = HADPreferenceViewController;
        // Waits on one GPU group and one CPU group only. The loops below then check all four
        // groups on this same picture.
        shot = GrabWhen(&window, [&](const WindowPixels& p) {
            return PreferenceWindowsCount(p, PreferenceWindowsInWindow(had->group(G::kH264).stateView), red) > 20 &&
                   PreferenceWindowsCount(p, PreferenceWindowsInWindow(had->group(G::kH265CPU).stateView), green) > 20;
        }, "the result marks");
        // With an empty file as the render node, neither GPU encoder can open: the mark must be
        // red with no green pixel at all, and there is no largest size to report.
        for (auto gpu : {G::kH264, G::kH265}) {
            EXPECT_GT(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(had->group(gpu).stateView), red), 20);
            EXPECT_EQ(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(had->group(gpu).stateView), green), 0);
            EXPECT_EQ(had->group(gpu).maxResLabel->text(), QStringLiteral("N/A"));
        }
        // The software encoders need no device, so these groups pass on any machine whose ffmpeg
        // has them, up to the 4K size.
        for (auto cpu : {G::kH264CPU, G::kH265CPU}) {
            EXPECT_GT(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(had->group(cpu).stateView), green), 20);
            EXPECT_GT(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(had->group(cpu).availableView), green), 20);
            EXPECT_EQ(had->group(cpu).maxResLabel->text(), QStringLiteral("4K (4096x2160)"));
        }
    });
    // Closes any popup that appears while the script runs, since an open popup would take the
    // clicks meant for the window.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &window, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
    watchdog.start(100);
    window.showWindow(&main);  // the real modal loop; returns when the script closed the window
    EXPECT_TRUE(scripted);
    // Each pane is stored exactly once and in order, including the second and third, which were
    // never shown. The script closes the window with cancel(), so that way out stores too.
    EXPECT_EQ(stored, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(window.pos(), PWKPreferenceWindowController::CenteredOrigin(main.geometry(), window.size()));
}

namespace {

// Flips the flag on the very item it is given and counts the calls, so the test can tell a single
// click from a doubled one and see the change through the cell's own item.
class RecordingNewsStore : public NewsFavoriteStore {
public:
    void markItemAsFavorite(LAdvertisment& item) override {
        item.isFavorite = !item.isFavorite;
        ++calls;
    }
    int calls = 0;
};

using NewsRowsOnScreen = WindowsTest;

}  // namespace

TEST_F(NewsRowsOnScreen, RowsFollowThePointerAndTheSelectionAndShowTheirTags) {
    // Declared before the list so that it is destroyed after it: the rows inside the list keep a
    // pointer to it.
    RecordingNewsStore store;
    QListWidget list;
    list.setGeometry(100, 100, 380, 260);
    // Without a frame the viewport starts at the list's own corner.
    list.setFrameShape(QFrame::NoFrame);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    std::vector<VEADTableRowView*> rows;
    for (int i = 0; i < 2; ++i) {
        auto item = std::make_shared<LAdvertisment>();
        item->ID = QString::number(i);
        item->adHeadline = QStringLiteral("WWWW headline %1").arg(i);
        item->adSubheadline = QStringLiteral("second line");
        item->cate = {QStringLiteral("news"), QStringLiteral("ads")};
        auto* row = new VEADTableRowView(&store);
        row->placeInList(&list, new QListWidgetItem(&list));
        // The cell is filled after the row has been placed in the list, and the tests below read
        // the row back through this same cell.
        row->cellView()->setupCellViewWithItem(item);
        rows.push_back(row);
    }
    // Start with no row selected and the pointer on neither of them, because selection and
    // hovering both turn a title white.
    list.clearSelection();
    QTest::mouseMove(list.viewport(), QPoint(370, 250));  // below the rows
    auto whiteText = [](const Rgb& c) { return c[0] > 0xF0 && c[1] > 0xF0 && c[2] > 0xF0; };
    // Reads one pixel 4 in from the row's top left corner, clear of the text. The tolerance of 2
    // keeps the plain 0x24 (36) well apart from the selected 0x39 (57).
    auto background = [&](const WindowPixels& p, VEADTableRowView* row, QColor want) {
        const QRect r = PreferenceWindowsInWindow(row);
        return PreferenceWindowsNear(p.rgb(r.left() + 4, r.top() + 4), want, 2);
    };
    // The picture is not kept; the wait itself is the check. It shows that the first title is not
    // white to begin with, so white found later comes from the pointer or the selection.
    GrabWhen(&list, [&](const WindowPixels& p) {
        return background(p, rows[0], QColor(0x24, 0x24, 0x24)) && PreferenceWindowsCount(p, PreferenceWindowsInWindow(rows[0]->cellView()->titleLabel()), whiteText) == 0;
    }, "two plain rows");

    // The pointer over the second row whitens its title.
    QTest::mouseMove(list.viewport(), rows[1]->mapTo(list.viewport(), QPoint(200, 50)));
    // The row must have noticed the pointer before its pixels are judged; otherwise a slow enter
    // event would look like a drawing failure.
    ASSERT_TRUE(SpinUntil([&] { return rows[1]->mouseInside(); }, 5000));
    auto shot = GrabWhen(&list, [&](const WindowPixels& p) {
        return PreferenceWindowsCount(p, PreferenceWindowsInWindow(rows[1]->cellView()->titleLabel()), whiteText) > 10;
    }, "the hovered title in white");
    EXPECT_EQ(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(rows[0]->cellView()->titleLabel()), whiteText), 0);
    // Its tags: "Event" in orange at the right, "Upgrade" in green left of it.
    const QList<QLabel*> tags = rows[1]->cellView()->tagLabels();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_GT(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(tags[0]), [](const Rgb& c) { return PreferenceWindowsNear(c, QColor(0xF0, 0xA0, 0x39), 3); }), 20);
    EXPECT_GT(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(tags[1]), [](const Rgb& c) { return PreferenceWindowsNear(c, QColor(0x25, 0x9E, 0x43), 3); }), 20);

    // A click selects the first row: lighter, with its arrow; the pointer leaving keeps its title white.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rows[0]->mapTo(list.viewport(), QPoint(200, 30)));
    // The pointer is taken away again after the click, so a title that stays white is white
    // because of the selection and not because of hovering.
    QTest::mouseMove(list.viewport(), QPoint(370, 250));
    ASSERT_TRUE(SpinUntil([&] { return rows[0]->isSelected() && !rows[0]->mouseInside(); }, 5000));
    // Waits for the whole change at once: the first row lighter, the second plain again and its
    // title no longer white.
    shot = GrabWhen(&list, [&](const WindowPixels& p) {
        return background(p, rows[0], QColor(0x39, 0x39, 0x39)) && background(p, rows[1], QColor(0x24, 0x24, 0x24)) &&
               PreferenceWindowsCount(p, PreferenceWindowsInWindow(rows[1]->cellView()->titleLabel()), whiteText) == 0;
    }, "the selected first row");
    EXPECT_GT(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(rows[0]->cellView()->titleLabel()), whiteText), 10);
    auto light = [](const Rgb& c) { return c[0] > 0xC0 && c[1] > 0xC0 && c[2] > 0xC0; };
    // The arrow is small, so more than 3 light pixels are enough. The second row's arrow area must
    // have none, which ties the arrow to the selection.
    EXPECT_GT(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(rows[0]->cellView()->goRightIcon()), light), 3);
    EXPECT_EQ(PreferenceWindowsCount(*shot, PreferenceWindowsInWindow(rows[1]->cellView()->goRightIcon()), light), 0);

    // The favourite button of the second row.
    QTest::mouseClick(rows[1]->cellView()->favButton(), Qt::LeftButton);
    EXPECT_EQ(store.calls, 1);
    EXPECT_TRUE(rows[1]->cellView()->ad()->isFavorite);
}

namespace {

// The debug window and the encode overrides are shared by the whole process, so this fixture
// clears the overrides both before and after the test and deletes the window at the end, leaving
// neither for a later test.
class DebugCommandOnScreen : public SpineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << WindowEnvironment::why();
        SpineFixture::SetUp();
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
        ResetDebugEncodeOverrides();
    }
    void TearDown() override {
        ResetDebugEncodeOverrides();
        delete sharedDebugWindow();
        // The display is still null if SetUp stopped early, and TearDown runs in that case too.
        if (x_ != nullptr) {
            XCloseDisplay(x_);
        }
        SpineFixture::TearDown();
    }
    ::Display* x_ = nullptr;
};

}  // namespace

TEST_F(DebugCommandOnScreen, TheDebugCommandShowsItsWindowWhichRefusesTextThatIsNotANumber) {
    ASSERT_TRUE(LaunchToWindow());
    QWidget* main = delegate->videoEditorController();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QAction* command = delegate->menuAction(QStringLiteral("onAppTestAction"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(delegate->validateMenuItem(command));
    command->trigger();
    DebugPreferenceWindowController* window = sharedDebugWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Triggering the command again while the window is up must bring back the same window, not
    // make a second.
    command->trigger();
    EXPECT_EQ(sharedDebugWindow(), window) << "one window per process";

    window->qualityMinField()->clear();
    QTest::keyClicks(window->qualityMinField(), QStringLiteral("x"));
    QTest::mouseClick(window->setButton(), Qt::LeftButton);
    ScratchDir settings;
    // The profile reads from an empty scratch folder, so no stored setting can influence the
    // value. The same object is asked again after the second Set, which shows that overrides are
    // looked up on each call and not when the profile is made.
    CEncodeProfle profile(settings.path());
    profile.setQuality(3);
    // 15 is what quality 3 gives with no override in force. After the limits 5 and 30 are accepted
    // below, the same quality gives 8, so an "x" that had been taken in any form would show here.
    EXPECT_EQ(profile.crfForQuality(nullptr, nullptr), "15") << "nothing applied";
    const QRect message = PreferenceWindowsInWindow(window->messageLabel());
    auto red = [](const std::array<int, 3>& c) { return c[0] > 0xB0 && c[1] < 0x70 && c[2] < 0x70; };
    // The message is painted some time after the click, so the window is grabbed afresh on each
    // try. An invalid grab ends the loop with a count of 0 and the wait simply goes on.
    bool seen = QTest::qWaitFor([&] {
        XSync(x_, kXlibFalse);
        WindowPixels p(x_, static_cast<Window>(window->winId()), window->width(), window->height());
        int n = 0;
        for (int yy = message.top(); p.valid() && yy <= message.bottom(); ++yy) {
            for (int xx = message.left(); xx <= message.right(); ++xx) {
                n += red(p.rgb(xx, yy));
            }
        }
        return n > 10;
    }, 10000);
    EXPECT_TRUE(seen) << "the refusal in red in the window";

    // keyClicks adds to the text already in the field: without clearing it, the refused "x" would
    // stay and the field would read "x5".
    window->qualityMinField()->clear();
    QTest::keyClicks(window->qualityMinField(), QStringLiteral("5"));
    window->qualityMaxField()->clear();
    QTest::keyClicks(window->qualityMaxField(), QStringLiteral("30"));
    QTest::mouseClick(window->setButton(), Qt::LeftButton);
    int qmin = 0;
    int qmax = 0;
    // The limits typed in the window come back through the two pointers, and the value is now
    // worked out from them. The earlier call passed null for both, which is allowed when only the
    // value is wanted.
    EXPECT_EQ(profile.crfForQuality(&qmin, &qmax), "8");
    EXPECT_EQ(qmin, 5);
    EXPECT_EQ(qmax, 30);
    // An accepted Set must also take away the refusal left by the first attempt.
    EXPECT_TRUE(window->messageLabel()->text().isEmpty());
}
