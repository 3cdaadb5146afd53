#pragma once
// A camera key frame of the motion editor as the motion ruler shows it: a ruler tag with its index
// (numbered from 1 on the ruler). The motion editor gives it the rest of its behaviour.

#include "timeline/LTimelineRulerTag.h"

class CameraPosTag : public LTimelineRulerTag {
public:
    explicit CameraPosTag(int index = 0) : index_(index) {}
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

private:
    int index_ = 0;
};
