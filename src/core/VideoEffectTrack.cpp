/*
 * Gives the track its type name and adds no other behaviour.
 */
#include "core/VideoEffectTrack.h"

VideoEffectTrack::VideoEffectTrack() {
    SetTypeName("VideoEffectTrack");
}
