#pragma once
// The numeric vocabulary of export settings. The values cross the engine's export interface and the
// codec numbers are stored in saved export profiles, so they never change.

#include <cstdint>
#include <string>

// Output formats: below 100 carry video, 100 and above are audio only.
enum ExportFormat : int {
    EXPORT_FORMAT_MP4 = 0,
    EXPORT_FORMAT_MKV = 1,
    EXPORT_FORMAT_AVI = 2,
    EXPORT_FORMAT_WEBM = 3,
    EXPORT_FORMAT_GIF = 4,
    EXPORT_FORMAT_MP3 = 100,
    EXPORT_FORMAT_M4A = 101,
    EXPORT_FORMAT_WAV = 102,
    EXPORT_FORMAT_FLAC = 103,
    EXPORT_FORMAT_AC3 = 104,
    EXPORT_FORMAT_OGG = 105,
};

enum ExportVideoCodec : int {
    VIDEO_CODEC_H264 = 0,
    VIDEO_CODEC_HEVC = 1,
    VIDEO_CODEC_AV1 = 2,
    VIDEO_CODEC_XVID = 3,
    VIDEO_CODEC_VP8 = 4,
    VIDEO_CODEC_VP9 = 5,
    VIDEO_CODEC_GIF = 6,
    VIDEO_CODEC_NONE = 7,
};

enum ExportAudioCodec : int {
    AUDIO_CODEC_NONE = 0,
    AUDIO_CODEC_MP3 = 1,
    AUDIO_CODEC_AAC = 2,
    AUDIO_CODEC_WAV = 3,  // 16-bit little-endian PCM
    AUDIO_CODEC_FLAC = 4,
    AUDIO_CODEC_AC3 = 5,
    AUDIO_CODEC_VORBIS = 6,
};

// Hardware encoder families. The fourth is the platform's own video acceleration interface.
enum ExportHardwareAccel : int {
    HW_ACCEL_NVENC = 0,
    HW_ACCEL_QSV = 1,
    HW_ACCEL_AMF = 2,
    HW_ACCEL_PLATFORM = 3,
    HW_ACCEL_NONE = 4,
};

enum ExportBitrateMode : int {
    BITRATE_MODE_QUALITY = 0,
    BITRATE_MODE_CONSTANT = 1,
    BITRATE_MODE_AVERAGE = 2,
};

// FFmpeg channel-layout masks offered for export.
inline constexpr int kExportLayoutMono = 4;
inline constexpr int kExportLayoutStereo = 3;

struct VideoFPS {
    int32_t num = 25;
    int32_t den = 1;
    bool operator==(const VideoFPS&) const = default;
};

// The extension of an output format ("mp4", ...), empty for a value outside the table.
std::string GetFormatExtension(int format);
