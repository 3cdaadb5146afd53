// Editing a long timeline. Projects of 250, 500, 1000 and 2000 clips of 7.2 s on the main track,
// with an overlay row and an audio row of a quarter as many clips each, and two more of another
// shape (1000 clips with a Fade over each of the 999 joints; 1000 clips on each of the main, overlay
// and audio rows), are written by the engine, opened through the application wrapper and shown by
// the track table with the program's row cells (the real model, bridge and timeline widgets;
// offscreen unless a display is given). Each edit is made where the window shows (the edited clip
// scrolled to the middle of the view) and timed from its command to the next painted frame of the
// window: Delete, Ripple Delete, Undo, Redo, a split at the play-head, a trim at a clip's edge, a
// move of one clip, a paste, Select All, a click on one clip after Select All, zoom in and zoom out
// (a step of the scale slider each), the slider to 0 (every clip in view) and back, and Fit. Then
// the program's own windows (the application delegate with its menus, the main window, the editor's
// table) open it as the program does: a key through the main window's event filter (the menus are
// validated before every shortcut) and a click after Select All there. Beside it, in the same run,
// the same commands on the engine's model alone (no interface watching it) and a bare repaint of the
// unchanged window: the baselines. Printed per edit: median and 95th percentile at each size, the
// growth of the 95th percentile from 250 to 2000 clips and of the 95th percentile and the median
// from 1000 to 2000 clips; the extra projects' figures beside the plain 1000; then the time to open
// the 1000-clip project to its first painted frame and the resident memory after 50 and after 500
// edits of it. Each project's window is closed at its end (its table, rows and clip views torn
// down), shown afresh and closed again as often as an edit is repeated: "Close".
// Every application runs in a fresh process of this program, one application a process (the
// engine's video-effect manager catalogues the effects and transitions into the first application
// of a process only, so a second one would open the Fade project without its Fades): one process
// writes the projects and times the model alone; then, round after round, each project is opened
// in a process of its own for the track table and in another for the main window, the sizes'
// processes interleaved and every other round in the opposite order; each row's samples are pooled
// over the rounds (FW_SCALE_PROCESSES, default 3), so that neither the machine's drift nor what an
// earlier project left in the heap falls on one size only. A row not measured reads MISSING.
// Targets: at 1000 clips, on the 999-Fade project and on the three-row project every edit and a key
// within 50 ms (p95); every edit's growth from 1000 to 2000 clips within 2.2x; the open within 5 s;
// memory after 500 edits within 10 % of memory after 50.
// The summary line: "worst p95 at 1000 clips: N ms; worst growth 1000 to 2000: R x (edit)", the growth
// the worst over every row.
// Run pinned to two cores: taskset -c 0,1 build/release/stage/bin/bench_timeline_scale [repeats [memory edits [keep]]]
// (about 9 minutes with the defaults).

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define FW_SCALE_CALLGRIND 1
#endif

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CMacApplication.h"
#include "app/NewProjectSettings.h"
#include "app/ProjectInfo.h"
#include "app/VideoEffectLoader.h"
#include "base/BuildPlace.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "library/AppNodeFactory.h"
#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "shell/AppDelegate.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/ShellWindowRegistry.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "support/BenchAppWrapper.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"
#include "support/FrameTimes.h"
#include "support/ImportedMedia.h"
#include "support/ProcessMemory.h"
#include "support/TimelineTracks.h"
#include "support/MediaFixtures.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/LTimelineTableViewDelegate.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TrackCellSupport.h"
#include "util/MainThread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kClipMs = 7200.0;
constexpr int kMediaFiles = 8;
// The sizes measured; FW_SCALE_ONLY=<clips>[,<clips>...] measures those alone (to profile one).
std::vector<int> kSizes = {250, 500, 1000, 2000};

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}


bool SpinUntil(const std::function<bool()>& done, int ms = 120000) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Counts every paint event of the application's widgets.
class PaintWatch : public QObject {
public:
    long long paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++paints;
        }
        return false;
    }
};

