/*
 * Sets the type name, which CreateSubItem puts first in its creator keys.
 */
#include "model/SubtitleTrack.h"

SubtitleTrack::SubtitleTrack() {
    SetTypeName("SubtitleTrack");
}
