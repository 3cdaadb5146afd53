// The waveform view: its rules (press modes, beat looks, menu enabling) as tables, and the real view
// over a real manager and a lavfi clip: the drawing probed in a grab, the selection and play-head
// setters, snap places, Ctrl+wheel zoom, mouse selection and the context menu's commands.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <map>
#include <tuple>

#include "AudioEditorFixture.h"
#include "audioeditor/AudioEditorWaveView.h"
#include "controls/MenuRunner.h"

using namespace aetest;
using fwtest::TempFolder;
using waverules::PressMode;

namespace {

// Notes every item's state when a menu pops up and triggers the one titled `choose`.
class PickingMenus : public MenuRunner {
public:
    void popUp(QMenu& menu, QWidget*, QPoint) override {
        ++opened;
        states.clear();
        for (QAction* item : menu.actions()) {
            if (!item->isSeparator()) {
                states[item->text().toStdString()] = item->isEnabled();
            }
        }
        for (QAction* item : menu.actions()) {
            if (item->text().toStdString() == choose && item->isEnabled()) {
                item->trigger();
                break;
            }
        }
    }
    std::map<std::string, bool> states;
    std::string choose;
    int opened = 0;
};

// Records what the view tells its window.
struct WaveViewRecordingDelegate : AudioEditorWaveViewDelete {
    void audioEditorWaveViewSelectRange(AudioEditorWaveView*, LRange s, bool seek) override {
        selections.emplace_back(s, seek);
    }
    void audioEditorWaveViewPointerLocChange(AudioEditorWaveView*, double x) override { clicks.push_back(x); }
    void audioEditorWaveViewNewCustomMark(AudioEditorWaveView*, double x) override { newMarks.push_back(x); }
    void audioEditorWaveViewScaleChanged(AudioEditorWaveView*, double factor) override { factors.push_back(factor); }
    std::vector<std::pair<LRange, bool>> selections;
    std::vector<double> clicks, newMarks, factors;
};

class WaveViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        tone_ = folder_->File("tone.wav");
        ASSERT_TRUE(MakeSteppedTone(tone_, 3.0, {0.25, 0.0, 0.9}));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        loaded = std::make_unique<LoadedManager>(tone_, 0.0, 0.0);
        ASSERT_TRUE(loaded->ok());
        view = std::make_unique<AudioEditorWaveView>();
        view->resize(620, 49 + 2 * 272 + 20);
        view->setWaveManager(loaded->manager);
        view->setDelegate(&delegate);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Three seconds over 600 points.
        view->rulerView()->fitSizeToDuration(3000.0);
        view->calculateFrame();
        view->reloadWaveForm(true);
        previous = InstallMenuRunner(&menus);
    }
    void TearDown() override {
        InstallMenuRunner(previous);
        view.reset();
        loaded.reset();
    }
    double X(double seconds) const { return view->rulerView()->posFromMsec(seconds * 1000.0); }
    QPoint ViewportAt(double seconds, double y) const {
        return QPoint(static_cast<int>(std::lround(X(seconds) - view->horizontalScrollBar()->value())),
                      static_cast<int>(y));
    }
    QImage Grab() { return view->viewport()->grab().toImage(); }

    static TempFolder* folder_;
    static std::string tone_;
    std::unique_ptr<LoadedManager> loaded;
    std::unique_ptr<AudioEditorWaveView> view;
    WaveViewRecordingDelegate delegate;
    PickingMenus menus;
    MenuRunner* previous = nullptr;
};
TempFolder* WaveViewTest::folder_ = nullptr;
std::string WaveViewTest::tone_;

bool RgbWithin(QRgb c, QRgb want, int tolerance) {
    return std::abs(qRed(c) - qRed(want)) <= tolerance && std::abs(qGreen(c) - qGreen(want)) <= tolerance &&
           std::abs(qBlue(c) - qBlue(want)) <= tolerance;
}

