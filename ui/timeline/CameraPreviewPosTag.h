#pragma once
// The motion editor's preview position on its ruler: drawn without a number and more transparent
// than the key frames.

#include "timeline/CameraPosTag.h"

class CameraPreviewPosTag : public CameraPosTag {
public:
    using CameraPosTag::CameraPosTag;
};
