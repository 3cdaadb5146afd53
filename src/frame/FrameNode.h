#pragma once
// One node of a composited frame: a media node (a decoded picture of one clip), a text node (a title
// or subtitle block rendered at a time) or a group node (its children composited into a canvas-sized
// picture of their own).
//
// A node owns its frame, its children and the nodes of both effect lists; it never owns its sources,
// attribute, effect items or texture (the texture pool owns textures).

#include <cstddef>
#include <functional>
#include <vector>

#include "frame/EffectLayer.h"
#include "frame/CColorParameter.h"

struct AVFrame;
class CVideoAttribute;
class GraphicItem;
class ObjectAttribute;
class TextSource;
class VideoSource;
class VideoTexture;

class FrameNode {
public:
    FrameNode() = default;
    ~FrameNode();
    FrameNode(const FrameNode&) = delete;
    FrameNode& operator=(const FrameNode&) = delete;

    static FrameNode* create(double time);
    // Deletes the node (if any) and clears the pointer.
    static void deleteNode(FrameNode** node);

    // Calls `visit` on every node of the tree: this one, then, recursively, the nodes of its group
    // effects, of its clip effects and its children (null entries skipped).
    void visitNodes(const std::function<void(FrameNode&)>& visit);
    void visitNodes(const std::function<void(const FrameNode&)>& visit) const;
    // Appends the textures of the tree in visitNodes' order (a node's also when null).
    void collectTextures(std::vector<VideoTexture*>& list) const;
    AVFrame* firstFrame() const;
    // Whether the decoded picture is shown in its own shape: no display aspect, or the picture's own
    // (false without a picture).
    bool shownInOwnShape() const;
    bool isEmpty() const;

    bool isYuv420p() const;
    bool isYuv420p10() const;
    bool isNv12() const;
    bool isP010() const;

    VideoTexture* getTexture() const { return texture; }
    void setTexture(VideoTexture* value) { texture = value; }

    double time = 0.0;  // seconds, timeline time of the output frame
    bool isGroup = false;
    std::vector<FrameNode*> children;  // owned, bottom layer first
    AVFrame* frame = nullptr;          // owned
    double displayAspect = -1.0;  // the source's display aspect ratio; not above 0 when unknown
    int rotation = 0;             // the source's rotation, degrees clockwise
    bool skip = false;            // the player dropped this frame; nothing is shown for it
    double fileTime = 0.0;        // seconds, position of the picture in its media file
    CVideoAttribute* videoAttribute = nullptr;
    std::vector<EffectLayer> clipEffects;
    std::vector<EffectLayer> groupEffects;
    bool sourceFlag = false;
    bool still = false;  // a still picture's: its frames show the same decoded picture
    bool uploaded = false;
    VideoSource* mediaSource = nullptr;
    TextSource* textSource = nullptr;
    ObjectAttribute* titleAttribute = nullptr;  // a text node's title: its source's attribute
    GraphicItem* blockItem = nullptr;           // the timeline block the node's source plays, if any
    double sourceTime = 0.0;  // seconds
    // sourceTime in the whole milliseconds of the subtitle and title renderers: the millisecond it
    // lies in, a time within a microsecond below a millisecond counting as that millisecond (a
    // frame time made of n steps of 1 / rate lands a little below the time it stands for). With cue
    // edges in whole milliseconds a frame then shows a cue exactly when its time lies in the cue.
    long long sourceTimeMs() const;
    double blockTime = 0.0;   // seconds
    CColorParameter colour;
    VideoTexture* texture = nullptr;  // not owned

private:
    bool hasFormat(int a, int b) const;
};

// The bytes a decoded frame's buffers hold (buffers shared with other frames counted whole).
size_t FrameBufferBytes(const AVFrame* frame);
