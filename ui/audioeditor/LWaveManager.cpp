/*
 * Stands between the audio engine and the editor window: commands go down to the engine, and its
 * reports come back as tasks on the GUI thread for the attached agent. Reports can arrive on
 * engine threads, so they touch small pieces of shared state and leave window work to the posted
 * task. Change flags gathered by edits and reports decide whether closing asks about unsaved work
 * and what an export has to write. User marks live here under a mutex, while the engine receives
 * raw handles to them. Loading has to start after construction, since posting relies on a shared
 * owner.
 */
#include "audioeditor/LWaveManager.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <utility>

#include "audioeditor/AudioEditor.h"
#include "bridge/MacAudioMarkWrapper.h"
#include "platform/AppFolders.h"
#include "util/MainThread.h"

// The type is the code the window receives with each mark: onAnalyzeUpdate passes 1 for beats, 2
// for onsets and 3 for quiet places. An empty input gives an empty list, not null.
AudioMarkInfoList ConvertVectorToMarkInfos(const std::vector<float>& values, int type) {
    AudioMarkInfoList marks;
    marks.reserve(values.size());
    for (const float value : values) {
        marks.push_back(std::make_shared<OBJC_MarkInfo>(value, type));
    }
    return marks;
}

// Loading is a separate step because reports travel through weak_from_this(), which is empty until
// a shared_ptr owns the manager. Started from the constructor, a quick report would find no owner
// and be lost.
std::shared_ptr<LWaveManager> LWaveManager::create(std::shared_ptr<AudioEditorClip> clip, double cutDuration,
                                                   int option) {
    std::shared_ptr<LWaveManager> manager(new LWaveManager(std::move(clip)));
    manager->startLoading(cutDuration, option);
    return manager;
}

LWaveManager::LWaveManager(std::shared_ptr<AudioEditorClip> clip) : clip_(std::move(clip)) {
    configureSelf();
}

LWaveManager::~LWaveManager() {
    // Cleared before the callbacks are emptied, so a time or export report still under way returns
    // early. Tasks already posted hold a weak pointer that can no longer be locked, and so do
    // nothing.
    agentAttached_ = false;
    agent_ = nullptr;
    // Nothing reports to a manager that is going: every slot is emptied first.
    editor_->setLoadAudioProgressCallback({}, nullptr);
    editor_->setLoadAudioResultCallback({}, nullptr);
    editor_->setApplyAudioEffectProgressCallback({}, nullptr);
    editor_->setApplyAudioEffectResultCallback({}, nullptr);
    editor_->setAudioStateChangedCallback({}, nullptr);
    editor_->setAudioDurationChangedCallback({}, nullptr);
    editor_->setAudioLevelChangedCallback({}, nullptr);
    editor_->setAudioRegionChangedCallback({}, nullptr);
    editor_->setApplyAudioFadeProgressCallback({}, nullptr);
    editor_->setApplyAudioFadeResultCallback({}, nullptr);
    editor_->setAudioTimeChangedCallback({}, nullptr);
    editor_->setAudioExportProgressCallback({}, nullptr);
    editor_->setAudioExportResultCallback({}, nullptr);
    editor_->setAudioUndoRedoStatusChangedCallback({}, nullptr);
    editor_->setAubioAnalyzeProgressCallback({}, nullptr);
    editor_->setAubioAnalyzeResultCallback({}, nullptr);
    editor_->setAubioAnalyzeUpdateCallback({}, nullptr);
    // The engine stops its threads and drops its commands before the handles they point to go.
    editor_.reset();
    handles_.clear();
}

