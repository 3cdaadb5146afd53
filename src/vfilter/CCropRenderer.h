#pragma once
// Draws a crop window over the preview: the darkened outside, the window's outline (white with eight
// handles while a crop edit is open, amber otherwise) and, for a key-framed crop, the path through
// the key frames' centres with numbered markers and the chosen key frame's cross.

#include "gl/CGLPainter.h"

class CVideoCropper;

class CCropRenderer : public CGLPainter {
public:
    using CGLPainter::CGLPainter;

    // `timeSec` is media time; a negative time draws at the time of the previous call.
    void draw(CVideoCropper& cropper, double timeSec);
    void drawKeyframePath(const CVideoCropper& cropper);
    // Loads the window being edited (or the one at `timeSec`) into the cropper's rectangle and draws it.
    void drawCropFrame(CVideoCropper& cropper, double timeSec);
    double lastTime() const { return lastTimeSec_; }

private:
    double lastTimeSec_ = 0.0;
};
