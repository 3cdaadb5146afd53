#pragma once
// What the play-head and timeline-area tests share: a recording ruler (10 ms per point), scroll
// view, table, pointer and header column standing in for the timeline views, an editor-view host
// with real seek bar and labels, scripted timers and menus, and a fixture with the real engine
// behind the bridge: a main timeline over a generated 2 s clip, its timeline wrapper (recording
// mirrors) and the main preview player on EGL.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/DeferredUserDataPool.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "controls/MainProgressSilder.h"
#include "gl/EglGLDevice.h"
#include "gl/GlTestSupport.h"
#include "TimelineViewStandIns.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorTimelineArea.h"
#include "support/QuietPlayerDelegate.h"
#include "ui/bridge/BridgeMediaSupport.h"
#include "ui/bridge/TimelineRecorders.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"

namespace shelltest {

class RecordingFullScreen : public EditorFullScreenDisplay {
public:
    void setFullScreenMax(double max, double min, double value, double frameRate) override {
        calls.push_back({max, min, value, frameRate});
    }
    std::vector<std::array<double, 4>> calls;
};

// Timers that run when the test says, menus that the test answers, modifiers the test holds.
struct ScriptedServices {
    struct Task {
        int ms;
        std::function<void()> run;
    };
    EditorServices make() {
        EditorServices services;
        services.schedule = [this](int ms, std::function<void()> task) {
            tasks.push_back({ms, std::move(task)});
        };
        services.chooseFromMenu = [this](QMenu& menu, QWidget* widget, const QPoint& pos) -> QAction* {
            menus.push_back({});
            for (QAction* action : menu.actions()) {
                menus.back().push_back(action->isSeparator()
                                           ? std::string("-")
                                           : action->text().toStdString() +
                                                 (action->isEnabled() ? "" : " (disabled)"));
            }
            menuPositions.push_back(pos);
            menuWidgets.push_back(widget);
            for (QAction* action : menu.actions()) {
                if (!action->isSeparator() && action->data().toInt() == choose) {
                    return action;
                }
            }
            return nullptr;
        };
        services.keyboardModifiers = [this] { return modifiers; };
        return services;
    }
    // Runs the oldest pending task; its delay, or -1 when none was pending.
    int runNext() {
        if (tasks.empty()) {
            return -1;
        }
        Task task = std::move(tasks.front());
        tasks.pop_front();
        task.run();
        return task.ms;
    }
    // Delays of the pending tasks.
    std::vector<int> pending() const {
        std::vector<int> out;
        for (const Task& task : tasks) {
            out.push_back(task.ms);
        }
        return out;
    }

    std::deque<Task> tasks;
    int choose = 0;  // the item (tag) the next menus answer with; 0: none
    std::vector<std::vector<std::string>> menus;
    std::vector<QPoint> menuPositions;
    std::vector<QWidget*> menuWidgets;
    Qt::KeyboardModifiers modifiers;
};

// The editor view as the tests play it: real seek bar and labels, recorded playback calls. It is
// the timeline wrapper's agent and answers positions through the timeline area, as the editor view
// does.
class TestEditorHost : public EditorViewHost, public TimelineWrapperAgent {
public:
    MediaPlayerWrapper* currPlayer() override { return player; }
    int macState() const override { return state; }
    void setMacState(int s) override { state = s; }
    double playStartPos() const override { return startPos; }
    void setPlayStartPos(double ms) override { startPos = ms; }
    double cursorLocation() const override { return cursor; }
    void setCursorLocation(double pos) override {
        cursor = pos;
        if (area != nullptr) {
            area->applyCursorLocation(pos);
        }
    }
    TimelineWrapper* timelineController() override { return timeline; }
    EditorFullScreenDisplay* previewView() override { return &fullScreen; }
    MainProgressSilder* progressSlider() override { return &slider; }
    QLabel* playerTimeLabel() override { return &timeLabel; }
    QLabel* playerDurLabel() override { return &durLabel; }
    QLabel* timelineDurationLabel() override { return &durationLabel; }
    double quickFrameRate() const override { return rate; }
    void letWindowLoseFirstResponse() override { ++loseFirstResponse; }
    void startPlayTimelineHelper(double ms, bool isTimelinePlayer) override {
        played.push_back({ms, isTimelinePlayer});
    }
    void pausePlayback() override {
        ++pauses;
        if (state == 1) {
            if (player != nullptr) {
                player->pause();
            }
            state = 2;
        }
    }
    void callPlayCellEnd() override { ++cellEnds; }
    void setScaleSliderValue(double percent) override { scaleSlider.push_back(percent); }

