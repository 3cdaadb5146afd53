/*
 * Holds the choices for one export (format, streams, codecs, encoders, rate control, audio
 * settings, encoder options) and keeps them consistent when one of them changes. Changes flow
 * downwards: a format picks default codecs, a codec picks an encoder, and a new encoder name has
 * the storage apply an option set for it. Most video setters also recompute the bitrate from size,
 * frame rate, quality and codec. Size, project rate and hardware flags should therefore be set
 * before the streams, since setStreams sets off the whole chain. The debug overrides are shared by
 * the whole process and take effect when values are read, leaving the stored settings alone.
 */
#include "encoder/CEncodeProfle.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/samplefmt.h>
}

#include "base/CLog.h"
#include "base/MacTranslator.h"
#include "encoder/FFmpegCodecCatalogue.h"
#include "encoder/ProfileStorage.h"

namespace {

const char* const kProfileSource = "../player/PlayerPrivate/EncodeProfle";

// A value of -1 means no override. The three are atomic because they are global and may be set
// while another thread reads them.
std::atomic<int> gDebugCrf{-1};
std::atomic<int> gDebugQmin{-1};
std::atomic<int> gDebugQmax{-1};

// Relies on the numbering of the formats: below 100 is video, GIF included, and from 100 up is
// audio only.
bool IsVideoFormat(int format) {
    return format < 100;
}

int DefaultVideoCodec(int format) {
    switch (format) {
    case EXPORT_FORMAT_MP4:
    case EXPORT_FORMAT_MKV:
        return VIDEO_CODEC_H264;
    case EXPORT_FORMAT_AVI:
        return VIDEO_CODEC_XVID;
    case EXPORT_FORMAT_WEBM:
        return VIDEO_CODEC_VP8;
    case EXPORT_FORMAT_GIF:
        return VIDEO_CODEC_GIF;
    default:
        return VIDEO_CODEC_NONE;
    }
}

// The first entry is the same codec that DefaultVideoCodec returns for the format, so the two need
// to change together.
std::vector<int> AllowedVideoCodecs(int format) {
    switch (format) {
    case EXPORT_FORMAT_MP4:
    case EXPORT_FORMAT_MKV:
        return {VIDEO_CODEC_H264, VIDEO_CODEC_HEVC};
    case EXPORT_FORMAT_AVI:
        return {VIDEO_CODEC_XVID};
    case EXPORT_FORMAT_WEBM:
        return {VIDEO_CODEC_VP8, VIDEO_CODEC_VP9};
    case EXPORT_FORMAT_GIF:
        return {VIDEO_CODEC_GIF};
    default:
        return {};
    }
}

int DefaultAudioCodec(int format) {
    switch (format) {
    case EXPORT_FORMAT_MP4:
    case EXPORT_FORMAT_MKV:
    case EXPORT_FORMAT_AVI:  // starts with AAC although its list offers only MP3
    case EXPORT_FORMAT_M4A:
        return AUDIO_CODEC_AAC;
    case EXPORT_FORMAT_WEBM:
    case EXPORT_FORMAT_OGG:
        return AUDIO_CODEC_VORBIS;
    case EXPORT_FORMAT_MP3:
        return AUDIO_CODEC_MP3;
    case EXPORT_FORMAT_WAV:
        return AUDIO_CODEC_WAV;
    case EXPORT_FORMAT_FLAC:
        return AUDIO_CODEC_FLAC;
    case EXPORT_FORMAT_AC3:
        return AUDIO_CODEC_AC3;
    default:
        return AUDIO_CODEC_NONE;
    }
}

std::vector<int> AllowedAudioCodecs(int format) {
    switch (format) {
    case EXPORT_FORMAT_MP4:
        return {AUDIO_CODEC_AAC, AUDIO_CODEC_MP3};
    case EXPORT_FORMAT_MKV:
        return {AUDIO_CODEC_AAC, AUDIO_CODEC_MP3, AUDIO_CODEC_FLAC};
    case EXPORT_FORMAT_AVI:
    case EXPORT_FORMAT_MP3:
        return {AUDIO_CODEC_MP3};
    case EXPORT_FORMAT_WEBM:
    case EXPORT_FORMAT_OGG:
        return {AUDIO_CODEC_VORBIS};
    case EXPORT_FORMAT_M4A:
        return {AUDIO_CODEC_AAC};
    case EXPORT_FORMAT_WAV:
        return {AUDIO_CODEC_WAV};
    case EXPORT_FORMAT_FLAC:
        return {AUDIO_CODEC_FLAC};
    case EXPORT_FORMAT_AC3:
        return {AUDIO_CODEC_AC3};
    default:
        return {};
    }
}

// WAV names a container, so its codec here is 16-bit little-endian PCM.
AVCodecID FFmpegAudioCodec(int codec) {
    switch (codec) {
    case AUDIO_CODEC_MP3:
        return AV_CODEC_ID_MP3;
    case AUDIO_CODEC_AAC:
        return AV_CODEC_ID_AAC;
    case AUDIO_CODEC_WAV:
        return AV_CODEC_ID_PCM_S16LE;
    case AUDIO_CODEC_FLAC:
        return AV_CODEC_ID_FLAC;
    case AUDIO_CODEC_AC3:
        return AV_CODEC_ID_AC3;
    case AUDIO_CODEC_VORBIS:
        return AV_CODEC_ID_VORBIS;
    default:
        return AV_CODEC_ID_NONE;
    }
}

// Hardware encoder names by family, for H.264 and HEVC.
const char* const kHardwareH264[4] = {"h264_nvenc", "h264_qsv", "h264_amf", "h264_vaapi"};
// Both tables are indexed by hardwareAccel_, so an encoder family has to keep the same position in
// each.
const char* const kHardwareHevc[4] = {"hevc_nvenc", "hevc_qsv", "hevc_amf", "hevc_vaapi"};

// Ordered by preference and not empty for any codec, not even for none. Callers take front() of a
// list built from this one without checking it.
std::vector<std::string> SoftwareEncoders(int codec) {
    switch (codec) {
    case VIDEO_CODEC_HEVC:
        return {"libx265"};
    case VIDEO_CODEC_AV1:
        return {"libsvtav1", "librav1e", "libaom-av1"};
    case VIDEO_CODEC_XVID:
        return {"libxvid"};
    case VIDEO_CODEC_VP8:
        return {"libvpx"};
    case VIDEO_CODEC_VP9:
        return {"libvpx-vp9"};
    default:  // H.264, the GIF's intermediate video, none
        return {"libx264"};
    }
}

// The channel-layout names follow the current language.
MacTranslator& ExportTranslator() {
    // Built on first use and then shared by all profiles.
    static MacTranslator translator("encoder");
    return translator;
}

int Clamp(int value, int low, int high) {
    return std::min(std::max(value, low), high);
}

}  // namespace

