/*
 * Declares the abstract settings interface of one export, which a caller gets from the encoder's
 * getProfile once the timeline is set and changes before start. Nothing is stored here: the
 * operations are pure virtual and the state belongs to the implementing class. Many settings
 * follow one pattern, a list of supported values, a getter for the chosen one and a setter, and
 * the video and audio groups largely mirror each other. Formats, codecs and similar choices travel
 * as plain ints, so the compiler does not notice a codec passed where a format is meant.
 */
#pragma once
// The settings of one export as the user interface sees them: lists of allowed values and the
// chosen ones. The order of the operations is part of the engine's interface and never changes.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "encoder/ExportSettings.h"

namespace FFmpegWrapper {
// A declaration is enough because the interface only passes pointers to it; code that reads an
// entry's options needs the catalogue header.
class CodecInfo;
}

class IEncoderProfile {
public:
    // Virtual so that deleting through this base runs the implementing class's destructor.
    virtual ~IEncoderProfile() = default;

    // Output
    virtual void setOutputDir(const std::string& folder) = 0;
    virtual void setOutputName(const std::string& name) = 0;
    virtual double duration() const = 0;
    virtual std::vector<int> supportedFormats() const = 0;
    virtual void setOutputFormat(int format) = 0;
    virtual int outputFormat() const = 0;
    virtual bool isChanged() const = 0;
    virtual void reset() = 0;
    // Stored profiles of the current format
    virtual std::vector<std::string> profileNames() = 0;
    virtual void loadProfile(const std::string& name) = 0;
    // The name is a modifiable reference, so an implementation can hand back a different one.
    // Callers need a named string, not a literal, and should read it again after the call; the two
    // option set saves work the same way.
    virtual bool saveProfile(std::string& name) = 0;
    virtual void removeProfile(const std::string& name) = 0;
    virtual void removeAllProfiles() = 0;
    // Video stream
    virtual bool hasVideoStream() const = 0;
    virtual bool isVideoEnabled() const = 0;
    virtual bool isUsingVideo() const = 0;
    virtual bool setUsingVideo(bool on) = 0;
    virtual std::vector<int> supportedVideoCodecs() const = 0;
    virtual int videoCodec() const = 0;
    virtual void setVideoCodec(int codec) = 0;
    virtual std::vector<int> supportedHardwareAccels() const = 0;
    virtual int hardwareAccel() const = 0;
    virtual void setHardwareAccel(int accel) = 0;
    // Both parameters are optional outputs beside the returned names. A virtual call takes its
    // default arguments from the static type of the object expression, so an override should
    // repeat the same nulls.
    virtual std::vector<std::string> videoEncoderNames(std::vector<std::string>* hardware = nullptr,
                                                       std::vector<std::string>* software = nullptr) const = 0;
    virtual std::string videoEncoderName() const = 0;
    virtual void setVideoEncoderName(const std::string& name) = 0;
    virtual std::vector<std::string> videoOptionSetNames() = 0;
    // Not const, unlike videoEncoderName, so a const profile cannot answer it and an
    // implementation may update its state here.
    virtual std::string chosenVideoOptionSet() = 0;
    virtual bool applyVideoOptionSet(const std::string& name) = 0;
    virtual bool saveVideoOptionSet(std::string& name) = 0;
    virtual void removeVideoOptionSet(const std::string& name) = 0;
    virtual void removeAllVideoOptionSets() = 0;
    virtual const FFmpegWrapper::CodecInfo* videoEncoderInfo() const = 0;
    virtual std::vector<std::string> videoOptionKeys() = 0;
    virtual std::string videoOption(const std::string& key) const = 0;
    virtual void setVideoOption(const std::string& key, const std::string& value) = 0;
    // An optional without a value differs from an empty key, so an implementation can tell the two
    // apart.
    virtual void removeVideoOption(const std::optional<std::string>& key) = 0;
    // Video rate control
    virtual std::vector<VideoFPS> supportedFrameRates() const = 0;
    virtual VideoFPS frameRate() const = 0;
    // Taken by modifiable reference, so the caller's rate may differ after the call and a
    // temporary cannot be passed.
    virtual void setFrameRate(VideoFPS& rate) = 0;
    virtual int quality() const = 0;
    virtual void setQuality(int level) = 0;
    virtual int bitrateMode() const = 0;
    virtual void setBitrateMode(int mode) = 0;
    // The flag is a second result beside the number and has no default, so every call names a
    // pointer explicitly.
    virtual int bitrate(bool* applies) const = 0;
    virtual void setBitrate(int value) = 0;
    virtual bool isHighQualityEngine() const = 0;
    virtual void setHighQualityEngine(bool on) = 0;
    // Audio stream
    virtual bool hasAudioStream() const = 0;
    virtual bool isAudioEnabled() const = 0;
    virtual bool isUsingAudio() const = 0;
    virtual bool setUsingAudio(bool on) = 0;
    virtual std::vector<int> supportedAudioCodecs() const = 0;
    virtual int audioCodec() const = 0;
    virtual void setAudioCodec(int codec) = 0;
    virtual std::vector<std::string> audioEncoderNames() const = 0;
    // Not const although its video counterpart is; code holding a const profile can ask only for
    // the video encoder's name.
    virtual std::string audioEncoderName() = 0;
    virtual void setAudioEncoderName(const std::string& name) = 0;
    virtual std::vector<std::string> audioOptionSetNames() = 0;
    virtual std::string chosenAudioOptionSet() = 0;
    virtual bool applyAudioOptionSet(const std::string& name) = 0;
    virtual bool saveAudioOptionSet(std::string& name) = 0;
    virtual void removeAudioOptionSet(const std::string& name) = 0;
    virtual void removeAllAudioOptionSets() = 0;
    virtual const FFmpegWrapper::CodecInfo* audioEncoderInfo() const = 0;
    virtual std::vector<std::string> audioOptionKeys() = 0;
    virtual std::string audioOption(const std::string& key) const = 0;
    virtual void setAudioOption(const std::string& key, const std::string& value) = 0;
    virtual void removeAudioOption(const std::optional<std::string>& key) = 0;
    // Audio values
    virtual std::vector<int> supportedSampleRates() const = 0;
    virtual int sampleRate() const = 0;
    virtual void setSampleRate(int rate) = 0;
    virtual std::vector<int> supportedAudioBitrates() const = 0;
    virtual int audioBitrate() const = 0;
    virtual void setAudioBitrate(int value) = 0;
    virtual std::vector<std::pair<int, std::string>> supportedChannelLayouts() const = 0;
    virtual int channelLayout() const = 0;
    virtual void setChannelLayout(int layout) = 0;
    virtual std::vector<int> supportedCompressionLevels() const = 0;
    virtual int compressionLevel() const = 0;
    virtual void setCompressionLevel(int level) = 0;
    virtual std::vector<int> supportedAudioQualities() const = 0;
    virtual int audioQuality() const = 0;
    virtual void setAudioQuality(int value) = 0;
};
