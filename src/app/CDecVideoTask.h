#pragma once
// The picture task of one source: opens the media file twice (one demuxer decodes, the other probes
// for key frames so the decode position is not moved), seeks to the media time of each pending slot,
// decodes the frame that belongs to it (the last frame before the slot's time), scales and turns it
// in one filter graph into RGB24 and hands it over through the frame callback.

#include <string>
#include <vector>

#include "app/CDecTask.h"

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVStream;

class CDecVideoTask : public CDecTask {
public:
    explicit CDecVideoTask(const TaskDecVideoArg& arg);
    ~CDecVideoTask() override;

    // Clears the frame callback and ends the task (state 3).
    void Cancel() override;
    // Decodes the slots that are not done, in list order; always ends with the done callback.
    void Run() override;
    // Replaces the slot list; takes effect at the next slot.
    void SetSlots(const ThumbSlotList& slots);
    ThumbSlotList GetSlots() const;

    // "scale=W:H" and the rotation's suffix (",transpose=clock", ",transpose=cclock", ",hflip,vflip").
    static std::string FilterDescription(double width, double height, int rotation);
    // The description of the last graph Run built; empty before.
    std::string GetFilterDescription() const;
    // The stream Run chose (-1 before).
    int GetStreamIndex() const;

protected:
    // Fills `frame` with the picture for the slot at media time `mediaTime`, seeking for `seekTime`;
    // leaves it without pixels when there is none.
    virtual void DecodeAt(double seekTime, double mediaTime, DecodedFrame& frame);

private:
    bool OpenInputs();
    void OpenDecoders(AVFormatContext* demuxer, std::vector<AVCodecContext*>& decoders);
    bool ChooseStream();
    void DecodeSlots();
    std::shared_ptr<ThumbSlot> NextSlot();
    void MarkDone(double mediaTime);
    int64_t Seek(double seekTime, double mediaTime);
    int64_t ProbeKeyFrame();
    // 0 a frame, 1 end of stream, -1 nothing.
    int ReadAndDecode(AVFormatContext* demuxer, AVCodecContext* decoder, AVFrame* frame, bool* draining);
    // At the end of the frames, whether the held (last) frame stands for a slot at `target` (stream
    // time base): the slot lies within that frame's time (its duration, else one frame of the
    // stream's rate), or at or past the stream's declared end (a video shorter than its file). A
    // slot between the two lies where frames are missing: a file cut short.
    bool HeldStandsFor(int64_t target) const;
    // 1 a picture in `out`, 0 none yet, -1 give up.
    int Deliver(AVFrame* filtered, DecodedFrame& out);
    void CloseAll();

    AVFormatContext* decodeDemuxer_ = nullptr;
    AVFormatContext* probeDemuxer_ = nullptr;
    std::vector<AVCodecContext*> decodeDecoders_;
    std::vector<AVCodecContext*> probeDecoders_;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* bufferSink_ = nullptr;
    AVFilterContext* bufferSource_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* held_ = nullptr;
    std::string path_;
    int streamIndex_ = -1;
    int rotation_ = 0;
    ThumbSlotList slots_;
    double height_ = 0.0;
    double width_ = 0.0;
    int cpuThread_ = 4;
    double lastSeekPos_ = 0.0;      // microseconds
    int64_t lastDecodedTs_ = 0;     // stream time base
    bool endOfStream_ = false;
    bool decodeDraining_ = false;
    std::string description_;
    int graphWidth_ = 0;
    int graphHeight_ = 0;
    int graphFormat_ = -1;
};
