/*
 * Sends a clip's range to the reverse or the forward decoder and remembers the choice, because the
 * later waits and idle queries go to that decoder alone.
 */
#include "player/ClipDecoder.h"

#include "attr/CSpeedAttribute.h"

bool ClipDecoder::start(CSpeedAttribute* speed, FileFmt* file, FrameQueue* queue, double fileStart, double length,
                        DecoderHandover* handover, bool parkAtEnd) {
    reverseUsed = speed != nullptr && speed->isReversePlay();
    if (reverseUsed && handover != nullptr) {
        handover->release();
    }
    return reverseUsed ? reverse.start(speed, file, queue, fileStart, length)
                       : forward.start(file, queue, fileStart, length, handover, parkAtEnd);
}
