#include "player/ClipDecoder.h"

#include "attr/CSpeedAttribute.h"

bool ClipDecoder::start(CSpeedAttribute* speed, FileFmt* file, FrameQueue* queue, double fileStart, double length) {
    reverseUsed = speed != nullptr && speed->isReversePlay();
    return reverseUsed ? reverse.start(speed, file, queue, fileStart, length)
                       : forward.start(file, queue, fileStart, length);
}
