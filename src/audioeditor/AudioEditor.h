#pragma once
// The audio editor engine behind the audio editor window: one object per opened clip. It owns the
// piece store, the playback renderer, its own undo manager, the WAV exporter, the clip loader and
// the equaliser, turns each request into a call on one of them or into an undoable command, and
// reports results and changes through callbacks on whatever thread produced them (the window
// re-posts them to its main thread).
//
// Requests come from one thread. While a load, an effect, fade or gain job or an analysis runs,
// edits, marks, undo and redo are refused (false, nothing reported); a job or an analysis is
// refused while the other (or a load) runs, and a new load ends a running analysis first. The
// destructor stops the loader, the job, the export and the analysis before it deletes anything, so
// no callback runs after it has returned.

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "audioeditor/AudioAnalysis.h"
#include "audioeditor/LoadAudio.h"
#include "audioeditor/ReportSlot.h"
#include "audioeditor/WavThumb.h"
#include "base/CommandManager.h"

class AnalysisCommand;
class AudioEditorRtAudio;
class AudioEffect;
class AudioEqualizer;
class AudioExport;
class AudioMark;
class BlockBase;
class CBaseCommand;
class WavSequence;

class AudioEditor {
public:
    enum State { Stopped = 0, Playing = 1, Paused = 2 };
    using Marks = std::vector<AudioMark*>;
    using Region = std::tuple<double, double>;

    AudioEditor();
    ~AudioEditor();
    AudioEditor(const AudioEditor&) = delete;
    AudioEditor& operator=(const AudioEditor&) = delete;

    // ---- callbacks: the function is called with the report's arguments and then `user` ----
    void setTrackVolumeChangedCallback(std::function<void(void*)> fn, void* user);
    void setAudioTimeChangedCallback(std::function<void(double, void*)> fn, void* user);
    void setAudioExportProgressCallback(std::function<void(double, void*)> fn, void* user);
    void setAudioExportResultCallback(std::function<void(bool, std::string, void*)> fn, void* user);
    void setLoadAudioProgressCallback(std::function<void(double, void*)> fn, void* user);
    void setLoadAudioResultCallback(std::function<void(bool, void*)> fn, void* user);
    void setApplyAudioEffectProgressCallback(std::function<void(double, void*)> fn, void* user);
    void setApplyAudioEffectResultCallback(std::function<void(bool, void*)> fn, void* user);
    void setAudioStateChangedCallback(std::function<void(State, void*)> fn, void* user);
    void setAudioDurationChangedCallback(std::function<void(double, void*)> fn, void* user);
    void setAudioLevelChangedCallback(std::function<void(double, double, int, void*)> fn, void* user);
    void setAudioRegionChangedCallback(std::function<void(Region, void*)> fn, void* user);
    void setAudioUndoRedoStatusChangedCallback(std::function<void(CommandManagerStatus, void*)> fn, void* user);
    // Stored only: fades and gain steps report through the effect-application callbacks.
    void setApplyAudioFadeProgressCallback(std::function<void(double, void*)> fn, void* user);
    void setApplyAudioFadeResultCallback(std::function<void(bool, void*)> fn, void* user);
    void setAubioAnalyzeProgressCallback(std::function<void(double, void*)> fn, void* user);
    void setAubioAnalyzeResultCallback(std::function<void(bool, void*)> fn, void* user);
    void setAubioAnalyzeUpdateCallback(
        std::function<void(bool, std::vector<float>, std::vector<float>, std::vector<float>, void*)> fn, void* user);

