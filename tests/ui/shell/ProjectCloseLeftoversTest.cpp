// What a closed project leaves in the program (the real application delegate, main window, editor
// table, bridge and engine, with a row of real clips): after Close no clip view and no mirror of the
// project's tracks and clips is alive, and a second project opened, shown and closed leaves exactly
// the objects the first left (counted by class, widgets and every other object alike), so nothing
// of a closed project stays connected for the next one to pay for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "SpineClips.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/TimelineTrackWrapper.h"

// Qt's hooks for tools that follow objects: a function called as each object is made and as each
// goes (the slots' places are part of Qt's exported table and have not changed since it came).
extern "C" Q_CORE_EXPORT quintptr qtHookData[];

namespace {

constexpr int kAddObjectHook = 3;
constexpr int kRemoveObjectHook = 4;

// Every object made while it is installed, by class when read (but the thread pool's threads).
class ObjectCensus {
public:
    ObjectCensus() {
        Self() = this;
        qtHookData[kAddObjectHook] = reinterpret_cast<quintptr>(&Added);
        qtHookData[kRemoveObjectHook] = reinterpret_cast<quintptr>(&Removed);
    }
    ~ObjectCensus() {
        qtHookData[kAddObjectHook] = 0;
        qtHookData[kRemoveObjectHook] = 0;
        Self() = nullptr;
    }
    ObjectCensus(const ObjectCensus&) = delete;
    ObjectCensus& operator=(const ObjectCensus&) = delete;

    std::map<std::string, int> byClass() {
        std::map<std::string, int> count;
        std::lock_guard<std::mutex> guard(lock_);
        for (const QObject* object : live_) {
            const std::string name = object->metaObject()->className();
            // The thread pool's threads (and their event loops) come and go with its load.
            if (name.rfind("QThread", 0) != 0 && name.rfind("QEventDispatcher", 0) != 0) {
                ++count[name];
            }
        }
        return count;
    }

private:
    static ObjectCensus*& Self() {
        static ObjectCensus* self = nullptr;
        return self;
    }
    static void Added(QObject* object) {
        if (ObjectCensus* self = Self()) {
            std::lock_guard<std::mutex> guard(self->lock_);
            self->live_.insert(object);
        }
    }
    static void Removed(QObject* object) {
        if (ObjectCensus* self = Self()) {
            std::lock_guard<std::mutex> guard(self->lock_);
            self->live_.erase(object);
        }
    }
    std::mutex lock_;
    std::unordered_set<const QObject*> live_;
};

std::map<std::string, int> WidgetsByClass() {
    std::map<std::string, int> count;
    for (const QWidget* widget : QApplication::allWidgets()) {
        ++count[widget->metaObject()->className()];
    }
    return count;
}

int ClipViews() {
    int n = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        n += qobject_cast<LTimelineClipView*>(widget) != nullptr ? 1 : 0;
    }
    return n;
}

// The classes whose counts differ, with both counts, for a failure's message.
std::string Differences(const std::map<std::string, int>& first, const std::map<std::string, int>& second) {
    std::ostringstream out;
    std::map<std::string, std::pair<int, int>> both;
    for (const auto& [name, n] : first) {
        both[name].first = n;
    }
    for (const auto& [name, n] : second) {
        both[name].second = n;
    }
    for (const auto& [name, counts] : both) {
        if (counts.first != counts.second) {
            out << name << ": " << counts.first << " -> " << counts.second << "; ";
        }
    }
    return out.str();
}

