#pragma once
// One video-effect layer of a frame node: an effect block that covers the node's time, and the nodes
// it works on (owned by the node that holds the layer).

#include <vector>

class FrameNode;
class IItemVideoEffect;

struct EffectLayer {
    IItemVideoEffect* effect = nullptr;  // not owned
    double progress = 0.0;               // position inside the effect block, 0..1
    double duration = 0.0;               // seconds
    std::vector<FrameNode*> nodes;       // owned by the node that holds this layer
};
