/*
 * Gives the effect track its type name; behaviour comes from MainTrackBase.
 */
#include "model/VideoEffectTrack.h"

VideoEffectTrack::VideoEffectTrack() {
    SetTypeName("VideoEffectTrack");
}