// The highest and lowest rows of column x of the image holding a colour near `rgb`.
std::pair<int, int> StrokeSpan(const QImage& image, int x, int top, int bottom, QRgb rgb) {
    int first = -1;
    int last = -1;
    for (int y = top; y < bottom; ++y) {
        if (RgbWithin(image.pixel(x, y), rgb, 40)) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return {first, last};
}

}  // namespace

TEST(WaveViewRules, PressModes) {
    struct Case {
        bool custom;
        bool analysis;
        int clicks;
        double x;
        PressMode mode;
        double anchor;
    };
    // The selection runs from 100 to 200 points.
    const Case cases[] = {
        {true, true, 1, 150, PressMode::CustomMarkDrag, 150},        // a custom mark wins
        {true, false, 2, 150, PressMode::CustomMarkDoubleClick, 150},
        {true, false, 3, 150, PressMode::CustomMarkDrag, 150},       // a triple click is a click
        {false, true, 1, 150, PressMode::AnalysisMarkDrag, 150},
        {false, true, 2, 150, PressMode::AnalysisMarkDoubleClick, 150},
        {false, false, 1, 102.5, PressMode::EdgeResize, 200},        // near the start: anchored at the end
        {false, false, 1, 197.5, PressMode::EdgeResize, 100},        // near the end: anchored at the start
        {false, false, 1, 202.6, PressMode::NewSelection, 202.6},
        {false, false, 2, 97.4, PressMode::NewSelection, 97.4},
    };
    for (const Case& c : cases) {
        double anchor = -1;
        EXPECT_EQ(c.mode, waverules::ChoosePressMode(c.custom, c.analysis, c.clicks, c.x, 100, 200, &anchor)) << c.x;
        EXPECT_DOUBLE_EQ(c.anchor, anchor) << c.x;
    }
    // A selection of length 0: its two edges coincide.
    double anchor = -1;
    EXPECT_EQ(PressMode::EdgeResize, waverules::ChoosePressMode(false, false, 1, 51, 50, 50, &anchor));
    EXPECT_DOUBLE_EQ(50, anchor);
}

TEST(WaveViewRules, BeatsCountOnlyBeatsAndRedEveryStepFromTheOffset) {
    // Twelve beats with an onset among them.
    std::vector<int> kinds(12, 1);
    kinds.insert(kinds.begin() + 3, 2);
    const std::vector<waverules::BeatLook> looks = waverules::BeatLooks(kinds, 1, 4, true);
    std::vector<int> red, drawnBeats;
    int beat = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != 1) {
            EXPECT_TRUE(looks[i].drawn);
            continue;
        }
        if (looks[i].red) {
            red.push_back(beat);
        }
        if (looks[i].drawn) {
            drawnBeats.push_back(beat);
        }
        ++beat;
    }
    EXPECT_EQ((std::vector<int>{1, 5, 9}), red);
    EXPECT_EQ(red, drawnBeats);  // the grey ones are hidden
    // Shown in grey without onlyPointBeat; a step of 0 makes one red beat.
    const std::vector<waverules::BeatLook> all = waverules::BeatLooks(std::vector<int>(5, 1), 2, 0, false);
    int reds = 0;
    for (const auto& look : all) {
        EXPECT_TRUE(look.drawn);
        reds += look.red ? 1 : 0;
    }
    EXPECT_EQ(1, reds);
    EXPECT_TRUE(all[2].red);
}

TEST(WaveViewRules, MenuItemsEnableByTheSelectionTheClipboardAndTheMarks) {
    struct Case {
        int tag;
        double length;
        bool copied;
        bool markInside;
        bool enabled;
    };
    const Case cases[] = {
        {0, 0, false, false, true},  {1, 0, true, true, false},    {1, 0.5, false, false, true},
        {2, 0, false, false, false}, {2, 0.5, false, false, true}, {3, 0.5, false, false, false},
        {3, 0, true, false, true},   {4, 0, false, false, true},   {5, 0.5, false, false, false},
        {5, 0, false, true, true},   {6, 0, false, false, false},  {6, -1, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.enabled, waverules::MenuItemEnabled(c.tag, c.length, c.copied, c.markInside)) << c.tag << " " << c.length;
    }
}

