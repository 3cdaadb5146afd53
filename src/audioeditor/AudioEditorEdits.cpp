// The audio editor facade: edits, undo and redo, user marks and the asynchronous effect, fade and
// gain jobs.
#include <chrono>
#include <cmath>

#include "AudioEffect.h"
#include "audioeditor/AudioCommand.h"
#include "audioeditor/AudioEditCommand.h"
#include "audioeditor/AudioEditor.h"
#include "audioeditor/AudioEditorRtAudio.h"
#include "audioeditor/AudioEffectCommand.h"
#include "audioeditor/AudioRenderCommand.h"
#include "audioeditor/WavSequence.h"
#include "base/CLog.h"

namespace {

// The difference is measured against the smaller value: at 10 seconds a change counts once it
// exceeds 1e-11 seconds. With zero on one side every nonzero difference counts, while two zeros
// are equal.
bool durationsDiffer(double a, double b) {
    return std::fabs(a - b) * 1e12 > std::min(std::fabs(a), std::fabs(b));
}

// Same scheme with a wider tolerance for float: 0.5 and 0.500004 count as equal (0.4 against 0.5),
// 0.5 and 0.50001 as different (1.0 against 0.5).
bool volumesDiffer(float a, float b) {
    return std::fabs(a - b) * 1e5f > std::min(std::fabs(a), std::fabs(b));
}

}  // namespace

// One effect, fade or gain job: the command, how to prepare it and how to reach its progress and
// cancel functions. The job thread alone touches the command; a cancel request only sets the token.
struct AudioEditor::Job {
    // The functions below hold a raw pointer to this command, so they may be called only while it
    // lives.
    std::unique_ptr<CBaseCommand> command;
    std::function<bool()> prepare;
    std::function<void(std::function<void(double)>)> setProgress;
    std::function<void()> cancelCommand;
    // Set for effects only; fades and gains leave it false, so runJob sends no duration notice for
    // them.
    bool reportDuration = false;
    // Shared with cancelHook_: the job may end between the hook's check and its store, and the
    // flag must still exist then.
    std::shared_ptr<std::atomic<bool>> cancelToken = std::make_shared<std::atomic<bool>>(false);
};

// ---- edits ----

bool AudioEditor::callCommand(std::unique_ptr<CBaseCommand> command) {
    // The manager owns the command from the call on, kept or refused.
    return manager_->Call(command.release());
}

// Called once a command has changed the sequence, after undo, redo or a finished job. The seek
// comes before the notice, so a listener finds the renderer already at the region start.
void AudioEditor::reportRegionAndSeek() {
    const auto [start, end] = sequence_->getRegion();
    if (loaded_) {
        renderer_->seekTo(start);
    }
    regionChanged_(Region{start, end});
}

// Runs one edit on the calling thread. Seek and notices come only after success; a refusal at any
// step returns false without them. The prepare function fills the fresh command and returns false
// to drop it.
template <typename Command, typename Prepare>
bool AudioEditor::runEdit(Prepare&& prepare, EditReport report) {
    if (busy()) {
        return false;
    }
    // Has to be read before the command runs, as the sequence holds only the current length
    // afterwards.
    const double oldDuration = sequence_->getDuration();
    auto command = std::make_unique<Command>();
    command->setAnalysisCommand(currentAnalysis_);
    // The order matters: a command that failed to prepare does not reach the manager and is
    // destroyed with its unique_ptr.
    if (!prepare(*command) || !callCommand(std::move(command))) {
        return false;
    }
    const auto [start, end] = sequence_->getRegion();
    const double duration = sequence_->getDuration();
    if (loaded_) {
        // If a deletion leaves 8 seconds and the region starts at 10, the position goes to 0
        // instead of past the end. Edits without positionAtZero go to the region start in any
        // case.
        renderer_->seekTo(report.positionAtZero && duration < start ? 0.0 : start);
    }
    if (report.duration && durationsDiffer(oldDuration, duration)) {
        durationChanged_(duration);
    }
    regionChanged_(Region{start, end});
    return true;
}

