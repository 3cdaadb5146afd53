#pragma once
// Time-domain tempo change of interleaved float audio without a change of pitch (WSOLA).
//
// The input is cut into sequences; each new sequence is placed where, inside a seek window, it
// correlates best with the tail of the previous one, and the two are cross-faded over an overlap.
// The input advances by the nominal skip per sequence, so the output runs at the chosen tempo.
//
// putSamples only stores input; the owner runs processSamplesConstant (one tempo) or
// processSamplesCurve (segment by segment, see setCurveSegment) and takes the output with
// receiveSamples. Create instances with newInstance; `new AudioTDStretch` throws.
// One thread at a time per instance.

#include <soundtouch/FIFOSampleBuffer.h>

#include <cstddef>
#include <memory>

#include "attr/audiospeed/AudioFIFOProcessor.h"
#include "attr/audiospeed/AudioOnsetDetector.h"

class AudioTDStretch : public AudioFIFOProcessor {
public:
    // A new stretcher: the SSE variant where the processor has SSE, else the plain one.
    static AudioTDStretch* newInstance();
    // Direct allocation is refused: throws std::runtime_error.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

protected:
    // The allocation newInstance uses; it pairs with the class's operator delete.
    struct InstanceTag {};
    static void* operator new(std::size_t size, InstanceTag);
    static void operator delete(void* p, InstanceTag);

public:

    ~AudioTDStretch() override;
    AudioTDStretch(const AudioTDStretch&) = delete;
    AudioTDStretch& operator=(const AudioTDStretch&) = delete;

    // Sample rate (at most 192000, else std::runtime_error), sequence and seek window in ms
    // (positive fixes, 0 makes automatic, negative keeps), overlap in ms (positive sets).
    void setParameters(int sampleRate, int sequenceMs = -1, int seekWindowMs = -1, int overlapMs = -1);
    // Each pointer may be null; sequence and seek window read 0 while automatic.
    void getParameters(int* sampleRate, int* sequenceMs, int* seekWindowMs, int* overlapMs) const;
    void setTempo(double newTempo);
    double getTempo() const { return tempo; }
    // Ignored unless 1 <= n <= 16.
    void setChannels(int n);
    int getChannels() const { return channels; }
    void enableQuickSeek(bool enable);
    bool isQuickSeekEnabled() const;
    // Constant tempo: every sharp onset of the input (AudioOnsetDetector) comes out once, at the
    // output frame the tempo puts it at, and whole: the sequences before it read nothing from it,
    // the one that plays it runs straight through it from before it, and those after it read
    // nothing before it. The stretcher then holds AudioOnsetDetector::kLatencyFrames more input
    // before it processes. Off by default; input put while off is never searched for onsets.
    void setOnsetAlignment(bool on);
    bool isOnsetAligned() const { return onsetAlignment; }
    // With onset alignment: the input frames the sequences' reading trails the tempo's map by
    // (negative: leads it), so that sounds without a sharp onset, which a sequence plays from where
    // it first holds them, come out on average when due. Onsets keep their exact frame.
    void setInputLag(double frames) { inputLag = frames; }

    void putSamples(const float* samples, uint numFrames) override;
    void clear() override;
    // Empties the input only; the next sequence starts afresh at the next input frame.
    void clearInput();

    soundtouch::FIFOSamplePipe* getInput() { return &inputBuffer; }
    soundtouch::FIFOSamplePipe* getOutput() { return &outputBuffer; }

    // Next curve segment: it consumes inputFrames input frames and may emit inputFrames / tempo
    // output frames (fractions carried to the next segment).
    void setCurveSegment(int inputFrames, double newTempo);
    // Input frames the current curve segment still consumes.
    int getRemainingInput() const { return inputAllowance; }
    int getRemainingOutput() const { return outputAllowance; }
    bool isInputReady() const;
    // Frames the input must hold before a sequence is processed.
    int getSampleReq() const { return sampleReq; }
    int getOverlapLength() const { return overlapLength; }
    int getSeekWindowLength() const { return seekWindowLength; }
    int getSeekLength() const { return seekLength; }
    double getNominalSkip() const { return nominalSkip; }
    long getMidBufferSize() const { return pMidBufferSize; }

