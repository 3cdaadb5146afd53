/*
 * Passes the export window's choices to the engine's settings object and reads them back from
 * there, so the engine's values are what the window sees. Only the folder and name are also kept
 * on this side. Output formats and the hardware switch are translated in both directions; codecs,
 * rates, qualities and channel values pass through in the engine's own numbers. A non-null profile
 * must be in place before any call that forwards to it.
 */
#include "bridge/MediaEncoderProfile.h"

#include <algorithm>

#include "encoder/IEncoderProfile.h"

// Updates both copies: getOutputDir answers from folder_ and never asks the engine, so writing
// only one side would let the window show a different folder from the one the export uses.
void MediaEncoderProfile::setOutputDir(const QString& folder) {
    folder_ = folder;
    profile_->setOutputDir(folder.toStdString());
}

void MediaEncoderProfile::setOutputName(const QString& name) {
    name_ = name;
    profile_->setOutputName(name.toStdString());
}

double MediaEncoderProfile::duration() const { return profile_->duration(); }

// Rewrites the engine's list in place and keeps its order. For example 0, 1, 100 becomes 0, 1, 5,
// so audio formats in the list come out as window indexes too, ready for GetOutputFormatName and
// setOutputFmt.
std::vector<int> MediaEncoderProfile::supportedVideoFormat() const {
    std::vector<int> formats = profile_->supportedFormats();
    std::transform(formats.begin(), formats.end(), formats.begin(), &FromEngineFormat);
    return formats;
}

// The comparison is made in engine numbers, after the conversion. With MP3 current the engine
// reports 100, and the raw index 5 would look like a change although nothing changed.
void MediaEncoderProfile::setOutputFmt(int index) {
    const int format = ToEngineFormat(index);
    if (format != profile_->outputFormat()) {
        profile_->setOutputFormat(format);
    }
}

// Calls the engine's setter even when the format is already the current one, for callers that need
// the call itself to happen.
void MediaEncoderProfile::setOutputFmtForce(int index) { profile_->setOutputFormat(ToEngineFormat(index)); }

int MediaEncoderProfile::getOutputFmt() const { return FromEngineFormat(profile_->outputFormat()); }

bool MediaEncoderProfile::isChanged() const { return profile_->isChanged(); }

// Resets the engine's settings only; folder_ and name_ keep what was last set here.
void MediaEncoderProfile::reset() { profile_->reset(); }

bool MediaEncoderProfile::hasVideoStream() const { return profile_->hasVideoStream(); }

bool MediaEncoderProfile::isEnableVideo() const { return profile_->isVideoEnabled(); }

bool MediaEncoderProfile::isUsingVideo() const { return profile_->isUsingVideo(); }

bool MediaEncoderProfile::setUsingVideo(bool on) { return profile_->setUsingVideo(on); }

std::vector<int> MediaEncoderProfile::supportedVideoCodec() const { return profile_->supportedVideoCodecs(); }

// This number is not converted: it is the one GetVideoCodecName takes as its index.
int MediaEncoderProfile::getOutputVCodec() const { return profile_->videoCodec(); }

void MediaEncoderProfile::setOutputVCodec(int codec) { profile_->setVideoCodec(codec); }

// True when the platform's acceleration is among the modes the engine lists; other modes in the
// list do not count, because setHardwareAccel can choose only this one or none.
bool MediaEncoderProfile::hardwareSupported() const {
    const std::vector<int> modes = profile_->supportedHardwareAccels();
    return std::find(modes.begin(), modes.end(), HW_ACCEL_PLATFORM) != modes.end();
}

// Any engine mode other than HW_ACCEL_PLATFORM reads as 0, so the window sees a plain on or off.
int MediaEncoderProfile::getHardwareAccel() const { return profile_->hardwareAccel() == HW_ACCEL_PLATFORM ? 1 : 0; }

// Every non-zero value switches hardware on, so passing 2 asks for the same mode as passing 1.
void MediaEncoderProfile::setHardwareAccel(int on) {
    profile_->setHardwareAccel(on != 0 ? HW_ACCEL_PLATFORM : HW_ACCEL_NONE);
}

