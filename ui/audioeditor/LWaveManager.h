#pragma once
// The owner of the editing of one clip's audio: it makes the audio editor engine, starts loading
// the clip into it, and is the only way the audio editor's window and views reach that audio. It
// receives the engine's reports on the engine's threads, keeps its own state (loaded, playback
// state, change flags) in atomics, and passes each report on to its agent (the window) on the GUI
// thread, in the window's units (percent, level lights 0..12, seconds). Play positions and levels
// are coalesced: the latest value is delivered once per event-loop turn.
//
// It keeps the user marks of the clip: the marks travel to the engine as mark handles, through
// which the engine's undoable commands add, remove, move and re-time them in this list.
//
// Made on the GUI thread with create() (it hands weak references of itself to the mark handles);
// every method is called on the GUI thread. Posted reports hold the manager weakly: a report for a
// manager that has gone, or that has no agent any more, is dropped.

#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audioeditor/AudioEditorMarks.h"
#include "bridge/IAudioMarkManager.h"
#include "controls/UiHelpers.h"

class AudioEditor;
class AudioEffect;
class AudioMark;
class BlockBase;
class MacAudioMark;

// The clip the editor opened: its engine block, its markers, where an export goes, how short it
// may become. Read on the GUI thread only.
class AudioEditorClip {
public:
    struct Tag {
        int type = 0;
        double timeMs = 0.0;  // clip time
    };
    virtual ~AudioEditorClip() = default;
    virtual BlockBase* c_pointer() const = 0;
    virtual std::vector<Tag> tags() const = 0;
    // The project's folder (empty while the project was never saved).
    virtual QString projectBundlePath() const = 0;
    // The shortest the clip may become, in ms.
    virtual int64_t allowedMinDuration() const = 0;
    virtual QString mediaFilePath() const = 0;
};

// One channel's waveform of a stretch: the path in row coordinates (x one column per point from 0,
// silence on the row's middle line), the stretch's start and its length (end - start), seconds.
struct WaveChannelPath {
    int channel = 0;
    QPainterPath bezier;
    double start = 0.0;
    double duration = 0.0;
};

// What the manager tells its window and asks of it (GUI thread).
class LWaveManagerAgent {
public:
    virtual ~LWaveManagerAgent() = default;
    virtual void displayLoadProgress(double /*percent*/) {}
    virtual void loadFileFinished(bool /*ok*/) {}
    virtual void applyEffectProgress(double /*percent*/) {}
    virtual void applyEffectResult(bool /*ok*/) {}
    virtual void updatePlayingButtonStatus(int /*state*/) {}
    virtual void pasteFinishedCallback(double /*durationSec*/) {}
    virtual void playingAudioLevel(double /*left*/, double /*right*/) {}
    virtual void updateWaveForm() {}
    // (start, end) in seconds.
    virtual void updateSelectionRange(LRange /*startEnd*/) {}
    virtual void playProgressCallback(double /*seconds*/) {}
    virtual void displayExportProgress(double /*percent*/) {}
    // `path` empty when the export failed; `reason` says why then.
    virtual void exportFileFinished(const QString& /*path*/, bool /*ok*/) {}
    // 1 redo on, 2 redo off, 3 undo on, 4 undo off.
    virtual void updateUndoRedoStatus(int /*code*/) {}
    virtual void analyzeAubioMarksFinished(bool /*onsetOk*/, const AudioMarkInfoList& /*onsets*/, bool /*beatOk*/,
                                           const AudioMarkInfoList& /*beats*/, bool /*quietOk*/,
                                           const AudioMarkInfoList& /*quiets*/) {}
    virtual bool undoButtonEnabled() const { return false; }
    virtual double waveViewRowHeight() const { return 0.0; }
    virtual void closeDirectly() {}
};

class LWaveManager : public IAudioMarkManager, public std::enable_shared_from_this<LWaveManager> {
public:
    // Change flags.
    enum : int64_t {
        kRangeChanged = 0x02,
        kEqualizerOn = 0x04,
        kAudioChanged = 0x08,
        kVolumeChanged = 0x10,
        kMarksInserted = 0x20,
        // An analysis's marks are shown: they are the clip's marks when it is saved.
        kAnalysisMarks = 0x40,
    };
    // How an export request ended.
    enum class ExportStart {
        Started,
        Unchanged,        // nothing to export: the agent was told to close
        NoProjectFolder,  // the project was never saved: nothing started
        Refused,          // the engine refused it
    };

    // Makes the engine, hooks its reports and starts loading `clip`. Option 0 loads the clip's own
    // range, 1 starts earlier by -cut (cut < 0), any other value lasts longer by cut (cut > 0).
    static std::shared_ptr<LWaveManager> create(std::shared_ptr<AudioEditorClip> clip, double cutDuration, int option);
    ~LWaveManager() override;
    LWaveManager(const LWaveManager&) = delete;
    LWaveManager& operator=(const LWaveManager&) = delete;

