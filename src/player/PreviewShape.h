#pragma once
// What the timeline decoder needs to know of a clip's picture geometry to decode it no larger than
// the preview shows it: the quarter turns, whether a filter needs the whole picture first (lens
// correction, crop) and the transformer's placed size. The clip's attribute is edited on the thread
// that edits the timeline while decoder threads open clips, so the decoder never reads the attribute
// itself: the editing thread takes a copy (a shape) when the sources are built and again before the
// player seeks or plays, and the decoder reads the copy.

#include <memory>
#include <mutex>
#include <utility>

class ObjectAttribute;

struct PreviewShape {
    bool video = false;        // the clip has a video attribute; without one it is placed fitted
    bool wholePicture = false; // a filter needs the full picture (or the angle is no quarter turn)
    bool placed = false;       // the transformer knows the clip's base size
    double sizeX = 1.0;        // the transformer's size, in canvas units
    double sizeY = 1.0;
    int angle = 0;             // degrees, a multiple of 90 unless wholePicture
};

// The shape of a clip with this attribute (null: no video attribute). On the editing thread only.
PreviewShape PreviewShapeOf(ObjectAttribute* attribute);

// The size in preview pixels at which a clip of this shape shows its whole picture (before its
// rotation by quarter turns), as the clip chain reduces it before its pixel filters; {0, 0} when the
// chain needs the full picture first or there is no preview size.
std::pair<int, int> PreviewBoxOf(const PreviewShape& shape, int viewWidth, int viewHeight);

// A shape shared by a video source and its copies. `capture` reads the attribute (editing thread);
// `get` may be called on any thread.
class PreviewShapeCell {
public:
    explicit PreviewShapeCell(ObjectAttribute* attribute) : attribute_(attribute) {}
    PreviewShapeCell(const PreviewShapeCell&) = delete;
    PreviewShapeCell& operator=(const PreviewShapeCell&) = delete;

    // A cell with the attribute's shape already taken.
    static std::shared_ptr<PreviewShapeCell> Captured(ObjectAttribute* attribute);

    void capture();
    PreviewShape get() const;

private:
    ObjectAttribute* attribute_ = nullptr;
    mutable std::mutex mutex_;
    PreviewShape shape_;
};
