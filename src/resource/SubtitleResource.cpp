/*
 * Wraps a text effect configuration as a resource that takes its title, image, uuid and duration
 * from it and hands it to an installed factory for attributes.
 */
#include "resource/SubtitleResource.h"

#include <atomic>

namespace {
std::atomic<SubtitleResource::AttributeFactory> g_subtitleResourceAttributeFactory{nullptr};
}  // namespace

void SubtitleResource::SetAttributeFactory(AttributeFactory factory) {
    g_subtitleResourceAttributeFactory.store(factory);
}

SubtitleResource::AttributeFactory SubtitleResource::GetAttributeFactory() {
    return g_subtitleResourceAttributeFactory.load();
}

SubtitleResource::SubtitleResource(CApplication* application, TextEffectConfig* config)
    : EffectResource(nullptr), config_(config), application_(application) {
    SetTypeName("SubtitleResource");
    // A null config is replaced by a default one, so later calls can read config_ without a test.
    if (config_ == nullptr) {
        config_ = std::make_unique<TextEffectConfig>();
    }
    SetTitle(config_->title);
    SetImage(config_->thumb);
    SetUuid(config_->id);
}

double SubtitleResource::GetDuration() {
    // Milliseconds to seconds: 2500 gives 2.5.
    return static_cast<double>(config_->initdurMs) / 1000.0;
}

ObjectAttribute* SubtitleResource::GetAttribute() {
    const AttributeFactory factory = g_subtitleResourceAttributeFactory.load();
    return factory != nullptr ? factory(this, config_.get()) : nullptr;
}
