// The audio editor facade: construction and teardown, callbacks, queries, playback, loading,
// export and the equaliser. Edits, undo, marks and the asynchronous jobs: AudioEditorEdits.cpp.
#include "audioeditor/AudioEditor.h"

#include <cmath>

#include "AudioEffect.h"
#include "audioeditor/AudioCommand.h"
#include "audioeditor/AudioEditorRtAudio.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/AudioExport.h"
#include "audioeditor/WavSequence.h"
#include "base/CLog.h"

// Creates every component before wiring any of them, because the callbacks below capture raw
// pointers to this object and its members. The destructor has to end the components' threads
// before these members go.
AudioEditor::AudioEditor() {
    renderer_ = std::make_unique<AudioEditorRtAudio>();
    sequence_ = std::make_unique<WavSequence>();
    exporter_ = std::make_unique<AudioExport>();
    manager_ = std::make_unique<CommandManager>();
    loader_ = std::make_unique<LoadAudio>();
    equalizer_ = std::make_unique<AudioEqualizer>();
    analysis_ = std::make_unique<AudioAnalysis>();

    // The renderer gets a plain pointer while the equaliser stays owned here, so the destructor
    // deletes the renderer first.
    renderer_->setEqualizer(equalizer_.get());
    renderer_->positionCallback = [this](double seconds) { timeChanged_(seconds); };
    // A static member function carries no object, so the editor travels in `user` and
    // onCommandStatus casts it back.
    CommandManagerListener* listener = NewCommandManagerListener();
    listener->callback = &AudioEditor::onCommandStatus;
    listener->user = this;
    manager_->AddListener(listener);
    renderer_->stateCallback = [this](int state) {
        // The state arrives as a plain int. Only the three values of State are cast and passed on;
        // any other number is dropped, so the window's callback gets a named state each time.
        if (state == Stopped || state == Playing || state == Paused) {
            stateChanged_(static_cast<State>(state));
        }
    };
    renderer_->levelCallback = [this](double level, double peak, int samples) { levelChanged_(level, peak, samples); };
    // The components report through the facade's slots, so that a cleared callback is not called
    // by an operation that is still running.
    exporter_->progressCallback = [this](double value) { exportProgress_(value); };
    exporter_->resultCallback = [this](bool ok, std::string path) { exportResult_(ok, std::move(path)); };
    loader_->progressCallback = [this](double value) { loadProgress_(value); };
    // The end of a load takes the detour through onLoadEnded, since the renderer, the equaliser
    // and the flags must be up to date before the result is reported.
    loader_->resultCallback = [this](bool ok) { onLoadEnded(ok); };
    // Assigned once: they forward to the slots, so each run reports through the callbacks set at
    // its time, and no function is replaced while a worker may be calling it.
    analysis_->progressCallback = [this](double value) { analyzeProgress_(value); };
    analysis_->updateCallback = [this](bool ok, std::vector<float> onsets, std::vector<float> beats,
                                       std::vector<float> quiets) {
        onAnalysisEnded(ok, std::move(onsets), std::move(beats), std::move(quiets));
    };
    FW_LOG(LOG_INFO, "audio-log:AudioEditor");
}

AudioEditor::~AudioEditor() {
    FW_LOG(LOG_INFO, "audio-log:~AudioEditor");
    // Every thread that uses the components ends first: the analysis, the loader, the job and the
    // export.
    analysis_->abortAnalysis();
    loader_->cancel();
    cancelAudioEffectApply();
    exporter_->cancel();
    // With the threads ended, users go before what they use: the undo manager with its commands
    // and the renderer are deleted before the sequence, and the renderer also before the
    // equaliser.
    manager_.reset();
    renderer_.reset();
    sequence_.reset();
    equalizer_.reset();
    exporter_.reset();
    loader_.reset();
    analysis_.reset();
}

// ---- callbacks ----

