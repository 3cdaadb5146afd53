#pragma once
// The property wrapper base of media clips: whether the clip's video and audio streams are in use.

#include "bridge/PropertyMgrBaseWrapper.h"

class MediaAttribute;

class MediaPropertyMgrBaseWrapper : public PropertyMgrBaseWrapper {
public:
    // The block's media attribute has its audio (video) enabled and carries an audio (video)
    // attribute.
    bool enableAudio() const;
    bool enableVideo() const;

protected:
    using PropertyMgrBaseWrapper::PropertyMgrBaseWrapper;
    friend class PropertyMgrBaseWrapper;
    // The block's attribute as a media attribute; null for other blocks.
    MediaAttribute* mediaAttribute() const;
};