// The command, then the event loop until the window painted (or nothing more is to be done).
double UntilPainted(PaintWatch& watch, const std::function<void()>& command) {
    const long long before = watch.paints;
    const Clock::time_point start = Clock::now();
    command();
    // An edit that changes nothing on screen ends 30 ms after its command returned.
    const Clock::time_point returned = Clock::now();
    while (watch.paints == before && Ms(returned) < 30.0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // What the painted frame set off in the same turn (the rest of the posted work), and the
    // objects let go meanwhile, as the program's event loop deletes them at each turn (a bare
    // processEvents leaves them to the end of the process).
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return Ms(start);
}

// Under `perf record -D -1 --control fd:CTL[,ACK]`, with FW_SCALE_PROFILE naming an edit and
// FW_PERF_CTL_FD (and FW_PERF_ACK_FD) the descriptors perf listens on: samples are taken only while
// that edit runs. Under `valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no` (a
// measuring process run by itself, as the environment of Processes::run names it), with
// FW_SCALE_PROFILE alone: instructions and calls are counted only while that edit runs.
class ProfiledEdit {
public:
    ProfiledEdit() {
        const char* name = getenv("FW_SCALE_PROFILE");
        const char* ctl = getenv("FW_PERF_CTL_FD");
        if (name != nullptr && UnderCallgrind()) {
            name_ = name;
            callgrind_ = true;
        } else if (name != nullptr && ctl != nullptr) {
            name_ = name;
            ctl_ = std::atoi(ctl);
            const char* ack = getenv("FW_PERF_ACK_FD");
            ack_ = ack != nullptr ? std::atoi(ack) : -1;
        }
    }
    bool profiles(const std::string& edit) const { return (ctl_ >= 0 || callgrind_) && edit == name_; }
    void send(const char* command) const {
        if (callgrind_) {
#ifdef FW_SCALE_CALLGRIND
            if (std::string(command) == "enable") {
                CALLGRIND_START_INSTRUMENTATION;
                CALLGRIND_TOGGLE_COLLECT;
            } else {
                CALLGRIND_TOGGLE_COLLECT;
                CALLGRIND_STOP_INSTRUMENTATION;
            }
#endif
            return;
        }
        const std::string line = std::string(command) + "\n";
        if (write(ctl_, line.data(), line.size()) < 0) {
            return;
        }
        char reply[8];
        if (ack_ >= 0 && read(ack_, reply, sizeof reply) < 0) {
            return;
        }
    }

private:
    std::string name_;
    int ctl_ = -1;
    int ack_ = -1;
    bool callgrind_ = false;

    static bool UnderCallgrind() {
#ifdef FW_SCALE_CALLGRIND
        return RUNNING_ON_VALGRIND != 0;
#else
        return false;
#endif
    }
};

// ---- the projects ----

// The projects: a main row of `clips` with a quarter as many on an overlay and an audio row; the
// same 1000 clips with a Fade at each of the 999 joints; and 1000 clips on each of the three rows.
enum class Shape { Plain, Fades, ThreeRows };

struct ProjectFile {
    std::string file;
    int clips = 0;
    Shape shape = Shape::Plain;
    std::string label;  // the extra projects' column title
};

// A project's name among the figures (the same in every process).
std::string KeyOf(const ProjectFile& project) {
    return project.label.empty() ? "plain " + std::to_string(project.clips) : project.label;
}

using BenchDelegate = fwbench::BenchAppDelegate;
using fwbench::BlockAt;
using fwbench::ResidentMb;
using fwbench::TrackOf;


// Fills a timeline: `clips` on the main track end to end, a quarter as many on the overlay row
// and on the audio row, every other slot (ThreeRows: as many as on the main row, end to end; Fades:
// a Fade of one second over each joint of the main row).
bool Fill(MainTimeline* timeline, const std::vector<MediaFileResource*>& video, MediaFileResource* audio, int clips,
          Shape shape = Shape::Plain, Resource* fade = nullptr) {
    auto* main = TrackOf<VideoTrack>(timeline);
    auto* overlay = TrackOf<OverlayTrack>(timeline);
    auto* sound = TrackOf<AudioTrack>(timeline);
    if (main == nullptr || overlay == nullptr || sound == nullptr) {
        return false;
    }
    timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
    for (int i = 0; i < clips; ++i) {
        auto* block = new MediaFileBlock(video[static_cast<size_t>(i) % video.size()]);
        block->InitAttribute();
        if (!main->AddBlock(block, i * kClipMs)) {
            return false;
        }
    }
    main->PackBlocks();
    const bool rows = shape == Shape::ThreeRows;
    for (int i = 0; i < (rows ? clips : clips / 4); ++i) {
        const double at = (rows ? 1.0 : 2.0) * i * kClipMs;
        auto* block = new MediaFileBlock(video[static_cast<size_t>(i) % video.size()]);
        block->InitAttribute();
        overlay->AddBlock(block, at);
        auto* voice = new MediaFileBlock(audio);
        voice->InitAttribute();
        sound->AddBlock(voice, at);
    }
    if (shape == Shape::Fades) {
        if (fade == nullptr) {
            return false;
        }
        for (int i = 0; i + 1 < main->GetChildCount(); ++i) {
            auto* from = dynamic_cast<AbleVideoTrackBlock*>(main->GetChild(i));
            auto* to = dynamic_cast<AbleVideoTrackBlock*>(main->GetChild(i + 1));
            auto* next = dynamic_cast<BlockBase*>(main->GetChild(i + 1));
            auto* transition = new TransitionBlock(fade);
            if (from == nullptr || to == nullptr || next == nullptr || !transition->InitAttribute()) {
                delete transition;
                return false;
            }
            transition->SetDuration(1000.0);
            transition->SetStart(next->GetStart() - 500.0);
            from->SetOutTransition(transition);
            to->SetInTransition(transition);
            main->AddTransition(transition);
        }
    }
    timeline->ResetUndoHistory();
    return true;
}

// The clips on screen of a project of that shape.
size_t ExpectedClips(const ProjectFile& project) {
    const size_t main = static_cast<size_t>(project.clips);
    return project.shape == Shape::ThreeRows ? 3 * main : main + 2 * (main / 4);
}

// The library's Fade among the transitions the engine loaded, or null.
Resource* FadeOf(CMacApplication& app) {
    for (Resource* resource : app.GetTransitionList(false)) {
        if (resource->GetTitle() == "Fade" || resource->GetTitle() == "FADE") {
            return resource;
        }
    }
    return nullptr;
}

// ---- the edits ----

// The window's own floor, beside the edits that have no model command (zoom, Fit): the table's view
// repainted with nothing changed. Not an edit, so not among the worst.
const std::string kBareRepaint = "(bare repaint)";
// The main window's own (the application delegate's menus and event filter, the editor's table and
// its property pane), measured in a second phase over the program's windows.
const std::string kKeyPress = "Key (main window)";
const std::string kMainClick = "Click after Sel. All";
// The window's teardown when the project is closed (its table, rows and clip views), the window shown
// afresh before each: in the growths, not among the edits held to the per-edit target.
const std::string kClose = "Close (window)";
const std::vector<std::string> kEdits = {"Delete", "Ripple Delete", "Undo", "Redo", "Split at play-head",
                                         "Trim at an edge", "Move one clip", "Paste", "Select All",
                                         "Click after Select", "Zoom in", "Zoom out", "Zoom slider to 0",
                                         "Zoom slider back", "Fit", kKeyPress, kMainClick, kClose, kBareRepaint};

using Samples = std::map<std::string, std::vector<double>>;

// Not a row: one mark a paste that made nothing (a project over the media limit refuses it), so that
// the table says which Paste figures time a refusal.
const std::string kPasteRefused = "(paste refused)";


// The model alone: the same commands on the engine's timeline with nothing watching it.
Samples ModelEdits(MainTimeline* timeline, int repeats) {
    Samples out;
    auto* main = TrackOf<VideoTrack>(timeline);
    auto* overlay = TrackOf<OverlayTrack>(timeline);
    const auto timed = [&out](const std::string& name, const std::function<void()>& command) {
        const Clock::time_point start = Clock::now();
        command();
        out[name].push_back(Ms(start));
    };
    const auto selectOnly = [timeline](BlockBase* block) {
        timeline->UnselectAll();
        if (block != nullptr) {
            block->SetStatusFlag(GIS_SELECTED);
            timeline->AddSelectedBlock(block);
        }
    };
    for (int r = 0; r < repeats; ++r) {
        const int middle = main->GetChildCount() / 2 + r;
        selectOnly(BlockAt(main, middle));
        timed("Delete", [&] { timeline->Delete(); });
        timed("Undo", [&] { timeline->Undo(); });
        timed("Redo", [&] { timeline->Redo(); });
        timed("Undo", [&] { timeline->Undo(); });
        BlockBase* over = BlockAt(overlay, overlay->GetChildCount() / 2);
        timed("Ripple Delete", [&] { timeline->RippleDelete(over); });
        timeline->Undo();
        BlockBase* split = BlockAt(main, middle);
        selectOnly(split);
        timeline->SetPointerPosition(split->GetStart() + split->GetDuration() / 2);
        timed("Split at play-head", [&] { timeline->Clip(); });
        timeline->Undo();
        BlockBase* trimmed = BlockAt(main, middle);
        timed("Trim at an edge", [&] { timeline->TrimeEnd(trimmed, -500.0); });
        timeline->Undo();
        BlockBase* moved = BlockAt(overlay, overlay->GetChildCount() / 2);
        selectOnly(moved);
        timed("Move one clip", [&] {
            std::vector<int> tracks;
            if (timeline->Drag(tracks)) {
                timeline->DragMove(moved, 1.5, moved->GetStart() + kClipMs / 2);
                timeline->DragDrop();
            }
        });
        timeline->Undo();
        selectOnly(BlockAt(main, middle));
        timeline->Copy();
        timeline->SetPointerPosition(BlockAt(main, middle)->GetStart());
        const int beforePaste = main->GetChildCount();
        timed("Paste", [&] { timeline->Paste(); });
        if (main->GetChildCount() == beforePaste) {
            out[kPasteRefused].push_back(1.0);
        } else {
            timeline->Undo();
        }
        timed("Select All", [&] { timeline->SelectAll(); });
        // A click on one clip after Select All: the rest let go, that one kept.
        BlockBase* kept = BlockAt(main, middle);
        const auto keepOne = [&] {
            timeline->UnselectAll();
            kept->SetStatusFlag(GIS_SELECTED);
        };
        timed("Click after Select", keepOne);
        timeline->SelectAll();
        timed(kMainClick, keepOne);
        timeline->UnselectAll();
    }
    return out;
}

// A press and a release at the middle of a clip view, sent to its row as the window hands them on.
void ClickOn(QWidget* clip) {
    QWidget* row = clip != nullptr ? clip->parentWidget() : nullptr;
    if (row == nullptr) {
        return;
    }
    const QPointF at = clip->geometry().center();
    const QPointF global = row->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &release);
}

