#pragma once
// The video properties of one use of a video or picture stream, as the inspector, the editors and
// the media attribute reach them.

#include "attr/ObjectAttribute.h"

class IVideoAttribute : public ObjectAttribute {
public:
    using ObjectAttribute::ObjectAttribute;

    // Whether key-framed (dynamic) crop nodes exist.
    virtual bool isDynamicCropChanged() = 0;
    // Removes every key-framed crop node.
    virtual void resetDynamicCrop() = 0;

protected:
    IVideoAttribute(const IVideoAttribute& other) = default;
};
