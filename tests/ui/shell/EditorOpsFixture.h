/*
 * Gives editor tests a shown view whose outside contacts run synchronously and leave records. The
 * runners for menus and modals install themselves on construction and hand control to the test's
 * `answer` in place of a user. The window factory hands out windows the test prepared or plain
 * defaults, and their calls land in vectors the test reads afterwards. The fixture joins these to
 * a real wrapper and engine: `Make` builds the view and gives its launchers the factory, and
 * `PutClip`, which needs the wrapper `Make` starts, sends a generated file through import and a
 * timeline drag.
 */
#pragma once
// The editor view over a real application wrapper with a project "Demo", and the stand-ins its
// operations meet: menus and modal windows answered by the test, the timeline table's switches and
// the windows built elsewhere, each recording what it was asked.

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QMenu>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "model/BlockBase.h"
#include "model/GraphicItemStatus.h"
#include "model/TrackBase.h"
#include "controls/MenuRunner.h"
#include "controls/ModalRunner.h"
#include "library/AppNodeFactory.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "support/MediaFixtures.h"
#include "shell/EditorLaunchers.h"
#include "shell/EditorToolbar.h"
#include "shell/EditorWindows.h"
#include "shell/VE2ViewController.h"

// Menus: each popped menu's item texts (a separator as "-"), its anchor and point; `answer` then
// acts on the open menu (trigger an item, move a slider).
class ScriptedMenus : public MenuRunner {
public:
    // Takes over for the object's lifetime and keeps the runner it displaced for the destructor to
    // put back. Nested instances must therefore end in reverse order of creation, or a destroyed
    // runner would be installed again.
    ScriptedMenus() { previous_ = InstallMenuRunner(this); }
    ~ScriptedMenus() override { InstallMenuRunner(previous_); }
    // Returns without showing the menu. Recording comes before `answer`, so the answer can already
    // read `shown.back()`, and a menu popped from within it is recorded after this one.
    void popUp(QMenu& menu, QWidget* anchor, QPoint at) override {
        std::vector<std::string> items;
        for (QAction* action : menu.actions()) {
            items.push_back(action->isSeparator() ? std::string("-") : action->text().toStdString());
        }
        shown.push_back(items);
        anchors.push_back(anchor);
        points.push_back(at);
        if (answer) {
            answer(menu);
        }
    }
    // Triggers the item with data `tag`.
    static void Choose(QMenu& menu, int tag) {
        for (QAction* action : menu.actions()) {
            // An action without data converts to 0, so tag 0 also matches the first plain item
            // that carries none.
            if (!action->isSeparator() && action->data().toInt() == tag) {
                action->trigger();
                return;
            }
        }
        // A non-fatal failure: the test is marked failed but goes on, with nothing triggered.
        ADD_FAILURE() << "no item " << tag;
    }
    // Compares the whole text, including any "&" for a mnemonic, and returns the first match. A
    // missing item gives null without failing the test, so callers check the result.
    static QAction* Item(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    // When empty, the menu is still recorded and closes with nothing chosen.
    std::function<void(QMenu& menu)> answer;
    // `shown`, `anchors` and `points` grow together: index i in each belongs to the same menu.
    std::vector<std::vector<std::string>> shown;
    std::vector<QWidget*> anchors;
    std::vector<QPoint> points;

private:
    MenuRunner* previous_ = nullptr;
};

// Modal windows: `answer` plays the user (its result is the window's); every window's object name
// and, for alerts, message is kept.
class ScriptedModals : public ModalRunner {
public:
    ScriptedModals() { previous_ = InstallModalRunner(this); }
    ~ScriptedModals() override { InstallModalRunner(previous_); }
    // The dialog is never executed here; the caller gets the number `answer` returns, so an answer
    // that clicks a button must also return the matching code. Without an answer the window counts
    // as cancelled. A dialog without "messageText" adds an empty string, which keeps `messages` in
    // step with `names`.
    int runModal(QDialog& dialog) override {
        names.push_back(dialog.objectName().toStdString());
        messages.push_back(dialog.property("messageText").toString().toStdString());
        return answer ? answer(dialog) : QDialog::Rejected;
    }
    std::function<int(QDialog& dialog)> answer;
    std::vector<std::string> names;
    std::vector<std::string> messages;

private:
    ModalRunner* previous_ = nullptr;
};

// Commands whose order matters to a test go to `log`; the plain settings just keep their last
// value in a field.
class RecordingTableSwitches : public EditorTableSwitches {
public:
    void setEnableMagnetic(bool on) override { log.push_back(std::string("magnetic ") + (on ? "on" : "off")); }
    int selectedRow() const override { return row; }
    void deselectRow(int r) override {
        log.push_back("deselect row " + std::to_string(r));
        // Clears the selection whatever `r` is; the log holds the row that was asked for.
        row = -1;
    }
    void deselectClipsExcept(QObject* except, bool notify) override {
        // For example, (nullptr, true) logs "deselect clips notify" and (clip, false) logs
        // "deselect clips but one".
        log.push_back(std::string("deselect clips") + (except == nullptr ? "" : " but one") + (notify ? " notify" : ""));
    }
    bool resizeAdjustSpeed() const override { return adjustSpeed; }
    void setResizeAdjustSpeed(bool on) override { adjustSpeed = on; }
    void setMoveSeekVideo(bool on) override { moveSeekVideo = on; }
    // -1 means no row is selected.
    int row = -1;
    bool adjustSpeed = false;
    bool moveSeekVideo = false;
    std::vector<std::string> log;
};

// The constant-speed dialog: a dialog with OK and Cancel whose speed the test sets.
class StandInSpeedDialog : public ConstantSpeedDialog {
public:
    StandInSpeedDialog() {
        // The layout and both buttons are children of `dialog_`, which deletes them. The object
        // names let an answer find a button and click it.
        auto* row = new QHBoxLayout(&dialog_);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog_);
        cancel->setObjectName(QStringLiteral("cancel"));
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog_);
        ok->setObjectName(QStringLiteral("ok"));
        row->addWidget(cancel);
        row->addWidget(ok);
        QObject::connect(cancel, &QPushButton::clicked, &dialog_, &QDialog::reject);
        QObject::connect(ok, &QPushButton::clicked, &dialog_, &QDialog::accept);
    }
    QDialog& dialog() override { return dialog_; }
    double speedValue() const override { return speed; }
    // Stays 0 until the test sets it; the speed passed to the factory is kept in `speedArguments`,
    // not copied here.
    double speed = 0.0;
    QDialog dialog_;
};

