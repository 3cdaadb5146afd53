#pragma once
// What a player wrapper needs of the view container it shows its preview in, and what the
// container relays back to the wrapper. The container widgets (and the preview views they make
// over the player's GL devices) live in the views library; the wrapper sees only these interfaces,
// and runs without a container at all (headless).

class EglGLDevice;

// The container's calls into its player wrapper, on the GUI thread.
class MediaPlayerViewContianerProtocol {
public:
    virtual ~MediaPlayerViewContianerProtocol() = default;
    virtual void doubleClickCallback() = 0;
    virtual void disableClickCallback() = 0;
    virtual bool fullScreenStartState() = 0;
    virtual void fullScreenPlayStateChange(int state) = 0;
    virtual void fullScreenProgressChange(double progress, bool more) = 0;
    virtual void fullScreenPlayItemChange(int item) = 0;
    virtual void fullScreenDidExit() = 0;
    virtual void showRefline() = 0;
    virtual void hiddenEditorIfneed() = 0;
};

// A container of one preview (or two, for the split container of the crop editor).
class MediaPlayerViewHost {
public:
    virtual ~MediaPlayerViewHost() = default;
    virtual void setDelegate(MediaPlayerViewContianerProtocol* delegate) = 0;
    virtual void setHandleMouseEvent(bool on) = 0;
    // Replaces whatever the container shows by views over `main` and, when not null, `second`
    // (the split container's second picture). The main view is centred and sized to the fitted
    // picture by the container.
    virtual void holdDevices(EglGLDevice* main, EglGLDevice* second) = 0;
    // Removes the views made by holdDevices (the devices are about to go).
    virtual void releaseDevices() = 0;
    virtual void setAspectValue(double aspect) = 0;
    // Split container only; false elsewhere.
    virtual bool isSplitContainer() const = 0;
    virtual void setSecondAspectValue(double aspect) = 0;
    virtual void updateHoldView() = 0;
    // Pixels per point of the window the views are in.
    virtual double devicePixelRatio() const = 0;
};
