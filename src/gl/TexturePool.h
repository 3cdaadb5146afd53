#pragma once
// Recycles VideoTextures between frames and gives each node of a composited frame its texture,
// uploading the node's decoded frame. acquire and release may be called from several threads;
// recycleAll and prepareFrame take no lock (their callers hold one of theirs). Textures are destroyed
// only with the pool, with the GL context current.

#include <memory>
#include <mutex>
#include <vector>

class FrameNode;
class VideoTexture;

class TexturePool {
public:
    TexturePool() = default;
    ~TexturePool();
    TexturePool(const TexturePool&) = delete;
    TexturePool& operator=(const TexturePool&) = delete;

    VideoTexture* acquire(bool useUnpackBuffers);
    void release(VideoTexture* texture);
    void recycleAll();
    void prepareFrame(FrameNode* root);

    size_t createdCount() const;
    // Whether no texture is out with a frame (every one made is back in the pool).
    bool allReturned() const;

private:
    void prepareNode(FrameNode* node);

    std::vector<VideoTexture*> free_;
    std::vector<std::unique_ptr<VideoTexture>> all_;
    mutable std::mutex mutex_;
};
