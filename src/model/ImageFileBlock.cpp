/*
 * Implements a still-picture clip whose trim shifts its plain bookmarks before the base class
 * trims.
 */
#include "model/ImageFileBlock.h"

#include "model/TMBookmark.h"

ImageFileBlock::ImageFileBlock(Resource* resource) : BlockCanClip(resource), AbleVideoTrackBlock(this) {
    SetTypeName("ImageFileBlock");
}

ImageFileBlock::ImageFileBlock(const ImageFileBlock& other)
    : BlockCanClip(other), AbleVideoTrackBlock(this) {}

BlockResource* ImageFileBlock::Clone() const {
    return new ImageFileBlock(*this);
}

bool ImageFileBlock::Trim(double startDeltaMs, double endDeltaMs) {
    for (TMBookmark* bookmark : GetBookmarksByTypeId(TMBookmark::kTypeId)) {
        // With the start trimmed by 500 ms, a bookmark at 2000 goes to 1500.
        bookmark->SetStartTime(bookmark->GetStartTime() - startDeltaMs);
    }
    return BlockCanClip::Trim(startDeltaMs, endDeltaMs);
}