std::string GetFormatExtension(int format) {
    switch (format) {
    case EXPORT_FORMAT_MP4:
        return "mp4";
    case EXPORT_FORMAT_MKV:
        return "mkv";
    case EXPORT_FORMAT_AVI:
        return "avi";
    case EXPORT_FORMAT_WEBM:
        return "webm";
    case EXPORT_FORMAT_GIF:
        return "gif";
    case EXPORT_FORMAT_MP3:
        return "mp3";
    case EXPORT_FORMAT_M4A:
        return "m4a";
    case EXPORT_FORMAT_WAV:
        return "wav";
    case EXPORT_FORMAT_FLAC:
        return "flac";
    case EXPORT_FORMAT_AC3:
        return "ac3";
    case EXPORT_FORMAT_OGG:
        return "ogg";
    default:
        return "";
    }
}

// The value is held within 8 to 28, so 40 becomes 28. crfForQuality hands out the override
// together with a quantizer range, so a range of 2 to 20 is filled in when none has been set.
void SetDebugCrf(int value) {
    gDebugCrf = Clamp(value, 8, 28);
    if (gDebugQmin.load() < 0 || gDebugQmax.load() < 0) {
        gDebugQmin = 2;
        gDebugQmax = 20;
    }
}

// The upper bound is raised to the lower one when they are reversed: 30 and 10 give 30 to 30. The
// range has no effect on crfForQuality until a CRF override is set as well.
void SetDebugQuantizerRange(int qmin, int qmax) {
    const int low = Clamp(qmin, 2, 50);
    gDebugQmin = low;
    gDebugQmax = std::max(std::min(qmax, 50), low);
}

void ResetDebugEncodeOverrides() {
    gDebugCrf = -1;
    gDebugQmin = -1;
    gDebugQmax = -1;
}

CEncodeProfle::CEncodeProfle(const std::string& settingsFolder)
    : storage(std::make_unique<ProfileStorage>(*this, settingsFolder)) {
    FFmpegWrapper::encoderCatalogue();
}

// Defined here because the unique_ptr can delete a ProfileStorage only where that type is
// complete.
CEncodeProfle::~CEncodeProfle() = default;

// ---- Formats, streams and paths

void CEncodeProfle::setVideoGeometry(int w, int h, VideoFPS projectRate, const std::array<bool, 8>& hardware) {
    // An odd side is rounded up to an even one, which 4:2:0 video needs: 1279 becomes 1280. Zero
    // and negative values pass through unchanged.
    width = (w > 0 && w % 2 != 0) ? w + 1 : w;
    height = (h > 0 && h % 2 != 0) ? h + 1 : h;
    projectFrameRate = projectRate;
    hardwareSupport = hardware;
}

void CEncodeProfle::setStreams(bool video, bool audio, VideoFPS sourceRate, double videoSeconds,
                               double audioSeconds) {
    hasVideo = videoEnabled = usingVideo = video;
    hasAudio = audioEnabled = usingAudio = audio;
    videoDuration = videoSeconds;
    audioDuration = audioSeconds;
    sourceFrameRate = sourceRate;
    // With neither stream there is nothing to pick a format for, and the previous format and
    // codecs stay.
    if (video || audio) {
        setOutputFormat(video ? EXPORT_FORMAT_MP4 : EXPORT_FORMAT_MP3, true);
    }
}