// The table's delegate as the editor's: the program's row cell of each track, the track's
// height, the edit keys and menu commands to the timeline wrapper.
class TableDelegate : public LTimelineTableViewDelegate {
public:
    explicit TableDelegate(TimelineWrapper* timeline) : timeline_(timeline) {}
    TimelineTrackWrapper* track(int row) const {
        const auto tracks = timeline_->tracks();
        return row >= 0 && row < static_cast<int>(tracks.size()) ? static_cast<TimelineTrackWrapper*>(tracks[static_cast<size_t>(row)].get())
                                                                  : nullptr;
    }
    int numberOfRowsInTableView(LTimelineTableView*) override { return static_cast<int>(timeline_->tracks().size()); }
    double tableViewHeightOfRow(LTimelineTableView*, int row) override {
        TimelineTrackWrapper* t = track(row);
        return t != nullptr ? t->height() : 0.0;
    }
    QWidget* tableViewCellForRow(LTimelineTableView*, int row) override {
        TimelineTrackWrapper* t = track(row);
        return t != nullptr ? MakeTrackRowCell(t->type()) : nullptr;
    }
    void tableViewDidAddRowCell(LTimelineTableView*, QWidget* widget, int row) override {
        auto* cell = dynamic_cast<LTimelineTableCellView*>(widget);
        TimelineTrackWrapper* t = track(row);
        if (cell != nullptr && t != nullptr) {
            t->setAgent(cell);
            cell->setObjectValue(t);
            cell->createClipsView();
            cells.push_back(cell);
        }
    }
    TimelineWrapper* timelineTableViewRepresentTimeline(LTimelineTableView*) override { return timeline_; }
    void timelineTableViewSelectionChanged(LTimelineTableView*, const std::optional<TimelineClipViews>&) override {}
    void timelineTableViewDelete(LTimelineTableView*) override { timeline_->deleteClips(); }
    void handleAppMenuEvent(int) override {}
    void timelineTableViewDidChangeLocation(LTimelineTableView*, double, bool) override {}
    bool timelineTableViewCanAcceptPaste(LTimelineTableView*, QWidget*, double) override { return timeline_->canPaste(); }
    void timelineTableViewPasteAt(LTimelineTableView*, QWidget*, double) override { timeline_->doPaste(); }
    void timelineTableViewPaste(LTimelineTableView*) override { timeline_->doPaste(); }
    bool timelineTableViewCanAddMarker(LTimelineTableView*, double) override { return false; }
    void timelineTableViewUndo(LTimelineTableView*) override { timeline_->undo(); }
    void timelineTableViewRedo(LTimelineTableView*) override { timeline_->redo(); }
    void timelineTableViewCopy(LTimelineTableView*) override { timeline_->doCopy(); }
    void timelineTableViewCut(LTimelineTableView*) override { timeline_->doCut(); }

    std::vector<LTimelineTableCellView*> cells;

private:
    TimelineWrapper* timeline_;
};

// The opened project in a shown window: the track table over the timeline wrapper.
class Window {
public:
    explicit Window(TimelineWrapper* timeline) : timeline_(timeline), delegate_(timeline) {
        window_.resize(1600, 700);
        table_ = new LTimelineTableView(&window_);
        table_->setGeometry(0, 0, 1600, 700);
        table_->setDelegate(&delegate_);
        table_->rulerView()->setMeasurementUnits(QStringLiteral("frames"));
        table_->rulerView()->updateRulerView(2.0);
        table_->reloadData();
        table_->resetTimelineScrollRect();
        window_.show();
    }
    ~Window() {
        table_->setDelegate(nullptr);
        delete table_;
    }
    size_t clipViews() const {
        size_t n = 0;
        for (const LTimelineTableCellView* cell : delegate_.cells) {
            n += cell->clipCells().size();
        }
        return n;
    }
    LTimelineTableView* table() const { return table_; }
    TimelineTrackWrapper* track(int row) const { return delegate_.track(row); }

    // The clip data of a track's block, or null.
    TimelineClipData* clipOf(BlockBase* block) const {
        for (int row = 0; track(row) != nullptr; ++row) {
            for (const auto& clip : track(row)->resClips()) {
                if (clip->c_pointer() == block) {
                    return clip.get();
                }
            }
        }
        return nullptr;
    }

private:
    TimelineWrapper* timeline_;
    TableDelegate delegate_;
    QWidget window_;
    LTimelineTableView* table_ = nullptr;
};

// The interface's edits: each from its command to the next painted frame.
Samples WindowEdits(Window& window, TimelineWrapper* wrapper, PaintWatch& watch, int repeats) {
    Samples out;
    MainTimeline* timeline = wrapper->c_timeline();
    auto* main = TrackOf<VideoTrack>(timeline);
    auto* overlay = TrackOf<OverlayTrack>(timeline);
    LTimelineRulerView* ruler = window.table()->rulerView();
    const ProfiledEdit profiled;
    const auto timed = [&](const std::string& name, const std::function<void()>& command) {
        if (profiled.profiles(name)) {
            profiled.send("enable");
        }
        out[name].push_back(UntilPainted(watch, command));
        if (profiled.profiles(name)) {
            profiled.send("disable");
        }
    };
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto selectOnly = [&](BlockBase* block) {
        timeline->UnselectAll();
        if (block != nullptr) {
            block->SetStatusFlag(GIS_SELECTED);
            timeline->AddSelectedBlock(block);
        }
        settle();
    };
    // The edits are made where the window shows, as a person makes them: the edited clip in the
    // middle of the view.
    const auto showAt = [&](BlockBase* block) {
        if (block != nullptr) {
            const double x = ruler->posFromMsec(block->GetStart()) - window.table()->viewport()->width() / 2.0;
            window.table()->scrollPoint(QPointF(std::max(0.0, x), 0.0));
            settle();
        }
    };
    for (int r = 0; r < repeats; ++r) {
        const int middle = main->GetChildCount() / 2 + r;
        showAt(BlockAt(main, middle));
        selectOnly(BlockAt(main, middle));
        timed("Delete", [&] { wrapper->deleteClips(); });
        timed("Undo", [&] { wrapper->undo(); });
        timed("Redo", [&] { wrapper->redo(); });
        timed("Undo", [&] { wrapper->undo(); });
        BlockBase* over = BlockAt(overlay, overlay->GetChildCount() / 2);
        showAt(over);
        selectOnly(over);
        timed("Ripple Delete", [&] { wrapper->rippleDeleteClips(); });
        wrapper->undo();
        settle();
        BlockBase* split = BlockAt(main, middle);
        showAt(split);
        selectOnly(split);
        timeline->SetPointerPosition(split->GetStart() + split->GetDuration() / 2);
        timed("Split at play-head", [&] { wrapper->splitRes(false); });
        wrapper->undo();
        settle();
        TimelineClipData* trimmed = window.clipOf(BlockAt(main, middle));
        timed("Trim at an edge", [&] {
            if (trimmed != nullptr) {
                trimmed->resize(TimelineClipData::kEdgeEnd, -500.0);
            }
        });
        wrapper->undo();
        settle();
        BlockBase* moved = BlockAt(overlay, overlay->GetChildCount() / 2);
        showAt(moved);
        selectOnly(moved);
        TimelineClipData* movedClip = window.clipOf(moved);
        timed("Move one clip", [&] {
            if (movedClip != nullptr && wrapper->dragClipBegin({movedClip})) {
                wrapper->dragUpdatePoistion(1.5, moved->GetStart() + kClipMs / 2);
                wrapper->dragEnd({});
            }
        });
        wrapper->undo();
        settle();
        showAt(BlockAt(main, middle));
        selectOnly(BlockAt(main, middle));
        wrapper->doCopy();
        timeline->SetPointerPosition(BlockAt(main, middle)->GetStart());
        const int beforePaste = main->GetChildCount();
        timed("Paste", [&] { wrapper->doPaste(); });
        if (main->GetChildCount() == beforePaste) {
            out[kPasteRefused].push_back(1.0);
        } else {
            wrapper->undo();
        }
        settle();
        timed("Select All", [&] { window.table()->selectAll(); });
        // Unselected as a click on the table's empty part does it.
        window.table()->deselectClipsExcept(std::nullopt);
        selectOnly(nullptr);
        // Select All, then a click on one clip: the others let go.
        showAt(BlockAt(main, middle));
        window.table()->selectAll();
        settle();
        QWidget* clicked = window.table()->timelineClipViewForObj(BlockAt(main, middle));
        timed("Click after Select", [&] { ClickOn(clicked); });
        selectOnly(nullptr);
        // Zoom In and Zoom Out are one step of the scale slider (0 to 100); at 0 every clip is in view.
        const double scale = ruler->scalePercent();
        timed("Zoom in", [&] { ruler->setScalePercent(scale + EditorTimelineArea::kScaleStep, false); });
        timed("Zoom out", [&] { ruler->setScalePercent(scale, false); });
        timed("Zoom slider to 0", [&] { ruler->setScalePercent(0.0, false); });
        timed("Zoom slider back", [&] { ruler->setScalePercent(scale, false); });
        timed("Fit", [&] { ruler->fitSizeToDuration(wrapper->duration()); });
        ruler->setScalePercent(scale, false);
        settle();
        timed(kBareRepaint, [&] { window.table()->viewport()->update(); });
    }
    return out;
}