    // The window; null detaches. Reports made while none is attached are dropped.
    void setAgentWindowController(LWaveManagerAgent* agent);
    LWaveManagerAgent* agentWindowController() const { return agent_; }
    const std::shared_ptr<AudioEditorClip>& audioClip() const { return clip_; }

    // ---- state ----
    int channels() const;
    int rate() const;
    double duration() const;
    bool loaded() const { return loaded_.load(); }
    bool isLoading() const { return !loaded(); }
    // The load ended with success.
    bool loadSucceeded() const { return loadOk_.load(); }
    // Why the last load failed, in English (empty after a success).
    QString loadFailureText() const;
    // The editor's private cache folder ("" while it has none).
    QString cacheFolder() const;
    int audioState() const { return audioState_.load(); }
    bool isPlaying() const { return audioState() == 1; }
    bool copyOrCut() const { return copyOrCut_; }
    int64_t editorFlag() const { return editorFlag_.load(); }
    bool isPreview() const { return isPreview_.load(); }
    bool eqValueChanged() const { return eqValueChanged_.load(); }
    void setEqValueChanged(bool changed) { eqValueChanged_.store(changed); }
    // Beat display options, carried from the analysis window to the waveform.
    int64_t displayInterset() const { return displayInterset_.load(); }
    void setDisplayInterset(int64_t step) { displayInterset_.store(step); }
    int64_t displayOffset() const { return displayOffset_.load(); }
    void setDisplayOffset(int64_t offset) { displayOffset_.store(offset); }
    bool onlyPointBeat() const { return onlyPointBeat_.load(); }
    void setOnlyPointBeat(bool only) { onlyPointBeat_.store(only); }
    // Receive play positions and states while an effect preview runs (on the engine's threads).
    void setPreviewCallback(std::function<void(double)> callback);
    void setPreviewStateCallback(std::function<void(int)> callback);

    // Sets or clears the volume flag from the tracks' volumes and switches (set when one is not
    // exactly 1 or a channel is switched off).
    void checkAudioTrackVolumnFlag();
    // Whether closing must ask about unsaved changes.
    bool dataChangedAlertDisplay();
    // Stops a running load and detaches the agent.
    void cancelLoadAudio();

    // ---- user marks ----
    // The list itself (a snapshot of it), in insertion order.
    AudioEditorMarkList manulMarksArray() const;
    AudioEditorMarkList allManulMarks() const { return manulMarksArray(); }
    bool customMarkManagement(const std::shared_ptr<IAudioEditorMark>& mark, bool add) override;
    bool moveCustomTime(const std::shared_ptr<IAudioEditorMark>& mark, double timeSec) override;
    bool insertCustomMarkAtTime(double timeSec);
    // One undoable step adding a mark per time that has none yet; false when none remains.
    bool insertCustomMarkAtTimes(const std::vector<double>& timesSec);
    // Removes the first selected mark (the time is not used); false without one.
    bool removeCustomMarkAtTime(double timeSec);
    bool removeCustomMarks(const AudioEditorMarkList& marks);
    // Moves the first selected mark by to - from; false without one.
    bool moveCustomMarkAtTime(double fromSec, double toSec);
    void makeMarksSelected(const AudioEditorMarkList& marks);
    void unselectAllMarks();
    bool customMarkTimeExisted(double timeSec) const;
    // (start, length), both ends included.
    bool anyCustomMarkAtRange(LRange range) const;
    AudioEditorMarkList customMarksInRange(LRange range) const;
    // Handles for the engine (owned by the manager until the engine is gone), in list order.
    std::vector<AudioMark*> manulMarksInRange(LRange startEnd);
    std::vector<AudioMark*> manulMarksAfterTime(double timeSec);
    std::vector<AudioMark*> manulMarksBeforeTime(double timeSec);
    std::vector<AudioMark*> manulMarksOutRange(LRange startEnd);

    // ---- playback (nothing before a successful load) ----
    void startPlay();
    void startPlayTime(double timeSec);
    void startPlaySelection(LRange startLength);
    void startPlaySkipSelection(LRange startLength);
    void startPlayEffect(LRange startLength);
    void pausePlay();
    void stopPlay();
    void prevSecond();
    void nextSecond();
    void seekPlayerTo(double seconds);
    void seekPlayerTo(double seconds, bool eventEnd);

    // ---- tracks ----
    bool setTrackVolume(int index, float volume);
    // One undoable volume change; sets the volume flag.
    bool setTrackVolume(int index, float from, float to);
    float trackVolumeAtIndex(int index) const;
    bool trackAtIndexIsEnabled(int index) const;
    bool setTrackEnabled(int index, bool enabled);
    QString channelNameAtIndex(int index) const;

    // ---- clipboard edits and mutes: ranges read as (start, end) ----
    bool copyAudioTrack(LRange startEnd);
    bool cutAudioTrack(LRange startEnd);
    bool deleteAudioTrack(LRange startEnd);
    bool replaceAudioTrack(LRange startEnd);
    bool insertAudioTrack(double timeSec);
    bool muteSelectionTrack(LRange startEnd);
    bool muteUnselectionTrack(LRange startEnd);

