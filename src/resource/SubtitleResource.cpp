#include "resource/SubtitleResource.h"

SubtitleResource::SubtitleResource(CApplication* application, TextEffectConfig* config)
    : EffectResource(nullptr), config_(config), application_(application) {
    SetTypeName("SubtitleResource");
    if (config_ == nullptr) {
        config_ = std::make_unique<TextEffectConfig>();
    }
    SetTitle(config_->title);
    SetImage(config_->thumb);
    SetUuid(config_->id);
}

double SubtitleResource::GetDuration() {
    return static_cast<double>(config_->initdurMs) / 1000.0;
}

ObjectAttribute* SubtitleResource::GetAttribute() {
    return nullptr;
}
