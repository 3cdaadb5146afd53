#pragma once
// A key point of the speed-curve editor as the speed ruler shows it: a ruler tag with its index
// along the curve. The speed editor gives it the rest of its behaviour.

#include "timeline/LTimelineRulerTag.h"

class CurveKeyPoint : public LTimelineRulerTag {
public:
    explicit CurveKeyPoint(int index = 0) : index_(index) {}
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

private:
    int index_ = 0;
};