// Starts again from the streams the source has, so what an earlier format switched off comes back.
// The recent profile is loaded last because its values are meant to replace the defaults set above
// it.
void CEncodeProfle::setOutputFormat(int value, bool loadRecent) {
    format = value;
    videoEnabled = hasVideo;
    // A GIF carries no sound, so audio is disabled for it; the audio codec chosen before is kept.
    audioEnabled = value == EXPORT_FORMAT_GIF ? false : hasAudio;
    if (IsVideoFormat(value)) {
        usingVideo = true;
        setVideoCodec(DefaultVideoCodec(value));
    } else {
        // An audio-only format drops the picture and forces audio into use, or nothing would be
        // left to export.
        videoEnabled = false;
        usingAudio = true;
    }
    if (value != EXPORT_FORMAT_GIF) {
        setAudioCodec(DefaultAudioCodec(value));
    }
    if (loadRecent) {
        loadProfile("recently");
    }
}

// Only enabled streams count, so a 60 second video with 75 seconds of audio lasts 75 seconds, but
// 60 as a GIF.
double CEncodeProfle::duration() const {
    if (videoEnabled && audioEnabled) {
        return std::max(videoDuration, audioDuration);
    }
    if (videoEnabled) {
        return videoDuration;
    }
    if (audioEnabled) {
        return audioDuration;
    }
    return 0.0;
}

// A shorter list than the formats the rest of the class can handle. A source with picture and
// sound gets all five.
std::vector<int> CEncodeProfle::supportedFormats() const {
    std::vector<int> formats;
    if (hasVideo) {
        formats = {EXPORT_FORMAT_MP4, EXPORT_FORMAT_MKV};
    }
    if (hasAudio) {
        formats.insert(formats.end(), {EXPORT_FORMAT_MP3, EXPORT_FORMAT_M4A, EXPORT_FORMAT_FLAC});
    }
    return formats;
}

// Turning video on needs enabled video, while turning it off needs enabled audio, so a source
// without sound can't lose its only stream. False means that nothing was changed.
bool CEncodeProfle::setUsingVideo(bool on) {
    if (on ? !videoEnabled : !audioEnabled) {
        return false;
    }
    usingVideo = on;
    return true;
}

bool CEncodeProfle::setUsingAudio(bool on) {
    if (on ? !audioEnabled : !videoEnabled) {
        return false;
    }
    usingAudio = on;
    return true;
}

// The values compared here are the ones loadProfile falls back to, so both places have to change
// together. A disabled stream is left out of the comparison.
bool CEncodeProfle::isChanged() const {
    if (videoEnabled) {
        const int defaultCodec = format > EXPORT_FORMAT_GIF ? VIDEO_CODEC_NONE : DefaultVideoCodec(format);
        // Numerator and denominator are compared separately, so 50/2 counts as a change from 25/1
        // although the speed is the same.
        if (videoCodec_ != defaultCodec || !isUsingVideo() || frameRate_.num != projectFrameRate.num ||
            frameRate_.den != projectFrameRate.den || highQualityEngine || quality_ != 3 ||
            bitrateMode_ != BITRATE_MODE_QUALITY) {
            return true;
        }
    }
    if (!audioEnabled) {
        return false;
    }
    return audioCodec_ != DefaultAudioCodec(format) || !isUsingAudio() || sampleRate_ != 44100 ||
           audioBitrate_ != 128000 || channelLayout_ != kExportLayoutStereo || audioQuality_ != 0 ||
           compressionLevel_ != 0;
}

std::vector<std::string> CEncodeProfle::profileNames() {
    return storage->listProfiles();
}

// When the storage can apply the profile, only the encoders are chosen again. Otherwise the
// current format is kept and everything else returns to its defaults.
void CEncodeProfle::loadProfile(const std::string& name) {
    if (storage->applyProfile(name)) {
        // Picks the encoder again from the loaded codec and acceleration, because the one a
        // profile was saved with may not exist on this machine.
        setHardwareAccel(hardwareAccel_);
        if (audioCodec_ >= AUDIO_CODEC_MP3 && audioCodec_ <= AUDIO_CODEC_VORBIS) {
            if (const AVCodec* codec = avcodec_find_encoder(FFmpegAudioCodec(audioCodec_))) {
                // Sets the name directly instead of going through setAudioCodec, which would
                // either return early or reset the loaded audio settings.
                setAudioEncoderName(codec->name);
            }
        }
        return;
    }
    videoEnabled = hasVideo;
    audioEnabled = format == EXPORT_FORMAT_GIF ? false : hasAudio;
    if (IsVideoFormat(format)) {
        usingVideo = true;
        setVideoCodec(DefaultVideoCodec(format));
    } else {
        videoEnabled = false;
        usingAudio = true;
    }
    if (format != EXPORT_FORMAT_GIF) {
        setAudioCodec(DefaultAudioCodec(format));
    }
    setUsingVideo(true);
    // setFrameRate writes its correction back into its argument, so it gets a copy and the
    // project's own rate stays untouched.
    VideoFPS rate = projectFrameRate;
    setFrameRate(rate);
    setQuality(3);
    setHighQualityEngine(false);
    setBitrateMode(BITRATE_MODE_QUALITY);
    setUsingAudio(true);
    // Written out here because setAudioCodec returns early when the codec is unchanged and would
    // leave the old values in place.
    sampleRate_ = 44100;
    audioBitrate_ = 128000;
    channelLayout_ = kExportLayoutStereo;
    audioQuality_ = 0;
    compressionLevel_ = 0;
}

