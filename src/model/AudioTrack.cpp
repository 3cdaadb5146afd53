/*
 * Switches a media clip to sound only before handing it to MainTrackBase, on both ways in,
 * AddBlock and InsertChild.
 */
#include "model/AudioTrack.h"

#include "attr/MediaAttribute.h"
#include "model/MediaFileBlock.h"

AudioTrack::AudioTrack() {
    SetTypeName("AudioTrack");
}

namespace {
void SuitTrack(GraphicItem* item) {
    auto* block = dynamic_cast<MediaFileBlock*>(item);
    auto* media = block != nullptr ? dynamic_cast<MediaAttribute*>(block->GetAttribute()) : nullptr;
    // Blocks that are not media files, or whose attribute is not a MediaAttribute, pass through
    // unchanged; a null item does too.
    if (media != nullptr) {
        media->setAudioEnabled(true);
        media->setVideoEnabled(false);
    }
}
}  // namespace

bool AudioTrack::AddBlock(BlockBase* block, double startMs) {
    SuitTrack(block);
    return MainTrackBase::AddBlock(block, startMs);
}

void AudioTrack::InsertChild(int index, GraphicItem* item) {
    SuitTrack(item);
    MainTrackBase::InsertChild(index, item);
}
