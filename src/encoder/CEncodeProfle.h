/*
 * Holds the export settings as plain fields behind small getters and setters, with the choices
 * that need more work defined out of line. Callers use the IEncoderProfile overrides to read and
 * change settings, while the public non-virtual methods serve the export driver. The driver first
 * hands in picture geometry and stream durations, and at the start of a run turns the settings
 * into an output path, encoder names, quality text and option sets. Video and audio keep separate
 * codecs, encoder names and option sets.
 */
#pragma once
// The settings of one export: output path and format, which streams go out, the video codec,
// encoder and rate control, the audio codec and its values, and the encoder option selections.
// The export driver embeds one, tells it the timeline's facts and reads it when an export starts.
// It takes no lock of its own; its storage serialises the stored-profile operations.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "encoder/EncoderOptionSet.h"
#include "encoder/IEncoderProfile.h"

class ProfileStorage;

class CEncodeProfle : public IEncoderProfile {
public:
    // settingsFolder: where the stored profiles and option sets live (the project's folder); empty
    // without a project, which keeps them in the user's application data folder.
    explicit CEncodeProfle(const std::string& settingsFolder = {});
    // Must be defined where ProfileStorage is a complete type, because the unique_ptr to it is
    // destroyed there and this header only forward declares the class.
    ~CEncodeProfle() override;
    CEncodeProfle(const CEncodeProfle&) = delete;
    CEncodeProfle& operator=(const CEncodeProfle&) = delete;

    void setOutputDir(const std::string& folder) override { outputDir = folder; }
    void setOutputName(const std::string& name) override { outputName = name; }
    double duration() const override;
    std::vector<int> supportedFormats() const override;
    // Forwards to the overload below with loadRecent true; a caller that must not ask for that
    // uses the overload itself with false.
    void setOutputFormat(int value) override { setOutputFormat(value, true); }
    int outputFormat() const override { return format; }
    bool isChanged() const override;
    // Resetting is nothing but a load of the profile named "default", so a new setting returns to
    // its default only if loadProfile covers it.
    void reset() override { loadProfile("default"); }
    std::vector<std::string> profileNames() override;
    void loadProfile(const std::string& name) override;
    // The name is a non-const reference, so the call can hand back a different one. A caller that
    // uses the string again should set it anew, as the driver's start task does between its saves.
    bool saveProfile(std::string& name) override;
    void removeProfile(const std::string& name) override;
    void removeAllProfiles() override;

    bool hasVideoStream() const override { return hasVideo; }
    bool isVideoEnabled() const override { return videoEnabled; }
    // Both flags must hold: with usingVideo true and videoEnabled false the answer is false, while
    // usingVideo itself stays as it was.
    bool isUsingVideo() const override { return usingVideo && videoEnabled; }
    bool setUsingVideo(bool on) override;
    std::vector<int> supportedVideoCodecs() const override;
    int videoCodec() const override { return videoCodec_; }
    void setVideoCodec(int codec) override;
    std::vector<int> supportedHardwareAccels() const override;
    int hardwareAccel() const override { return hardwareAccel_; }
    void setHardwareAccel(int accel) override;
    std::vector<std::string> videoEncoderNames(std::vector<std::string>* hardware = nullptr,
                                               std::vector<std::string>* software = nullptr) const override;
    std::string videoEncoderName() const override { return videoEncoderName_; }
    void setVideoEncoderName(const std::string& name) override;
    std::vector<std::string> videoOptionSetNames() override;
    std::string chosenVideoOptionSet() override;
    bool applyVideoOptionSet(const std::string& name) override;
    bool saveVideoOptionSet(std::string& name) override;
    void removeVideoOptionSet(const std::string& name) override;
    void removeAllVideoOptionSets() override;
    const FFmpegWrapper::CodecInfo* videoEncoderInfo() const override;
    std::vector<std::string> videoOptionKeys() override;
    std::string videoOption(const std::string& key) const override;
    void setVideoOption(const std::string& key, const std::string& value) override;
    void removeVideoOption(const std::optional<std::string>& key) override;

    std::vector<VideoFPS> supportedFrameRates() const override;
    VideoFPS frameRate() const override { return frameRate_; }
    // Takes a non-const reference, so the caller's variable can come back with another rate than
    // it went in with.
    void setFrameRate(VideoFPS& rate) override;
    int quality() const override { return quality_; }
    void setQuality(int level) override;
    // Outside high quality mode the driver reads this as a number: 0 sends a crf or qp value, 1
    // asks for a constant rate, and other values add no rate control option.
    int bitrateMode() const override;
    void setBitrateMode(int mode) override;
    // The driver passes null when it does not need the flag, so a null pointer has to stay
    // acceptable.
    int bitrate(bool* applies) const override;
    void setBitrate(int value) override;
    bool isHighQualityEngine() const override { return highQualityEngine; }
    void setHighQualityEngine(bool on) override { highQualityEngine = on; }

    bool hasAudioStream() const override { return hasAudio; }
    bool isAudioEnabled() const override { return audioEnabled; }
    bool isUsingAudio() const override { return usingAudio && audioEnabled; }
    bool setUsingAudio(bool on) override;
    std::vector<int> supportedAudioCodecs() const override;
    int audioCodec() const override { return audioCodec_; }
    void setAudioCodec(int codec) override;
    std::vector<std::string> audioEncoderNames() const override;
    std::string audioEncoderName() override;
    void setAudioEncoderName(const std::string& name) override;
    std::vector<std::string> audioOptionSetNames() override;
    std::string chosenAudioOptionSet() override;
    bool applyAudioOptionSet(const std::string& name) override;
    bool saveAudioOptionSet(std::string& name) override;
    void removeAudioOptionSet(const std::string& name) override;
    void removeAllAudioOptionSets() override;
    const FFmpegWrapper::CodecInfo* audioEncoderInfo() const override;
    std::vector<std::string> audioOptionKeys() override;
    std::string audioOption(const std::string& key) const override;
    void setAudioOption(const std::string& key, const std::string& value) override;
    void removeAudioOption(const std::optional<std::string>& key) override;

