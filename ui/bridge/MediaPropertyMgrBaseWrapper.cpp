// Which streams of a media clip are in use.
#include "bridge/MediaPropertyMgrBaseWrapper.h"

#include "attr/MediaAttribute.h"

// The cast also accepts the null that attribute() returns without a clip, block or attribute, so
// one null test in the two checks below covers those cases and blocks of another kind.
MediaAttribute* MediaPropertyMgrBaseWrapper::mediaAttribute() const {
    return dynamic_cast<MediaAttribute*>(attribute());
}

bool MediaPropertyMgrBaseWrapper::enableAudio() const {
    MediaAttribute* media = mediaAttribute();
    return media != nullptr && media->isAudioEnabled() && media->getAudioAttribute() != nullptr;
}

bool MediaPropertyMgrBaseWrapper::enableVideo() const {
    MediaAttribute* media = mediaAttribute();
    return media != nullptr && media->isVideoEnabled() && media->getVideoAttribute() != nullptr;
}