void LWaveManager::configureSelf() {
    editor_ = std::make_unique<AudioEditor>();
    audioState_ = 0;
    // The folder has to be settled before startLoading; if every candidate is refused, the reasons
    // are kept for loadFailureText().
    useCacheFolder();
    // Each report goes to the manager through the user pointer; the engine stops every thread that
    // reports before the manager (which owns it) is gone.
    editor_->setLoadAudioProgressCallback([](double v, void* u) { static_cast<LWaveManager*>(u)->onLoadProgress(v); },
                                          this);
    editor_->setLoadAudioResultCallback([](bool ok, void* u) { static_cast<LWaveManager*>(u)->onLoadResult(ok); },
                                        this);
    editor_->setApplyAudioEffectProgressCallback(
        [](double v, void* u) { static_cast<LWaveManager*>(u)->onEffectProgress(v); }, this);
    editor_->setApplyAudioEffectResultCallback(
        [](bool ok, void* u) { static_cast<LWaveManager*>(u)->onEffectResult(ok); }, this);
    editor_->setAudioStateChangedCallback(
        [](AudioEditor::State s, void* u) { static_cast<LWaveManager*>(u)->onStateChanged(static_cast<int>(s)); },
        this);
    editor_->setAudioDurationChangedCallback(
        [](double d, void* u) { static_cast<LWaveManager*>(u)->onDurationChanged(d); }, this);
    editor_->setAudioLevelChangedCallback(
        [](double, double level2, int, void* u) { static_cast<LWaveManager*>(u)->onLevelChanged(level2); }, this);
    editor_->setAudioRegionChangedCallback(
        [](AudioEditor::Region r, void* u) {
            // The region's first two values are a start and an end, and they stay in that form all
            // the way to the agent.
            static_cast<LWaveManager*>(u)->onRegionChanged(std::get<0>(r), std::get<1>(r));
        },
        this);
    // Fades and gain steps report through the effect slots; their own slots carry nothing more.
    editor_->setApplyAudioFadeProgressCallback([](double, void*) {}, this);
    editor_->setApplyAudioFadeResultCallback(
        [](bool ok, void* u) {
            if (ok) {
                static_cast<LWaveManager*>(u)->setFlag(kAudioChanged);
            }
        },
        this);
    editor_->setAudioTimeChangedCallback([](double s, void* u) { static_cast<LWaveManager*>(u)->onTimeChanged(s); },
                                         this);
    editor_->setAudioExportProgressCallback(
        [](double v, void* u) { static_cast<LWaveManager*>(u)->onExportProgress(v); }, this);
    editor_->setAudioExportResultCallback(
        [](bool ok, std::string path, void* u) { static_cast<LWaveManager*>(u)->onExportResult(ok, path); }, this);
    editor_->setAudioUndoRedoStatusChangedCallback(
        [](CommandManagerStatus s, void* u) { static_cast<LWaveManager*>(u)->onUndoRedoStatus(static_cast<int>(s)); },
        this);
    editor_->setAubioAnalyzeProgressCallback(
        [](double v, void* u) { static_cast<LWaveManager*>(u)->onAnalyzeProgress(v); }, this);
    editor_->setAubioAnalyzeResultCallback([](bool ok, void* u) { static_cast<LWaveManager*>(u)->onAnalyzeResult(ok); },
                                           this);
    editor_->setAubioAnalyzeUpdateCallback(
        [](bool ok, std::vector<float> onsets, std::vector<float> beats, std::vector<float> quiets, void* u) {
            static_cast<LWaveManager*>(u)->onAnalyzeUpdate(ok, onsets, beats, quiets);
        },
        this);
}

// Sets up what the load needs from the clip and starts it. Option 0 loads without a cut, 1 selects
// CutExtendStart and any other value CutExtendEnd. A null clip still reaches the engine, so that
// its failure comes back through the usual result.
void LWaveManager::startLoading(double cutDuration, int option) {
    // The markers are read here, on the GUI thread; the list is filled when the result arrives.
    if (clip_ != nullptr) {
        for (const AudioEditorClip::Tag& tag : clip_->tags()) {
            // Tags of other types are left out and do not become user marks.
            if (tag.type == 1) {
                tagTimesMs_.push_back(tag.timeMs);
            }
        }
    }
    const AudioCutType type = option == 0 ? CutNone : option == 1 ? CutExtendStart : CutExtendEnd;
    if (option != 0) {
        // A load with a cut counts as a change from the start: closing will ask and applyExport
        // will not take its unchanged path, even when the user edits nothing.
        setFlag(kRangeChanged);
    }
    // The engine reports exactly one result, also for a load that cannot start.
    editor_->loadAudio(clip_ != nullptr ? clip_->c_pointer() : nullptr, cutDuration, type);
}

void LWaveManager::setAgentWindowController(LWaveManagerAgent* agent) {
    agent_ = agent;
    // Kept beside the pointer so that report handlers can test for an agent without dereferencing
    // it outside the GUI thread.
    agentAttached_ = agent != nullptr;
}

// Queues a task for the GUI thread and checks manager and agent when it runs, not when it is
// queued. A report in flight while the window detaches or the manager goes is therefore dropped.
// The lock also keeps the manager alive for the length of the task.
void LWaveManager::post(std::function<void(LWaveManager&, LWaveManagerAgent&)> task) {
    DispatchAsyncToMain([weak = weak_from_this(), task = std::move(task)] {
        const std::shared_ptr<LWaveManager> self = weak.lock();
        if (self != nullptr && self->agent_ != nullptr) {
            task(*self, *self->agent_);
        }
    });
}

// ---- reports ----

void LWaveManager::onLoadProgress(double progress) {
    loaded_ = false;
    post([progress](LWaveManager&, LWaveManagerAgent& agent) { agent.displayLoadProgress(progress * 100.0); });
}