// The expected Fades on the opened project's main row: a project that lost them on its way in (its
// transitions not found by the application that opened it) would be measured as a plain row.
size_t ExpectedTransitions(const ProjectFile& project) {
    return project.shape == Shape::Fades ? static_cast<size_t>(project.clips - 1) : 0;
}

size_t TransitionsOnMainRow(MainTimeline* timeline) {
    auto* main = timeline != nullptr ? TrackOf<VideoTrack>(timeline) : nullptr;
    return main != nullptr ? main->GetTransitions().size() : 0;
}

// The texts the visible windows show in their text boxes (a load window's errors), for a failure's
// line; the first few hundred characters.
std::string ShownTexts() {
    std::string texts;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) {
            continue;
        }
        for (QObject* child : top->findChildren<QObject*>()) {
            const QVariant text = child->property("plainText");
            if (text.isValid() && !text.toString().isEmpty()) {
                texts += " [" + std::string(top->metaObject()->className()) + "] " + text.toString().left(300).toStdString();
            }
        }
    }
    return texts;
}

// The program's own windows: the application delegate (its menus and its event filter over every
// key), the main window and the editor's table over the project opened as the program opens one.
// A fresh start for each project, as a person opens one long project, so that what an earlier
// project left behind does not count. A key (Shift, one clip selected) through the event filter to
// the answer, and a click on one clip after Select All to the next painted frame. False, with a
// line, when the project did not open whole in the main window.
bool MainWindowEdits(const ProjectFile& project, PaintWatch& watch, int repeats, Samples& samples) {
    ShellWindowRegistry registry;  // no first-run hardware test, no pop-up windows
    AppDelegate::Options options;
    options.makeWrapper = [](AppWrapperDelegate* owner) {
        VideoEditorAppWrapper::Options wrapperOptions;
        wrapperOptions.name = "FramewickBench";
        wrapperOptions.installPrefix = FW_STAGE_DIR;
        wrapperOptions.families.videoEffects = std::make_unique<VideoEffectLoader>();
        return VideoEditorAppWrapper::create(owner, std::move(wrapperOptions));
    };
    options.registry = &registry;
    options.block = [](int) {};
    options.exit = [](int) {};
    options.popupTimer = false;
    options.showNewProjectWindow = [] {};
    auto delegate = std::make_unique<AppDelegate>(std::move(options));
    const auto shown = [&] {
        return delegate->videoEditorController() != nullptr && delegate->videoEditorController()->isVisible();
    };
    if (!delegate->applicationDidFinishLaunching() || !SpinUntil(shown)) {
        std::fprintf(stderr, "the program's main window did not come up\n");
        return false;
    }
    VideoEditorWndController* window = delegate->videoEditorController();
    window->resize(1600, 900);
    VideoEditorAppWrapper* wrapper = delegate->appWrapper();
    std::filesystem::remove(project.file + ".autosave");
    if (!delegate->openFile(QString::fromStdString(project.file)) ||
        !SpinUntil([&] { return wrapper->hasProject() && !wrapper->c_app()->IsLoading(); })) {
        std::fprintf(stderr, "the main window did not open %s\n", project.file.c_str());
        return false;
    }
    VE2ViewController* view = window->videoEditorView();
    EditorTimelineWidgets* widgets = view != nullptr ? view->timelineWidgets() : nullptr;
    LTimelineTableView* table = widgets != nullptr ? widgets->table() : nullptr;
    MainTimeline* timeline = wrapper->c_app()->GetMainTimeline();
    auto* main = TrackOf<VideoTrack>(timeline);
    const auto allShown = [&] {
        return main->GetChildCount() > 0 &&
               table->timelineClipViewForObj(BlockAt(main, main->GetChildCount() - 1)) != nullptr;
    };
    if (table == nullptr || main == nullptr || !SpinUntil(allShown, 60000)) {
        std::fprintf(stderr, "the main window shows no clips of %s (%d rows in its table); the windows show:%s\n",
                     KeyOf(project).c_str(), table != nullptr ? table->numberOfRows() : -1, ShownTexts().c_str());
        return false;
    }
    if (TransitionsOnMainRow(timeline) != ExpectedTransitions(project)) {
        std::fprintf(stderr, "the main window opened %s with %zu transitions on its main row, not %zu\n",
                     KeyOf(project).c_str(), TransitionsOnMainRow(timeline), ExpectedTransitions(project));
        return false;
    }
    SpinUntil([] { return false; }, 1500);  // the first thumbnails
    for (int r = 0; r < repeats; ++r) {
        BlockBase* block = BlockAt(main, main->GetChildCount() / 2 + r);
        const double x = table->rulerView()->posFromMsec(block->GetStart()) - table->viewport()->width() / 2.0;
        table->scrollPoint(QPointF(std::max(0.0, x), 0.0));
        timeline->UnselectAll();
        block->SetStatusFlag(GIS_SELECTED);
        SpinUntil([] { return false; }, 20);
        // A key as the window hands it on: the shortcut question (the menus' validation answers it),
        // the press and the release, and the turn of the loop after them.
        // Five keys a round: a key costs little, and its 95th percentile wants the samples.
        for (int key = 0; key < 5; ++key) {
            QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
            const Clock::time_point keyStart = Clock::now();
            QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Shift, Qt::ShiftModifier);
            QApplication::sendEvent(focus, &shortcut);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            QApplication::sendEvent(focus, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
            QApplication::sendEvent(focus, &release);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            samples[kKeyPress].push_back(Ms(keyStart));
        }
        // Select All, then a click on one clip.
        table->selectAll();
        SpinUntil([] { return false; }, 50);
        QWidget* clip = table->timelineClipViewForObj(block);
        if (clip == nullptr) {
            std::fprintf(stderr, "the main window shows no clip view for block %d of %s\n",
                         main->GetChildCount() / 2 + r, KeyOf(project).c_str());
            return false;
        }
        samples[kMainClick].push_back(UntilPainted(watch, [&] { ClickOn(clip); }));
        timeline->UnselectAll();
        SpinUntil([] { return false; }, 20);
    }
    std::printf("main window: %s measured\n", KeyOf(project).c_str());
    std::fflush(stdout);
    wrapper->closeProject();
    SpinUntil([] { return false; }, 200);
    delegate->closeWindows();
    delegate.reset();
    return true;
}

