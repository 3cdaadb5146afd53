// Child previews of a preview manager: an attribute that goes away is let go of in the root and in
// every child, as the player releases it (while its block is being destroyed), and afterwards no
// control touches the block, the attribute or its crop window (AddressSanitizer).

#include <gtest/gtest.h>

#include <vector>

#include "ControlBench.h"
#include "preview/CGLCropCtrl.h"
#include "preview/CGLTransformCtrl.h"
#include "vfilter/CVideoCropper.h"

namespace {

class ChildPreviews : public ControlBench {
protected:
    // Two children of the root: a main preview and a crop preview, showing the root's frame.
    void makeChildren() {
        mgr->createChildren(2, children);
        ASSERT_EQ(children.size(), 2u);
        for (size_t i = 0; i < children.size(); ++i) {
            CGLCtrlMgr* child = children[i];
            static_cast<EglGLDevice*>(child->getDevice())->setFrame(ViewFrameState{0, 0, 64, 36});
            child->setCanvasSize(1920, 1080);
            child->setEnvMode(static_cast<int32_t>(i));
            post(*child, shown);
        }
    }

    // Every preview, root first.
    std::vector<CGLCtrlMgr*> all() {
        std::vector<CGLCtrlMgr*> list{mgr.get()};
        list.insert(list.end(), children.begin(), children.end());
        return list;
    }

    // Draws the controls of every preview over its last frame, with its device's context current.
    void drawEveryPreview() {
        ShaderCompiler::instance().doneCurrent();
        for (CGLCtrlMgr* preview : all()) {
            preview->refreshSelection();
            preview->getDevice()->makeCurrent();
            preview->drawControls(0.0);
            preview->getDevice()->doneCurrent();
        }
        ShaderCompiler::instance().makeCurrent();
    }

    std::vector<CGLCtrlMgr*> children;  // owned by the root
};

}  // namespace

TEST_F(ChildPreviews, ReleasingAnAttributeLetsGoOfItInTheRootAndEveryChild) {
    open(64, 36);
    MediaFileBlock* kept = addClip(0.25, 0.5, 0.4, 0.4);
    MediaFileBlock* doomed = addClip(0.75, 0.5, 0.4, 0.4, true);
    show({kept, doomed});
    makeChildren();
    CVideoAttribute* video = videoOf(doomed);
    children[1]->setCropTarget(video->getCropper());
    for (CGLCtrlMgr* preview : all()) {
        preview->setSelectedBlock(doomed);
        ASSERT_NE(preview->getTransformCtrl()->getTransformer(), nullptr);
    }
    drawEveryPreview();

    // Another clip's attribute changes nothing.
    mgr->releaseAttribute(videoOf(kept));
    for (CGLCtrlMgr* preview : all()) {
        EXPECT_EQ(preview->getTransformCtrl()->getSelectedBlock(), doomed);
        EXPECT_NE(preview->getTransformCtrl()->getTransformer(), nullptr);
    }
    EXPECT_EQ(children[1]->getCropCtrl()->getCropper(), video->getCropper());

    // The clip is deleted. The player holds its attribute, and lets go of it in the preview once the
    // block is gone, naming the video attribute its frame nodes carry.
    auto* media = dynamic_cast<CMediaAttribute*>(doomed->GetAttribute());
    ASSERT_NE(media, nullptr);
    media->SetHeldByPlayer(true);
    delete doomed;
    mgr->releaseAttribute(video);
    for (CGLCtrlMgr* preview : all()) {
        EXPECT_EQ(preview->getTransformCtrl()->getSelectedBlock(), nullptr);
        EXPECT_EQ(preview->getTransformCtrl()->getTransformer(), nullptr);
    }
    EXPECT_EQ(children[1]->getCropCtrl()->getCropper(), nullptr) << "the crop window went with its clip";
    drawEveryPreview();

    // The attribute itself goes: nothing in any preview still points at it.
    CMediaAttribute::destroy(media, true);
    drawEveryPreview();
    // The block carrying the media attribute itself (not its video attribute) is let go of too.
    mgr->setSelectedBlock(kept);
    ASSERT_EQ(mgr->getTransformCtrl()->getSelectedBlock(), kept);
    mgr->releaseAttribute(kept->GetAttribute());
    EXPECT_EQ(mgr->getTransformCtrl()->getSelectedBlock(), nullptr);
}