// Does not use post(), because the marks must be filled in even when no agent is attached. They
// are added before loadFileFinished, so the window finds them there when it first shows the audio.
void LWaveManager::onLoadResult(bool ok) {
    loadOk_ = ok;
    loaded_ = true;
    DispatchAsyncToMain([weak = weak_from_this(), ok] {
        const std::shared_ptr<LWaveManager> self = weak.lock();
        if (self == nullptr) {
            return;
        }
        {
            std::lock_guard lock(self->marksMutex_);
            for (const double ms : self->tagTimesMs_) {
                // Tags are in milliseconds and marks in seconds: a tag at 1500 becomes a mark at
                // 1.5.
                self->marks_.push_back(OBJC_AudioEditorMark::audioEditorMarkAtTime(ms * 0.001));
            }
            // Emptied so that the same tags cannot be added a second time.
            self->tagTimesMs_.clear();
        }
        if (self->agent_ != nullptr) {
            self->agent_->loadFileFinished(ok);
        }
    });
}

void LWaveManager::onEffectProgress(double progress) {
    post([progress](LWaveManager&, LWaveManagerAgent& agent) { agent.applyEffectProgress(progress * 100.0); });
}

void LWaveManager::onEffectResult(bool ok) {
    if (ok) {
        setFlag(kAudioChanged);
    }
    // Cleared before the result is posted, so the agent's handler can already start another job or
    // edit marks.
    jobRunning_ = false;
    post([ok](LWaveManager&, LWaveManagerAgent& agent) { agent.applyEffectResult(ok); });
}

// While an effect is previewed, the state goes to the preview callback, if one is set, and the
// main play button is left alone. That callback runs on the reporting thread, not through post().
void LWaveManager::onStateChanged(int state) {
    audioState_ = state;
    if (isPreview_) {
        std::function<void(int)> preview;
        {
            std::lock_guard lock(previewMutex_);
            // Copied under the lock and called after it is released, so a callback that replaces
            // itself does not deadlock on the mutex.
            preview = previewStateCallback_;
        }
        if (preview) {
            preview(state);
            return;
        }
    }
    post([state](LWaveManager& self, LWaveManagerAgent& agent) {
        // Only states 0 to 2 mean something to the play button; any other value is recorded in
        // audioState_ but not passed on.
        if (state >= 0 && state <= 2) {
            agent.updatePlayingButtonStatus(state);
            self.audioState_ = state;
        }
    });
}

void LWaveManager::onDurationChanged(double duration) {
    // Set before posting, so the agent's handler already sees the audio as changed.
    setFlag(kAudioChanged);
    post([duration](LWaveManager&, LWaveManagerAgent& agent) { agent.pasteFinishedCallback(duration); });
}

// Scales the level to 0 to 12, so 0.5 becomes 6 and 1.3 is held at 12. Reports can come faster
// than the GUI thread handles them, so at most one task is pending: later values overwrite
// latestLevel_ and the waiting task shows the newest.
void LWaveManager::onLevelChanged(double level) {
    latestLevel_ = std::clamp(level, 0.0, 1.0) * 12.0;
    if (levelPosted_.exchange(true)) {
        return;
    }
    post([](LWaveManager& self, LWaveManagerAgent& agent) {
        // The flag is lowered before the value is read. In the reverse order, a level stored
        // between the two steps would neither be read nor post a task of its own.
        self.levelPosted_ = false;
        const double value = self.latestLevel_.load();
        agent.playingAudioLevel(value, value);
    });
}

void LWaveManager::onRegionChanged(double start, double end) {
    post([start, end](LWaveManager&, LWaveManagerAgent& agent) {
        agent.updateWaveForm();
        // The range carries start and end, not a length: a region from 2 s to 5 s is sent as (2,
        // 5). The waveform is refreshed first, so the selection is laid over the new audio.
        agent.updateSelectionRange(LMakeRange(start, end));
    });
}

// Delivers the play position. During a preview it goes straight to the preview callback on the
// reporting thread; otherwise positions are merged like the levels, and a slow GUI thread jumps to
// the latest time instead of working through old ones.
void LWaveManager::onTimeChanged(double seconds) {
    if (!agentAttached_) {
        return;
    }
    if (isPreview_) {
        std::function<void(double)> preview;
        {
            std::lock_guard lock(previewMutex_);
            preview = previewCallback_;
        }
        if (preview) {
            preview(seconds);
            return;
        }
    }
    latestTime_ = seconds;
    if (timePosted_.exchange(true)) {
        return;
    }
    post([](LWaveManager& self, LWaveManagerAgent& agent) {
        self.timePosted_ = false;
        agent.playProgressCallback(self.latestTime_.load());
    });
}

void LWaveManager::onExportProgress(double progress) {
    if (!agentAttached_) {
        return;
    }
    post([progress](LWaveManager&, LWaveManagerAgent& agent) { agent.displayExportProgress(progress * 100.0); });
}

void LWaveManager::onExportResult(bool ok, const std::string& path) {
    // A failed export hands over an empty path, whatever the engine supplied.
    const QString file = ok ? QString::fromStdString(path) : QString();
    post([file, ok](LWaveManager&, LWaveManagerAgent& agent) { agent.exportFileFinished(file, ok); });
}