// What one process measured: the edits' samples in the window and on the model alone by project,
// the files the writer made, the opens of the 1000-clip project and the memory figures.
struct Results {
    std::map<std::string, Samples> model;
    std::map<std::string, Samples> window;
    std::map<std::string, std::string> files;
    std::vector<double> openMs;
    double memoryAfter50 = 0.0;
    double memoryAfter500 = 0.0;
};

// What a measuring process starts with: a scratch home of its own (the program's data, settings and
// log, removed when the process's work ends), the Qt application (offscreen unless a display is
// given) and, for the interface's processes, the program's services.
class ProcessStart {
public:
    ProcessStart(const std::string& name, char* argv0, bool services) : home_(fwbench::MakeScratchHome(name)) {
        if (getenv("QT_QPA_PLATFORM") == nullptr && getenv("DISPLAY") == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        argv_[0] = argv0;
        qt_ = std::make_unique<QApplication>(argc_, argv_);
        if (services) {
            InstallMainThreadDispatcher();
            InstallLibraryNodeFactory();
            InstallTimelineObjectFactory();
        }
    }
    ~ProcessStart() {
        qt_.reset();
        if (!home_.empty()) {
            std::filesystem::remove_all(home_);
        }
    }
    ProcessStart(const ProcessStart&) = delete;
    ProcessStart& operator=(const ProcessStart&) = delete;
    bool ok() const { return !home_.empty(); }
    QApplication& qt() { return *qt_; }

private:
    std::string home_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> qt_;
};

// ---- the processes' roles ----
// The engine's plug-in families are the process's own: the video-effect manager catalogues its
// effects and transitions into the first application that starts in a process and into no later
// one. So each process starts exactly one application: one writes the projects (and times the model
// alone), each other opens one project, either in the track table over the application wrapper or
// in the program's own windows.

// Writes every project of `wanted` into `folder` with the engine, and times the model alone on each.
int WriteProjects(const std::vector<ProjectFile>& wanted, const std::string& folder, int repeats, char* argv0,
                  Results& results) {
    ProcessStart start("fw_bench_scale_writer", argv0, false);
    if (!start.ok()) {
        return 1;
    }
    CMacApplication::BridgeHooks hooks;
    hooks.installPrefix = FW_STAGE_DIR;
    PluginFamilies families;
    families.videoEffects = std::make_unique<VideoEffectLoader>();
    CMacApplication app("FramewickBench", hooks, std::move(families));
    if (!app.Init(true)) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    while (app.IsLoading()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (ProjectFile project : wanted) {
        NewProjectSettings settings;
        settings.name = "Scale" + std::to_string(project.clips) +
                        (project.shape == Shape::Fades ? "Fades" : project.shape == Shape::ThreeRows ? "Rows" : "");
        settings.path = folder;
        if (!app.NewProject(settings)) {
            std::fprintf(stderr, "no new project\n");
            return 1;
        }
        app.JoinProjectThreads();
        const std::string projectFolder = app.GetProjectFolder();
        std::vector<MediaFileResource*> video;
        for (int i = 0; i < kMediaFiles; ++i) {
            const std::string path = projectFolder + "/clip" + std::to_string(i) + ".mp4";
            if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=7.2", "-c:v",
                                    "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path})) {
                std::fprintf(stderr, "ffmpeg could not make %s\n", path.c_str());
                return 1;
            }
            MediaFileResource* resource = fwbench::ImportInto(app, path, CApplication::LIST_VIDEO);
            if (resource == nullptr) {
                return 1;
            }
            video.push_back(resource);
        }
        const std::string voicePath = projectFolder + "/voice.m4a";
        if (!fwtest::MakeAudioOnly(voicePath, 7.2)) {
            std::fprintf(stderr, "ffmpeg could not make the sound\n");
            return 1;
        }
        MediaFileResource* voice = fwbench::ImportInto(app, voicePath, CApplication::LIST_AUDIO);
        if (voice == nullptr) {
            return 1;
        }
        if (!Fill(app.GetMainTimeline(), video, voice, project.clips, project.shape, FadeOf(app))) {
            std::fprintf(stderr, "the timeline was not filled (%s)\n",
                         project.shape == Shape::Fades ? "no Fade among the transitions?" : "a track is missing");
            return 1;
        }
        project.file = app.GetCurrentProject()->projectFile;
        if (!app.WriteProject(project.file)) {
            std::fprintf(stderr, "the project was not written\n");
            return 1;
        }
        results.files[KeyOf(project)] = project.file;
        results.model[KeyOf(project)] = ModelEdits(app.GetMainTimeline(), repeats);
    }
    return 0;
}

// Opens one project through the application wrapper and times the edits in the track table, the
// window's close (shown afresh before each) and, when asked, the memory over steady editing.
int MeasureWindow(const ProjectFile& project, int repeats, int memoryEdits, char* argv0, Results& results) {
    ProcessStart start("fw_bench_scale_window", argv0, true);
    if (!start.ok()) {
        return 1;
    }
    BenchDelegate delegate;
    std::unique_ptr<VideoEditorAppWrapper> wrapper = fwbench::StartAppWrapper(delegate);
    if (!wrapper) {
        return 1;
    }
    PaintWatch watch;
    start.qt().installEventFilter(&watch);
    const std::string key = KeyOf(project);
    std::filesystem::remove(project.file + ".autosave");
    const int ends = delegate.loadEnds;
    const Clock::time_point openStart = Clock::now();
    if (!wrapper->openProject(QString::fromStdString(project.file)) ||
        !SpinUntil([&] { return delegate.loadEnds > ends; }) || !delegate.loaded) {
        std::fprintf(stderr, "%s did not open\n", key.c_str());
        return 1;
    }
    TimelineWrapper* timeline = wrapper->timeline();
    if (TransitionsOnMainRow(timeline->c_timeline()) != ExpectedTransitions(project)) {
        std::fprintf(stderr, "%s opened with %zu transitions on its main row, not %zu\n", key.c_str(),
                     TransitionsOnMainRow(timeline->c_timeline()), ExpectedTransitions(project));
        return 1;
    }
    const size_t expected = ExpectedClips(project);
    size_t mirrored = 0;
    SpinUntil([&] {
        mirrored = 0;
        for (const auto& track : timeline->tracks()) {
            mirrored += static_cast<TimelineTrackWrapper*>(track.get())->resClips().size();
        }
        return mirrored >= expected;
    });
    if (mirrored < expected) {
        std::fprintf(stderr, "%s: %zu clips mirrored of %zu\n", key.c_str(), mirrored, expected);
        return 1;
    }
    double opened = 0.0;
    {
        auto window = std::make_unique<Window>(timeline);
        const long long before = watch.paints;
        SpinUntil([&] { return watch.paints > before; }, 60000);
        opened = Ms(openStart);
        if (window->clipViews() < expected) {
            std::fprintf(stderr, "%s: %zu clip views for %zu clips\n", key.c_str(), window->clipViews(), expected);
            return 1;
        }
        // The first thumbnails come in before measuring.
        SpinUntil([] { return false; }, 1500);
        results.window[key] = WindowEdits(*window, timeline, watch, repeats);
        if (project.clips == 1000 && project.shape == Shape::Plain) {
            results.openMs.push_back(opened);
        }
        if (memoryEdits > 0) {
            // Steady editing: Delete and Undo of a clip in the middle, the window painting each.
            auto* main = TrackOf<VideoTrack>(timeline->c_timeline());
            for (int edit = 1; edit <= memoryEdits; ++edit) {
                if (edit % 2 == 1) {
                    BlockBase* block = BlockAt(main, main->GetChildCount() / 2);
                    timeline->c_timeline()->UnselectAll();
                    block->SetStatusFlag(GIS_SELECTED);
                    timeline->c_timeline()->AddSelectedBlock(block);
                    UntilPainted(watch, [&] { timeline->deleteClips(); });
                } else {
                    UntilPainted(watch, [&] { timeline->undo(); });
                }
                if (edit == 50) {
                    results.memoryAfter50 = ResidentMb();
                }
            }
            SpinUntil([] { return false; }, 500);
            results.memoryAfter500 = ResidentMb();
        }
        // The window closed, then shown afresh and closed again until each close was timed as
        // often as an edit.
        const ProfiledEdit profiled;
        for (int r = 0; r < repeats; ++r) {
            if (r > 0) {
                window = std::make_unique<Window>(timeline);
                const long long shown = watch.paints;
                SpinUntil([&] { return watch.paints > shown; }, 60000);
                SpinUntil([] { return false; }, 100);
            }
            if (profiled.profiles(kClose)) {
                profiled.send("enable");
            }
            const Clock::time_point closeStart = Clock::now();
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            results.window[key][kClose].push_back(Ms(closeStart));
            if (profiled.profiles(kClose)) {
                profiled.send("disable");
            }
        }
    }
    std::printf("opened %s (%zu mirrored) to its first painted frame in %.0f ms\n", key.c_str(), mirrored, opened);
    std::fflush(stdout);
    wrapper->closeProject();
    SpinUntil([] { return false; }, 200);
    wrapper.reset();
    return 0;
}

// Opens one project in the program's own windows and times a key and a click after Select All.
int MeasureMainWindow(const ProjectFile& project, int repeats, char* argv0, Results& results) {
    ProcessStart start("fw_bench_scale_main", argv0, true);
    if (!start.ok()) {
        return 1;
    }
    PaintWatch watch;
    start.qt().installEventFilter(&watch);
    Samples samples;
    if (!MainWindowEdits(project, watch, repeats, samples)) {
        return 1;
    }
    for (auto& [name, values] : samples) {
        results.window[KeyOf(project)][name] = std::move(values);
    }
    return 0;
}

// ---- the figures between the processes ----

// The environment of a measuring process: its role, the project (its key and file), the edits of
// the memory figure, the folder the writer writes into, and the file its figures go to.
constexpr const char* kChildRole = "FW_SCALE_ROLE";
constexpr const char* kChildProject = "FW_SCALE_PROJECT";
constexpr const char* kChildFile = "FW_SCALE_FILE";
constexpr const char* kChildFolder = "FW_SCALE_FOLDER";
constexpr const char* kChildFigures = "FW_SCALE_FIGURES";

// The figures as lines of tab-separated fields: "model"/"window", the project, the edit, the samples;
// "file", the project, its path; "figure", its name, its value.
bool WriteResults(const std::string& path, const Results& results) {
    std::ofstream out(path, std::ios::trunc);
    out.precision(17);
    for (const auto& [kind, samples] : {std::pair{"model", &results.model}, std::pair{"window", &results.window}}) {
        for (const auto& [project, edits] : *samples) {
            for (const auto& [edit, values] : edits) {
                out << kind << '\t' << project << '\t' << edit;
                for (double value : values) {
                    out << '\t' << value;
                }
                out << '\n';
            }
        }
    }
    for (const auto& [project, file] : results.files) {
        out << "file\t" << project << '\t' << file << '\n';
    }
    for (double open : results.openMs) {
        out << "figure\topen\t" << open << '\n';
    }
    out << "figure\tmemory50\t" << results.memoryAfter50 << "\nfigure\tmemory500\t" << results.memoryAfter500 << '\n';
    return static_cast<bool>(out);
}

// Adds the figures of a file WriteResults wrote to `results`: samples join those of the same row
// from earlier processes; a memory figure only where it was measured.
bool ReadResults(const std::string& path, Results& results) {
    std::ifstream in(path);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        for (size_t from = 0;;) {
            const size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) {
                break;
            }
            from = tab + 1;
        }
        if (fields.size() == 3 && fields[0] == "figure") {
            const double value = std::atof(fields[2].c_str());
            if (fields[1] == "open") {
                results.openMs.push_back(value);
            } else if (value > 0.0) {
                (fields[1] == "memory50" ? results.memoryAfter50 : results.memoryAfter500) = value;
            }
        } else if (fields.size() == 3 && fields[0] == "file") {
            results.files[fields[1]] = fields[2];
        } else if (fields.size() >= 3 && (fields[0] == "model" || fields[0] == "window")) {
            std::vector<double>& values = (fields[0] == "model" ? results.model : results.window)[fields[1]][fields[2]];
            for (size_t i = 3; i < fields.size(); ++i) {
                values.push_back(std::atof(fields[i].c_str()));
            }
        } else {
            continue;
        }
        any = true;
    }
    return any;
}