    std::vector<int> supportedSampleRates() const override;
    int sampleRate() const override { return sampleRate_; }
    // Stored without a check. The driver derives the audio time base from it, so 44100 gives
    // 1/44100, and zero would leave no usable time base.
    void setSampleRate(int rate) override { sampleRate_ = rate; }
    std::vector<int> supportedAudioBitrates() const override;
    int audioBitrate() const override { return audioBitrate_; }
    void setAudioBitrate(int value) override { audioBitrate_ = value; }
    std::vector<std::pair<int, std::string>> supportedChannelLayouts() const override;
    int channelLayout() const override { return channelLayout_; }
    // Takes an export layout constant, not an FFmpeg channel mask; the driver maps
    // kExportLayoutMono to one channel and any other value to stereo.
    void setChannelLayout(int layout) override { channelLayout_ = layout; }
    std::vector<int> supportedCompressionLevels() const override;
    int compressionLevel() const override { return compressionLevel_; }
    void setCompressionLevel(int level) override { compressionLevel_ = level; }
    std::vector<int> supportedAudioQualities() const override;
    int audioQuality() const override { return audioQuality_; }
    void setAudioQuality(int value) override { audioQuality_ = value; }

    // For the export driver.
    void setVideoGeometry(int width, int height, VideoFPS projectRate, const std::array<bool, 8>& hardware);
    // Comes after setVideoGeometry: the timeline conversion that yields these durations already
    // needs the output size from videoSize.
    void setStreams(bool video, bool audio, VideoFPS sourceRate, double videoSeconds, double audioSeconds);
    // The driver uses this one size for the canvas, for both ends of the video filter and for the
    // GIF pass, so these agree only while the geometry stays unchanged during a run.
    void videoSize(int* outWidth, int* outHeight) const;
    std::string outputFolder() const;
    std::string outputFilePath() const;
    // The target of the GIF conversion. The driver encodes a GIF export's video to an intermediate
    // file first and hands this path to the converter.
    std::string gifFilePath() const;
    void encoderCandidates(std::string* chosen, std::vector<std::string>* others) const;
    // Decides the pixel format in the driver: NV12 for names accepted here, planar YUV 4:2:0 for
    // the others.
    static bool isHardwareEncoderName(const std::string& name);
    // level -1 means the current quality. Stores the estimate as the bitrate (but for one case).
    int estimateBitrate(int level = -1);
    // The constant rate factor text and quantiser range for the current quality (or the debug
    // overrides while they are set).
    std::string crfForQuality(int* qmin, int* qmax) const;
    // Leaves both outputs untouched when FFmpeg has no encoder for the audio codec.
    void resolveAudioEncoder(std::string* name, int* sampleFormat) const;
    int audioBitrateModeFlag() const { return audioBitrateMode; }
    // Takes the resolved encoder name rather than the codec, because FFmpeg encoders for the same
    // codec differ in the options they know.
    EncoderOptionSet videoOptionsFor(const std::string& encoder) const;
    EncoderOptionSet audioOptionsFor(const std::string& encoder) const;
    static void setOptionIn(EncoderOptionSet& set, const std::string& key, const std::string& value);
    static void appendOptions(EncoderOptionSet& target, const EncoderOptionSet& source);

    void setOutputFormat(int value, bool loadRecent);

private:
    // Lets the storage reach the private fields directly, so renaming or retyping one of them can
    // require a change there as well.
    friend class ProfileStorage;

    std::string folderText() const;
    int ffmpegAudioCodecId() const;

    std::string outputDir;
    std::string outputName;
    int format = EXPORT_FORMAT_MP4;
    double videoDuration = 0.0;
    double audioDuration = 0.0;
    bool hasVideo = false;
    bool hasAudio = false;
    bool videoEnabled = false;
    bool audioEnabled = false;
    bool usingVideo = false;
    int width = 1920;
    int height = 1080;
    VideoFPS sourceFrameRate;
    int videoCodec_ = VIDEO_CODEC_H264;
    std::string videoEncoderName_;
    EncoderOptionSet videoOptions;
    int hardwareAccel_ = HW_ACCEL_NONE;
    VideoFPS projectFrameRate;
    VideoFPS frameRate_;
    bool highQualityEngine = false;
    // A quality level, not a rate. High quality mode ignores it and asks estimateBitrate for level
    // 5.
    int quality_ = 3;
    int bitrateMode_ = BITRATE_MODE_QUALITY;
    int bitrate_ = 5000000;
    std::string crfText;
    std::array<bool, 8> hardwareSupport{};
    bool usingAudio = false;
    int audioCodec_ = AUDIO_CODEC_NONE;
    std::string audioEncoderName_;
    EncoderOptionSet audioOptions;
    std::string audioCodecText;
    int sampleRate_ = 44100;
    int audioBitrate_ = 128000;
    int channelCount = 2;
    int audioQuality_ = 0;
    int compressionLevel_ = 0;
    int audioBitrateMode = 0;
    int channelLayout_ = kExportLayoutStereo;
    std::unique_ptr<ProfileStorage> storage;
};

// Process-wide overrides of the quality table, set from the debug preferences (-1: unset).
void SetDebugCrf(int value);
void SetDebugQuantizerRange(int qmin, int qmax);
// The overrides outlive any single profile object, so a value set for one export still applies to
// the next until it is unset.
void ResetDebugEncodeOverrides();