// Translates the engine's status into the window's codes: 1 redo available, 2 redo empty, 4 undo
// empty, and 3 for every other status.
int LWaveManager::UndoRedoCode(int status) {
    switch (status) {
        case CMS_REDO_AVAILABLE:
            return 1;
        case CMS_REDO_EMPTY:
            return 2;
        case CMS_UNDO_EMPTY:
            return 4;
        default:
            return 3;
    }
}

// A status raised on the GUI thread is delivered at once, so the buttons are up to date before the
// command that caused it returns. From another thread it has to be posted.
void LWaveManager::onUndoRedoStatus(int status) {
    const int code = UndoRedoCode(status);
    if (IsGuiThread()) {
        if (agent_ != nullptr) {
            agent_->updateUndoRedoStatus(code);
        }
        return;
    }
    post([code](LWaveManager&, LWaveManagerAgent& agent) { agent.updateUndoRedoStatus(code); });
}

void LWaveManager::onAnalyzeProgress(double progress) {
    post([progress](LWaveManager&, LWaveManagerAgent& agent) { agent.applyEffectProgress(progress * 100.0); });
}

// The analysis shares the progress ring with effects and ends it through the same report. The
// marks themselves arrive by onAnalyzeUpdate, and kAudioChanged stays untouched because an
// analysis does not alter the audio.
void LWaveManager::onAnalyzeResult(bool) {
    jobRunning_ = false;
    post([](LWaveManager&, LWaveManagerAgent& agent) { agent.applyEffectResult(true); });
}

void LWaveManager::onAnalyzeUpdate(bool ok, const std::vector<float>& onsets, const std::vector<float>& beats,
                                   const std::vector<float>& quiets) {
    // The results shown (ok) or hidden (an undo, or a later run about to show its own).
    if (ok && (!onsets.empty() || !beats.empty() || !quiets.empty())) {
        setFlag(kAnalysisMarks);
    } else {
        clearFlag(kAnalysisMarks);
    }
    AudioMarkInfoList onsetMarks = ConvertVectorToMarkInfos(onsets, 2);
    AudioMarkInfoList beatMarks = ConvertVectorToMarkInfos(beats, 1);
    AudioMarkInfoList quietMarks = ConvertVectorToMarkInfos(quiets, 3);
    post([ok, onsetMarks, beatMarks, quietMarks](LWaveManager&, LWaveManagerAgent& agent) {
        agent.analyzeAubioMarksFinished(ok, onsetMarks, ok, beatMarks, ok, quietMarks);
    });
}

// ---- state ----

int LWaveManager::channels() const {
    return editor_->getChannels();
}

int LWaveManager::rate() const {
    return editor_->getSampleRate();
}

double LWaveManager::duration() const {
    return editor_->getDuration();
}

// Gives the reason for the last failed load, or an empty string without a failure. A missing cache
// folder is spelled out with each refused folder and its reason, as collected by useCacheFolder().
QString LWaveManager::loadFailureText() const {
    const AudioLoadFailure failure = editor_->getLoadFailure();
    if (failure == AudioLoadFailure::NoCacheFolder && !cacheFolderRefusals_.isEmpty()) {
        return QStringLiteral("no cache folder: ") + cacheFolderRefusals_.join(QStringLiteral("; "));
    }
    return failure == AudioLoadFailure::None ? QString() : QString::fromLatin1(AudioLoadFailureText(failure));
}

bool LWaveManager::useCacheFolder() {
    // The system's temporary folder, else the program's own (a TMPDIR set to the home folder, or
    // to a folder that cannot be written, is refused).
    cacheFolderRefusals_.clear();
    const QString own = QString::fromStdString(AppTempFolder());
    for (const QString& folder : {QDir::tempPath(), own}) {
        if (folder == own) {
            // The program's own folder may not exist yet, so it is created when its turn comes;
            // the system's folder is taken as it is.
            QDir().mkpath(folder);
        }
        std::string refusal;
        if (editor_->updateTempFolderPath(folder.toStdString(), &refusal)) {
            // A refusal of the first folder no longer matters once the second is accepted, and
            // must not show up in a later failure text.
            cacheFolderRefusals_.clear();
            return true;
        }
        cacheFolderRefusals_ << QStringLiteral("\"%1\" (%2)").arg(folder, QString::fromStdString(refusal));
    }
    return false;
}

QString LWaveManager::cacheFolder() const {
    return QString::fromStdString(editor_->getTempFolder());
}

void LWaveManager::setPreviewCallback(std::function<void(double)> callback) {
    std::lock_guard lock(previewMutex_);
    previewCallback_ = std::move(callback);
}

void LWaveManager::setPreviewStateCallback(std::function<void(int)> callback) {
    std::lock_guard lock(previewMutex_);
    previewStateCallback_ = std::move(callback);
}

