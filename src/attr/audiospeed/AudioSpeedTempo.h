#pragma once
// Tempo change of one clip's audio with the time-domain stretcher, at a constant tempo or along
// the clip's speed curve, writing the stretched audio into FFmpeg frames.
//
// Set-up: setSampleRate, setChannels and the settings; per run: clear, curve mode with the run's
// first media time or constant mode with setTempo, setOutputLength, setStartSample; then process
// per block and processLast on the final block (or flush after it). One thread at a time.

#include <memory>

#include "attr/audiospeed/AudioTDStretch.h"

struct AVFrame;
class CSpeedAttribute;

class AudioSpeedTempo {
public:
    AudioSpeedTempo();
    virtual ~AudioSpeedTempo();
    AudioSpeedTempo(const AudioSpeedTempo&) = delete;
    AudioSpeedTempo& operator=(const AudioSpeedTempo&) = delete;

    // Output length and position to 0, stretcher emptied.
    virtual void clear();
    // Throws std::runtime_error before the sample rate or the channel count is set.
    virtual void putSamples(const float* samples, uint numFrames);
    // Output frames into `output`; the output position is not changed.
    virtual uint receiveSamples(float* output, uint maxFrames);
    // Drops output frames; the output position grows by their number.
    virtual uint receiveSamples(uint maxFrames);
    virtual uint numUnprocessedSamples() const;

    void setChannels(int n);
    // Throws std::runtime_error "Error: Excessive samplerate" above 192000.
    void setSampleRate(int rateHz);
    void setTempo(double newTempo);
    void setTempoChange(double percent);
    double getInputOutputSampleRatio() const { return 1.0 / tempo; }
    // Ids: 0, 1 accepted without effect; 2 quick seek; 3 sequence ms; 4 seek window ms; 5 overlap ms.
    bool setSetting(int id, int value);
    // Ids 0-2 quick seek; 3-5 as above; 6 nominal skip; 7 seek window minus overlap, in frames.
    int getSetting(int id) const;

    // Where the stretcher puts the start of a sound at `tempo`, against where the tempo puts it, in
    // output frames (negative: early). Below tempo 1 a piece of input is played in several
    // sequences and a sound starts in the first sequence that holds it, before its time; above 1
    // a sound starts in the next sequence that holds it, after its time. The mean over the
    // places a sound can take in a sequence and over the seek offsets.
    double onsetShift(double tempo) const;
    // Curve mode: every curve segment's output ends where the clip's speed model plays the
    // segment's end (less the stretcher's onset shift at the segment's tempo), counted from the
    // output position, so that the sound stays on the map the pictures follow however the segments'
    // pieces round or fall short.
    void setAnchored(bool on) { anchored = on; }
    // Each tempo plays with the sequence length sequenceMsForTempo gives it (setTempo and every
    // curve segment set it); the overlap and seek window stay.
    void setSequencePerTempo(bool on) { sequencePerTempo = on; }
    // Constant tempo: sharp onsets come out once, whole, where the tempo puts them (see
    // AudioTDStretch::setOnsetAlignment).
    void setOnsetAlignment(bool on) { stretcher->setOnsetAlignment(on); }
    // With onset alignment, the reading lag that puts other sound starts on time on average at the
    // present tempo (from onsetShift).
    void alignOtherSoundStarts();
    // 40 ms from 0.6x to 2x; 28 ms at 0.4x and below, where a piece of input sounds in several
    // sequences and a start wanders over a sequence's length, and in between in proportion; above
    // 2x shorter, down to two overlaps, so that the input the sequences skip stays short enough for
    // a short sound to be heard in one.
    static int sequenceMsForTempo(double tempo);
    void setCurveMode(int mode) { curveMode = mode; }
    void setCurvePosition(double seconds) { curvePosition = seconds; }
    double getCurvePosition() const { return curvePosition; }
    void setOutputLength(double frames) { outputLength = frames; }
    double getOutputLength() const { return outputLength; }
    void setStartSample(long frames) { outputPosition = frames; }
    long getOutputPosition() const { return outputPosition; }

    uint numSamples() const;
    void processSamples();
    int getRemainingInput() const;
    void setCurveSegment(int inputFrames, double segmentTempo);

    // Takes a block and writes every frame ready into `out` (format fields set, no samples yet);
    // the frame count is `out->nb_samples`. Returns it.
    int process(const float* frames, int count, CSpeedAttribute* attribute, AVFrame* out);
    // As process, then tops the output up to the clip's output length.
    int processLast(const float* frames, int count, CSpeedAttribute* attribute, AVFrame* out);
    // Ends a clip for callers that do not use processLast.
    int flush(AVFrame* out);
    // Pushes what waits in the stretcher through it with silence and cuts the output to at most
    // `frames` frames; the input is cleared.
    void padToLength(long frames);

    static constexpr int kCurveRateHz = 44100;

private:
    void feed(const float* frames, int count, CSpeedAttribute* attribute);
    long framesOwed() const;
    // The stretcher's sequence at `tempo`, in frames: its present one without sequencePerTempo.
    double sequenceFrames(double tempo) const;
    // Gives the stretcher the sequence length of `tempo` (with sequencePerTempo).
    void applySequenceFor(double tempo);
    // The tempo that makes a curve segment of `inputFrames` frames at `speed` end on the map.
    double anchoredTempo(int inputFrames, double speed, CSpeedAttribute* attribute);

    int curveMode = 0;
    int sampleRate = 44100;
    bool sampleRateSet = false;
    int channels = 0;
    double curvePosition = 0.0;
    double inputCarry = 0.0;
    bool anchored = false;
    bool sequencePerTempo = false;
    std::unique_ptr<AudioTDStretch> stretcher;
    double tempo = 0.0;
    double outputLength = 0.0;
    long outputPosition = 0;
};
