#pragma once
// The attribute of a media-file or picture block. Media type: 0 picture, 1 video without audio,
// 2 audio only, 3 video with audio. Stream indices are -1 when unused.

#include "attr/ObjectAttribute.h"

class MediaAttribute : public ObjectAttribute {
public:
    explicit MediaAttribute(Resource* resource) : ObjectAttribute(resource) {}

    virtual bool setType(int type) = 0;
    virtual int getType() = 0;
    virtual bool setVideoIndex(int index) = 0;
    virtual int getVideoIndex() = 0;
    virtual bool setVideoEnabled(bool enabled) = 0;
    virtual bool isVideoEnabled() = 0;
    virtual bool setAudioIndex(int index) = 0;
    virtual int getAudioIndex() = 0;
    virtual bool setAudioEnabled(bool enabled) = 0;
    virtual bool isAudioEnabled() = 0;
    // Owned sub-attributes; video and audio may be null.
    virtual ObjectAttribute* getVideoAttribute() = 0;
    virtual ObjectAttribute* getAudioAttribute() = 0;
    virtual ObjectAttribute* getSpeedAttribute() = 0;

protected:
    MediaAttribute(const MediaAttribute& other) = default;
};
