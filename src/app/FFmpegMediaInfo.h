#pragma once
// The media-file resource for every file FFmpeg reads (all but HEIC pictures). Its probe opens the
// file once through the local-file helper, reads the container's duration, bitrate and metadata,
// makes one stream record per stream, picks a representative video frame for the thumbnail and
// the colour description, and closes FFmpeg again: a probed resource holds no open file.

#include <memory>
#include <string>
#include <vector>

#include "app/AVFrameThumbnail.h"
#include "resource/MediaFileResource.h"

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
class FFmpegColorParameter;

class FFmpegMediaInfo : public MediaFileResource {
public:
    FFmpegMediaInfo(CApplication* application, const char* uuid);
    ~FFmpegMediaInfo() override;
    FFmpegMediaInfo(const FFmpegMediaInfo&) = delete;
    FFmpegMediaInfo& operator=(const FFmpegMediaInfo&) = delete;

    std::string OpenWith() override { return "FFMPEG"; }
    // The thumbnail the probe made (possibly without a picture), or null.
    Thumbnail* GetThumbnail() override { return thumbnail_.get(); }
    // True when the file was opened, its streams were read and something in it decodes: a frame of
    // a video stream or picture (cover art does not count), a frame of an audio stream, or a text
    // subtitle stream. Otherwise false with a reason (RefusalReason).
    bool ProbeFormat() override;
    // Why the last probe failed, in words for the user ("" after a probe that succeeded).
    const std::string& RefusalReason() const { return refusal_; }

    // Frees the decoders and the filter graph and closes the file. Safe at any time.
    void Close();
    // Builds "in" -> description -> "out" (RGB24) for the stream's decoder; needs an open probe.
    bool InitFilterGraph(AVStream* stream, const char* description);

private:
    bool Open();
    bool OpenDecoders();
    bool ReadTracks();
    std::unique_ptr<CTrack> MakeVideoTrack(AVStream* stream, AVCodecContext* decoder);
    std::unique_ptr<CTrack> MakeAudioTrack(AVStream* stream, AVCodecContext* decoder);
    std::unique_ptr<CTrack> MakeSubtitleTrack(AVStream* stream);
    void MakeStreamThumbnail(AVStream* stream, CVideoTrack* track);
    AVFrame* KeyFrameAt(AVStream* stream, FFmpegColorParameter* colour, int64_t position);
    AVFrame* DecodeFirstAudioFrame(AVStream* stream);
    // True when a stream of the media type (AVMediaType; cover art left out) that has a track and a
    // decoder gives a frame from the start of the file.
    bool DecodesFromStart(int type);
    // The end of the stream's last packet, in seconds from its start; negative when none is found.
    double MeasureStreamEnd(AVStream* stream);
    // The duration of a file whose container and streams state none, from its packets.
    void MeasureMissingDuration();
    // A container length far beyond what the streams hold (a damaged or hostile header) gives way
    // to the streams' length, as their packets end where they can be read, else as they state it.
    void DoubtContainerDuration();
    // A file whose streams start past 0 lasts from where it is played from (its picture's start, a
    // sound-only file's sound start) to its streams' end, which MP4 and MKV headers state from 0.
    void MeasureFromPlayStart();
    // The words of the refusal of a file in which nothing decodes.
    std::string NothingDecodesReason();
    void DistributeBitrate();

    AVFormatContext* formatContext_ = nullptr;
    std::vector<AVCodecContext*> decoders_;
    AVFilterContext* bufferSink_ = nullptr;
    AVFilterContext* bufferSource_ = nullptr;
    AVFilterGraph* filterGraph_ = nullptr;
    std::unique_ptr<AVFrameThumbnail> thumbnail_;
    bool framesDecoded_ = false;  // the thumbnail search got a frame from the decoder
    bool videoDecoded_ = false;   // a video stream (not cover art) gave a frame
    std::string refusal_;
};