// The selection's shading: within the dirty rectangle, ending where the audio ends, nothing when a
// point wide or less.
TEST(WaveViewRules, SelectionShadeEndsWithTheAudio) {
    const QRectF all(0, 0, 1000, 600);
    struct Case {
        const char* what;
        double start, width, audioEnd;
        QRectF dirty;
        QRectF shade;
    };
    const Case cases[] = {
        {"inside the audio", 100, 200, 900, all, QRectF(100, 0, 200, 500)},
        {"reaching past the end", 600, 400, 750, all, QRectF(600, 0, 150, 500)},
        {"starting past the end", 800, 100, 750, all, QRectF()},
        {"a point within the audio", 749.5, 300, 750, all, QRectF()},
        {"cut by the dirty rectangle", 100, 700, 750, QRectF(200, 100, 100, 50), QRectF(200, 100, 100, 50)},
        {"one point wide", 100, 1, 900, all, QRectF()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(waverules::SelectionShade(c.start, c.width, 500, c.audioEnd, c.dirty), c.shade) << c.what;
    }
}

TEST_F(WaveViewTest, RowsShowEachSecondsLevelAroundTheMiddleLine) {
    ASSERT_EQ(2u, view->waveGraphicData().size());
    const QImage image = Grab();
    const QRgb stroke = qRgb(0x47, 0x81, 0xbc);
    for (int row = 0; row < 2; ++row) {
        const int top = row * 272;
        SCOPED_TRACE(row);
        for (const auto& [seconds, half] : std::vector<std::pair<double, int>>{{0.5, 34}, {2.5, 122}}) {
            // Away from the steps, every 50 columns.
            for (double t = seconds - 0.3; t <= seconds + 0.3; t += 0.25) {
                const auto [first, last] = StrokeSpan(image, ViewportAt(t, 0).x(), top, top + 272, stroke);
                ASSERT_GE(first, 0) << t;
                EXPECT_NEAR(top + 136 - half, first, 3) << t;
                EXPECT_NEAR(top + 136 + half, last, 3) << t;
            }
        }
        // The silent second is a flat line on the middle.
        const auto [first, last] = StrokeSpan(image, ViewportAt(1.5, 0).x(), top, top + 272, stroke);
        EXPECT_NEAR(top + 136, first, 1);
        EXPECT_NEAR(top + 136, last, 1);
    }
}

TEST_F(WaveViewTest, SelectionHighlightNeedsMoreThanAMillisecondAndMoreThanAPoint) {
    const QPoint inside = ViewportAt(1.5, 60);
    const QRgb background = Grab().pixel(inside);
    EXPECT_TRUE(RgbWithin(background, qRgb(0x1a, 0x1a, 0x1a), 2));
    view->setSelectedRangeInSecond(LMakeRange(1.5, 0.001));
    EXPECT_TRUE(RgbWithin(Grab().pixel(inside), background, 1));
    view->setSelectedRangeInSecond(LMakeRange(1.0, 1.0));
    const QImage selected = Grab();
    EXPECT_FALSE(RgbWithin(selected.pixel(inside), background, 3));
    // The stroke inside the selection takes the selection's colour.
    const auto [first, last] = StrokeSpan(selected, ViewportAt(1.5, 0).x(), 0, 272, qRgb(0x40, 0xc5, 0xa1));
    EXPECT_NEAR(136, first, 2);
    (void)last;
}

TEST_F(WaveViewTest, ARangePastTheEndIsCutAndMovesThePlayHeadOnlyFromPoints) {
    view->setTimeInSecond(0.5);
    view->setSelectedRangeInSecond(LMakeRange(2.0, 5.0));
    EXPECT_DOUBLE_EQ(1.0, view->selectedRange().length);
    EXPECT_DOUBLE_EQ(X(0.5), view->rulerView()->markerLocation());
    view->setSelectedRangeInLocation(LMakeRange(X(2.0), X(5.0)));
    EXPECT_NEAR(2.0, view->selectedRange().location, 0.01);
    EXPECT_NEAR(1.0, view->selectedRange().length, 0.01);
    EXPECT_DOUBLE_EQ(X(3.0), view->rulerView()->markerLocation());
    // Times beyond the audio stop at its ends.
    view->setTimeInSecond(-1.0);
    EXPECT_DOUBLE_EQ(0.0, view->rulerView()->markerLocation());
}

TEST_F(WaveViewTest, SnapPlacesAreTheEndsThenTheMarks) {
    ASSERT_TRUE(loaded->manager->insertCustomMarkAtTimes({2.0, 1.0}));
    const auto places = view->autoSnapLocations();
    ASSERT_EQ(4u, places.size());
    EXPECT_DOUBLE_EQ(0.0, places[0].first);
    EXPECT_DOUBLE_EQ(3.0, places[1].second);
    EXPECT_DOUBLE_EQ(X(3.0), places[1].first);
    EXPECT_DOUBLE_EQ(2.0, places[2].second);
    EXPECT_DOUBLE_EQ(1.0, places[3].second);
}

TEST_F(WaveViewTest, ControlWheelWithoutPhaseStepsTheZoomByOneAndAHalf) {
    LTimelineRulerView* ruler = view->rulerView();
    ruler->setScalePercent(50.0, false);
    const QPointF at(100, 100);
    for (const auto& [delta, expected] : std::vector<std::pair<int, double>>{{120, 51.5}, {-120, 50.0}}) {
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        EXPECT_NEAR(expected, ruler->scalePercent(), 1e-6);
    }
    // A plain wheel scrolls instead.
    QWheelEvent plain(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &plain);
    EXPECT_NEAR(50.0, ruler->scalePercent(), 1e-6);
}

TEST_F(WaveViewTest, LockedViewDrawsTheHatchAndIgnoresPresses) {
    const QImage before = Grab();
    view->setEditable(false);
    const QImage locked = Grab();
    // Hatch lines cross a row of the silent second's upper part every 15 points.
    std::vector<int> lines;
    for (int x = ViewportAt(1.1, 0).x(); x < ViewportAt(1.1, 0).x() + 70; ++x) {
        if (locked.pixel(x, 40) != before.pixel(x, 40) && (lines.empty() || x - lines.back() > 2)) {
            lines.push_back(x);
        }
    }
    ASSERT_GE(lines.size(), 4u);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NEAR(15, lines[i] - lines[i - 1], 1);
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, ViewportAt(2.0, 100));
    EXPECT_TRUE(delegate.selections.empty());
    view->setEditable(true);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, ViewportAt(2.0, 100));
    ASSERT_EQ(1u, delegate.selections.size());
    EXPECT_TRUE(delegate.selections[0].second);  // the press seeks
    EXPECT_EQ(1u, delegate.clicks.size());
}

