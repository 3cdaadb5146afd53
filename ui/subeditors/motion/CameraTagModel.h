#pragma once
// The motion editor's camera tags read from the clip's key-framed crop through its video property
// wrapper. The wrapper speaks in file times (ms in the clip's media file); tags hold clip times
// (file time - the valid range's location).

#include <QList>
#include <QVariantMap>
#include <memory>

#include "timeline/CameraPosTag.h"
#include "util/TLWRange.h"

class VideoPropertyMgrWrapper;

using CameraTagList = QList<std::shared_ptr<CameraPosTag>>;

// The frame status of the key frame at `fileTimeMs`: "frame" (QRectF: origin the crop centre, size
// the crop size, pixels), "ratio" (int ratio mode) and "angle" (double degrees); the "from" and "to"
// of a key-frame change.
QVariantMap CollectNodeFrameStatus(const VideoPropertyMgrWrapper& wrapper, double fileTimeMs);

// One new tag per key frame of the wrapper, in its order (ascending time), at its clip time with its
// index; nothing else filled (see FillCameraTags).
CameraTagList MakeCameraTags(const VideoPropertyMgrWrapper& wrapper, TLWRange clipValidRange);

// Copies every key frame's values into its tag (time, name "i + 1", frame, smooth, selected when
// within 0.5 ms of the chosen key frame, rotation and its range, time range, hold and its maximum).
// Runs only when there are exactly as many tags as key frames (not while a preset is previewed):
// `applied` false and nothing touched otherwise. `selected` is the last tag that came out selected.
struct CameraTagFill {
    bool applied = false;
    std::shared_ptr<CameraPosTag> selected;
};
CameraTagFill FillCameraTags(const CameraTagList& tags, const VideoPropertyMgrWrapper& wrapper,
                             TLWRange clipValidRange);
// The same against a given chosen file time (ms; negative: none) instead of the wrapper's.
CameraTagFill FillCameraTags(const CameraTagList& tags, const VideoPropertyMgrWrapper& wrapper,
                             TLWRange clipValidRange, double chosenFileTimeMs);
