/*
 * Allows a cut only where the media attribute's trim limits leave room for both halves.
 */
#include "model/BlockCanClip.h"

#include "attr/MediaAttribute.h"

bool BlockCanClip::CanClipAt(double timelineMs) {
    auto* media = dynamic_cast<MediaAttribute*>(GetAttribute());
    if (media == nullptr) {
        return false;
    }
    double startMinSec = 0.0;
    double startMaxSec = 0.0;
    double endMinSec = 0.0;
    double endMaxSec = 0.0;
    media->StartCutLimit(startMinSec, startMaxSec);
    media->EndCutLimit(endMinSec, endMaxSec);
    // A block at 1000-5000 ms with limits of -3.9 and 3.9 s accepts 1100 to 4900.
    return GetEnd() + endMinSec * 1000.0 <= timelineMs && timelineMs <= GetStart() + startMaxSec * 1000.0;
}