TEST_F(WaveViewTest, DraggingSelectsAndClampsToTheDocument) {
    QWidget* vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, ViewportAt(1.0, 100));
    QMouseEvent move(QEvent::MouseMove, ViewportAt(2.0, 100), vp->mapToGlobal(ViewportAt(2.0, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    EXPECT_NEAR(1.0, view->selectedRange().location, 0.01);
    EXPECT_NEAR(1.0, view->selectedRange().length, 0.01);
    // Past the right edge: clamped to the audio's end.
    const QPoint beyond(vp->width() + 200, 100);
    QMouseEvent far(QEvent::MouseMove, beyond, vp->mapToGlobal(beyond), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &far);
    EXPECT_NEAR(2.0, view->selectedRange().length, 0.01);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, beyond);
    EXPECT_FALSE(delegate.selections.back().second);
    EXPECT_TRUE(delegate.clicks.empty());  // a drag is no click
}

TEST_F(WaveViewTest, ContextMenuPlaysCutsAndPastesTheSelection) {
    // A drag from 1 s to 2 s, then the menu's Cut.
    QWidget* vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, ViewportAt(1.0, 100));
    QMouseEvent move(QEvent::MouseMove, ViewportAt(2.0, 100), vp->mapToGlobal(ViewportAt(2.0, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, ViewportAt(2.0, 100));
    menus.choose = "Cut";
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, ViewportAt(1.5, 100));
    ASSERT_EQ(1, menus.opened);
    EXPECT_TRUE(menus.states["Cut"]);
    EXPECT_FALSE(menus.states["Paste"]);
    EXPECT_FALSE(menus.states["Delete Marker"]);
    EXPECT_NEAR(2.0, loaded->manager->duration(), 0.01);
    // Without a selection, Paste inserts at the play-head; Copy and Delete are off.
    view->setSelectedRangeInSecond(LMakeRange(0.5, 0.0));
    view->setTimeInSecond(0.5);
    menus.choose = "Paste";
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, ViewportAt(1.0, 100));
    EXPECT_FALSE(menus.states["Copy"]);
    EXPECT_FALSE(menus.states["Delete"]);
    EXPECT_NEAR(3.0, loaded->manager->duration(), 0.01);
    // Add Marker without a selection marks the play-head; then Delete Marker over it.
    menus.choose = "Add Marker";
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, ViewportAt(1.0, 100));
    ASSERT_EQ(1u, loaded->manager->manulMarksArray().size());
    EXPECT_NEAR(0.5, loaded->manager->manulMarksArray()[0]->markTime(), 0.01);
    view->setSelectedRangeInSecond(LMakeRange(0.25, 0.5));
    menus.choose = "Delete Marker";
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, ViewportAt(1.0, 100));
    EXPECT_TRUE(loaded->manager->manulMarksArray().empty());
    // Play, then the menu offers Pause.
    menus.choose = "Play";
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, ViewportAt(1.0, 100));
    ASSERT_TRUE(SpinUntil([&] { return loaded->manager->isPlaying(); }));
    menus.choose = "Pause";
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, ViewportAt(1.0, 100));
    EXPECT_TRUE(menus.states.count("Pause"));
    ASSERT_TRUE(SpinUntil([&] { return loaded->manager->audioState() == 2; }));
}