    // Runs sequences at the current tempo while enough input is buffered.
    void processSamplesConstant();
    // Runs sequences of the current curve segment; ends with the segment.
    void processSamplesCurve();

protected:
    AudioTDStretch();

    virtual void clearCrossCorrState();
    virtual double calcCrossCorr(const float* mixingPos, const float* compare, double& norm);
    virtual double calcCrossCorrAccumulate(const float* mixingPos, const float* compare, double& norm);
    virtual int seekBestOverlapPositionFull(const float* refPos);
    virtual int seekBestOverlapPositionQuick(const float* refPos);
    virtual int seekBestOverlapPosition(const float* refPos);
    virtual void overlapStereo(float* output, const float* input) const;
    virtual void overlapMono(float* output, const float* input) const;
    virtual void overlapMulti(float* output, const float* input) const;

    int channels = 2;
    int sampleReq = 0;
    int overlapLength = 0;
    int seekLength = 0;
    int seekWindowLength = 0;
    int sampleRate = 44100;
    int sequenceMs = 0;
    int seekWindowMs = 0;
    int overlapMs = 8;
    double tempo = 1.0;
    double nominalSkip = 0.0;
    double skipFract = 0.0;
    bool bQuickSeek = false;
    bool bAutoSeqSetting = true;
    bool bAutoSeekSetting = true;
    bool isBeginning = true;
    float* pMidBuffer = nullptr;  // channels x overlapLength floats, 16-byte aligned
    std::unique_ptr<unsigned char[]> pMidBufferUnaligned;
    long pMidBufferSize = 0;  // bytes allocated for the mid buffer
    double curveFraction = 0.0;
    int outputAllowance = 0;
    int inputAllowance = 0;
    soundtouch::FIFOSampleBuffer outputBuffer{2};
    soundtouch::FIFOSampleBuffer inputBuffer{2};
    soundtouch::FIFOSampleBuffer curveBuffer{2};

private:
    void calcSeqParameters();
    void acceptNewOverlapLength(int newOverlapLength);
    void calculateOverlapLength(int ms);
    // Cross-fades the mid buffer with the input at `input` into `output` (overlapLength frames).
    void overlap(float* output, const float* input) const;
    // Starts a sequence: the beginning skip, or the best overlap position with its cross-fade
    // appended to `target`. Returns the offset of the sequence body in the input.
    int beginSequence(soundtouch::FIFOSampleBuffer& target);
    // Copies up to one overlap of input from `offset` into the mid buffer.
    void takeMidBuffer(int offset);
    // Drops `frames` frames from the start of the input, counting them.
    void consumeInput(long frames);
    // The constant loop with onset alignment.
    void processSamplesAligned();
    // One sequence that reads at most `readLimit` frames from the start of the input and emits at
    // most `maxEmit`; the frames emitted, or -1 when no sequence fits.
    long boundedSequence(long readLimit, long maxEmit);
    // The sequence that plays the onset `onset` frames into the input, starting `lead` frames
    // before it; the frames emitted, or -1 while the input does not reach far enough past it.
    long onsetSequence(long onset, long lead);
    // The best overlap position among the first `limit` offsets.
    int seekBestOverlapPositionWithin(const float* refPos, int limit);
    // The input frame the aligned loop's reading stands at for an output frame.
    double alignedInputFor(long outputFrame) const;

    bool onsetAlignment = false;
    double inputLag = 0.0;
    AudioOnsetDetector onsetDetector;
    // Input frame (counted from clear) of the detector's frame 0.
    long detectorBase = 0;
    // Input frames dropped from the input since clear.
    long inputConsumed = 0;
    // Output frames the aligned loop emitted since clear.
    long outputEmitted = 0;
    // Input frames before this one have been played through an onset's sequence.
    long onsetPlayedTo = 0;
};
