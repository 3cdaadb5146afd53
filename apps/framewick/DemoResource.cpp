/*
 * Names a library entry of fixed length; GetAttribute allocates a new attribute with that length
 * per call.
 */
#include "DemoResource.h"

#include "DemoAttribute.h"

DemoResource::DemoResource(const char* uuid, const std::string& title, double durationSec)
    : Resource(uuid), durationSec_(durationSec) {
    SetTypeName("DemoResource");
    SetTitle(title);
}

ObjectAttribute* DemoResource::GetAttribute() {
    return new DemoAttribute(this, durationSec_);
}
