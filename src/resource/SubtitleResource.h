#pragma once
// A title or animated text effect from a text-effect package. It keeps the package's settings;
// the subtitle model builds a block's attribute from them.

#include <memory>

#include "resource/EffectResource.h"
#include "resource/TextEffectConfig.h"

class CApplication;

class SubtitleResource : public EffectResource {
public:
    // Takes ownership of `config`; title, image and uuid come from it.
    SubtitleResource(CApplication* application, TextEffectConfig* config);

    // The package's initial duration in seconds.
    double GetDuration() override;
    // The subtitle model's attribute for this resource, made by the installed factory (which runs
    // its Init); null while no factory is installed or when the factory fails.
    ObjectAttribute* GetAttribute() override;

    // Installed by the subtitle library, so that this library does not link it.
    using AttributeFactory = ObjectAttribute* (*)(SubtitleResource* resource, const TextEffectConfig* config);
    static void SetAttributeFactory(AttributeFactory factory);
    static AttributeFactory GetAttributeFactory();

    const TextEffectConfig* GetConfig() const { return config_.get(); }
    CApplication* GetApplication() const { return application_; }

private:
    std::unique_ptr<TextEffectConfig> config_;
    CApplication* application_ = nullptr;
};