    // ---- queries ----
    // The folder in which the store makes its private cache folder; false, with the reason in
    // `refusal` when given, when it cannot hold one (the store keeps its previous folder).
    bool updateTempFolderPath(const std::string& folder, std::string* refusal = nullptr);
    // The store's private cache folder ("" while it has none).
    std::string getTempFolder() const;
    int getChannels() const;
    int getSampleRate() const;
    std::string getChannelName(int index) const;  // "" outside the tracks
    double getDuration() const;
    float getTrackVolume(int index) const;  // -1 outside the tracks
    bool isTrackEnabled(int index) const;
    Region getRegion() const;
    WavSequence* getSequence() { return sequence_.get(); }
    // Waveform columns of [startSec, endSec) of a track over `pixels` columns: from the samples up
    // to 1024 samples per column, from the thumb files beyond.
    std::vector<AudioThumbRecord> getWaveThumb(int track, double startSec, double endSec, int pixels);
    // The undo manager's listener: passes every status on to the undo/redo status callback.
    static void onCommandStatus(void* user, int status);

    // ---- playback: nothing (and 0 from the getters) until a load has succeeded ----
    // Modes: 0 on from the position, 1 the range then stop, 2 all but the range, 3 on to the range end.
    void startPlay(int mode, double startSec, double endSec);
    void resumePlay();
    void pausePlay();
    void stopPlay();
    void seekPlayerTo(double seconds);
    void seekPlayerMove(double seconds);
    void seekPlayerEnd(double seconds);
    void prevSecond();
    void nextSecond();
    int getPlayMode() const;
    double getPlayPosition() const;
    // Runs the played audio through the effect (not owned; null switches the preview off).
    bool effectPreview(AudioEffect* effect);

    // ---- edits, undo and redo: false and no report when refused ----
    bool deleteAudio(double startSec, double endSec, Marks marksInRange, Marks marksAfter);
    bool cutAudio(double startSec, double endSec, Marks marksInRange, Marks marksAfter);
    bool insertAudio(double timeSec, Marks marksAfter);
    bool replaceAudio(double startSec, double endSec, Marks marksInRange, Marks marksAfter);
    bool muteSelection(double startSec, double endSec);
    bool muteUnselection(double startSec, double endSec);
    bool trimSelection(double startSec, double endSec, Marks marksInRange, Marks marksOutside);
    bool changeTrackVolume(int index, float from, float to);
    bool copyAudio(double startSec, double endSec, const Marks& marksInRange);
    bool setTrackVolume(int index, float volume);
    bool setTrackEnabled(int index, bool enabled);
    void undo();
    void redo();

    // ---- asynchronous jobs: true once started; the result arrives through the callbacks ----
    bool audioApplyEffect(AudioEffect* effect, double startSec, double endSec, Marks marksInRange, Marks marksAfter);
    bool audioFadeIn(double startSec, double endSec);
    bool audioFadeOut(double startSec, double endSec);
    bool audioUpDb(double startSec, double endSec);
    bool audioDownDb(double startSec, double endSec);
    // Stops the running job and returns once it has reported false; nothing without a job.
    void cancelAudioEffectApply();

    // ---- loading, export and equaliser ----
    // Every call ends with exactly one load result: false, with getLoadFailure telling why, when the
    // load fails, is cancelled or is refused (a refusal while a job runs keeps the loaded audio).
    void loadAudio(BlockBase* block, double cutDuration, AudioCutType cutType);
    void cancelLoadAudio();
    // Why the last load failed (None after a success); read it in or after the load result.
    AudioLoadFailure getLoadFailure() const { return loadFailure_.load(); }
    // 0 when the export started (or the media file was handed back), -1 for an empty folder.
    int applyExport(const std::string& folder, bool unedited);
    bool cancelExport();
    // Band gains in dB (-20..20) become slider values (gain + 20) x 100 / 40, truncated.
    void updateSingleEqualizer(int band, double gainDb);
    void updateEqualizerValues(const std::vector<double>& gainsDb);
    void setEQEnabled(bool enabled);
    static int equalizerValue(double gainDb);
    AudioEqualizer* getEqualizer() { return equalizer_.get(); }

    // ---- analysis: onsets, beats and quiet stretches, each finished run an undoable step ----
    // Ends a run still going (it reports false), then starts a new one on its own thread. The run
    // reports through the analysis progress callback; when it completes, a step that shows its
    // results (and hides the shown ones) goes on the undo stack and the result callback gets true;
    // an aborted or failed run gives false and records nothing. Refused while a load or a job runs
    // (false reported), and from the analysis result callback (logged only).
    void audioAnalysis(AudioAnalysisParameter parameter);
    // Stops the running analysis and returns once it has reported false; nothing without a run.
    void abortAudioAnalysis();
    AudioAnalysis* getAnalysis() { return analysis_.get(); }

