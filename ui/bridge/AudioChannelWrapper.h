#pragma once
// One entry of the export profile's audio-channel list: the profile's channel value and its display
// name.

#include <QString>

#include <cstdint>

class AudioChannelWrapper {
public:
    AudioChannelWrapper() = default;
    AudioChannelWrapper(int32_t channel, QString name) : channel_(channel), name_(std::move(name)) {}

    int32_t channel() const { return channel_; }
    void setChannel(int32_t channel) { channel_ = channel; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    bool operator==(const AudioChannelWrapper&) const = default;

private:
    int32_t channel_ = 0;
    QString name_;
};
