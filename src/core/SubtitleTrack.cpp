/*
 * Gives the track its type name and adds no other behaviour.
 */
#include "core/SubtitleTrack.h"

SubtitleTrack::SubtitleTrack() {
    SetTypeName("SubtitleTrack");
}
