#pragma once
// A real video clip (4 s, 25 fps, lavfi) on a real timeline with its video property wrapper, for the
// key-frame commands and the crop editor.

#include "PropertyWrapperFixture.h"
#include "attr/IVideoAttribute.h"
#include "base/CommandManager.h"
#include "bridge/VideoPropertyMgrWrapper.h"

class CropSubEditTest : public proptest::PropertyWrapperTest {
protected:
    void SetUp() override {
        proptest::PropertyWrapperTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        clip = Place("v4", proptest::kMainRow, 0.0);
        ASSERT_NE(clip, nullptr);
        video = VideoPropertyMgrWrapper::create(player, clip);
        ASSERT_NE(video, nullptr);
        attribute = video->c_videoAttribute();
        ASSERT_NE(attribute, nullptr);
    }
    void TearDown() override {
        video.reset();
        proptest::PropertyWrapperTest::TearDown();
    }
    // Key-frame edits need the key-framed crop.
    void StartDynamicCrop() { attribute->startCrop(nullptr, nullptr, nullptr, nullptr, false); }
    CommandManager& Sub() { return *video->c_subCommandManager(); }
    std::vector<double> Times() {
        std::vector<double> times;
        for (const CropNode& node : attribute->getCropNodes()) {
            times.push_back(node.time);
        }
        return times;
    }

    proptest::PropertyClip* clip = nullptr;
    std::shared_ptr<VideoPropertyMgrWrapper> video;
    IVideoAttribute* attribute = nullptr;
};