    std::optional<double> timelineTimeForPosition(TimelineWrapper*, double position) override {
        return area != nullptr ? area->timeForPosition(position) : std::nullopt;
    }

    MediaPlayerWrapper* player = nullptr;
    TimelineWrapper* timeline = nullptr;
    EditorTimelineArea* area = nullptr;
    int state = 0;
    double startPos = 0.0;
    double cursor = 0.0;
    double rate = 25.0;
    RecordingFullScreen fullScreen;
    MainProgressSilder slider;
    QLabel timeLabel;
    QLabel durLabel;
    QLabel durationLabel;
    int loseFirstResponse = 0;
    std::vector<std::pair<double, bool>> played;
    int pauses = 0;
    int cellEnds = 0;
    std::vector<double> scaleSlider;
};

// A player delegate that only keeps the player's reported times.
class TimeRecordingDelegate : public QuietPlayerDelegate {
public:
    void onTimeChanged3(MediaPlayerWrapper*, double current, double) override { times.push_back(current); }
    std::vector<double> times;
};

// The editor's timeline half and play-head over the real engine: a 2 s generated clip at 0 on the
// main video track, the timeline wrapper with recording mirrors and the main preview player.
class EditorFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folder = new fwtest::TempFolder(); }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        InstallMainThreadDispatcher();
        ASSERT_TRUE(clip.Build(folder->Path(), 2.0));
        wrapper = std::make_unique<TimelineWrapper>(clip.timeline.get(), nullptr);
        wrapper->setAgent(&host);
        host.timeline = wrapper.get();
        area = std::make_unique<EditorTimelineArea>(host, services.make());
        host.area = area.get();
        playHead = std::make_unique<EditorPlayHead>(host, *area, services.make());
        scroll = std::make_unique<TableScrollView>(table);
        area->setTimelineViews({scroll.get(), &ruler, &pointer, &table, &header});
        dataChanges = NotificationCenter::defaultCenter().observe(
            QString::fromLatin1(TimelineWrapper::kTimelineDataDidChanged), &observer,
            [this](QObject*, const QVariantMap& info) { area->onTimelineDataDidChanged(info); });

        player = MediaPlayerWrapper::initMainPlayer(nullptr, &playerDelegate, PlayerEngineContext{},
                                                    clip.timeline.get());
        ASSERT_NE(player->mainDevice(), nullptr);
        EglGLDevice* device = player->mainDevice()->getDisplayDevice();
        ASSERT_NE(device, nullptr);
        ViewFrameState frame;
        frame.width = 160;
        frame.height = 120;
        device->setFrame(frame);
        player->setTimelineMedia(clip.timeline.get(), nullptr);
        host.player = player.get();
        area->setupRulerView();
        area->setupTimelineTable();
    }
    void TearDown() override {
        QObject::disconnect(dataChanges);
        host.player = nullptr;
        if (player != nullptr) {
            player->stop();
            player->prepareRemove();
            player.reset();
        }
        playHead.reset();
        area.reset();
        if (wrapper != nullptr) {
            wrapper->setAgent(nullptr);
        }
        wrapper.reset();
        DeferredUserDataPool::instance().setClock(nullptr);
        QCoreApplication::processEvents();
        RemoveMainThreadDispatcher();
    }

    // Lets the engine's events reach the GUI thread.
    static void Drain() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    // Runs every pending task of `delay` ms (and those they schedule with it).
    void RunTasks(int delay) {
        std::deque<ScriptedServices::Task> keep;
        while (!services.tasks.empty()) {
            ScriptedServices::Task task = std::move(services.tasks.front());
            services.tasks.pop_front();
            if (task.ms == delay) {
                task.run();
            } else {
                keep.push_back(std::move(task));
            }
        }
        services.tasks = std::move(keep);
    }
    double PlayHeadTime() const { return wrapper->pointerCurrentTime(); }

    static fwtest::TempFolder* folder;
    RecordingMirrorFactory factory;
    bridgetest::ClipTimeline clip;
    std::unique_ptr<TimelineWrapper> wrapper;
    ScriptedServices services;
    TestEditorHost host;
    RecordingRuler ruler;
    RecordingPointer pointer;
    RecordingTable table;
    RecordingHeaderColumn header;
    std::unique_ptr<TableScrollView> scroll;
    std::unique_ptr<EditorTimelineArea> area;
    std::unique_ptr<EditorPlayHead> playHead;
    TimeRecordingDelegate playerDelegate;
    std::shared_ptr<MediaPlayerWrapper> player;
    QObject observer;
    QMetaObject::Connection dataChanges;
};

inline fwtest::TempFolder* EditorFixture::folder = nullptr;

}  // namespace shelltest