// One process of this program in a role, its figures added to `results`; false, with a line, when
// it failed or reported nothing.
class Processes {
public:
    explicit Processes(std::string figures) : figures_(std::move(figures)) {
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length > 0) {
            self[length] = '\0';
            self_ = self;
        }
    }
    ~Processes() {
        if (!figures_.empty()) {
            std::filesystem::remove_all(figures_);
        }
    }
    Processes(const Processes&) = delete;
    Processes& operator=(const Processes&) = delete;
    bool ready() const { return !self_.empty() && !figures_.empty(); }

    bool run(const std::string& role, const std::vector<std::pair<const char*, std::string>>& environment,
             const std::vector<std::string>& arguments, Results& results, const std::string& what) {
        const std::string file = figures_ + "/figures.txt";
        std::filesystem::remove(file);
        std::vector<std::string> args = {self_};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::fflush(stdout);
        setenv(kChildRole, role.c_str(), 1);
        setenv(kChildFigures, file.c_str(), 1);
        for (const auto& [name, value] : environment) {
            setenv(name, value.c_str(), 1);
        }
        const bool ran = fwtest::RunTool(args);
        unsetenv(kChildRole);
        unsetenv(kChildFigures);
        for (const auto& [name, value] : environment) {
            unsetenv(name);
        }
        if (!ran || !ReadResults(file, results)) {
            std::fprintf(stderr, "the process measuring %s failed\n", what.c_str());
            return false;
        }
        return true;
    }

private:
    std::string self_;
    std::string figures_;
};

// Every project's samples pooled over `rounds` fresh processes of each kind. The writer first makes
// the projects; then each round opens every project once in the track table and once in the main
// window, each in a process of its own, the sizes' processes interleaved (1000, 2000, ..., 1000,
// 2000) and every other round in the opposite order, so that the machine's drift and the place in
// a round fall on every size alike.
bool MeasurePooled(const std::vector<ProjectFile>& projects, int repeats, int rounds, int memoryEdits,
                   const std::string& folder, Results& results) {
    Processes processes(fwbench::MakeScratchFolder("fw_bench_scale_figures_"));
    if (!processes.ready()) {
        std::fprintf(stderr, "no scratch folder for the figures, or this program's own path is unknown\n");
        return false;
    }
    if (!processes.run("write", {{kChildFolder, folder}}, {std::to_string(repeats * rounds)}, results,
                       "the projects' writing")) {
        return false;
    }
    // Every round opens the same files: a process that saved over one (a project left modified by its
    // edits) would hand the next rounds another project.
    const auto stamp = [](const std::string& file) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        const auto time = std::filesystem::last_write_time(file, error);
        return error ? std::string() : std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
    };
    std::map<std::string, std::string> written;
    for (const auto& [key, file] : results.files) {
        written[key] = stamp(file);
    }
    for (int round = 0; round < rounds; ++round) {
        std::vector<ProjectFile> order = projects;
        if (round % 2 == 1) {
            std::reverse(order.begin(), order.end());
        }
        std::printf("round %d of %d\n", round + 1, rounds);
        for (const ProjectFile& project : order) {
            const std::string key = KeyOf(project);
            const auto file = results.files.find(key);
            if (file == results.files.end()) {
                std::fprintf(stderr, "the writer made no file for %s\n", key.c_str());
                return false;
            }
            // The memory figure once, in the first round's 1000-clip process.
            const bool memory = round == 0 && project.clips == 1000 && project.shape == Shape::Plain;
            const std::vector<std::pair<const char*, std::string>> environment = {{kChildProject, key},
                                                                                   {kChildFile, file->second}};
            if (!processes.run("window", environment,
                               {std::to_string(repeats), std::to_string(memory ? memoryEdits : 0)}, results,
                               key + " in the track table, round " + std::to_string(round + 1)) ||
                !processes.run("main", environment, {std::to_string(repeats)}, results,
                               key + " in the main window, round " + std::to_string(round + 1))) {
                return false;
            }
            if (stamp(file->second) != written[key] || written[key].empty()) {
                std::fprintf(stderr, "the file of %s changed while it was measured\n", key.c_str());
                return false;
            }
        }
    }
    return true;
}