TEST_F(WaveViewTest, OneChannelAnalysisMarksSitInsideTheRowAndAreHittable) {
    // Only the first channel's data: one row.
    std::vector<WaveChannelPath> one = loaded->manager->updateDataStart(0.0, 3.0, 600);
    one.resize(1);
    view->setWaveGraphicData(one);
    view->appendBeatMarks(ConvertVectorToMarkInfos({1.0f}, 1));
    EXPECT_DOUBLE_EQ(272.0 - 4.5, view->beatMarkY(1, true));
    EXPECT_NE(nullptr, view->draggedMark(QPointF(X(1.0), 272.0 - 4.5)));
    EXPECT_EQ(nullptr, view->draggedMark(QPointF(X(1.0), 272.0)));
    const QImage image = Grab();
    EXPECT_TRUE(RgbWithin(image.pixel(ViewportAt(1.0, 0).x(), 268), qRgb(0xff, 0x00, 0x00), 60));
    // A scale index beyond the rows is ignored.
    view->updateWaveViewScaleValue(0.5, 3);
    EXPECT_EQ(1u, view->tempScaleArray().size());
}

TEST_F(WaveViewTest, CountedBeatsAreRedTheOthersHiddenButStillHittable) {
    // Twelve beats every 0.2 s from 0.2 s on the boundary between the two rows.
    std::vector<float> times;
    for (int i = 1; i <= 12; ++i) {
        times.push_back(0.2f * static_cast<float>(i));
    }
    view->appendBeatMarks(ConvertVectorToMarkInfos(times, 1));
    loaded->manager->setDisplayOffset(1);
    loaded->manager->setDisplayInterset(4);
    loaded->manager->setOnlyPointBeat(true);
    const QImage image = Grab();
    const int y = 272;
    for (int i = 0; i < 12; ++i) {
        const bool red = i == 1 || i == 5 || i == 9;
        const QRgb pixel = image.pixel(ViewportAt(times[i], 0).x(), y);
        EXPECT_EQ(red, RgbWithin(pixel, qRgb(0xff, 0, 0), 60)) << "beat " << i;
        EXPECT_EQ(red, view->beatMarks()[i]->display()) << "beat " << i;
    }
    // A hidden beat is still found under the pointer.
    EXPECT_EQ(view->beatMarks()[2], view->draggedMark(QPointF(X(times[2]), 272.0)));
    // Without onlyPointBeat the others show in grey.
    loaded->manager->setOnlyPointBeat(false);
    const QImage all = Grab();
    EXPECT_TRUE(RgbWithin(all.pixel(ViewportAt(times[2], 0).x(), y), qRgb(0xb3, 0xb3, 0xb3), 40));
}

