#pragma once
// Base of the resources that are not media files (text effects, titles, subtitle files, video and
// audio effects): adds a thumbnail image path and a describe text. Never counts as unreferenced.

#include <string>

#include "resource/Resource.h"

class EffectResource : public Resource {
public:
    explicit EffectResource(const char* uuid) : Resource(uuid) {}

    bool IsUnreferenced() override { return false; }

    void SetImage(const std::string& imagePath) { image_ = imagePath; }
    const std::string& GetImage() const { return image_; }
    void SetDescribe(const std::string& describe) { describe_ = describe; }
    const std::string& GetDescribe() const { return describe_; }

private:
    std::string image_;
    std::string describe_;
};