void AudioEditor::setTrackVolumeChangedCallback(std::function<void(void*)> fn, void* user) {
    trackVolumeChanged_.set(std::move(fn), user);
}
void AudioEditor::setAudioTimeChangedCallback(std::function<void(double, void*)> fn, void* user) {
    timeChanged_.set(std::move(fn), user);
}
void AudioEditor::setAudioExportProgressCallback(std::function<void(double, void*)> fn, void* user) {
    exportProgress_.set(std::move(fn), user);
}
void AudioEditor::setAudioExportResultCallback(std::function<void(bool, std::string, void*)> fn, void* user) {
    exportResult_.set(std::move(fn), user);
}
void AudioEditor::setLoadAudioProgressCallback(std::function<void(double, void*)> fn, void* user) {
    loadProgress_.set(std::move(fn), user);
}
void AudioEditor::setLoadAudioResultCallback(std::function<void(bool, void*)> fn, void* user) {
    loadResult_.set(std::move(fn), user);
}
void AudioEditor::setApplyAudioEffectProgressCallback(std::function<void(double, void*)> fn, void* user) {
    effectProgress_.set(std::move(fn), user);
}
void AudioEditor::setApplyAudioEffectResultCallback(std::function<void(bool, void*)> fn, void* user) {
    effectResult_.set(std::move(fn), user);
}
void AudioEditor::setAudioStateChangedCallback(std::function<void(State, void*)> fn, void* user) {
    stateChanged_.set(std::move(fn), user);
}
void AudioEditor::setAudioDurationChangedCallback(std::function<void(double, void*)> fn, void* user) {
    durationChanged_.set(std::move(fn), user);
}
void AudioEditor::setAudioLevelChangedCallback(std::function<void(double, double, int, void*)> fn, void* user) {
    levelChanged_.set(std::move(fn), user);
}
void AudioEditor::setAudioRegionChangedCallback(std::function<void(Region, void*)> fn, void* user) {
    regionChanged_.set(std::move(fn), user);
}
void AudioEditor::setAudioUndoRedoStatusChangedCallback(std::function<void(CommandManagerStatus, void*)> fn,
                                                        void* user) {
    undoRedoStatus_.set(std::move(fn), user);
}
void AudioEditor::setApplyAudioFadeProgressCallback(std::function<void(double, void*)> fn, void* user) {
    fadeProgress_.set(std::move(fn), user);
}
void AudioEditor::setApplyAudioFadeResultCallback(std::function<void(bool, void*)> fn, void* user) {
    fadeResult_.set(std::move(fn), user);
}
void AudioEditor::setAubioAnalyzeProgressCallback(std::function<void(double, void*)> fn, void* user) {
    analyzeProgress_.set(std::move(fn), user);
}
void AudioEditor::setAubioAnalyzeResultCallback(std::function<void(bool, void*)> fn, void* user) {
    analyzeResult_.set(std::move(fn), user);
}
void AudioEditor::setAubioAnalyzeUpdateCallback(
    std::function<void(bool, std::vector<float>, std::vector<float>, std::vector<float>, void*)> fn, void* user) {
    analyzeUpdate_.set(std::move(fn), user);
}

void AudioEditor::onCommandStatus(void* user, int status) {
    static_cast<AudioEditor*>(user)->undoRedoStatus_(static_cast<CommandManagerStatus>(status));
}

// ---- queries ----

bool AudioEditor::updateTempFolderPath(const std::string& folder, std::string* refusal) {
    return sequence_->setTempFolder(folder, refusal);
}

std::string AudioEditor::getTempFolder() const {
    return sequence_->getTempFolder();
}

int AudioEditor::getChannels() const {
    return sequence_->getChannels();
}

int AudioEditor::getSampleRate() const {
    return sequence_->getSampleRate();
}

std::string AudioEditor::getChannelName(int index) const {
    // The sign is tested before the cast, because -1 would turn into a huge size_t. The upper
    // bound is left to the sequence. The volume and enabled getters below do the same.
    return index < 0 ? std::string() : sequence_->getChannelName(static_cast<size_t>(index));
}

double AudioEditor::getDuration() const {
    return sequence_->getDuration();
}

float AudioEditor::getTrackVolume(int index) const {
    return index < 0 ? -1.0f : sequence_->getTrackVolume(static_cast<size_t>(index));
}

bool AudioEditor::isTrackEnabled(int index) const {
    return index >= 0 && sequence_->isTrackEnabled(static_cast<size_t>(index));
}

AudioEditor::Region AudioEditor::getRegion() const {
    const auto [start, end] = sequence_->getRegion();
    return {start, end};
}

std::vector<AudioThumbRecord> AudioEditor::getWaveThumb(int track, double startSec, double endSec, int pixels) {
    std::vector<AudioThumbRecord> points;
    const int rate = sequence_->getSampleRate();
    WavTrack* wavTrack = track < 0 ? nullptr : sequence_->getTrack(static_cast<size_t>(track));
    // Besides the missing track this keeps a zero column count away from the division below.
    if (pixels <= 0 || wavTrack == nullptr) {
        return points;
    }
    // Adding 0.5 before the cast rounds to the nearest sample: 0.25 s at 44100 Hz is 11025
    // samples. An empty or reversed range ends up at zero or below and gives no points.
    const auto samples = static_cast<int64_t>((endSec - startSec) * rate + 0.5);
    if (samples <= 0) {
        return points;
    }
    const auto first = static_cast<int64_t>(rate * startSec + 0.5);
    // Integer division, so the fraction is dropped before the limit is tested. With 800 columns,
    // 819999 samples give 1024 and are read from the samples, while 820000 give 1025 and use the
    // thumb files. Fewer samples than columns give 0, which also reads the samples.
    const int64_t perPixel = samples / pixels;
    const WavThumb thumb;
    const AudioThumbParam param{first, samples, pixels};
    if (perPixel <= 1024) {
        return getWavThumbFromWav(points, thumb, *wavTrack, param);
    }
    return getWavThumb(points, thumb, *wavTrack, param);
}

