/*
 * Gives a text package its own type id and type name, by which other code tells it from other
 * subtitle resources.
 */
#pragma once
// A text-effect package (its "sort" begins with "text").

#include "resource/SubtitleResource.h"

class TextEffectResource : public SubtitleResource {
public:
    static constexpr uint64_t kTypeId = 0x29c97826994a70c6ULL;

    TextEffectResource(CApplication* application, TextEffectConfig* config)
        : SubtitleResource(application, config) {
        SetTypeName("TextEffectResource");
    }
    uint64_t GetTypeid() const override { return kTypeId; }
};