bool CEncodeProfle::saveProfile(std::string& name) {
    return storage->saveProfile(name);
}

void CEncodeProfle::removeProfile(const std::string& name) {
    storage->removeProfile(name);
}

void CEncodeProfle::removeAllProfiles() {
    storage->removeAllProfiles();
}

void CEncodeProfle::videoSize(int* outWidth, int* outHeight) const {
    if (outWidth) {
        *outWidth = width;
    }
    if (outHeight) {
        *outHeight = height;
    }
}

// Accepts either kind of separator at the end and adds one only when it is missing. An empty
// folder stays empty, which makes the resulting paths relative.
std::string CEncodeProfle::folderText() const {
    std::string folder = outputDir;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
        folder += '/';
    }
    return folder;
}

std::string CEncodeProfle::outputFolder() const {
    return folderText();
}

namespace {
std::string ForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
}  // namespace

std::string CEncodeProfle::outputFilePath() const {
    if (format == EXPORT_FORMAT_GIF) {
        return ForwardSlashes(folderText() + "temp_" + outputName + ".mp4");
    }
    return ForwardSlashes(folderText() + outputName + "." + GetFormatExtension(format));
}

std::string CEncodeProfle::gifFilePath() const {
    return ForwardSlashes(folderText() + outputName + ".gif");
}

// ---- Video codec and encoder choice

std::vector<int> CEncodeProfle::supportedVideoCodecs() const {
    return AllowedVideoCodecs(format);
}

void CEncodeProfle::setVideoCodec(int codec) {
    if (codec == videoCodec_) {
        // A profile that never had an encoder picks one, or a new export would have none to open.
        if (videoEncoderName_.empty()) {
            setVideoEncoderName(videoEncoderNames().front());
        }
        return;
    }
    // Has to be worked out before videoCodec_ is overwritten. HEVC is the one codec that alters
    // the estimate, so a switch from H.264 to VP9 keeps a bitrate set by hand, while a switch to
    // HEVC replaces it.
    const bool hevcChange = (codec == VIDEO_CODEC_HEVC) != (videoCodec_ == VIDEO_CODEC_HEVC);
    videoCodec_ = codec;
    if (hevcChange) {
        estimateBitrate(quality_);
    }
    setVideoEncoderName(videoEncoderNames().front());
}

std::vector<int> CEncodeProfle::supportedHardwareAccels() const {
    std::vector<int> accels{HW_ACCEL_NONE};
    if (hasVideoStream() && videoEnabled && usingVideo) {
        // Slots 6 and 7 are the H.264 and HEVC flags of family 3, in the layout of two slots per
        // family that videoEncoderNames also uses.
        if ((videoCodec_ == VIDEO_CODEC_H264 && hardwareSupport[6]) ||
            (videoCodec_ == VIDEO_CODEC_HEVC && hardwareSupport[7])) {
            accels.push_back(HW_ACCEL_PLATFORM);
        }
    }
    return accels;
}

// An acceleration the machine lacks adds no hardware name to the list, so the first software
// encoder is taken instead.
void CEncodeProfle::setHardwareAccel(int accel) {
    hardwareAccel_ = accel;
    setVideoEncoderName(videoEncoderNames().front());
}

std::vector<std::string> CEncodeProfle::videoEncoderNames(std::vector<std::string>* hardware,
                                                          std::vector<std::string>* software) const {
    std::vector<std::string> hw;
    const bool h264 = videoCodec_ == VIDEO_CODEC_H264;
    const bool hevc = videoCodec_ == VIDEO_CODEC_HEVC;
    // The range test has to come before the array access, since HW_ACCEL_NONE has no slot. Each
    // family owns two flags, H.264 first: family 1 with HEVC reads slot 3 and yields hevc_qsv.
    if ((h264 || hevc) && hardwareAccel_ >= HW_ACCEL_NVENC && hardwareAccel_ <= HW_ACCEL_PLATFORM &&
        hardwareSupport[static_cast<size_t>(hardwareAccel_ * 2 + (hevc ? 1 : 0))]) {
        hw.emplace_back(h264 ? kHardwareH264[hardwareAccel_] : kHardwareHevc[hardwareAccel_]);
    }
    const std::vector<std::string> sw = SoftwareEncoders(videoCodec_);
    if (hardware) {
        *hardware = hw;
    }
    if (software) {
        *software = sw;
    }
    // Hardware goes first, so callers that take front() prefer it and fall back to software when
    // there is none.
    std::vector<std::string> all = hw;
    all.insert(all.end(), sw.begin(), sw.end());
    return all;
}