class ProjectCloseLeftoversTest : public SpineClipsFixture {
protected:
    LTimelineTableView* Table() {
        VE2ViewController* view = delegate->videoEditorController()->videoEditorView();
        EditorTimelineWidgets* widgets = view != nullptr ? view->timelineWidgets() : nullptr;
        return widgets != nullptr ? widgets->table() : nullptr;
    }
    // The project's clips put on the main row and shown in the editor's table, every one of them
    // with its view; the mirrors of its tracks and clips, to watch them go.
    void FillAndShow(const std::shared_ptr<ILibraryNode>& video, int clips) {
        ASSERT_TRUE(Put(LibraryNodeList(static_cast<size_t>(clips), video), 0, 0.0));
        delegate->videoEditorController()->videoEditorView()->projectLoader()->reloadTimelineDataAndUI();
        IdleApp();
        LTimelineTableView* table = Table();
        ASSERT_NE(table, nullptr);
        const std::vector<BlockBase*> blocks = Blocks(0);
        ASSERT_GE(blocks.size(), static_cast<size_t>(clips));
        ASSERT_TRUE(SpinUntil([&] { return table->timelineClipViewForObj(blocks.back()) != nullptr; }, 30000));
        // Selected, as a person's clicks leave it: the inspector and the selection's watchers made.
        table->selectAll();
        IdleApp();
        table->deselectClipsExcept(std::nullopt);
        IdleApp();
        EXPECT_GE(ClipViews(), clips);
        mirrors.clear();
        for (const auto& track : app()->timeline()->tracks()) {
            mirrors.push_back(track);
            if (auto* row = dynamic_cast<TimelineTrackWrapper*>(track.get())) {
                for (const auto& clip : row->resClips()) {
                    mirrors.push_back(clip);
                }
            }
        }
        EXPECT_GT(mirrors.size(), static_cast<size_t>(clips));
    }
    // Saved (no question on Close) and closed; nothing of it is left alive.
    void SaveAndClose() {
        ASSERT_TRUE(app()->saveProject(true));
        IdleApp();
        app()->closeProject();
        IdleApp();
        // The timers and slides under way when it closed run out (a second of animation at most).
        SpinUntil([] { return false; }, 1500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        IdleApp();
        EXPECT_FALSE(app()->hasProject());
        EXPECT_EQ(ClipViews(), 0) << "clip views of the closed project";
        EXPECT_TRUE(app()->timeline()->tracks().empty());
        size_t alive = 0;
        for (const std::weak_ptr<void>& mirror : mirrors) {
            alive += mirror.expired() ? 0 : 1;
        }
        EXPECT_EQ(alive, 0u) << "mirrors of the closed project's tracks and clips still held";
    }
    std::string NewProject(const std::string& name) {
        const std::string work = scratch / "work";
        std::filesystem::create_directories(work);
        EXPECT_TRUE(app()->newProject({{"name", QString::fromStdString(name)}, {"path", QString::fromStdString(work)},
                                       {"framerate", 25}}));
        IdleApp();
        return work;
    }

    std::vector<std::weak_ptr<void>> mirrors;
};

TEST_F(ProjectCloseLeftoversTest, ASecondProjectClosedLeavesWhatTheFirstLeft) {
    ObjectCensus census;
    AppDelegate::Options options = Options();
    options.timers = nullptr;
    ASSERT_NO_FATAL_FAILURE(Ready(std::move(options)));
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController()->isVisible(); }, 30000));
    std::shared_ptr<ILibraryNode> video = Import("video.mp4", MakeVideoClip);
    ASSERT_TRUE(video);
    constexpr int kClips = 120;

    // The first project: what the program makes once, on first use (the inspector's panels), stays.
    ASSERT_NO_FATAL_FAILURE(FillAndShow(video, kClips));
    video.reset();  // the library's node, held here only to put it on the row
    ASSERT_NO_FATAL_FAILURE(SaveAndClose());
    const std::map<std::string, int> widgetsAfterFirst = WidgetsByClass();
    const std::map<std::string, int> objectsAfterFirst = census.byClass();

    // A second project, twice as long, opened, shown, selected and closed the same way.
    NewProject("Second");
    ASSERT_TRUE(app()->hasProject());
    video = Import("video.mp4", MakeVideoClip);
    ASSERT_TRUE(video);
    ASSERT_NO_FATAL_FAILURE(FillAndShow(video, 2 * kClips));
    video.reset();
    ASSERT_NO_FATAL_FAILURE(SaveAndClose());
    EXPECT_EQ(WidgetsByClass(), widgetsAfterFirst) << Differences(widgetsAfterFirst, WidgetsByClass());
    const std::map<std::string, int> objectsAfterSecond = census.byClass();
    EXPECT_EQ(objectsAfterSecond, objectsAfterFirst) << Differences(objectsAfterFirst, objectsAfterSecond);
}

}  // namespace
