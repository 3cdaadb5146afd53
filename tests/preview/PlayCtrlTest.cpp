// The preview's play control on a real GL device: a tree posted by a display thread is uploaded
// and shown by the main thread's update pass, which releases the waiting display thread; stopping
// refuses new trees; textures go back to the pool.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "frame/FrameNode.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "gl/TexturePool.h"
#include "platform/MainQueue.h"
#include "preview/CGLCtrlMgr.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

FrameNode* PictureTree(double time) {
    FrameNode* root = FrameNode::create(time);
    root->isGroup = true;
    FrameNode* picture = FrameNode::create(time);
    picture->frame = makeFrame(AV_PIX_FMT_YUV420P, 16, 16);
    fillYuv8(picture->frame, 120, 128, 128);
    root->children.push_back(picture);
    return root;
}

TEST(PlayCtrlTest, APostedTreeIsUploadedAndShownByTheUpdatePass) {
    FW_GL_CONTEXT_OR_SKIP();
    MainQueue::runPending();
    // A view with a size: a zero-sized view shows nothing and only drops the frames.
    auto* device = static_cast<EglGLDevice*>(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
    ViewFrameState size;
    size.width = 16;
    size.height = 16;
    device->setFrame(size);
    CGLCtrlMgr ctrl(nullptr, device);
    ASSERT_TRUE(ctrl.getDevice()->isReady());
    std::unique_ptr<FrameNode> first(PictureTree(0.0));
    std::unique_ptr<FrameNode> second(PictureTree(0.04));

    EXPECT_TRUE(ctrl.isFrameShown()) << "nothing pending";
    std::atomic<bool> released{false};
    std::thread display([&] {
        ctrl.postFrame(first.get(), second.get());
        ctrl.waitFrameShown();
        released.store(true);
    });
    // The main thread: run update passes until the display thread is released.
    while (!released.load()) {
        MainQueue::runPending();
        std::this_thread::yield();
    }
    display.join();
    EXPECT_TRUE(ctrl.isFrameShown());
    EXPECT_EQ(ctrl.getCurrentFrame(), first.get());
    ASSERT_NE(ctrl.getTexturePool(), nullptr);
    // Both the shown tree and the one that follows were uploaded in the same pass.
    EXPECT_NE(first->children[0]->getTexture(), nullptr);
    EXPECT_NE(second->children[0]->getTexture(), nullptr);
    const size_t made = ctrl.getTexturePool()->createdCount();

    // Textures handed back are reused for the next trees.
    for (FrameNode* tree : {first.get(), second.get()}) {
        std::vector<VideoTexture*> textures;
        tree->collectTextures(textures);
        ctrl.releaseTextures(textures);
    }
    std::unique_ptr<FrameNode> third(PictureTree(0.08));
    ctrl.postFrame(third.get(), nullptr);
    MainQueue::runPending();
    EXPECT_TRUE(ctrl.isFrameShown());
    EXPECT_NE(third->children[0]->getTexture(), nullptr);
    EXPECT_EQ(ctrl.getTexturePool()->createdCount(), made);

    // Stopped, the control refuses trees until resumed.
    ctrl.stop();
    std::unique_ptr<FrameNode> refused(PictureTree(0.12));
    ctrl.postFrame(refused.get(), nullptr);
    EXPECT_EQ(ctrl.getCurrentFrame(), nullptr);
    EXPECT_TRUE(ctrl.isFrameShown());
    MainQueue::runPending();
    EXPECT_EQ(refused->children[0]->getTexture(), nullptr);
    ctrl.resume();
    ctrl.postFrame(refused.get(), nullptr);
    EXPECT_EQ(ctrl.getCurrentFrame(), refused.get());
    EXPECT_FALSE(ctrl.isFrameShown());
    MainQueue::runPending();
    EXPECT_TRUE(ctrl.isFrameShown());
}

TEST(PlayCtrlTest, ChildrenAndSettingsReachEveryPreview) {
    FW_GL_CONTEXT_OR_SKIP();
    CGLCtrlMgr root(nullptr, genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
    std::vector<CGLCtrlMgr*> made;
    root.createChildren(2, made);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(root.getChildren().size(), 2u);
    EXPECT_EQ(made[1]->getRoot(), &root);
    root.setClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    root.setDrawBackground(true);
    float r = 0, g = 0, b = 0, a = 0;
    made[1]->getClearColor(&r, &g, &b, &a);
    EXPECT_FLOAT_EQ(g, 0.2f);
    EXPECT_TRUE(made[0]->getDrawBackground());

    struct Seen {
        int64_t packed = 0;
        double ratio = 0;
    } seen;
    root.setAspectRatioCallback(&seen, [](void* user, int64_t packed, double ratio) {
        static_cast<Seen*>(user)->packed = packed;
        static_cast<Seen*>(user)->ratio = ratio;
    });
    root.setCanvasSize(1280, 720);
    EXPECT_EQ(seen.packed, (int64_t{720} << 32) | 1280);
    EXPECT_DOUBLE_EQ(seen.ratio, 1280.0 / 720.0);
}

}  // namespace
