#pragma once
// The editor view over the real application wrapper with the timeline library's own mirrors (track
// wrappers, clip data, bookmark wrappers), a project "Demo" with generated clips, scripted timers
// for the editor's delayed work, scripted alerts and a recording file opener.

#include <QLabel>
#include <QStringList>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "EditorOpsFixture.h"
#include "controls/MouseOverButton.h"
#include "controls/WebLinks.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorPlayback.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTrackWrapper.h"
#include "support/LibraryToTimeline.h"

namespace shelltest {

// Timers that run when the test says.
struct ScriptedTimers {
    struct Task {
        int ms;
        std::function<void()> run;
    };
    EditorServices make() {
        EditorServices services = EditorServices::standard();
        services.schedule = [this](int ms, std::function<void()> task) { tasks.push_back({ms, std::move(task)}); };
        return services;
    }
    std::vector<int> pending() const {
        std::vector<int> out;
        for (const Task& task : tasks) {
            out.push_back(task.ms);
        }
        return out;
    }
    // Runs every pending task.
    void runAll() {
        while (!tasks.empty()) {
            Task task = std::move(tasks.front());
            tasks.pop_front();
            task.run();
        }
    }
    std::deque<Task> tasks;
};

class RevealRecorder : public UrlOpener {
public:
    RevealRecorder() { SetUrlOpener(this); }
    ~RevealRecorder() override { SetUrlOpener(nullptr); }
    bool openUrl(const QUrl&) override { return false; }
    void revealFiles(const QStringList& paths) override { revealed << paths; }
    QStringList revealed;
};

class EditorCoordinationFixture : public EditorOpsFixture {
protected:
    void SetUp() override {
        InstallTimelineObjectFactory();
        InstallTimelineBookmarkMaker();
        EditorOpsFixture::SetUp();
    }
    void TearDown() override {
        EditorOpsFixture::TearDown();
        SetTimelineMirrorFactory(nullptr);
    }
    bool MakeView() {
        if (!Make()) {
            return false;
        }
        view->playback()->setServices(timers.make());
        return true;
    }
    TimelineWrapper* Timeline() const { return wrapper->timeline(); }
    // The track wrapper of row `row`.
    TimelineTrackWrapper* Track(int row) const {
        const auto tracks = Timeline()->tracks();
        return row >= 0 && static_cast<size_t>(row) < tracks.size()
                   ? dynamic_cast<TimelineTrackWrapper*>(tracks[static_cast<size_t>(row)].get())
                   : nullptr;
    }
    // The clip data of a block on any track.
    TimelineClipData* ClipOf(const BlockBase* block) const {
        for (const auto& track : Timeline()->tracks()) {
            if (auto* wrapper = dynamic_cast<TimelineTrackWrapper*>(track.get())) {
                if (TimelineClipData* clip = wrapper->clipOfBlock(block)) {
                    return clip;
                }
            }
        }
        return nullptr;
    }
    // The row of the first track of `type`, or -1.
    int RowOfType(int type) const {
        const auto tracks = Timeline()->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->type() == type) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    std::string SeekTimeText() const {
        return view->playerTimeLabel()->text().toStdString();
    }
    double LastSeek() const {
        const MediaPlayerWrapper* player = view->currentPlayer();
        return player != nullptr && player->seekRecord() != nullptr ? player->seekRecord()->time : -1.0;
    }

    // Imports `file` as a user does: "Add Medias..." from the menu of the library's add button
    // `addButton`, the file picked in the open panel; whether the library announced the finished
    // import within a minute.
    bool ImportThroughAddMedias(const std::string& file, QWidget* addButton) {
        menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, EditorLibraryPane::kAddMedias); };
        modals.answer = [&file](QDialog& dialog) { return fwtest::OpenInFilePanel(dialog, file); };
        const bool done = fwtest::ClickAddAndAwaitImport(addButton);
        Idle();
        menus.answer = nullptr;
        modals.answer = nullptr;
        return done;
    }

    ScriptedTimers timers;
    ScriptedModals modals;
    ScriptedMenus menus;
    RevealRecorder opener;
};

}  // namespace shelltest