    // ---- user marks, as undoable steps ----
    bool insertCustomMarks(const Marks& marks);
    bool removeCustomMarks(const Marks& marks);
    bool moveCustomMark(AudioMark* mark, double offsetSec);

private:
    // What an edit reports after it ran.
    struct EditReport {
        bool duration = true;       // the new duration when it changed
        bool positionAtZero = false;  // the position goes to 0 when the region starts past the end
    };
    struct Job;

    bool busy() const { return loading_ || jobRunning_ || analysing_; }
    // Makes a command, prepares it with `prepare`, runs it through the undo manager, then seeks and
    // reports.
    template <typename Command, typename Prepare>
    bool runEdit(Prepare&& prepare, EditReport report);
    bool callCommand(std::unique_ptr<CBaseCommand> command);
    void undoOrRedo(bool undo);
    void reportRegionAndSeek();
    void onLoadEnded(bool ok);
    // Runs on the analysis thread when a run has ended.
    void onAnalysisEnded(bool ok, std::vector<float> onsets, std::vector<float> beats, std::vector<float> quiets);
    // A fade or gain job; `hidesAnalysis` hands the command the shown analysis.
    template <typename Command>
    bool launchRender(double startSec, double endSec, bool hidesAnalysis);
    bool launchJob(std::unique_ptr<Job> job);
    bool runJob(Job& job);

    // Reports (see the setters).
    ReportSlot<> trackVolumeChanged_;
    ReportSlot<double> timeChanged_;
    ReportSlot<double> exportProgress_;
    ReportSlot<bool, std::string> exportResult_;
    ReportSlot<double> loadProgress_;
    ReportSlot<bool> loadResult_;
    ReportSlot<double> effectProgress_;
    ReportSlot<bool> effectResult_;
    ReportSlot<State> stateChanged_;
    ReportSlot<double> durationChanged_;
    ReportSlot<double, double, int> levelChanged_;
    ReportSlot<Region> regionChanged_;
    ReportSlot<CommandManagerStatus> undoRedoStatus_;
    ReportSlot<double> fadeProgress_;
    ReportSlot<bool> fadeResult_;
    ReportSlot<double> analyzeProgress_;
    ReportSlot<bool> analyzeResult_;
    ReportSlot<bool, std::vector<float>, std::vector<float>, std::vector<float>> analyzeUpdate_;

    std::atomic<bool> loaded_{false};
    std::atomic<bool> loading_{false};
    std::atomic<AudioLoadFailure> loadFailure_{AudioLoadFailure::None};
    std::atomic<bool> jobRunning_{false};
    std::atomic<bool> analysing_{false};
    // The thread that runs the analysis-end handler while it runs (a request from it is refused).
    std::atomic<std::thread::id> analysisThread_{};

    std::unique_ptr<WavSequence> sequence_;
    std::unique_ptr<AudioEditorRtAudio> renderer_;
    std::unique_ptr<CommandManager> manager_;
    std::unique_ptr<AudioExport> exporter_;
    std::unique_ptr<LoadAudio> loader_;
    std::unique_ptr<AudioEqualizer> equalizer_;
    // Created after the equaliser, stopped first in the destructor and deleted last.
    std::unique_ptr<AudioAnalysis> analysis_;

    // Stops the running job (when it has not ended) and waits for it; empty without a job.
    std::function<bool()> cancelHook_;
    std::shared_future<bool> runningJob_;
    BlockBase* clipBlock_ = nullptr;
    // The analysis whose results are shown; edits that change the audio hide them. Set on the
    // analysis thread (by the step's first run) and on the requesting thread (undo, redo).
    std::atomic<AnalysisCommand*> currentAnalysis_{nullptr};
};
