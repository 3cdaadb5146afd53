/*
 * Presents one effect factory as a resource, taking its id and title from the factory and deleting
 * it at the end.
 */
#include "audioeditor/AudioEffectResource.h"

#include "AudioEffectInfo.h"
#include "audioeditor/AudioEffectAttribute.h"

// The factory is already read for the base class, so it must not be null.
AudioEffectResource::AudioEffectResource(AudioEffectInfo* info)
    : EffectResource(info->getEffectID()), info_(info) {
    SetTypeName("AudioEffectResource");
    SetTitle(info->getEffectName());
}

AudioEffectResource::~AudioEffectResource() {
    delete info_;
}

ObjectAttribute* AudioEffectResource::GetAttribute() {
    return new AudioEffectAttribute(info_->creatAudioEffect(), this);
}

std::string AudioEffectResource::getEffectPicture(int state) {
    return info_->getEffectPicture(static_cast<AudioEffectInfo::EffectPictureState>(state));
}