// Splits the list into the selected encoder and the remaining ones in order of preference. If the
// selected name is not in the list, the others are the complete list.
void CEncodeProfle::encoderCandidates(std::string* chosen, std::vector<std::string>* others) const {
    std::vector<std::string> names = videoEncoderNames();
    const auto it = std::find(names.begin(), names.end(), videoEncoderName_);
    if (it != names.end()) {
        names.erase(it);
    }
    if (chosen) {
        *chosen = videoEncoderName_;
    }
    if (others) {
        *others = std::move(names);
    }
}

bool CEncodeProfle::isHardwareEncoderName(const std::string& name) {
    for (int i = 0; i < 4; ++i) {
        if (name == kHardwareH264[i] || name == kHardwareHevc[i]) {
            return true;
        }
    }
    return false;
}

// ---- Rate control

std::vector<VideoFPS> CEncodeProfle::supportedFrameRates() const {
    // The broadcast rates are kept as fractions: 2997/125 is 23.976, 2997/100 is 29.97 and 2997/50
    // is 59.94.
    return {{15, 1}, {2997, 125}, {24, 1},  {25, 1},   {2997, 100}, {30, 1},
            {50, 1}, {2997, 50},  {60, 1},  {100, 1},  {120, 1}};
}

// The argument is corrected in place, so the caller sees the rate that was really stored. A rate
// below 1 goes to 25 and not to the nearest limit, while 240 is cut to 120.
void CEncodeProfle::setFrameRate(VideoFPS& rate) {
    if (rate.num <= 0 || rate.den <= 0) {
        // A rate without a positive numerator and denominator has no quotient to estimate from.
        rate = {25, 1};
    } else {
        const double fps = static_cast<double>(rate.num) / rate.den;
        if (fps < 1.0) {
            rate = {25, 1};
        } else if (fps > 120.0) {
            rate = {120, 1};
        }
    }
    frameRate_ = rate;
    estimateBitrate(quality_);
}

// The new estimate replaces a bitrate set by hand, so setBitrate has to come after this call.
void CEncodeProfle::setQuality(int level) {
    quality_ = Clamp(level, 1, 5);
    estimateBitrate(quality_);
}

// A debug CRF makes sense only in quality mode, so it forces that mode for readers. The stored
// mode stays and shows again after the overrides are reset.
int CEncodeProfle::bitrateMode() const {
    return gDebugCrf.load() >= 0 ? BITRATE_MODE_QUALITY : bitrateMode_;
}

void CEncodeProfle::setBitrateMode(int mode) {
    bitrateMode_ = mode;
    estimateBitrate(quality_);
}

int CEncodeProfle::bitrate(bool* applies) const {
    if (applies) {
        *applies = bitrateMode_ != BITRATE_MODE_QUALITY;
    }
    return bitrate_;
}

// Ignored in quality mode, where bitrate_ keeps the estimate; the mode has to be set first.
void CEncodeProfle::setBitrate(int value) {
    if (bitrateMode_ != BITRATE_MODE_QUALITY) {
        bitrate_ = value;
    }
}

// Stores the result as well as returning it. A negative level stands for the current quality, and
// levels 1 to 5 become t from 0 to 1 in quarter steps.
int CEncodeProfle::estimateBitrate(int level) {
    if (level < 0) {
        level = quality_;
    }
    const float t = static_cast<float>(level - 1) * 0.25f;
    const float fps = frameRate_.den != 0 ? static_cast<float>(static_cast<double>(frameRate_.num) / frameRate_.den)
                                          : 0.0f;
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // For small pictures the table value applies at 24 fps and grows in proportion to the rate.
    // 640x360 at level 3 gives 700000, which at 30 fps becomes 875000.
    auto smallSize = [&](float perLevel, float base) {
        const int atTwentyFour = static_cast<int>(perLevel * t + base);
        return static_cast<int>(static_cast<float>(atTwentyFour) * fps / 24.0f);
    };
    // For larger pictures a straight line is drawn through the values for 30 and 60 fps and read
    // at the actual rate. 1920x1080 at level 3 has 4500000 and 6750000, a slope of 75000 per
    // frame, so 25 fps gives 4125000.
    auto line = [&](float r30PerLevel, float r30Base, float r60PerLevel, float r60Base) {
        const int r30 = static_cast<int>(r30PerLevel * t + r30Base);
        const int r60 = static_cast<int>(r60PerLevel * t + r60Base);
        const float slope = static_cast<float>(r60 - r30) / 30.0f;
        return static_cast<int>(slope * fps + (static_cast<float>(r30) - 30.0f * slope));
    };
    int value;
    // The steps go by pixel count with inclusive limits, so a portrait picture gets the same rate
    // as a landscape one, and exactly 1280x720 still falls in the 921600 step.
    if (pixels <= 102240) {
        value = smallSize(400000.0f, 300000.0f);
    } else if (pixels <= 230400) {
        value = smallSize(600000.0f, 400000.0f);
    } else if (pixels <= 409920) {
        value = smallSize(1500000.0f, 500000.0f);
    } else if (pixels <= 921600) {
        value = line(2500000.0f, 1500000.0f, 3750000.0f, 2250000.0f);
    } else if (pixels <= 2073600) {
        value = line(3000000.0f, 3000000.0f, 4500000.0f, 4500000.0f);
    } else if (pixels <= 3686400) {
        value = line(7000000.0f, 6000000.0f, 9000000.0f, 9000000.0f);
    } else if (pixels <= 8294400) {
        value = line(14000000.0f, 11000000.0f, 20000000.0f, 15000000.0f);
    } else {
        if (width <= 0 || height <= 0) {
            return 2500000;
        }
        const float f = (fps < 1.0f || fps > 120.0f) ? 24.0f : fps;
        // Above 3840x2160 the estimate is a number of bits per pixel, from 0.04 at level 1 to 0.10
        // at level 5. 7680x4320 at 30 fps and level 3 comes to about 69.7 million.
        const float estimate = static_cast<float>(pixels) * f * (0.06f * t + 0.04f);
        // The cap is the largest float below 2 to the power 31, so the conversion to int can't
        // overflow.
        value = std::max(static_cast<int>(std::min(estimate, 2147483520.0f)), 100000);
    }
    // HEVC is given 80 percent of the rate, for example 3300000 instead of 4125000.
    if (videoCodec_ == VIDEO_CODEC_HEVC) {
        value = static_cast<int>(value * 0.8);
    }
    bitrate_ = value;
    return value;
}

