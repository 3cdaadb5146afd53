/*
 * Holds one effect's texts and answers each picture request with a new search of the bundle's
 * resources; no path is cached.
 */
#include "BundleEffectInfo.h"

#include "BundleResources.h"

BundleEffectInfo::BundleEffectInfo(const char* id, std::string name, const char* description,
                                   const char* pictureBase)
    : id_(id), name_(std::move(name)), description_(description), pictureBase_(pictureBase) {}

std::string BundleEffectInfo::getEffectPicture(EffectPictureState state) {
    return BundleResources::findPicture(pictureBase_, state);
}