// A row's figure at one project: its samples' median and p95, or nothing when none were taken.
struct Figure {
    bool measured = false;
    fwbench::FrameStats stats;
    size_t samples = 0;
};

Figure FigureOf(std::map<std::string, Samples>& all, const std::string& project, const std::string& edit) {
    const auto found = all[project].find(edit);
    if (found == all[project].end() || found->second.empty()) {
        return {};
    }
    return {true, fwbench::Summarise(found->second), found->second.size()};
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_timeline_scale [REPEATS [MEMORY-EDITS [keep]]]\n"
                         "  REPEATS       times each edit is timed in each process (default 30, at least 2)\n"
                         "  MEMORY-EDITS  edits of the memory figure at 1000 clips (default 500; 0: none)\n"
                         "  keep          the projects written stay in the scratch folder\n"
                         "  FW_SCALE_PROCESSES=N in the environment: each project measured in N fresh processes of\n"
                         "                each kind, their samples pooled (default 3)\n"
                         "  FW_SCALE_ONLY=N[,M...] in the environment: those sizes only (and no extra projects)\n"
                         "  FW_SCALE_PROFILE=EDIT with FW_PERF_CTL_FD[,FW_PERF_ACK_FD]: under perf record -D -1\n"
                         "                --control fd:CTL,ACK, samples only while EDIT runs (an edit's name as printed);\n"
                         "                FW_SCALE_PROFILE=EDIT alone under callgrind (--instr-atstart=no --collect-atstart=no):\n"
                         "                counts only while EDIT runs\n"
                         "Prints, for timelines of 250, 500, 1000 and 2000 clips, each edit's median and p95 from its command\n"
                         "to the next painted frame beside the same command on the model alone, the growth of its p95 from\n"
                         "250 to 2000 clips and of its p95 and its median from 1000 to 2000; the same edits on 1000 clips\n"
                         "with 999 Fades and on 1000 clips on each of three rows; a key and a click after Select All in the\n"
                         "program's main window; the window's close; the open of the 1000-clip project, the memory after 50\n"
                         "and after MEMORY-EDITS edits, and the summary line. Each project is opened in fresh processes\n"
                         "(one for the track table, one for the main window, a round of all projects after another), the\n"
                         "samples pooled. A row that was not measured reads MISSING, and the exit status is then 2. The\n"
                         "scratch (projects, the program's data and log) goes under TMPDIR.\n",
                         {"-platform"});
    fwbench::QuietOffscreenSession();
    // Thirty samples an edit in each of three processes: ninety pooled, so that the p95 is the fifth
    // slowest of them, not one sample the shared machine delayed (about 9 minutes on two cores).
    const int repeats = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    const char* roundsText = getenv("FW_SCALE_PROCESSES");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 3;
    bool extras = true;
    if (const char* only = getenv("FW_SCALE_ONLY"); only != nullptr && std::atoi(only) > 0) {
        // One size, or several separated by commas ("1000,2000": the growth between them).
        kSizes.clear();
        for (const char* at = only; *at != '\0';) {
            char* end = nullptr;
            const long clips = std::strtol(at, &end, 10);
            if (end == at) {
                break;
            }
            if (clips > 0) {
                kSizes.push_back(static_cast<int>(clips));
            }
            at = *end == ',' ? end + 1 : end;
        }
        extras = false;
    }
    // The edits of the memory figure (0: none; at 2 s an edit 500 take a quarter of an hour).
    const int memoryEdits = argc > 2 ? std::max(0, std::atoi(argv[2])) : 500;
    const bool keep = argc > 3 && std::string(argv[3]) == "keep";
    std::vector<ProjectFile> projects;
    for (int clips : kSizes) {
        projects.push_back({"", clips, Shape::Plain, ""});
    }
    if (extras) {
        projects.push_back({"", 1000, Shape::Fades, "999 Fades"});
        projects.push_back({"", 1000, Shape::ThreeRows, "3 rows of 1000"});
    }
    Results results;
    if (const char* role = getenv(kChildRole); role != nullptr) {
        // A process of its own in one role: its figures go to the file named beside it.
        const char* out = getenv(kChildFigures);
        if (out == nullptr) {
            std::fprintf(stderr, "no file for the figures\n");
            return 1;
        }
        int failed = 1;
        if (std::string(role) == "write") {
            const char* folder = getenv(kChildFolder);
            failed = folder != nullptr ? WriteProjects(projects, folder, repeats, argv[0], results) : 1;
        } else {
            const char* one = getenv(kChildProject);
            const char* file = getenv(kChildFile);
            const auto found = std::find_if(projects.begin(), projects.end(), [one](const ProjectFile& project) {
                return one != nullptr && KeyOf(project) == one;
            });
            if (found == projects.end() || file == nullptr) {
                std::fprintf(stderr, "no project \"%s\" to measure\n", one != nullptr ? one : "");
                return 1;
            }
            ProjectFile project = *found;
            project.file = file;
            failed = std::string(role) == "main" ? MeasureMainWindow(project, repeats, argv[0], results)
                                                 : MeasureWindow(project, repeats, memoryEdits, argv[0], results);
        }
        return failed != 0 ? failed : (WriteResults(out, results) ? 0 : 1);
    }
    const std::string work = fwbench::MakeScratchFolder("fw_bench_scale_");
    if (work.empty()) {
        std::fprintf(stderr, "no scratch folder for the projects\n");
        return 1;
    }
    const Clock::time_point runStart = Clock::now();
    const bool measured = MeasurePooled(projects, repeats, rounds, memoryEdits, work, results);
    // With "keep" the projects stay (to open them in the program).
    if (keep) {
        std::printf("projects kept in %s\n", work.c_str());
    } else {
        std::filesystem::remove_all(work);
    }
    if (!measured) {
        return 1;
    }
    std::map<std::string, Samples>& modelSamples = results.model;
    std::map<std::string, Samples>& windowSamples = results.window;
    const auto fileOf = [&projects](int clips, Shape shape) -> std::string {
        for (const ProjectFile& project : projects) {
            if (project.clips == clips && project.shape == shape) {
                return KeyOf(project);
            }
        }
        return {};
    };
    // The rows not measured: named at the end, and the exit status says so.
    std::vector<std::string> missing;
    const auto take = [&](const std::string& project, const std::string& edit) {
        const Figure figure = FigureOf(windowSamples, project, edit);
        if (!figure.measured) {
            missing.push_back(edit + " (" + project + ")");
        }
        return figure;
    };
    // In a growth, a figure within the bare repaint's (at 1000 or 2000 clips, at least 1 ms) counts as
    // that floor: below it the ratio is the loaded machine's noise, not the edit's cost.
    double growthFloorMs = 1.0;
    for (int clips : {1000, 2000}) {
        const std::string file = fileOf(clips, Shape::Plain);
        if (!file.empty()) {
            growthFloorMs = std::max(growthFloorMs, FigureOf(windowSamples, file, kBareRepaint).stats.p95);
        }
    }
    const auto growth = [growthFloorMs](double from, double to) {
        return std::max(growthFloorMs, to) / std::max(growthFloorMs, from);
    };
    const auto printCell = [](const Figure& window, const Figure& model) {
        if (!window.measured) {
            std::printf(" | %-30s", "MISSING");
        } else if (model.measured) {
            std::printf(" | %9.1f /%9.1f (%8.2f)", window.stats.median, window.stats.p95, model.stats.p95);
        } else {
            std::printf(" | %9.1f /%9.1f (    n/a )", window.stats.median, window.stats.p95);
        }
    };

    // ---- the table ----
    // Which sample in order the p95 is (as Summarise picks it), so that a reader sees what it rests on.
    const int pooled = repeats * rounds;
    const int p95Rank = static_cast<int>(0.95 * static_cast<double>(pooled - 1) + 0.5) + 1;
    std::printf("\ntimeline edits, command to the next painted frame (ms), %d repeats in each of %d processes a project,"
                " pooled (p95: the %d. fastest of %d; the key: five a repeat); model alone in brackets\n",
                repeats, rounds, p95Rank, pooled);
    std::printf("%-20s", "edit");
    for (int clips : kSizes) {
        std::printf(" | %5d clips p50/p95 (model p95)", clips);
    }
    std::printf(" | p95 growth 250->2000 (model) | 1000->2000 p95 | p50\n");
    double worst1000 = -1.0;
    std::string worstName;
    double worstGrowth = 0.0;
    std::string worstGrowthName;
    for (const std::string& name : kEdits) {
        std::printf("%-20s", name.c_str());
        std::map<int, std::pair<Figure, Figure>> rows;  // window, model
        for (int clips : kSizes) {
            const std::string file = fileOf(clips, Shape::Plain);
            const Figure window = take(file, name);
            const Figure model = FigureOf(modelSamples, file, name);
            rows[clips] = {window, model};
            printCell(window, model);
        }
        const auto ran = [&rows](int clips) { return rows.count(clips) != 0 && rows[clips].first.measured; };
        // Growth is printed only when both sizes ran (FW_SCALE_ONLY may run one).
        if (ran(250) && ran(2000)) {
            const double wide = rows[2000].first.stats.p95 / std::max(0.001, rows[250].first.stats.p95);
            const double modelGrowth = rows[250].second.measured && rows[2000].second.measured
                                           ? rows[2000].second.stats.p95 / std::max(0.001, rows[250].second.stats.p95)
                                           : 0.0;
            std::printf(" | %8.1f x (%6.1f x)        ", wide, modelGrowth);
        } else {
            std::printf(" | %8s   (%6s  )        ", "n/a", "n/a");
        }
        const bool late = ran(1000) && ran(2000);
        const double lateGrowth = late ? growth(rows[1000].first.stats.p95, rows[2000].first.stats.p95) : 0.0;
        if (late) {
            std::printf(" | %12.2f x | %5.2f x\n", lateGrowth,
                        growth(rows[1000].first.stats.median, rows[2000].first.stats.median));
        } else {
            std::printf(" | %14s | %7s\n", "n/a", "n/a");
        }
        if (name == kBareRepaint) {
            continue;
        }
        if (ran(1000) && rows[1000].first.stats.p95 > worst1000 && name != kClose) {
            worst1000 = rows[1000].first.stats.p95;
            worstName = name;
        }
        if (lateGrowth > worstGrowth) {
            worstGrowth = lateGrowth;
            worstGrowthName = name;
        }
    }

    // ---- the extra projects: the same edits at one size ----
    std::vector<const ProjectFile*> shown;
    for (const ProjectFile& project : projects) {
        if (!project.label.empty()) {
            shown.push_back(&project);
        }
    }
    std::map<const ProjectFile*, std::pair<double, std::string>> worstOf;
    if (!shown.empty()) {
        std::printf("\nthe same edits on long projects of another shape (ms); model alone in brackets; the plain 1000 beside\n");
        std::printf("%-20s | %-14s", "edit", "1000 clips p95");
        for (const ProjectFile* project : shown) {
            std::printf(" | %-14s p50/p95 (model p95)", project->label.c_str());
        }
        std::printf("\n");
        for (const std::string& name : kEdits) {
            const Figure plain = FigureOf(windowSamples, fileOf(1000, Shape::Plain), name);
            if (plain.measured) {
                std::printf("%-20s | %14.1f", name.c_str(), plain.stats.p95);
            } else {
                std::printf("%-20s | %14s", name.c_str(), "MISSING");
            }
            for (const ProjectFile* project : shown) {
                const Figure window = take(KeyOf(*project), name);
                printCell(window, FigureOf(modelSamples, KeyOf(*project), name));
                if (window.measured && name != kBareRepaint && name != kClose &&
                    window.stats.p95 > worstOf[project].first) {
                    worstOf[project] = {window.stats.p95, name};
                }
            }
            std::printf("\n");
        }
    }
    if (!results.openMs.empty()) {
        const fwbench::FrameStats opens = fwbench::Summarise(results.openMs);
        std::printf("\nopen of the 1000-clip project to its first painted frame: median %.0f ms of %zu processes, slowest "
                    "%.0f ms (target 5000 ms)\n",
                    opens.median, results.openMs.size(), opens.max);
    }
    if (memoryEdits > 0) {
        if (results.memoryAfter50 > 0.0 && results.memoryAfter500 > 0.0) {
            std::printf("resident memory after 50 edits: %.1f MB, after %d: %.1f MB (%+.1f %%; target within 10 %%)\n",
                        results.memoryAfter50, memoryEdits, results.memoryAfter500,
                        100.0 * (results.memoryAfter500 - results.memoryAfter50) / std::max(1.0, results.memoryAfter50));
        } else if (!fileOf(1000, Shape::Plain).empty()) {
            missing.push_back("resident memory (plain 1000)");
        }
    }
    for (const ProjectFile* project : shown) {
        std::printf("worst p95 on %s: %.0f ms (%s; target 50 ms)\n", project->label.c_str(), worstOf[project].first,
                    worstOf[project].second.c_str());
    }
    std::string refused;
    for (const ProjectFile& project : projects) {
        if (FigureOf(windowSamples, KeyOf(project), kPasteRefused).measured ||
            FigureOf(modelSamples, KeyOf(project), kPasteRefused).measured) {
            refused += (refused.empty() ? "" : ", ") + KeyOf(project);
        }
    }
    if (!refused.empty()) {
        std::printf("Paste made nothing on %s (over the project's media limit): those Paste figures time the refusal\n",
                    refused.c_str());
    }
    std::printf("the run took %.1f min\n", Ms(runStart) / 60000.0);
    if (worst1000 >= 0.0) {
        std::printf("worst edit at 1000 clips: %s (target 50 ms); growth target 2.2 x, figures under %.1f ms (the bare "
                    "repaint's) counted as %.1f ms\n",
                    worstName.c_str(), growthFloorMs, growthFloorMs);
        if (worstGrowth > 0.0) {
            std::printf("worst p95 at 1000 clips: %.0f ms; worst growth 1000 to 2000: %.2f x (%s)\n", worst1000,
                        worstGrowth, worstGrowthName.c_str());
        } else {
            std::printf("worst p95 at 1000 clips: %.0f ms; worst growth 1000 to 2000: n/a\n", worst1000);
        }
    }
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing) {
            names += (names.empty() ? "" : ", ") + name;
        }
        std::printf("MISSING (not measured): %s\n", names.c_str());
        return 2;
    }
    return 0;
}
