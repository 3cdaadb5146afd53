#pragma once
// The information object shared by the single-effect bundles: identifier, translated name,
// description and picture base, and the picture lookup in the bundle's resources.

#include <string>

#include "AudioEffectInfo.h"

class BundleEffectInfo : public AudioEffectInfo {
public:
    // `id`, `description` and `pictureBase` are static texts; `name` is already translated.
    BundleEffectInfo(const char* id, std::string name, const char* description, const char* pictureBase);

    const char* getEffectID() override { return id_; }
    const char* getEffectName() override { return name_.c_str(); }
    const char* getEffectdescription() override { return description_; }
    std::string getEffectPicture(EffectPictureState state) override;

private:
    const char* id_;
    std::string name_;
    const char* description_;
    const char* pictureBase_;
};
