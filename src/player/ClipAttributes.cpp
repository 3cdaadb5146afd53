/*
 * Looks up a block's media and speed attributes and its clip kind by runtime casts, which turn
 * null or an unfitting type into null or false.
 */
#include "player/ClipAttributes.h"

#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "model/BlockResource.h"
#include "model/ImageFileBlock.h"
#include "model/MediaFileBlock.h"

CMediaAttribute* mediaAttributeOf(GraphicItem* block) {
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    return resourceBlock != nullptr ? dynamic_cast<CMediaAttribute*>(resourceBlock->GetAttribute()) : nullptr;
}

// Builds on mediaAttributeOf, so a block without a media attribute has no speed either.
CSpeedAttribute* speedAttributeOf(GraphicItem* block) {
    CMediaAttribute* media = mediaAttributeOf(block);
    return media != nullptr ? dynamic_cast<CSpeedAttribute*>(media->getSpeedAttribute()) : nullptr;
}

bool isMediaOrPictureClip(GraphicItem* block) {
    return dynamic_cast<MediaFileBlock*>(block) != nullptr || dynamic_cast<ImageFileBlock*>(block) != nullptr;
}