// Returns the CRF as text and, where asked, the quantizer limits that belong to it. A debug CRF
// replaces all three values at once, whatever the quality level.
std::string CEncodeProfle::crfForQuality(int* qmin, int* qmax) const {
    const int debugCrf = gDebugCrf.load();
    if (debugCrf >= 0) {
        if (qmin) {
            *qmin = gDebugQmin.load();
        }
        if (qmax) {
            *qmax = gDebugQmax.load();
        }
        return std::to_string(debugCrf);
    }
    struct Row {
        const char* crf;
        int qmin;
        int qmax;
    };
    static constexpr Row kRows[] = {{"28", 5, 50}, {"25", 5, 40}, {"15", 2, 20}, {"10", 2, 15}, {"8", 2, 12}};
    // The level is clamped again so that no stored value can index outside the table. A better
    // quality means a lower CRF: level 1 gives 28 with 5 to 50, level 3 gives 15 with 2 to 20.
    const Row& row = kRows[Clamp(quality_, 1, 5) - 1];
    if (qmin) {
        *qmin = row.qmin;
    }
    if (qmax) {
        *qmax = row.qmax;
    }
    return row.crf;
}

// ---- Audio settings

std::vector<int> CEncodeProfle::supportedAudioCodecs() const {
    return AllowedAudioCodecs(format);
}

// Choosing the same codec again keeps the current audio settings. A different one resets them,
// because rates and levels valid for one codec may not be offered for the next.
void CEncodeProfle::setAudioCodec(int codec) {
    if (codec == audioCodec_) {
        return;
    }
    audioCodec_ = codec;
    sampleRate_ = 44100;
    audioBitrate_ = 128000;
    channelLayout_ = kExportLayoutStereo;
    audioQuality_ = 0;
    compressionLevel_ = 0;
    switch (codec) {
    case AUDIO_CODEC_NONE:
        audioEncoderName_.clear();
        return;
    case AUDIO_CODEC_MP3:
    case AUDIO_CODEC_AAC:
    case AUDIO_CODEC_WAV:
    case AUDIO_CODEC_AC3:
        audioBitrateMode = 1;
        break;
    case AUDIO_CODEC_FLAC:
    case AUDIO_CODEC_VORBIS:
        // These two offer no bitrates in supportedAudioBitrates; FLAC has a compression level
        // instead and Vorbis a quality.
        audioBitrateMode = 0;
        break;
    default:
        audioEncoderName_.clear();
        return;
    }
    int sampleFormat = AV_SAMPLE_FMT_NONE;
    resolveAudioEncoder(&audioEncoderName_, &sampleFormat);
}

// Without a chosen codec the format's default decides, so the result is none only where the format
// has no audio codec either.
int CEncodeProfle::ffmpegAudioCodecId() const {
    return FFmpegAudioCodec(audioCodec_ == AUDIO_CODEC_NONE ? DefaultAudioCodec(format) : audioCodec_);
}

