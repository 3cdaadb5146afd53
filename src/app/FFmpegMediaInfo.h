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
    // True when the file was opened and its streams were read.
    bool ProbeFormat() override;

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
    void DistributeBitrate();

    AVFormatContext* formatContext_ = nullptr;
    std::vector<AVCodecContext*> decoders_;
    AVFilterContext* bufferSink_ = nullptr;
    AVFilterContext* bufferSource_ = nullptr;
    AVFilterGraph* filterGraph_ = nullptr;
    std::unique_ptr<AVFrameThumbnail> thumbnail_;
};