bool AudioEditor::deleteAudio(double startSec, double endSec, Marks marksInRange, Marks marksAfter) {
    return runEdit<DeleteCommand>(
        [&](DeleteCommand& c) {
            // The marks can be moved out because runEdit calls this lambda just once.
            return c.prepare(sequence_.get(), std::move(marksInRange), std::move(marksAfter), startSec, endSec);
        },
        {true, true});
}

bool AudioEditor::cutAudio(double startSec, double endSec, Marks marksInRange, Marks marksAfter) {
    return runEdit<CutCommand>(
        [&](CutCommand& c) {
            return c.prepare(sequence_.get(), std::move(marksInRange), std::move(marksAfter), startSec, endSec);
        },
        {true, true});
}

bool AudioEditor::insertAudio(double timeSec, Marks marksAfter) {
    return runEdit<PasteInsertCommand>([&](PasteInsertCommand& c) { return c.prepare(sequence_.get(), marksAfter, timeSec); },
                                       {});
}

bool AudioEditor::replaceAudio(double startSec, double endSec, Marks marksInRange, Marks marksAfter) {
    // Checked ahead of runEdit, so an empty clipboard costs no command and changes nothing.
    if (!sequence_->hasClipboard()) {
        return false;
    }
    return runEdit<PasteRepalceCommand>(
        [&](PasteRepalceCommand& c) { return c.prepare(sequence_.get(), marksInRange, marksAfter, startSec, endSec); },
        {});
}

// With both report flags off, the renderer goes to the region start and no duration notice is
// sent.
bool AudioEditor::muteSelection(double startSec, double endSec) {
    return runEdit<AudioSilenceSelectCommand>(
        [&](AudioSilenceSelectCommand& c) { return c.prepare(sequence_.get(), startSec, endSec); }, {false, false});
}

bool AudioEditor::muteUnselection(double startSec, double endSec) {
    return runEdit<AudioSilenceDeselectCommand>(
        [&](AudioSilenceDeselectCommand& c) { return c.prepare(sequence_.get(), startSec, endSec); }, {false, false});
}

bool AudioEditor::trimSelection(double startSec, double endSec, Marks marksInRange, Marks marksOutside) {
    return runEdit<AudioTirmSelectCommand>(
        [&](AudioTirmSelectCommand& c) {
            return c.prepare(sequence_.get(), marksInRange, marksOutside, startSec, endSec);
        },
        {});
}

// Goes to the manager without runEdit, so the position stays where it is and no region, duration
// or volume notice follows.
bool AudioEditor::changeTrackVolume(int index, float from, float to) {
    if (busy()) {
        return false;
    }
    auto command = std::make_unique<TrackVolumeCommand>();
    // The range check must come before the cast: 256 would wrap to 0 as a uint8_t and change the
    // first track.
    if (index < 0 || index > 255 || !command->init(sequence_.get(), static_cast<uint8_t>(index), from, to)) {
        return false;
    }
    return callCommand(std::move(command));
}

// Works on the sequence directly: no command is created, so a copy adds no undo step.
bool AudioEditor::copyAudio(double startSec, double endSec, const Marks& marksInRange) {
    return sequence_->copy(marksInRange, startSec, endSec);
}

// Sets the volume without a command, so undo does not know of it; changeTrackVolume is the way
// that goes through the manager. A negative index is skipped, since as a size_t it would become a
// huge one.
bool AudioEditor::setTrackVolume(int index, float volume) {
    if (index >= 0) {
        sequence_->setTrackVolume(static_cast<size_t>(index), volume);
    }
    return true;
}

bool AudioEditor::setTrackEnabled(int index, bool enabled) {
    return index >= 0 && sequence_->setTrackEnabled(static_cast<size_t>(index), enabled);
}

// ---- undo and redo ----

