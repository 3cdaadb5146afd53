#pragma once
// A title package (its "sort" begins with "video").

#include "resource/SubtitleResource.h"

class TitleResource : public SubtitleResource {
public:
    static constexpr uint64_t kTypeId = 0xc48451e65746421fULL;

    TitleResource(CApplication* application, TextEffectConfig* config)
        : SubtitleResource(application, config) {
        SetTypeName("TitleResource");
    }
    uint64_t GetTypeid() const override { return kTypeId; }
};
