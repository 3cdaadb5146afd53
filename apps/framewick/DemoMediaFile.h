#pragma once
// A small stand-in media file for the engine demo: a probed clip of fixed length, or a picture.

#include "resource/MediaFileResource.h"

class DemoMediaFile : public MediaFileResource {
public:
    DemoMediaFile(const char* uuid, const std::string& title, double durationSec, bool picture = false);

    ObjectAttribute* GetAttribute() override;
};