void AudioEditor::undoOrRedo(bool undo) {
    if (busy() || !(undo ? manager_->CanUndo() : manager_->CanRedo())) {
        return;
    }
    // A command does not say what it changed, so duration and volumes are saved here and compared
    // after the step.
    const double oldDuration = sequence_->getDuration();
    std::vector<float> oldVolumes;
    for (size_t i = 0; i < sequence_->getTrackCount(); ++i) {
        oldVolumes.push_back(sequence_->getTrackVolume(i));
    }
    if (undo) {
        manager_->Undo();
    } else {
        manager_->Redo();
    }
    const double duration = sequence_->getDuration();
    if (durationsDiffer(oldDuration, duration)) {
        durationChanged_(duration);
    }
    reportRegionAndSeek();
    // One notice covers all tracks, so the loop ends at the first volume that differs.
    for (size_t i = 0; i < oldVolumes.size(); ++i) {
        if (volumesDiffer(oldVolumes[i], sequence_->getTrackVolume(i))) {
            trackVolumeChanged_();
            break;
        }
    }
}

void AudioEditor::undo() {
    undoOrRedo(true);
}

void AudioEditor::redo() {
    undoOrRedo(false);
}

// ---- user marks ----

bool AudioEditor::insertCustomMarks(const Marks& marks) {
    return !busy() && callCommand(std::make_unique<AddAudioMarksCommand>(marks));
}

bool AudioEditor::removeCustomMarks(const Marks& marks) {
    return !busy() && callCommand(std::make_unique<RemoveAudioMarksCommand>(marks));
}

// The command receives the pointer itself, not a copy of the mark, so the mark must exist when the
// command runs.
bool AudioEditor::moveCustomMark(AudioMark* mark, double offsetSec) {
    if (busy() || mark == nullptr) {
        return false;
    }
    return callCommand(std::make_unique<MoveAudioMarkCommand>(mark, offsetSec));
}

// ---- asynchronous jobs ----

template <typename Command>
bool AudioEditor::launchRender(double startSec, double endSec, bool hidesAnalysis) {
    auto job = std::make_unique<Job>();
    auto command = std::make_unique<Command>();
    Command* raw = command.get();
    // Lets one template serve commands with and without setAnalysisCommand: for the latter this
    // block is not compiled, and hidesAnalysis has no effect.
    if constexpr (requires { raw->setAnalysisCommand(nullptr); }) {
        if (hidesAnalysis) {
            raw->setAnalysisCommand(currentAnalysis_);
        }
    }
    WavSequence* sequence = sequence_.get();
    // The raw pointer stays valid when the unique_ptr moves into the job, because the command
    // object itself does not move. Preparation runs later, on the job thread.
    job->prepare = [raw, sequence, startSec, endSec] { return raw->prepare(sequence, startSec, endSec); };
    job->setProgress = [raw](std::function<void(double)> progress) { raw->setProgressCallback(std::move(progress)); };
    job->cancelCommand = [raw] { raw->cancel(); };
    job->command = std::move(command);
    return launchJob(std::move(job));
}

// A return of true means only that the job was started; the outcome arrives through effectResult_.
// The effect is used on the job thread, so the caller must keep it alive until the job has ended.
bool AudioEditor::audioApplyEffect(AudioEffect* effect, double startSec, double endSec, Marks marksInRange,
                                   Marks marksAfter) {
    if (effect == nullptr) {
        return false;
    }
    effect->setAudioParameters(static_cast<uint8_t>(sequence_->getTrackCount()),
                               static_cast<uint32_t>(sequence_->getSampleRate()));
    auto job = std::make_unique<Job>();
    auto command = std::make_unique<ApplyEffectCommand>();
    ApplyEffectCommand* raw = command.get();
    raw->setAnalysisCommand(currentAnalysis_);
    WavSequence* sequence = sequence_.get();
    job->prepare = [raw, sequence, effect, marksInRange = std::move(marksInRange),
                    marksAfter = std::move(marksAfter), startSec, endSec] {
        return raw->prepare(sequence, effect, marksInRange, marksAfter, startSec, endSec);
    };
    job->setProgress = [raw](std::function<void(double)> progress) { raw->setProgressCallback(std::move(progress)); };
    job->cancelCommand = [raw] { raw->cancel(); };
    job->reportDuration = true;
    job->command = std::move(command);
    return launchJob(std::move(job));
}

