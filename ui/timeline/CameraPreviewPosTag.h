#pragma once
// A key frame that a motion preset would add, shown while the preset is previewed: the motion ruler
// draws it without a number and more transparent than the real key frames.

#include "timeline/CameraPosTag.h"

class CameraPreviewPosTag : public CameraPosTag {
public:
    using CameraPosTag::CameraPosTag;
    QString description() const override;
};