// Either output may be null. Without an encoder neither is written, so callers have to give them a
// starting value.
void CEncodeProfle::resolveAudioEncoder(std::string* name, int* sampleFormat) const {
    const AVCodecID id = static_cast<AVCodecID>(ffmpegAudioCodecId());
    const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
    if (codec == nullptr) {
        CLogLog1(LOG_ERROR, kProfileSource, 380, "No Audio AVCodec!");
        return;
    }
    if (name) {
        *name = codec->name;
    }
    const AVSampleFormat* formats = codec->sample_fmts;
    int chosen = formats ? formats[0] : AV_SAMPLE_FMT_NONE;
    // A missing format list gives -1, fails this test and is not walked. The list ends with -1,
    // which also stops the loop. The first float or double format wins, so S16P followed by FLTP
    // gives FLTP, while a list without one keeps its first entry.
    if (chosen >= 1 && chosen <= 11) {
        for (const AVSampleFormat* f = formats; *f >= 1 && *f <= 11; ++f) {
            if (*f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_DBL || *f == AV_SAMPLE_FMT_FLTP ||
                *f == AV_SAMPLE_FMT_DBLP) {
                chosen = *f;
                break;
            }
        }
    }
    if (chosen < 0) {
        CLogLog1(LOG_ERROR, kProfileSource, 401, "Unknown sample format!");
    }
    if (sampleFormat) {
        *sampleFormat = chosen;
    }
}

// Holds exactly one entry, an empty string when no encoder is found.
std::vector<std::string> CEncodeProfle::audioEncoderNames() const {
    std::string name;
    resolveAudioEncoder(&name, nullptr);
    return {name};
}

std::string CEncodeProfle::audioEncoderName() {
    // Filled in on first request. It goes through setAudioEncoderName so that an option set is
    // applied too, which is why this getter is not const.
    if (audioEncoderName_.empty()) {
        const AVCodecID id = static_cast<AVCodecID>(ffmpegAudioCodecId());
        if (const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id)) {
            setAudioEncoderName(codec->name);
        }
    }
    return audioEncoderName_;
}

std::vector<int> CEncodeProfle::supportedSampleRates() const {
    switch (audioCodec_) {
    case AUDIO_CODEC_MP3:
    case AUDIO_CODEC_VORBIS:
        return {16000, 32000, 44100, 48000};
    case AUDIO_CODEC_AAC:
    case AUDIO_CODEC_WAV:
    case AUDIO_CODEC_FLAC:
        return {8000, 16000, 32000, 44100, 48000};
    case AUDIO_CODEC_AC3:
        // AC-3 defines only these three rates.
        return {32000, 44100, 48000};
    default:
        return {};
    }
}

std::vector<int> CEncodeProfle::supportedAudioBitrates() const {
    switch (audioCodec_) {
    case AUDIO_CODEC_MP3:
    case AUDIO_CODEC_AC3:
        return {32000, 64000, 96000, 128000, 160000, 192000, 256000, 320000};
    case AUDIO_CODEC_AAC:
        return {64000, 96000, 128000, 160000, 192000, 256000, 320000};
    default:
        return {};
    }
}

std::vector<std::pair<int, std::string>> CEncodeProfle::supportedChannelLayouts() const {
    MacTranslator& translator = ExportTranslator();
    return {{kExportLayoutMono, translator.translate("MONO")}, {kExportLayoutStereo, translator.translate("STEREO")}};
}

std::vector<int> CEncodeProfle::supportedCompressionLevels() const {
    if (audioCodec_ != AUDIO_CODEC_FLAC) {
        return {};
    }
    return {0, 1, 2, 3, 4, 5, 6, 7, 8};
}