    // ---- jobs: ranges read as (start, length); results come as effect reports ----
    bool audioFadeIn(LRange startLength);
    bool audioFadeOut(LRange startLength);
    bool audioDBIncrease(LRange startLength);
    bool audioDBDecrease(LRange startLength);
    // `effect` is configured by its panel and not owned.
    bool applyEffect(AudioEffect* effect, LRange startLength);
    void cancelAudioEffectApply();
    // Null switches the preview off.
    bool effectPreview(AudioEffect* effect);

    // ---- equaliser (gains in dB) ----
    void updateSingleEqualizer(int band, float gainDb);
    void updateEqualizerValues(const std::vector<double>& gainsDb);
    void setEQEnabled(bool enabled);

    void undo();
    void redo();

    // ---- analysis ----
    void analyzeAubio(bool onset, float onsetGate, bool beat, bool quiet, float quietLevel);
    void abortAubioAnalyze();
    static QString silenceUnitOfType(int type);
    static QString thresholdUnitOfType(int type);

    // ---- export ----
    ExportStart applyExport();
    bool cancelExport();
    void updateTempFolderPath(const QString& path);

    // ---- waveform ----
    // One path per channel of [start, end] over `pixels` columns (row height from the agent).
    std::vector<WaveChannelPath> updateDataStart(double startSec, double endSec, int pixels);
    // The path of one channel's columns in a row of `rowHeight` (exposed for the tests).
    static QPainterPath PathFromColumns(const std::vector<std::pair<int8_t, int8_t>>& columns, double rowHeight);

    // The undo-status code of a command manager status.
    static int UndoRedoCode(int status);
    // The engine (tests).
    AudioEditor* editor() const { return editor_.get(); }

    // ---- the engine's reports, on the thread that raised them (public for tests that raise them) ----
    void onLoadProgress(double progress);
    void onLoadResult(bool ok);
    void onEffectProgress(double progress);
    void onEffectResult(bool ok);
    void onStateChanged(int state);
    void onDurationChanged(double duration);
    void onLevelChanged(double level);
    void onRegionChanged(double start, double end);
    void onTimeChanged(double seconds);
    void onExportProgress(double progress);
    void onExportResult(bool ok, const std::string& path);
    void onUndoRedoStatus(int status);
    void onAnalyzeProgress(double progress);
    void onAnalyzeResult(bool ok);
    void onAnalyzeUpdate(bool ok, const std::vector<float>& onsets, const std::vector<float>& beats,
                         const std::vector<float>& quiets);


private:
    explicit LWaveManager(std::shared_ptr<AudioEditorClip> clip);
    void configureSelf();
    // Gives the editor its cache folder: the system's temporary folder, else the program's own;
    // false when neither can hold one, the folders and their reasons then kept for the message.
    bool useCacheFolder();
    void startLoading(double cutDuration, int option);
    void setFlag(int64_t bit) { editorFlag_.fetch_or(bit); }
    void clearFlag(int64_t bit) { editorFlag_.fetch_and(~bit); }
    // Posts `task` to the GUI thread; it runs with the manager and its agent when both are there.
    void post(std::function<void(LWaveManager&, LWaveManagerAgent&)> task);
    std::vector<AudioMark*> handlesFor(const AudioEditorMarkList& marks);
    AudioMark* handleFor(const std::shared_ptr<OBJC_AudioEditorMark>& mark);
    bool jobBusy() const { return jobRunning_.load() || !loadOk_.load(); }

    std::shared_ptr<AudioEditorClip> clip_;
    // The clip's markers of type 1, read on the GUI thread when loading starts (ms).
    std::vector<double> tagTimesMs_;
    // Handles given to commands that do not own them; freed after the engine.
    std::vector<std::unique_ptr<MacAudioMark>> handles_;
    std::unique_ptr<AudioEditor> editor_;
    // The folders refused as the cache folder, each with its reason (empty once one is taken).
    QStringList cacheFolderRefusals_;

    LWaveManagerAgent* agent_ = nullptr;
    std::atomic<bool> agentAttached_{false};
    std::atomic<bool> loaded_{false};
    std::atomic<bool> loadOk_{false};
    std::atomic<int> audioState_{0};
    std::atomic<int64_t> editorFlag_{0};
    std::atomic<bool> isPreview_{false};
    std::atomic<bool> eqValueChanged_{false};
    std::atomic<int64_t> displayInterset_{0};
    std::atomic<int64_t> displayOffset_{0};
    std::atomic<bool> onlyPointBeat_{false};
    std::atomic<bool> jobRunning_{false};
    bool copyOrCut_ = false;
    // Latest play position and level, delivered once per loop turn.
    std::atomic<double> latestTime_{0.0};
    std::atomic<bool> timePosted_{false};
    std::atomic<double> latestLevel_{0.0};
    std::atomic<bool> levelPosted_{false};

    mutable std::mutex marksMutex_;
    AudioEditorMarkList marks_;
    mutable std::mutex previewMutex_;
    std::function<void(double)> previewCallback_;
    std::function<void(int)> previewStateCallback_;
};
