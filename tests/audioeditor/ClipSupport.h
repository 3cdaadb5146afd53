#pragma once
// A timeline clip over a real probed media file, for the tests that load or export a clip.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/CreateMediaFileResource.h"
#include "attr/CSpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "attr/audioproperty/ItemAudioProperty.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"

namespace cliptest {

// A probed media clip trimmed to [startSec, endSec) of its file (endSec <= 0: to the end).
struct Clip {
    Clip(const std::string& path, double startSec, double endSec) {
        resource.reset(MediaFileResourceFactory(nullptr, path.c_str(), nullptr));
        if (resource == nullptr) {
            ADD_FAILURE() << "cannot probe " << path;
            return;
        }
        block = std::make_unique<MediaFileBlock>(resource.get());
        block->InitAttribute();
        auto* media = dynamic_cast<MediaAttribute*>(block->GetAttribute());
        speed = media == nullptr ? nullptr : dynamic_cast<CSpeedAttribute*>(media->getSpeedAttribute());
        audio = media == nullptr ? nullptr : dynamic_cast<ItemAudioProperty*>(media->getAudioAttribute());
        if (speed == nullptr || audio == nullptr) {
            ADD_FAILURE() << "no speed or audio attribute for " << path;
            return;
        }
        const double total = speed->getFileTotalDuration();
        EXPECT_TRUE(speed->Cut(startSec, endSec > 0.0 ? endSec - total : 0.0)) << path;
    }
    std::unique_ptr<MediaFileResource> resource;
    std::unique_ptr<MediaFileBlock> block;
    CSpeedAttribute* speed = nullptr;
    ItemAudioProperty* audio = nullptr;
};

}  // namespace cliptest