// Derives the flag from the current channels instead of remembering edits, so moving a volume back
// to 1.0 with every channel on removes it again.
void LWaveManager::checkAudioTrackVolumnFlag() {
    for (int i = 0; i < channels(); ++i) {
        const float volume = editor_->getTrackVolume(i);
        // Written as a negated equality so that a NaN volume counts as changed too.
        if (!(volume == 1.0f) || !editor_->isTrackEnabled(i)) {
            setFlag(kVolumeChanged);
            return;
        }
    }
    clearFlag(kVolumeChanged);
}

// Decides whether closing must ask about unsaved changes. The volume flag is recomputed first,
// since direct volume changes do not raise it. Changed audio counts only while undo is possible,
// so edits that were all undone do not ask. An equaliser that is on counts only if its values were
// changed.
bool LWaveManager::dataChangedAlertDisplay() {
    checkAudioTrackVolumnFlag();
    const int64_t flags = editorFlag();
    if ((flags & (kRangeChanged | kVolumeChanged | kMarksInserted | kAnalysisMarks)) != 0) {
        return true;
    }
    if ((flags & kAudioChanged) != 0 && agent_ != nullptr && agent_->undoButtonEnabled()) {
        return true;
    }
    return (flags & kEqualizerOn) != 0 && eqValueChanged();
}

// Detaches the window before stopping the engine: the result of the cancelled load may still
// arrive, but then finds no agent, and no failure is reported to a window that gave up.
void LWaveManager::cancelLoadAudio() {
    editor_->setLoadAudioProgressCallback({}, nullptr);
    setAgentWindowController(nullptr);
    editor_->cancelLoadAudio();
}

// ---- user marks ----

AudioEditorMarkList LWaveManager::manulMarksArray() const {
    std::lock_guard lock(marksMutex_);
    return marks_;
}

// Adds a mark to the list or takes it out, and refuses null or a mark of another class. Selection
// is dropped either way, so a mark that is put back later returns unselected. Removal compares
// pointers, not times, so another mark at the same time stays.
bool LWaveManager::customMarkManagement(const std::shared_ptr<IAudioEditorMark>& mark, bool add) {
    auto own = std::dynamic_pointer_cast<OBJC_AudioEditorMark>(mark);
    if (own == nullptr) {
        return false;
    }
    own->setSelected(false);
    std::lock_guard lock(marksMutex_);
    if (add) {
        marks_.push_back(own);
    } else {
        std::erase(marks_, own);
    }
    return true;
}

// Changes the time in place; the list is not sorted by time and needs no reordering.
bool LWaveManager::moveCustomTime(const std::shared_ptr<IAudioEditorMark>& mark, double timeSec) {
    if (mark == nullptr) {
        return false;
    }
    mark->setMarkTime(timeSec);
    return true;
}

// Makes a new handle on each call, even for a mark that already has one. It is stored in handles_
// because engine commands keep the raw pointer and may use it long after this call. The handle
// refers back weakly, since a strong reference would make manager and handle keep each other
// alive.
AudioMark* LWaveManager::handleFor(const std::shared_ptr<OBJC_AudioEditorMark>& mark) {
    std::unique_ptr<MacAudioMark> handle =
        MacAudioMarkWrapper::initWithCustomMark(mark, std::weak_ptr<IAudioMarkManager>(shared_from_this()));
    AudioMark* raw = handle.get();
    handles_.push_back(std::move(handle));
    return raw;
}

std::vector<AudioMark*> LWaveManager::handlesFor(const AudioEditorMarkList& marks) {
    std::vector<AudioMark*> handles;
    handles.reserve(marks.size());
    for (const auto& mark : marks) {
        handles.push_back(handleFor(mark));
    }
    return handles;
}

bool LWaveManager::insertCustomMarkAtTime(double timeSec) {
    return insertCustomMarkAtTimes({timeSec});
}

bool LWaveManager::insertCustomMarkAtTimes(const std::vector<double>& timesSec) {
    std::vector<double> fresh;
    for (const double t : timesSec) {
        // Times that already carry a mark are skipped; if none remain, nothing reaches the engine
        // and no flag is raised.
        if (!customMarkTimeExisted(t)) {
            fresh.push_back(t);
        }
    }
    if (fresh.empty()) {
        return false;
    }
    setFlag(kMarksInserted);
    if (jobBusy()) {
        return false;
    }
    // The insertion step owns its handles.
    std::vector<AudioMark*> handles;
    for (const double t : fresh) {
        handles.push_back(MacAudioMarkWrapper::initWithCustomMark(OBJC_AudioEditorMark::audioEditorMarkAtTime(t),
                                                                  std::weak_ptr<IAudioMarkManager>(shared_from_this()))
                              .release());
    }
    return editor_->insertCustomMarks(handles);
}

// The selection decides which mark goes, not the time given: the first selected mark is removed,
// and without one the result is false.
bool LWaveManager::removeCustomMarkAtTime(double) {
    for (const auto& mark : manulMarksArray()) {
        if (mark->isSelected()) {
            return removeCustomMarks({mark});
        }
    }
    return false;
}