// ---- playback ----

void AudioEditor::startPlay(int mode, double startSec, double endSec) {
    // onLoadEnded sets `loaded_` only after it has opened the renderer on the sequence, so until
    // then this call and the other playback requests are dropped silently.
    if (loaded_) {
        // The renderer takes a length, not an end: a range from 2.0 to 5.0 is passed as start 2.0
        // and length 3.0.
        renderer_->play(mode, startSec, endSec - startSec);
    }
}

void AudioEditor::resumePlay() {
    if (loaded_) {
        // Mode 0 goes on from the current position, so there is no range to pass and both numbers
        // are 0.
        renderer_->play(0, 0.0, 0.0);
    }
}

void AudioEditor::pausePlay() {
    if (loaded_) {
        renderer_->pause();
    }
}

void AudioEditor::stopPlay() {
    if (loaded_) {
        renderer_->stop();
    }
}

void AudioEditor::seekPlayerTo(double seconds) {
    if (loaded_) {
        renderer_->seekTo(seconds);
    }
}

void AudioEditor::seekPlayerMove(double seconds) {
    if (loaded_) {
        renderer_->seekMove(seconds);
    }
}

void AudioEditor::seekPlayerEnd(double seconds) {
    if (loaded_) {
        renderer_->seekEnd(seconds);
    }
}

void AudioEditor::prevSecond() {
    if (loaded_) {
        renderer_->prevStep();
    }
}

void AudioEditor::nextSecond() {
    if (loaded_) {
        // Edits change the duration, so it is read afresh for each step instead of being kept by
        // the editor.
        renderer_->nextStep(sequence_->getDuration());
    }
}

int AudioEditor::getPlayMode() const {
    return loaded_ ? renderer_->getPlayMode() : 0;
}

double AudioEditor::getPlayPosition() const {
    return loaded_ ? renderer_->getPosition() : 0.0;
}

bool AudioEditor::effectPreview(AudioEffect* effect) {
    // The effect learns the channel count and sample rate before the renderer receives it, so that
    // no audio runs through an effect that is not set up. Null skips this and goes straight on to
    // switch the preview off. The caller keeps ownership and must keep the effect alive while it
    // is previewed.
    if (effect != nullptr) {
        effect->setAudioParameters(static_cast<uint8_t>(sequence_->getChannels()),
                                   static_cast<uint32_t>(sequence_->getSampleRate()));
    }
    renderer_->setPreviewEffect(effect);
    return true;
}

// ---- loading ----

void AudioEditor::loadAudio(BlockBase* block, double cutDuration, AudioCutType cutType) {
    if (jobRunning_) {
        // The loaded audio stays; the request still ends with its result.
        FW_LOG(LOG_WARN, "audio-log:loadAudio refused while a job runs");
        // Stored before the report, so that a handler calling getLoadFailure finds the reason for
        // this refusal and not that of an earlier load.
        loadFailure_ = AudioLoadFailure::Busy;
        loadResult_(false);
        return;
    }
    // A new load replaces the tracks that playback, an export and an analysis read; an earlier
    // load reports its end first.
    analysis_->abortAnalysis();
    loader_->cancel();
    exporter_->cancel();
    if (loaded_) {
        renderer_->stop();
    }
    // Kept for applyExport, which passes it to the exporter. It is replaced even if the load then
    // fails.
    clipBlock_ = block;
    // Must be set before the loader starts: a short load can run onLoadEnded, which clears the
    // flag, before `load` returns. Set afterwards, it would stay true and every later edit would
    // be refused as busy.
    loading_ = true;
    if (!loader_->load(block, sequence_.get(), cutDuration, cutType)) {
        // Refused before a worker started: it ends here, as a failed load, with its reason.
        onLoadEnded(false);
    }
}

// Reached through the loader's result callback, or directly from loadAudio when the loader
// refuses. The result is reported last, so a handler already sees the new flags and failure
// reason, and this load no longer counts as busy.
void AudioEditor::onLoadEnded(bool ok) {
    if (ok) {
        equalizer_->setAudioParameters(static_cast<uint8_t>(sequence_->getTrackCount()), sequence_->getSampleRate());
        renderer_->open(sequence_.get());
    }
    // A failed load also clears this when earlier audio had been loaded, which turns the playback
    // requests off until a load succeeds.
    loaded_ = ok;
    loading_ = false;
    loadFailure_ = ok ? AudioLoadFailure::None : loader_->lastFailure();
    loadResult_(ok);
}