std::vector<VideoFPS> MediaEncoderProfile::supportedFramerate() const { return profile_->supportedFrameRates(); }

VideoFPS MediaEncoderProfile::getFrameRate() const { return profile_->frameRate(); }

void MediaEncoderProfile::setOutputFrameRate(VideoFPS rate) { profile_->setFrameRate(rate); }

int MediaEncoderProfile::getOutputQuality() const { return profile_->quality(); }

void MediaEncoderProfile::setOutputQuality(int quality) { profile_->setQuality(quality); }

int MediaEncoderProfile::getOutputBitrateMode() const { return profile_->bitrateMode(); }

void MediaEncoderProfile::setOutputBiterateMode(int mode) { profile_->setBitrateMode(mode); }

// The null argument means only the returned number is used here.
int MediaEncoderProfile::getOutputBitrate() const { return profile_->bitrate(nullptr); }

void MediaEncoderProfile::setOutputBiterate(int bitrate) { profile_->setBitrate(bitrate); }

bool MediaEncoderProfile::isHighQualityEngine() const { return profile_->isHighQualityEngine(); }

void MediaEncoderProfile::setHighQualityEngine(bool on) { profile_->setHighQualityEngine(on); }

bool MediaEncoderProfile::hasAudioStream() const { return profile_->hasAudioStream(); }

bool MediaEncoderProfile::isEnableAudio() const { return profile_->isAudioEnabled(); }

bool MediaEncoderProfile::isUsingAudio() const { return profile_->isUsingAudio(); }

bool MediaEncoderProfile::setUsingAudio(bool on) { return profile_->setUsingAudio(on); }

std::vector<int> MediaEncoderProfile::supporteAudioCodec() const { return profile_->supportedAudioCodecs(); }

int MediaEncoderProfile::getOutputACodec() const { return profile_->audioCodec(); }

void MediaEncoderProfile::setOutputACodec(int codec) { profile_->setAudioCodec(codec); }

std::vector<int> MediaEncoderProfile::supportedAudioSampleRate() const { return profile_->supportedSampleRates(); }

int MediaEncoderProfile::getAudioSampleRate() const { return profile_->sampleRate(); }

void MediaEncoderProfile::setAudioSampleRate(int rate) { profile_->setSampleRate(rate); }

std::vector<int> MediaEncoderProfile::supportedAudioBitRate() const { return profile_->supportedAudioBitrates(); }

int MediaEncoderProfile::getAudioBitRate() const { return profile_->audioBitrate(); }

void MediaEncoderProfile::setAudioBitRate(int bitrate) { profile_->setAudioBitrate(bitrate); }

std::vector<int> MediaEncoderProfile::supportedAudioQuality() const { return profile_->supportedAudioQualities(); }

int MediaEncoderProfile::getAudioQuality() const { return profile_->audioQuality(); }

void MediaEncoderProfile::setAudioQuality(int quality) { profile_->setAudioQuality(quality); }

std::vector<int> MediaEncoderProfile::supportedAudioCompressionLevels() const {
    return profile_->supportedCompressionLevels();
}

int MediaEncoderProfile::getAudioCompressionLevel() const { return profile_->compressionLevel(); }

void MediaEncoderProfile::setAudioCompressionLevel(int level) { profile_->setCompressionLevel(level); }

// Builds a new list at each call, so the entries hold their own copies of the names. The engine's
// names are read as UTF-8.
std::vector<AudioChannelWrapper> MediaEncoderProfile::supportedAudioChannels() const {
    std::vector<AudioChannelWrapper> entries;
    for (const auto& [channel, name] : profile_->supportedChannelLayouts()) {
        entries.emplace_back(channel, QString::fromStdString(name));
    }
    return entries;
}

int MediaEncoderProfile::getAudioChannels() const { return profile_->channelLayout(); }

void MediaEncoderProfile::setAudioChannels(int channels) { profile_->setChannelLayout(channels); }