std::vector<int> CEncodeProfle::supportedAudioQualities() const {
    if (audioCodec_ != AUDIO_CODEC_VORBIS) {
        return {};
    }
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

// ---- Encoder option selections

void CEncodeProfle::setOptionIn(EncoderOptionSet& set, const std::string& key, const std::string& value) {
    // An existing key keeps its position and only its value changes; a new key goes to the end.
    for (auto& option : set.options) {
        if (option.first == key) {
            option.second = value;
            return;
        }
    }
    set.options.emplace_back(key, value);
}

// Does not look for equal keys, so one found in both sets appears twice afterwards. The two sets
// must be different objects, since a vector can't insert a range of its own elements.
void CEncodeProfle::appendOptions(EncoderOptionSet& target, const EncoderOptionSet& source) {
    target.options.insert(target.options.end(), source.options.begin(), source.options.end());
}

// The name has to be stored first: applyOptionSet is told only that this is the video side, not
// which encoder is meant.
void CEncodeProfle::setVideoEncoderName(const std::string& name) {
    videoEncoderName_ = name;
    std::string chosen;
    storage->applyOptionSet(true, chosen);
}

void CEncodeProfle::setAudioEncoderName(const std::string& name) {
    audioEncoderName_ = name;
    std::string chosen;
    storage->applyOptionSet(false, chosen);
}

std::vector<std::string> CEncodeProfle::videoOptionSetNames() {
    return storage->listOptionSets(true);
}

std::vector<std::string> CEncodeProfle::audioOptionSetNames() {
    return storage->listOptionSets(false);
}

std::string CEncodeProfle::chosenVideoOptionSet() {
    return storage->chosenOptionSet(true);
}

std::string CEncodeProfle::chosenAudioOptionSet() {
    return storage->chosenOptionSet(false);
}

bool CEncodeProfle::applyVideoOptionSet(const std::string& name) {
    // The storage takes the name by a reference it may write to, so it gets a copy and the
    // caller's string stays as it is.
    std::string copy = name;
    return storage->applyOptionSet(true, copy);
}

bool CEncodeProfle::applyAudioOptionSet(const std::string& name) {
    std::string copy = name;
    return storage->applyOptionSet(false, copy);
}

bool CEncodeProfle::saveVideoOptionSet(std::string& name) {
    return storage->saveOptionSet(true, name);
}

bool CEncodeProfle::saveAudioOptionSet(std::string& name) {
    return storage->saveOptionSet(false, name);
}

void CEncodeProfle::removeVideoOptionSet(const std::string& name) {
    storage->deleteOptionSet(true, name);
}

void CEncodeProfle::removeAudioOptionSet(const std::string& name) {
    storage->deleteOptionSet(false, name);
}

void CEncodeProfle::removeAllVideoOptionSets() {
    storage->clearEncoderOptions(true);
}

void CEncodeProfle::removeAllAudioOptionSets() {
    storage->clearEncoderOptions(false);
}

// Null when the catalogue has no encoder of this name. The option methods below then return empty
// results or change nothing.
const FFmpegWrapper::CodecInfo* CEncodeProfle::videoEncoderInfo() const {
    return FFmpegWrapper::findCatalogueEntry(videoEncoderName_);
}

const FFmpegWrapper::CodecInfo* CEncodeProfle::audioEncoderInfo() const {
    return FFmpegWrapper::findCatalogueEntry(audioEncoderName_);
}

namespace {

std::vector<std::string> KeysOf(const EncoderOptionSet& set) {
    std::vector<std::string> keys;
    for (const auto& option : set.options) {
        keys.push_back(option.first);
    }
    return keys;
}

// A missing key and a key with an empty value give the same answer; KeysOf can tell them apart.
std::string ValueOf(const EncoderOptionSet& set, const std::string& key) {
    for (const auto& option : set.options) {
        if (option.first == key) {
            return option.second;
        }
    }
    return "";
}

// No key at all means remove everything, which differs from an empty key. With a key, each entry
// that carries it goes, duplicates included.
void RemoveFrom(EncoderOptionSet& set, const std::optional<std::string>& key) {
    if (!key) {
        set.options.clear();
        return;
    }
    set.options.erase(std::remove_if(set.options.begin(), set.options.end(),
                                     [&](const auto& option) { return option.first == *key; }),
                      set.options.end());
}

}  // namespace

// Not a plain getter: an option set is applied before the keys are read, so videoOptions may be
// different after the call.
std::vector<std::string> CEncodeProfle::videoOptionKeys() {
    if (!videoEncoderInfo()) {
        return {};
    }
    std::string chosen;
    storage->applyOptionSet(true, chosen);
    return KeysOf(videoOptions);
}

std::vector<std::string> CEncodeProfle::audioOptionKeys() {
    if (!audioEncoderInfo()) {
        return {};
    }
    std::string chosen;
    storage->applyOptionSet(false, chosen);
    return KeysOf(audioOptions);
}

std::string CEncodeProfle::videoOption(const std::string& key) const {
    return videoEncoderInfo() ? ValueOf(videoOptions, key) : "";
}

std::string CEncodeProfle::audioOption(const std::string& key) const {
    return audioEncoderInfo() ? ValueOf(audioOptions, key) : "";
}

void CEncodeProfle::setVideoOption(const std::string& key, const std::string& value) {
    if (!videoEncoderInfo()) {
        return;
    }
    setOptionIn(videoOptions, key, value);
    // After a single edit the options no longer match the set they came from, so that set must not
    // be shown as chosen any more.
    storage->clearChosenOptionSet(true);
}

void CEncodeProfle::setAudioOption(const std::string& key, const std::string& value) {
    if (!audioEncoderInfo()) {
        return;
    }
    setOptionIn(audioOptions, key, value);
    storage->clearChosenOptionSet(false);
}

void CEncodeProfle::removeVideoOption(const std::optional<std::string>& key) {
    if (!videoEncoderInfo()) {
        return;
    }
    RemoveFrom(videoOptions, key);
    storage->clearChosenOptionSet(true);
}

void CEncodeProfle::removeAudioOption(const std::optional<std::string>& key) {
    if (!audioEncoderInfo()) {
        return;
    }
    RemoveFrom(audioOptions, key);
    storage->clearChosenOptionSet(false);
}

// The name only decides whether options are returned at all. Each encoder in the catalogue gets a
// copy of the same current options, including those from encoderCandidates that are not selected.
EncoderOptionSet CEncodeProfle::videoOptionsFor(const std::string& encoder) const {
    return FFmpegWrapper::findCatalogueEntry(encoder) ? videoOptions : EncoderOptionSet{};
}

EncoderOptionSet CEncodeProfle::audioOptionsFor(const std::string& encoder) const {
    return FFmpegWrapper::findCatalogueEntry(encoder) ? audioOptions : EncoderOptionSet{};
}
