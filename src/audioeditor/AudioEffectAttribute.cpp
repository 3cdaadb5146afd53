/*
 * Deletes its effect along with itself, builds the effect's panel on request or returns null
 * without an effect, and answers saving with a JSON null and loading with 0.
 */
#include "audioeditor/AudioEffectAttribute.h"

#include "AudioEffect.h"

AudioEffectAttribute::AudioEffectAttribute(AudioEffect* ownedEffect, Resource* resource)
    : ObjectAttribute(resource), effect(ownedEffect) {}

AudioEffectAttribute::~AudioEffectAttribute() {
    delete effect;
}

rapidjson::Value AudioEffectAttribute::Serialization(rapidjson::Document& /*doc*/) {
    return rapidjson::Value();
}

int AudioEffectAttribute::Deserialization(const rapidjson::Value& /*value*/) {
    return 0;
}

void* AudioEffectAttribute::GetUI() {
    return effect != nullptr ? effect->creatUI() : nullptr;
}
