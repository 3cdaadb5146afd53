/*
 * Sets up a media resource whose type flags follow the picture switch; GetAttribute allocates a
 * new attribute from the current duration per call.
 */
#include "DemoMediaFile.h"

#include "DemoAttribute.h"

DemoMediaFile::DemoMediaFile(const char* uuid, const std::string& title, double durationSec, bool picture)
    : MediaFileResource(nullptr, uuid) {
    SetTitle(title);
    SetDuration(durationSec);
    SetIsImage(picture);
    setMediaType(picture ? MEDIA_IMAGE : MEDIA_VIDEO | MEDIA_AUDIO);
}

ObjectAttribute* DemoMediaFile::GetAttribute() {
    return new DemoAttribute(this, GetDuration());
}
