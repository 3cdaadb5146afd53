#pragma once
// Turns the audio of a timeline clip into the audio editor's store: on a worker thread the clip's
// range of the media file is decoded, converted to planar float at the store's rate, changed by
// the clip's speed (resampled, or time-stretched with its pitch kept), reversed when the clip plays
// backwards, and written as one WAV cache file with its thumb file per channel; then one track per
// channel, each holding one piece over its file, replaces the sequence's tracks.
//
// One result report per load (false on any failure or cancellation, true on success), from the
// worker thread; progress values from 0 to 1 that never fall. A failed or cancelled load leaves the
// sequence without tracks. Sources of more than 8 channels are refused. Why the last load failed
// can be asked (lastFailure) once it has reported, or once load has refused it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "audioeditor/WavThumb.h"

class BlockBase;
class WavSequence;

// How far the loaded range reaches beyond the clip's trimmed range (value in seconds).
enum AudioCutType : int32_t {
    CutExtendStart = 0,  // value < 0: starts -value earlier and lasts -value longer
    CutExtendEnd = 1,    // value > 0: lasts value longer
    CutNone = 2,
};

// Why a load failed; None after a success.
enum class AudioLoadFailure : int32_t {
    None = 0,
    NotAMediaClip,    // the block is no media clip with speed and audio attributes
    NoAudioStream,    // the media file holds no audio
    TooManyChannels,  // more channels than the editor keeps
    Unreadable,       // the file cannot be opened or decoded, or gave no audio
    MissingFile,      // the media file is not there
    NoCacheFolder,    // the sequence's cache folder is missing
    WriteFailed,      // a cache file could not be written
    Cancelled,
    Busy,             // refused while another operation of the editor runs
};
// A short English reason for logs and messages ("no audio stream", ...).
const char* AudioLoadFailureText(AudioLoadFailure failure);

class LoadAudio {
public:
    static constexpr int kMaxChannels = 8;

    LoadAudio() = default;
    ~LoadAudio();
    LoadAudio(const LoadAudio&) = delete;
    LoadAudio& operator=(const LoadAudio&) = delete;

    // Starts loading the clip `block` (a media clip with speed and audio attributes) into
    // `sequence`, whose cache folder must exist. False, without a thread or a report, when the
    // block is not a media clip, the cache folder or the media file is missing. Ends an earlier
    // load first.
    bool load(BlockBase* block, WavSequence* sequence, double value, AudioCutType cutType);
    // Asks the worker to stop and joins it; a running load then reports false. Called from a
    // report of the load itself it only asks.
    void cancel();
    // Why the last load failed (None when it succeeded or none ended yet).
    AudioLoadFailure lastFailure() const { return failure_.load(); }

    std::function<void(bool)> resultCallback;
    std::function<void(double)> progressCallback;

private:
    class Job;

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<AudioLoadFailure> failure_{AudioLoadFailure::None};
    GenerateWavThumb thumbWriter_;
};