TEST_F(WaveViewTest, DoubleClickOnAnAnalysisMarkAsksForACustomMarkThere) {
    view->appendBeatMarks(ConvertVectorToMarkInfos({1.0f}, 1));
    const QPoint at = ViewportAt(1.0, 272);
    // As a window system delivers a double click: press, release, double-click press, release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(delegate.newMarks.empty());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(1u, delegate.newMarks.size());
    EXPECT_NEAR(X(1.0), delegate.newMarks[0], 0.5);
    // Both clicks placed the play-head on the mark, not on the pointer.
    ASSERT_EQ(2u, delegate.clicks.size());
    EXPECT_NEAR(X(1.0), delegate.clicks[1], 0.5);
}

TEST(WaveViewLoading, PressesBeforeTheAudioHasLoadedDoNothing) {
    TempFolder folder;
    // Two minutes take the loader long enough that the press comes first.
    const std::string media = folder.File("slow.wav");
    ASSERT_TRUE(MakeSteppedTone(media, 120.0, {0.5}));
    auto clip = std::make_shared<TestClip>(media, 0.0, 0.0);
    std::shared_ptr<LWaveManager> manager = LWaveManager::create(clip, 0.0, 0);
    AudioEditorWaveView view;
    WaveViewRecordingDelegate delegate;
    view.resize(400, 300);
    view.setWaveManager(manager);
    view.setDelegate(&delegate);
    ASSERT_FALSE(manager->loaded());  // no event loop turn yet: the result has not arrived
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 100));
    EXPECT_TRUE(delegate.selections.empty());
    EXPECT_TRUE(delegate.clicks.empty());
    view.setDelegate(nullptr);
    manager->cancelLoadAudio();
}

TEST_F(WaveViewTest, AWheelGestureKeepsCountingPastTheRulersLimit) {
    LTimelineRulerView* ruler = view->rulerView();
    ruler->setScalePercent(98.5, false);
    const QPointF at(100, 100);
    const auto send = [&](Qt::ScrollPhase phase, int delta) {
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(0, delta), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, phase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    };
    send(Qt::ScrollBegin, 0);
    send(Qt::ScrollUpdate, 10);
    send(Qt::ScrollUpdate, 10);  // remembered 101.5, the ruler stops at 100
    EXPECT_NEAR(100.0, ruler->scalePercent(), 1e-6);
    send(Qt::ScrollUpdate, -10);  // back to 100: the ruler stays
    EXPECT_NEAR(100.0, ruler->scalePercent(), 1e-6);
    send(Qt::ScrollUpdate, -10);
    EXPECT_NEAR(98.5, ruler->scalePercent(), 1e-6);
    // A mostly horizontal step does not zoom.
    QWheelEvent sideways(at, view->viewport()->mapToGlobal(at), QPoint(20, 5), QPoint(20, 5), Qt::NoButton,
                         Qt::ControlModifier, Qt::ScrollUpdate, false);
    QApplication::sendEvent(view->viewport(), &sideways);
    EXPECT_NEAR(98.5, ruler->scalePercent(), 1e-6);
    send(Qt::ScrollEnd, 0);
    EXPECT_NEAR(98.5, ruler->scalePercent(), 1e-6);
}