bool LWaveManager::removeCustomMarks(const AudioEditorMarkList& marks) {
    if (jobBusy()) {
        return false;
    }
    return editor_->removeCustomMarks(handlesFor(marks));
}

bool LWaveManager::moveCustomMarkAtTime(double fromSec, double toSec) {
    for (const auto& mark : manulMarksArray()) {
        if (mark->isSelected()) {
            return !jobBusy() && editor_->moveCustomMark(handleFor(mark), toSec - fromSec);
        }
    }
    return false;
}

void LWaveManager::makeMarksSelected(const AudioEditorMarkList& marks) {
    for (const auto& mark : marks) {
        mark->setSelected(true);
    }
}

void LWaveManager::unselectAllMarks() {
    for (const auto& mark : manulMarksArray()) {
        mark->setSelected(false);
    }
}

bool LWaveManager::customMarkTimeExisted(double timeSec) const {
    const AudioEditorMarkList marks = manulMarksArray();
    // Compares exactly, without tolerance: marks at 1.0 and 1.001 are two different marks.
    return std::any_of(marks.begin(), marks.end(), [timeSec](const auto& m) { return m->markTime() == timeSec; });
}

bool LWaveManager::anyCustomMarkAtRange(LRange range) const {
    return !customMarksInRange(range).empty();
}

AudioEditorMarkList LWaveManager::customMarksInRange(LRange range) const {
    AudioEditorMarkList inside;
    for (const auto& mark : manulMarksArray()) {
        if (LLocationInRange(mark->markTime(), range)) {
            inside.push_back(mark);
        }
    }
    return inside;
}

namespace {

template <typename Keep>
AudioEditorMarkList Filter(const AudioEditorMarkList& marks, Keep keep) {
    AudioEditorMarkList kept;
    std::copy_if(marks.begin(), marks.end(), std::back_inserter(kept), [&](const auto& m) { return keep(m->markTime()); });
    return kept;
}

}  // namespace

// Expects start and end, with the end in the length field: (2, 5) takes marks from 2 s to 5 s,
// both included. The lookups before and after are strict, so a mark at exactly 5 is inside and not
// also after.
std::vector<AudioMark*> LWaveManager::manulMarksInRange(LRange startEnd) {
    return handlesFor(Filter(manulMarksArray(), [&](double t) { return startEnd.location <= t && t <= startEnd.length; }));
}

std::vector<AudioMark*> LWaveManager::manulMarksAfterTime(double timeSec) {
    return handlesFor(Filter(manulMarksArray(), [&](double t) { return t > timeSec; }));
}

std::vector<AudioMark*> LWaveManager::manulMarksBeforeTime(double timeSec) {
    return handlesFor(Filter(manulMarksArray(), [&](double t) { return t < timeSec; }));
}

std::vector<AudioMark*> LWaveManager::manulMarksOutRange(LRange startEnd) {
    // Exact complement of manulMarksInRange: together the two cover each mark once, as long as the
    // times are ordinary numbers.
    return handlesFor(Filter(manulMarksArray(), [&](double t) { return t < startEnd.location || t > startEnd.length; }));
}

// ---- playback ----

void LWaveManager::startPlay() {
    editor_->startPlay(0, 0.0, duration());
}

void LWaveManager::startPlayTime(double timeSec) {
    editor_->startPlay(0, timeSec, duration());
}

// Takes a location and a length and hands the engine an end time: (2, 3) plays from 2 s to 5 s.
// The first argument of startPlay selects the mode: 0 plain, 1 selection, 2 all but the selection,
// 3 effect.
void LWaveManager::startPlaySelection(LRange r) {
    editor_->startPlay(1, r.location, r.location + r.length);
}

void LWaveManager::startPlaySkipSelection(LRange r) {
    editor_->startPlay(2, r.location, r.location + r.length);
}

void LWaveManager::startPlayEffect(LRange r) {
    editor_->startPlay(3, r.location, r.location + r.length);
}

void LWaveManager::pausePlay() {
    editor_->pausePlay();
}

void LWaveManager::stopPlay() {
    editor_->stopPlay();
}

void LWaveManager::prevSecond() {
    editor_->prevSecond();
}

void LWaveManager::nextSecond() {
    editor_->nextSecond();
}

void LWaveManager::seekPlayerTo(double seconds) {
    editor_->seekPlayerTo(seconds);
}

// Separates the steps of a drag from its end, which the engine handles by different calls; a
// gesture should finish with eventEnd true.
void LWaveManager::seekPlayerTo(double seconds, bool eventEnd) {
    if (eventEnd) {
        editor_->seekPlayerEnd(seconds);
    } else {
        editor_->seekPlayerMove(seconds);
    }
}

// ---- tracks ----

bool LWaveManager::setTrackVolume(int index, float volume) {
    editor_->setTrackVolume(index, volume);
    return true;
}

bool LWaveManager::setTrackVolume(int index, float from, float to) {
    setFlag(kVolumeChanged);
    return editor_->changeTrackVolume(index, from, to);
}

