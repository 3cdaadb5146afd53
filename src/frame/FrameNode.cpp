/*
 * Builds, walks and frees the tree of nodes behind one composited picture. Nodes hang below a node
 * in three places, its children and the node lists of its two kinds of effect layer, and deleting
 * the root releases the whole tree with its frames. The walks and the destructor recurse through
 * these lists, so a node may stand in only one of them.
 */
#include "frame/FrameNode.h"

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

void deleteLayers(std::vector<EffectLayer>& layers) {
    for (EffectLayer& layer : layers) {
        for (FrameNode* node : layer.nodes) {
            delete node;
        }
        layer.nodes.clear();
    }
}

}  // namespace

FrameNode::~FrameNode() {
    if (frame != nullptr) {
        av_frame_free(&frame);
    }
    for (FrameNode* child : children) {
        delete child;
    }
    deleteLayers(groupEffects);
    deleteLayers(clipEffects);
}

// The caller owns the new node until it puts it into another node's list or passes it to
// deleteNode.
FrameNode* FrameNode::create(double time) {
    FrameNode* node = new FrameNode();
    node->time = time;
    return node;
}

void FrameNode::deleteNode(FrameNode** node) {
    if (node != nullptr) {
        delete *node;
        *node = nullptr;
    }
}

// The lists are read after `visit` returns, so nodes that it adds below the current one are walked
// too.
void FrameNode::visitNodes(const std::function<void(FrameNode&)>& visit) {
    visit(*this);
    for (auto* layers : {&groupEffects, &clipEffects}) {
        for (EffectLayer& layer : *layers) {
            for (FrameNode* node : layer.nodes) {
                if (node != nullptr) {
                    node->visitNodes(visit);
                }
            }
        }
    }
    for (FrameNode* child : children) {
        if (child != nullptr) {
            child->visitNodes(visit);
        }
    }
}

void FrameNode::visitNodes(const std::function<void(const FrameNode&)>& visit) const {
    // The same walk; the visit is handed each node as read-only.
    const_cast<FrameNode*>(this)->visitNodes([&visit](FrameNode& node) { visit(node); });
}

void FrameNode::collectTextures(std::vector<VideoTexture*>& list) const {
    visitNodes([&list](const FrameNode& node) { list.push_back(node.texture); });
}

bool FrameNode::shownInOwnShape() const {
    if (frame == nullptr) {
        return false;
    }
    // The height test comes before the division. A 1920x1080 picture matches an aspect of 16/9,
    // while 1.777 is about 0.0008 off and does not.
    return displayAspect <= 0.0 || frame->height <= 0 ||
           std::abs(static_cast<double>(frame->width) / frame->height - displayAspect) < 1e-6;
}

// Searches depth first through children only, not effect layers. The frame stays owned by its
// node.
AVFrame* FrameNode::firstFrame() const {
    if (frame != nullptr) {
        return frame;
    }
    for (const FrameNode* child : children) {
        AVFrame* found = child != nullptr ? child->firstFrame() : nullptr;
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

// A group is not empty even without children, and the children of a node that is no group are not
// looked at.
bool FrameNode::isEmpty() const {
    if (isGroup || frame != nullptr || textSource != nullptr) {
        return false;
    }
    for (const auto* layers : {&clipEffects, &groupEffects}) {
        for (const EffectLayer& layer : *layers) {
            if (!layer.nodes.empty()) {
                return false;
            }
        }
    }
    return true;
}

bool FrameNode::hasFormat(int a, int b) const {
    return frame != nullptr && (frame->format == a || frame->format == b);
}

bool FrameNode::isYuv420p() const {
    return hasFormat(AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P);
}
bool FrameNode::isYuv420p10() const {
    return hasFormat(AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV420P10LE);
}
bool FrameNode::isNv12() const {
    return hasFormat(AV_PIX_FMT_NV12, AV_PIX_FMT_NV12);
}
bool FrameNode::isP010() const {
    return hasFormat(AV_PIX_FMT_P010LE, AV_PIX_FMT_P010LE);
}

size_t FrameBufferBytes(const AVFrame* frame) {
    size_t bytes = 0;
    for (const AVBufferRef* buffer : frame->buf) {
        if (buffer != nullptr) {
            bytes += buffer->size;
        }
    }
    return bytes;
}

long long FrameNode::sourceTimeMs() const {
    // The added 0.001 ms absorbs rounding: 0.0399995 s gives 40.0005 and so 40, while 0.039998 s
    // gives 39.999 and stays 39.
    return static_cast<long long>(std::floor(sourceTime * 1000.0 + 1e-3));
}