void AudioEditor::cancelLoadAudio() {
    loader_->cancel();
}

// ---- analysis ----

void AudioEditor::audioAnalysis(AudioAnalysisParameter parameter) {
    // abortAnalysis below waits for the running analysis to end. Called from that analysis's own
    // callback, it would wait for the thread it is on. No result is reported here either, as that
    // would call back into the handler that is still running.
    if (analysisThread_.load() == std::this_thread::get_id()) {
        FW_LOG(LOG_ERROR, "audio-log:audioAnalysis refused from an analysis callback");
        return;
    }
    if (loading_ || jobRunning_) {
        FW_LOG(LOG_WARN, "audio-log:audioAnalysis refused while a load or a job runs");
        analyzeResult_(false);
        return;
    }
    // A run still going ends (and reports false) before the next one starts.
    analysis_->abortAnalysis();
    // Set after the abort, because the end of the aborted run passes through onAnalysisEnded and
    // clears the flag. Set before the start, because a short run may end, and clear it, before
    // startAnalysis returns.
    analysing_ = true;
    analysis_->startAnalysis(sequence_.get(), std::move(parameter));
}

void AudioEditor::abortAudioAnalysis() {
    analysis_->abortAnalysis();
}

void AudioEditor::onAnalysisEnded(bool ok, std::vector<float> onsets, std::vector<float> beats,
                                  std::vector<float> quiets) {
    // Marks this thread for the whole handler, including the callbacks that running the command
    // sets off, so audioAnalysis can recognise a request coming from one of them.
    analysisThread_ = std::this_thread::get_id();
    bool recorded = false;
    if (ok) {
        auto command = std::make_unique<AnalysisCommand>();
        // The command is moved away below, so its address is taken now for the visibility
        // callback. That callback belongs to the command itself and so does not outlive what `raw`
        // points to.
        AnalysisCommand* raw = command.get();
        command->updateCallback = [this](bool shown, std::vector<float> o, std::vector<float> b, std::vector<float> q) {
            analyzeUpdate_(shown, std::move(o), std::move(b), std::move(q));
        };
        // Read before the command runs, because its first run makes `currentAnalysis_` point to
        // the command itself.
        command->setPrevious(currentAnalysis_.load());
        // Showing stores this command and hiding stores null, whichever command was current. When
        // one analysis replaces another, the old one must therefore be hidden before the new one
        // is shown, or null would remain.
        command->visibilityCallback = [this, raw](bool shown) { currentAnalysis_ = shown ? raw : nullptr; };
        command->setResults(std::move(onsets), std::move(beats), std::move(quiets));
        // A completed analysis still counts as failed in the result callback if its step could not
        // be run through the undo manager.
        recorded = callCommand(std::move(command));
    }
    // Edits are accepted again by the time the result is reported.
    analysing_ = false;
    analyzeResult_(recorded);
    // Back to the id that stands for no thread. The system may reuse the id of an ended thread,
    // and a stale one could refuse a request from an unrelated thread.
    analysisThread_ = std::thread::id();
}

// ---- export ----

int AudioEditor::applyExport(const std::string& folder, bool unedited) {
    return exporter_->exportWav(clipBlock_, unedited, sequence_.get(), equalizer_.get(), folder);
}

bool AudioEditor::cancelExport() {
    // Reports true whether or not an export was running.
    exporter_->cancel();
    return true;
}

// ---- equaliser ----

int AudioEditor::equalizerValue(double gainDb) {
    // Maps -20..20 dB onto 0..100, 2.5 units per dB: -20 gives 0, 0 gives 50 and 20 gives 100. The
    // cast drops the fraction, so 1 dB, at 52.5, becomes 52.
    return static_cast<int>((gainDb + 20.0) * 100.0 / 40.0);
}

void AudioEditor::updateSingleEqualizer(int band, double gainDb) {
    // The equaliser takes the value first and the band second, the reverse of this method. Both
    // are ints here, so swapping them would still compile.
    equalizer_->setBandValue(equalizerValue(gainDb), band);
}

void AudioEditor::updateEqualizerValues(const std::vector<double>& gainsDb) {
    std::vector<int> values;
    values.reserve(gainsDb.size());
    for (double gain : gainsDb) {
        values.push_back(equalizerValue(gain));
    }
    // The position in the list is the band, so the order of the gains is kept, and all of them are
    // handed over in one call.
    equalizer_->setBandValues(values);
}

void AudioEditor::setEQEnabled(bool enabled) {
    equalizer_->setEnabled(enabled);
}