float LWaveManager::trackVolumeAtIndex(int index) const {
    return editor_->getTrackVolume(index);
}

bool LWaveManager::trackAtIndexIsEnabled(int index) const {
    return editor_->isTrackEnabled(index);
}

bool LWaveManager::setTrackEnabled(int index, bool enabled) {
    const bool set = editor_->setTrackEnabled(index, enabled);
    // A channel switched off is silent in what is saved: a change of level.
    checkAudioTrackVolumnFlag();
    return set;
}

QString LWaveManager::channelNameAtIndex(int index) const {
    return QString::fromStdString(editor_->getChannelName(index));
}

// ---- clipboard edits ----

bool LWaveManager::copyAudioTrack(LRange r) {
    copyOrCut_ = true;
    return editor_->copyAudio(r.location, r.length, manulMarksInRange(r));
}

bool LWaveManager::cutAudioTrack(LRange r) {
    copyOrCut_ = true;
    // Marks inside the range and marks after its end go as separate lists: for (2, 5), a mark at 4
    // is in the first and one at 7 in the second.
    const bool ok = editor_->cutAudio(r.location, r.length, manulMarksInRange(r), manulMarksAfterTime(r.length));
    if (ok) {
        setFlag(kAudioChanged);
    }
    return ok;
}

bool LWaveManager::deleteAudioTrack(LRange r) {
    const bool ok = editor_->deleteAudio(r.location, r.length, manulMarksInRange(r), manulMarksAfterTime(r.length));
    if (ok) {
        setFlag(kAudioChanged);
    }
    return ok;
}

bool LWaveManager::replaceAudioTrack(LRange r) {
    const bool ok = editor_->replaceAudio(r.location, r.length, manulMarksInRange(r), manulMarksAfterTime(r.length));
    if (ok) {
        setFlag(kAudioChanged);
    }
    return ok;
}

bool LWaveManager::insertAudioTrack(double timeSec) {
    // The strict comparison leaves out a mark standing exactly at the insertion time.
    const bool ok = editor_->insertAudio(timeSec, manulMarksAfterTime(timeSec));
    if (ok) {
        setFlag(kAudioChanged);
    }
    return ok;
}

bool LWaveManager::muteSelectionTrack(LRange r) {
    setFlag(kAudioChanged);
    return editor_->muteSelection(r.location, r.length);
}

bool LWaveManager::muteUnselectionTrack(LRange r) {
    setFlag(kAudioChanged);
    return editor_->muteUnselection(r.location, r.length);
}

// ---- jobs ----

bool LWaveManager::audioFadeIn(LRange r) {
    // Raised before the call because the result may arrive on another thread before the call
    // returns; raised afterwards, it could overwrite that reset and leave the manager busy for
    // good.
    jobRunning_ = true;
    const bool started = editor_->audioFadeIn(r.location, r.location + r.length);
    if (!started) {
        jobRunning_ = false;
    }
    return started;
}

bool LWaveManager::audioFadeOut(LRange r) {
    jobRunning_ = true;
    const bool started = editor_->audioFadeOut(r.location, r.location + r.length);
    if (!started) {
        jobRunning_ = false;
    }
    return started;
}

bool LWaveManager::audioDBIncrease(LRange r) {
    jobRunning_ = true;
    const bool started = editor_->audioUpDb(r.location, r.location + r.length);
    if (!started) {
        jobRunning_ = false;
    }
    return started;
}

bool LWaveManager::audioDBDecrease(LRange r) {
    jobRunning_ = true;
    const bool started = editor_->audioDownDb(r.location, r.location + r.length);
    if (!started) {
        jobRunning_ = false;
    }
    return started;
}

bool LWaveManager::applyEffect(AudioEffect* effect, LRange r) {
    if (effect == nullptr) {
        return false;
    }
    // Converted to start and end, because the mark lookups below and the engine call expect that
    // form: (2, 3) becomes (2, 5).
    const LRange startEnd = LMakeRange(r.location, r.location + r.length);
    std::vector<AudioMark*> inside = manulMarksInRange(startEnd);
    std::vector<AudioMark*> after = manulMarksAfterTime(startEnd.length);
    jobRunning_ = true;
    const bool started = editor_->audioApplyEffect(effect, startEnd.location, startEnd.length, inside, after);
    if (!started) {
        jobRunning_ = false;
    }
    return started;
}

void LWaveManager::cancelAudioEffectApply() {
    editor_->cancelAudioEffectApply();
}

bool LWaveManager::effectPreview(AudioEffect* effect) {
    // Set before the engine is told, so the first reports of the preview already go to the preview
    // callbacks. A null effect ends the preview and sends reports back to the window.
    isPreview_ = effect != nullptr;
    editor_->effectPreview(effect);
    return true;
}

// ---- equaliser ----