// Setup calls are written to the log in the order they arrive, so a test can check that size,
// frame rate and kind were set before "show".
class StandInExportWindow : public ExportWindow {
public:
    // Keeps a reference, so the vector must outlive the window. Passing the factory's own `log`
    // puts a prepared window's lines among the factory's.
    explicit StandInExportWindow(std::vector<std::string>& log) : log_(log) {}
    void setupWithExportSize(QSize size) override {
        log_.push_back("size " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
    void setPlayerFPS(VideoFPS fps) override { log_.push_back("fps " + std::to_string(fps.num) + "/" + std::to_string(fps.den)); }
    void setUserConfig(const QByteArray& config) override { given = config; }
    bool isExportable() const override { return exportable; }
    void setExpType(int kind) override { log_.push_back("kind " + std::to_string(kind)); }
    void setExportWillStart(std::function<void()> block) override { willStart = std::move(block); }
    void setExportDidEnd(std::function<void()> block) override { didEnd = std::move(block); }
    // Plays the start of an export at once, whatever `exportable` says. `didEnd` is only stored,
    // so the test decides when the export ends by calling it.
    void showWindow() override {
        log_.push_back("show");
        if (willStart) {
            willStart();
        }
    }
    QByteArray getUserConfig() const override { return ending; }
    bool exportable = true;
    // What the editor passed in; `ending` is what it reads back, kept apart so that a test can
    // tell a changed configuration from the one given.
    QByteArray given;
    QByteArray ending;
    std::function<void()> willStart;
    std::function<void()> didEnd;

private:
    std::vector<std::string>& log_;
};

class StandInRecorder : public AudioRecorderWindow {
public:
    void setPlayPosition(double ms) override { position = ms; }
    void setStateBlock(std::function<void(bool, double)> block) override { state = std::move(block); }
    // The whole recording happens inside this call: `during` can report through `state` and set
    // `path`, which `finalSavePath` returns from then on.
    void showWindow() override {
        if (during) {
            during(*this);
        }
    }
    QString finalSavePath() const override { return path; }
    // -1 shows that no play position was ever set, as 0 is a real one.
    double position = -1;
    std::function<void(bool, double)> state;
    std::function<void(StandInRecorder&)> during;  // what the user does while it is open
    QString path;
};

// Stands for an editor closed without exporting: `exported` is false and the file and tags are
// empty.
class StandInAudioEditor : public AudioEditorWindow {
public:
    void setAudioEffectList(const LibraryNodeList& list) override { effects = list.size(); }
    void showWindow(QWidget*) override { shown = true; }
    bool exported() const override { return false; }
    QString exportedFile() const override { return {}; }
    std::vector<double> audioClipTags() const override { return {}; }
    // -1 means the list was never given, which differs from an empty list's 0.
    qsizetype effects = -1;
    bool shown = false;
};

// The windows: every request logged as "<window> <detail>"; the next export window and recorder
// are prepared by the test.
class StandInEditorWindows : public EditorWindowFactory {
public:
    void runSubEditor(TimelineWrapper*, TimelineClipMirror* clip, int kind, QWidget*) override {
        // The request is stored before the hook runs, so `duringSubEditor` can look at the clip
        // and kind it was called for.
        subEditors.push_back({kind, clip});
        if (duringSubEditor) {
            duringSubEditor();
        }
    }
    std::unique_ptr<ConstantSpeedDialog> makeConstantSpeedDialog(double speed, double duration, int minDuration,
                                                                 double frameRate) override {
        // Overwritten by each request, so it describes the latest dialog only.
        speedArguments = {speed, duration, static_cast<double>(minDuration), frameRate};
        auto dialog = std::make_unique<StandInSpeedDialog>();
        // This is the name `ScriptedModals` records, by which an answer can tell this dialog from
        // an alert.
        dialog->dialog().setObjectName(QStringLiteral("ConstantSpeedDialog"));
        lastSpeedDialog = dialog.get();
        return dialog;
    }
    std::unique_ptr<AudioEditorWindow> makeAudioEditor(TimelineClipMirror* clip, TLWRange range) override {
        audioEditors.push_back({clip, range});
        return std::make_unique<StandInAudioEditor>();
    }
    std::unique_ptr<AudioRecorderWindow> makeAudioRecorder() override {
        // Moving empties `recorder`, so a prepared one serves a single request and the next gets a
        // default. A test that needs it later must keep a raw pointer, valid only while the new
        // owner holds it.
        return recorder ? std::move(recorder) : std::make_unique<StandInRecorder>();
    }
    std::unique_ptr<ExportWindow> makeExportWindow(TimelineWrapper*) override {
        ++exportWindows;
        return exportWindow ? std::move(exportWindow) : std::make_unique<StandInExportWindow>(log);
    }
    void runAudioExport(TimelineWrapper*) override { log.push_back("audio export"); }

    std::vector<std::pair<int, TimelineClipMirror*>> subEditors;
    std::function<void()> duringSubEditor;
    std::vector<double> speedArguments;
    StandInSpeedDialog* lastSpeedDialog = nullptr;  // valid while the launcher runs it
    std::vector<std::pair<TimelineClipMirror*, TLWRange>> audioEditors;
    std::unique_ptr<StandInRecorder> recorder;
    std::unique_ptr<StandInExportWindow> exportWindow;
    int exportWindows = 0;
    std::vector<std::string> log;
};

// The timeline views' mirrors in their simplest form: a track over its engine track (no clips of its
// own) and a clip over an engine block.
class StandInClip : public TimelineClipMirror {
public:
    explicit StandInClip(BlockBase* block, TimelineTrackMirror* track = nullptr) : block_(block), track_(track) {}
    BlockBase* c_pointer() const override { return block_; }
    TimelineTrackMirror* track() const override { return track_; }
    bool selectedState() const override { return block_->HasStatusFlag(GIS_SELECTED); }
    double start() const override { return block_->GetStart(); }
    double end() const override { return block_->GetEnd(); }
    QString mediaFilePath() const override { return {}; }
    void cleanTags() override {}
    void setTagType(int, double) override {}

private:
    BlockBase* block_;
    TimelineTrackMirror* track_;
};

class StandInTrack : public TimelineTrackMirror {
public:
    // `index_` starts as the index at creation and then follows `setIndex`, while `info_` keeps
    // the original.
    explicit StandInTrack(const TrackMirrorInfo& info) : info_(info), index_(info.index) {}
    TrackBase* c_track() const override { return info_.track; }
    int index() const override { return index_; }
    void setIndex(int index) override { index_ = index; }
    int type() const override { return info_.kind; }
    bool locked() const override { return locked_; }
    void setLocked(bool locked) override { locked_ = locked; }
    bool removing() const override { return removing_; }
    void setRemoving(bool removing) override { removing_ = removing; }
    void clearWatcher() override {}
    std::vector<TimelineClipMirror*> contents() const override { return {}; }

private:
    TrackMirrorInfo info_;
    int index_;
    bool locked_ = false;
    bool removing_ = false;
};

// Must exist before the tracks it is to mirror are made. Unlike the menu and modal runners, it
// leaves no factory behind when it ends instead of restoring an earlier one, so instances should
// not be nested.
class StandInMirrors : public TimelineMirrorFactory {
public:
    StandInMirrors() { SetTimelineMirrorFactory(this); }
    ~StandInMirrors() override { SetTimelineMirrorFactory(nullptr); }
    std::shared_ptr<TimelineTrackMirror> trackWithCTrack(const TrackMirrorInfo& info, TimelineWrapper*) override {
        return std::make_shared<StandInTrack>(info);
    }
    std::shared_ptr<TimelineBookmarkMirror> tagWithCTag(const TagMirrorInfo&, TimelineWrapper*) override {
        return nullptr;
    }
};

// Start times (ms) of every block on every track of the main timeline.
inline std::vector<double> BlockStarts(VideoEditorAppWrapper& app) {
    std::vector<double> starts;
    MainTimeline* timeline = app.timeline()->c_timeline();
    for (int t = 0; t < timeline->GetChildCount(); ++t) {
        GraphicItem* track = timeline->GetChild(t);
        for (int b = 0; b < track->GetChildCount(); ++b) {
            // Children that are not blocks are skipped. The result follows child order track by
            // track and is not sorted: blocks at 0 and 1000 on one track and 500 on the next give
            // {0, 1000, 500}.
            if (const auto* block = dynamic_cast<const BlockBase*>(track->GetChild(b))) {
                starts.push_back(block->GetStart());
            }
        }
    }
    return starts;
}

class EditorOpsFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        InstallLibraryNodeFactory();
    }
    // The view holds a raw pointer to the wrapper, and its launchers one to `editorWindows`, so it
    // has to go while both still exist.
    void releaseWindows() override { view.reset(); }
    // The view over a started wrapper, with a project "Demo" when `project`.
    bool Make(bool project = true) {
        // A repeated call reuses the running wrapper and an open project and replaces just the
        // view; passing false does not close a project.
        if (!wrapper && !Start()) {
            return false;
        }
        if (project && !wrapper->hasProject()) {
            NewDemoProject();
        }
        view = std::make_unique<VE2ViewController>(wrapper.get(), VE2ViewController::Services{&updates, &windows});
        // The size comes before `setupSplitView`, because the dividers are placed from the view's
        // dimensions.
        view->resize(1600, 900);
        view->show();
        view->setupSplitView();
        view->launchers()->setWindows(&editorWindows);
        return QTest::qWaitForWindowExposed(view.get());
    }
    // A generated clip of `seconds` imported and put on the main track at 0 through the timeline
    // wrapper; its block, or null.
    BlockBase* PutClip(double seconds = 1.0) {
        // The counter gives every clip its own path, so the search by path below cannot find an
        // earlier import.
        const std::string clip = scratch / ("clip" + std::to_string(++clips) + ".mp4");
        // At 25 frames a second each frame lasts 40 ms; the default 1.0 second makes 25 frames.
        if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                "testsrc2=size=160x90:rate=25:duration=" + std::to_string(seconds), "-c:v", "libx264",
                                "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip})) {
            return nullptr;
        }
        bool ended = false;
        wrapper->loadMediaFiles({QString::fromStdString(clip)}, nullptr, false, {}, {}, [&ended] { ended = true; });
        // `ended` tells that loading finished, not that it worked; the node check below catches a
        // failed import.
        if (!SpinUntil([&] { return ended; }, 60000)) {
            return nullptr;
        }
        Idle();
        const std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(clip));
        TimelineWrapper* timeline = wrapper->timeline();
        // The order is begin, update, end, and the first step to return false stops the rest.
        if (!node || !timeline->dragResourceBegin({node}) || !timeline->dragUpdatePoistion(0.5, 0) ||
            !timeline->dragEnd({node})) {
            return nullptr;
        }
        Idle();
        VideoTrack* track = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
        // Takes the main track's last child as the new block; an empty track or a child of another
        // type gives null.
        return track->GetChildCount() > 0 ? dynamic_cast<BlockBase*>(track->GetChild(track->GetChildCount() - 1))
                                          : nullptr;
    }

    // The mirror of the engine track `track` (with the stand-in mirrors installed), or null.
    TimelineTrackMirror* MirrorOf(const GraphicItem* track) {
        for (const auto& mirror : wrapper->timeline()->tracks()) {
            // The cast brings both sides to the same base type, so the comparison is by identity
            // of the engine item. The returned mirror stays owned by the timeline wrapper.
            if (static_cast<const GraphicItem*>(mirror->c_track()) == track) {
                return mirror.get();
            }
        }
        return nullptr;
    }

    std::unique_ptr<VE2ViewController> view;
    StandInEditorWindows editorWindows;
    int clips = 0;
};