bool AudioEditor::audioFadeIn(double startSec, double endSec) {
    return launchRender<FadeInCommand>(startSec, endSec, true);
}

bool AudioEditor::audioFadeOut(double startSec, double endSec) {
    return launchRender<FadeOutCommand>(startSec, endSec, true);
}

// Gains pass false, so unlike the fades they are not given currentAnalysis_.
bool AudioEditor::audioUpDb(double startSec, double endSec) {
    return launchRender<GainUpDbCommand>(startSec, endSec, false);
}

bool AudioEditor::audioDownDb(double startSec, double endSec) {
    return launchRender<GainDownDbCommand>(startSec, endSec, false);
}

bool AudioEditor::launchJob(std::unique_ptr<Job> job) {
    if (loading_ || analysing_) {
        FW_LOG(LOG_WARN, "audio-log:job refused while a load or an analysis runs");
        return false;
    }
    // A job still running does not cause a refusal: the caller blocks here until it is done, then
    // the new one starts.
    if (runningJob_.valid()) {
        runningJob_.wait();
    }
    runningJob_ = {};
    cancelHook_ = nullptr;
    // Must be set before the thread starts. Set afterwards, it could overwrite the false of a job
    // that finished at once and stay true.
    jobRunning_ = true;
    // Copied now because the job pointer is empty after the move below.
    std::shared_ptr<std::atomic<bool>> token = job->cancelToken;
    std::shared_future<bool> future =
        std::async(std::launch::async, [this, job = std::move(job)] { return runJob(*job); }).share();
    runningJob_ = future;
    // Returns false for a job that is already over; otherwise it requests the cancel and blocks
    // until runJob returns. It must therefore not be called from the job thread, for instance
    // inside a progress handler, where it would wait for itself.
    cancelHook_ = [token, future] {
        if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            return false;
        }
        token->store(true);
        future.wait();
        return true;
    };
    return true;
}

// Runs on the job thread, and so do the notices it sends. A cancel can take effect before
// preparation, right after it, or during the run through the progress callback.
bool AudioEditor::runJob(Job& job) {
    std::atomic<bool>& cancelled = *job.cancelToken;
    // The command reports progress between blocks on this thread: that is where a cancel request
    // reaches it.
    job.setProgress([this, &job, &cancelled](double value) {
        if (cancelled) {
            job.cancelCommand();
        }
        effectProgress_(value);
    });
    bool ok = !cancelled && job.prepare();
    if (ok && cancelled) {
        // Prepared, but no longer wanted: a full run and its undo put the old state back.
        job.command->Execute(true);
        job.command->Unexecute();
        ok = false;
    }
    ok = ok && callCommand(std::move(job.command));
    // Does nothing when the manager took the command; otherwise it destroys the unused one before
    // the result is announced.
    job.command.reset();
    if (!ok) {
        jobRunning_ = false;
        effectResult_(false);
        return false;
    }
    if (job.reportDuration) {
        durationChanged_(sequence_->getDuration());
    }
    reportRegionAndSeek();
    // Cleared before effectResult_, so the job no longer counts as running when the receiver hears
    // of its end.
    jobRunning_ = false;
    effectResult_(true);
    return true;
}

// On return the job is over, since the hook either waited or found it finished. Dropping hook and
// future releases the shared state.
void AudioEditor::cancelAudioEffectApply() {
    if (cancelHook_) {
        cancelHook_();
    }
    cancelHook_ = nullptr;
    runningJob_ = {};
}
