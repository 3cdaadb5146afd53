#pragma once
// Adopted by a player's delegate that edits a clip's crop (the crop editors): the clip's video
// wrapper tells it, on the GUI thread, that the crop's geometry changed and that a drag on the
// preview began or ended. The player is the argument.

class MediaPlayerWrapper;

class CropPlayerDelegate {
public:
    virtual ~CropPlayerDelegate() = default;
    virtual void onCropGeometryChanged(MediaPlayerWrapper* player) = 0;
    virtual void onCropOperationStart(MediaPlayerWrapper* player) = 0;
    virtual void onCropOperationEnd(MediaPlayerWrapper* player) = 0;
};