void LWaveManager::updateSingleEqualizer(int band, float gainDb) {
    // Any single band edit counts as a change, even one back to 0 dB; only updateEqualizerValues()
    // with a list of zeros resets it.
    eqValueChanged_ = true;
    editor_->updateSingleEqualizer(band, gainDb);
}

void LWaveManager::updateEqualizerValues(const std::vector<double>& gainsDb) {
    eqValueChanged_ = std::any_of(gainsDb.begin(), gainsDb.end(), [](double g) { return g != 0.0; });
    editor_->updateEqualizerValues(gainsDb);
}

// The flag alone does not make closing ask, since dataChangedAlertDisplay() also wants changed
// values. It does keep applyExport() from treating the clip as unchanged.
void LWaveManager::setEQEnabled(bool enabled) {
    if (enabled) {
        setFlag(kEqualizerOn);
    } else {
        clearFlag(kEqualizerOn);
    }
    editor_->setEQEnabled(enabled);
}

void LWaveManager::undo() {
    editor_->undo();
}

void LWaveManager::redo() {
    editor_->redo();
}

// ---- analysis ----

void LWaveManager::analyzeAubio(bool onset, float onsetGate, bool beat, bool quiet, float quietLevel) {
    AudioAnalysisParameter parameter;
    parameter.detectBeats = beat;
    parameter.detectQuiet = quiet;
    parameter.detectOnsets = onset;
    parameter.nonCausal = true;
    parameter.inductionMode = "auto-regen";
    parameter.scoreFunc = "regular";
    parameter.quietMinSeconds = 0.2f;
    parameter.quietThresholdDb = quietLevel;
    parameter.onsetSilenceDb = onsetGate;
    parameter.onsetThreshold = 0.9f;
    jobRunning_ = true;
    editor_->audioAnalysis(parameter);
}

void LWaveManager::abortAubioAnalyze() {
    editor_->abortAudioAnalysis();
}

QString LWaveManager::silenceUnitOfType(int type) {
    if (type == 1 || type == 2) {
        return QStringLiteral("db");
    }
    return type == 3 ? QStringLiteral("s") : QString();
}

QString LWaveManager::thresholdUnitOfType(int) {
    return {};
}

// ---- export ----

LWaveManager::ExportStart LWaveManager::applyExport() {
    const int64_t flags = editorFlag();
    if (flags == 0) {
        if (agent_ != nullptr) {
            agent_->closeDirectly();
        }
        return ExportStart::Unchanged;
    }
    const QString folder = clip_ != nullptr ? clip_->projectBundlePath() : QString();
    if (folder.isEmpty()) {
        return ExportStart::NoProjectFolder;
    }
    // Marks alone (inserted, or an analysis's) need no new audio when the clip is its whole file.
    const bool marksOnly = (flags & ~(kMarksInserted | kAnalysisMarks)) == 0;
    return editor_->applyExport(folder.toStdString(), marksOnly) == 0 ? ExportStart::Started : ExportStart::Refused;
}

bool LWaveManager::cancelExport() {
    return editor_->cancelExport();
}

void LWaveManager::updateTempFolderPath(const QString& path) {
    editor_->updateTempFolderPath(path.toStdString());
}

// ---- waveform ----

QPainterPath LWaveManager::PathFromColumns(const std::vector<std::pair<int8_t, int8_t>>& columns, double rowHeight) {
    const double h = rowHeight * 0.5;
    QPainterPath path;
    path.moveTo(0.0, h);
    for (size_t i = 0; i < columns.size(); ++i) {
        const double x = static_cast<double>(i);
        const auto [low, high] = columns[i];
        if (low == 0 && high == 0) {
            // A silent column would be a line of no length, so it is joined to the previous point
            // instead and a stretch of silence shows as a continuous centre line.
            path.lineTo(x, h);
        } else {
            path.moveTo(x, low / 128.0 * h + h);
            path.lineTo(x, high / 128.0 * h + h);
        }
    }
    return path;
}

// Fetches fresh waveform data for the visible time span, one path per channel in channel order.
// Without an agent the row height is 0 and the paths collapse to a flat line.
std::vector<WaveChannelPath> LWaveManager::updateDataStart(double startSec, double endSec, int pixels) {
    const double rowHeight = agent_ != nullptr ? agent_->waveViewRowHeight() : 0.0;
    std::vector<WaveChannelPath> paths;
    const int count = channels();
    for (int c = 0; c < count; ++c) {
        const std::vector<AudioThumbRecord> records = editor_->getWaveThumb(c, startSec, endSec, pixels);
        std::vector<std::pair<int8_t, int8_t>> columns;
        columns.reserve(records.size());
        for (const AudioThumbRecord& record : records) {
            columns.emplace_back(record.minimum, record.maximum);
        }
        // Each path keeps its start and its length in seconds, not its end: a span from 10 to 14
        // is stored as 10 and 4.
        paths.push_back({c, PathFromColumns(columns, rowHeight), startSec, endSec - startSec});
    }
    return paths;
}
