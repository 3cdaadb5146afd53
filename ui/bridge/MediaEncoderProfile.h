#pragma once
// The export window's view of one export's settings: every call goes straight to the encoder's
// settings object, with the window's numbering of output formats (0 to 4 video containers, 5 and
// above audio formats; the engine numbers audio formats from 100) and of hardware acceleration
// (1 hardware, 0 software) converted on the way. The settings object belongs to the encoder: the
// view is usable only while its export wrapper still has the encoder.

#include <QString>

#include <vector>

#include "bridge/AudioChannelWrapper.h"
#include "encoder/ExportSettings.h"

class IEncoderProfile;

class MediaEncoderProfile {
public:
    explicit MediaEncoderProfile(IEncoderProfile* profile = nullptr) : profile_(profile) {}

    // Window index to engine format and back.
    static int ToEngineFormat(int index) { return index < 5 ? index : index + 95; }
    static int FromEngineFormat(int format) { return format >= 100 ? format - 95 : format; }

    IEncoderProfile* profile() const { return profile_; }
    void setProfile(IEncoderProfile* profile) { profile_ = profile; }
    const QString& folder() const { return folder_; }
    void setFolder(const QString& folder) { folder_ = folder; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Output. The folder and name are kept here as last set; the engine gets their UTF-8 text.
    void setOutputDir(const QString& folder);
    void setOutputName(const QString& name);
    QString getOutputDir() const { return folder_; }
    QString getOutputName() const { return name_; }
    double duration() const;
    std::vector<int> supportedVideoFormat() const;
    // Sets the format only when it differs from the engine's current one.
    void setOutputFmt(int index);
    void setOutputFmtForce(int index);
    int getOutputFmt() const;
    bool isChanged() const;
    void reset();

    // Video stream.
    bool hasVideoStream() const;
    bool isEnableVideo() const;
    bool isUsingVideo() const;
    bool setUsingVideo(bool on);
    std::vector<int> supportedVideoCodec() const;
    int getOutputVCodec() const;
    void setOutputVCodec(int codec);
    bool hardwareSupported() const;
    int getHardwareAccel() const;
    void setHardwareAccel(int on);
    std::vector<VideoFPS> supportedFramerate() const;
    VideoFPS getFrameRate() const;
    void setOutputFrameRate(VideoFPS rate);
    int getOutputQuality() const;
    void setOutputQuality(int quality);
    int getOutputBitrateMode() const;
    void setOutputBiterateMode(int mode);
    int getOutputBitrate() const;
    void setOutputBiterate(int bitrate);
    bool isHighQualityEngine() const;
    void setHighQualityEngine(bool on);

    // Audio stream.
    bool hasAudioStream() const;
    bool isEnableAudio() const;
    bool isUsingAudio() const;
    bool setUsingAudio(bool on);
    std::vector<int> supporteAudioCodec() const;
    int getOutputACodec() const;
    void setOutputACodec(int codec);
    std::vector<int> supportedAudioSampleRate() const;
    int getAudioSampleRate() const;
    void setAudioSampleRate(int rate);
    std::vector<int> supportedAudioBitRate() const;
    int getAudioBitRate() const;
    void setAudioBitRate(int bitrate);
    std::vector<int> supportedAudioQuality() const;
    int getAudioQuality() const;
    void setAudioQuality(int quality);
    std::vector<int> supportedAudioCompressionLevels() const;
    int getAudioCompressionLevel() const;
    void setAudioCompressionLevel(int level);
    // The channel options in the profile's order, each with its value and name.
    std::vector<AudioChannelWrapper> supportedAudioChannels() const;
    int getAudioChannels() const;
    void setAudioChannels(int channels);

private:
    IEncoderProfile* profile_ = nullptr;  // not owned: the encoder's settings object
    QString folder_;
    QString name_;
};