TEST_F(WaveViewTest, PinchZoomsByOnePercentPerStepAboutThePlayHeadAndRedrawsAtTheNewZoom) {
    LTimelineRulerView* ruler = view->rulerView();
    QScrollBar* scroll = view->horizontalScrollBar();
    const double fitted = ruler->scalePercent();
    view->setTimeInSecond(1.5);
    const double headOnScreen = ruler->markerLocation() - scroll->value();
    const QPointF at(ViewportAt(2.5, 150));  // fingers away from the play-head: it is the still point
    const auto pinch = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  view->viewport()->mapToGlobal(at), value, QPointF());
        QApplication::sendEvent(view->viewport(), &event);
    };
    delegate.factors.clear();
    pinch(Qt::BeginNativeGesture, 0.0);
    EXPECT_NEAR(fitted, ruler->scalePercent(), 1e-9);  // beginning changes nothing
    // The size of a step does not matter, only its sign.
    const std::vector<std::pair<double, double>> steps = {
        {0.01, 1.0}, {0.4, 2.0}, {0.02, 3.0}, {0.3, 4.0}, {0.05, 5.0}, {-0.2, 4.0}};
    for (const auto& [value, above] : steps) {
        pinch(Qt::ZoomNativeGesture, value);
        EXPECT_NEAR(fitted + above, ruler->scalePercent(), 1e-6) << value;
        // The play-head keeps its place on the screen and its time.
        EXPECT_NEAR(headOnScreen, ruler->markerLocation() - scroll->value(), 1.0) << value;
        EXPECT_NEAR(1500.0, ruler->msecFromPos(ruler->markerLocation()), 5.0) << value;
    }
    // The window heard of every step with the ruler's factor.
    ASSERT_GE(delegate.factors.size(), steps.size());
    EXPECT_DOUBLE_EQ(ruler->unitConversionFactor(), delegate.factors.back());
    pinch(Qt::EndNativeGesture, 0.0);
    EXPECT_NEAR(fitted + 4.0, ruler->scalePercent(), 1e-6);
    EXPECT_GT(ruler->posFromMsec(3000.0), 620.0);  // zoomed in past the view's width

    // The columns were fetched again for the visible span at the new zoom, one per point.
    const std::vector<WaveChannelPath>& data = view->waveGraphicData();
    ASSERT_EQ(2u, data.size());
    EXPECT_NEAR(ruler->msecFromPos(scroll->value()) / 1000.0, data[0].start, 0.01);
    EXPECT_NEAR(view->viewport()->width() / ruler->unitConversionFactor() / 1000.0, data[0].duration, 0.02);
    // The grab shows each second's level where the ruler now puts it.
    const QImage image = Grab();
    const QRgb stroke = qRgb(0x47, 0x81, 0xbc);
    for (const auto& [seconds, half] : std::vector<std::pair<double, int>>{{0.85, 34}, {1.3, 0}, {1.8, 0}, {2.2, 122}}) {
        const int x = ViewportAt(seconds, 0).x();
        ASSERT_TRUE(x >= 0 && x < image.width() - 20) << seconds;
        const auto [first, last] = StrokeSpan(image, x, 0, 272, stroke);
        ASSERT_GE(first, 0) << seconds;
        EXPECT_NEAR(136 - half, first, 3) << seconds;
        EXPECT_NEAR(136 + half, last, 3) << seconds;
    }
    // Other gestures leave the zoom alone.
    pinch(Qt::RotateNativeGesture, 15.0);
    EXPECT_NEAR(fitted + 4.0, ruler->scalePercent(), 1e-6);
}

