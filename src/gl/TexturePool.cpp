/*
 * Owns every texture it makes through `all_` and lists the idle ones in `free_`; a texture is in
 * use while it is missing from `free_`. Preparing a frame walks the node tree and gives a texture
 * to nodes that lack one, and recycling takes all of them back at once. The mutex is held inside
 * acquire, not across the uploads that follow it.
 */
#include "gl/TexturePool.h"

#include "gl/VideoTexture.h"
#include "frame/FrameNode.h"

TexturePool::~TexturePool() {
    for (auto& texture : all_) {
        texture->releaseGL();
    }
}

VideoTexture* TexturePool::acquire(bool useUnpackBuffers) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!free_.empty()) {
        VideoTexture* texture = free_.back();
        free_.pop_back();
        // A reused texture may carry the setting of its last user, so it is set anew here.
        texture->setUsePbo(useUnpackBuffers);
        return texture;
    }
    all_.push_back(std::make_unique<VideoTexture>(useUnpackBuffers));
    return all_.back().get();
}

void TexturePool::release(VideoTexture* texture) {
    if (texture == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // A texture must be returned only once: a second entry would hand it to two users and upset
    // the count that allReturned compares.
    free_.push_back(texture);
}

void TexturePool::recycleAll() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Emptying the list first keeps textures already returned from being listed twice. With three
    // made and one idle, the list ends with three entries, not four.
    free_.clear();
    for (auto& texture : all_) {
        free_.push_back(texture.get());
        texture->reset();
    }
}

size_t TexturePool::createdCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return all_.size();
}

bool TexturePool::allReturned() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return free_.size() == all_.size();
}

void TexturePool::prepareFrame(FrameNode* root) {
    prepareNode(root);
}

void TexturePool::prepareNode(FrameNode* node) {
    if (node == nullptr) {
        return;
    }
    if (!node->isGroup) {
        if (node->getTexture() == nullptr) {
            if (node->frame != nullptr) {
                VideoTexture* texture = acquire(true);
                texture->upload(node);
                node->setTexture(texture);
            } else {
                // A leaf without a decoded frame still gets a texture, of size 0 x 0.
                VideoTexture* texture = acquire(false);
                texture->allocateRGBA(0, 0);
                node->setTexture(texture);
            }
        }
    } else if (node->getTexture() == nullptr) {
        // Children are visited only when the group has no texture yet, whereas the inputs of
        // effect layers below are visited on every call, for groups and leaves alike.
        VideoTexture* texture = acquire(false);
        texture->allocateRGBA(0, 0);
        node->setTexture(texture);
        for (FrameNode* child : node->children) {
            prepareNode(child);
        }
    }
    for (const EffectLayer& layer : node->groupEffects) {
        for (FrameNode* input : layer.nodes) {
            prepareNode(input);
        }
    }
    for (const EffectLayer& layer : node->clipEffects) {
        for (FrameNode* input : layer.nodes) {
            prepareNode(input);
        }
    }
}