TEST_F(WaveViewTest, APinchKeepsCountingPastTheRulersLimit) {
    LTimelineRulerView* ruler = view->rulerView();
    ruler->setScalePercent(99.0, false);
    const QPointF at(100, 100);
    const auto pinch = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  view->viewport()->mapToGlobal(at), value, QPointF());
        QApplication::sendEvent(view->viewport(), &event);
    };
    pinch(Qt::BeginNativeGesture, 0.0);
    for (const auto& [value, expected] : std::vector<std::pair<double, double>>{
             {0.1, 100.0}, {0.1, 100.0}, {0.1, 100.0}, {-0.1, 100.0}, {-0.1, 100.0}, {-0.1, 99.0}}) {
        pinch(Qt::ZoomNativeGesture, value);  // remembered 100, 101, 102, 101, 100, 99
        EXPECT_NEAR(expected, ruler->scalePercent(), 1e-6) << value;
    }
    pinch(Qt::EndNativeGesture, 0.0);
    EXPECT_NEAR(99.0, ruler->scalePercent(), 1e-6);
}

TEST_F(WaveViewTest, AChannelsVolumeScalesItsStrokesAndAChannelSwitchedOffIsGrey) {
    const QRgb stroke = qRgb(0x47, 0x81, 0xbc);
    const int x = ViewportAt(2.5, 0).x();
    // Half the volume on the top row: half the stroke, around the same middle line.
    view->updateWaveViewScaleValue(0.5, 0);
    QImage image = Grab();
    auto [first, last] = StrokeSpan(image, x, 0, 272, stroke);
    EXPECT_NEAR(136 - 61, first, 3);
    EXPECT_NEAR(136 + 61, last, 3);
    std::tie(first, last) = StrokeSpan(image, x, 272, 544, stroke);
    EXPECT_NEAR(272 + 136 - 122, first, 3);  // the other row keeps its own scale
    EXPECT_NEAR(272 + 136 + 122, last, 3);

    // Scaled to 1.5 points or less the row is one thin flat line on the middle (half a point wide,
    // so fainter than a stroke), whatever the audio there.
    view->updateWaveViewScaleValue(1.5 / 272.0, 0);
    image = Grab();
    for (const double t : {0.5, 1.5, 2.5}) {
        for (int y = 100; y < 172; ++y) {
            const QRgb c = image.pixel(ViewportAt(t, 0).x(), y);
            if (y == 136) {
                EXPECT_GT(qBlue(c), qRed(c) + 40) << t;  // the line, bluish
            } else {
                EXPECT_TRUE(RgbWithin(c, qRgb(0x1a, 0x1a, 0x1a), 2)) << t << " " << y;
            }
        }
    }

    // A channel switched off strokes in grey.
    view->updateWaveViewScaleValue(1.0, 0);
    ASSERT_TRUE(loaded->manager->setTrackEnabled(1, false));
    view->viewport()->update();
    image = Grab();
    std::tie(first, last) = StrokeSpan(image, x, 272, 544, stroke);
    EXPECT_LT(first, 0);  // no blue left in the row
    const QRgb grey = qRgb(0x2e, 0x2e, 0x2e);
    int greyRows = 0;
    for (int y = 272 + 136 - 110; y <= 272 + 136 + 110; ++y) {
        greyRows += RgbWithin(image.pixel(x, y), grey, 6) ? 1 : 0;
    }
    EXPECT_GT(greyRows, 200);
    std::tie(first, last) = StrokeSpan(image, x, 0, 272, stroke);
    EXPECT_NEAR(136 - 122, first, 3);  // the top row is still on
}
