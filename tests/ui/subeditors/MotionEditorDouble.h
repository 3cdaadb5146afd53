#pragma once
// The motion editor as its key-frame list and bar see it: tags and selection read from a real
// clip's property wrapper and handed to the list the way the editor hands them (a selection chooses
// the key frame in the model and refreshes the bar; a deletion rebuilds the tags and the rows). It
// logs what it was told.

#include <QPushButton>
#include <string>
#include <vector>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "subeditors/motion/CameraTagModel.h"
#include "subeditors/motion/MotionListModeBar.h"

namespace motiontest {

// The editor as the list sees it: its tags and selection over the real wrapper.
class EditorDouble : public MotionListModeDelegate {
public:
    const CameraTagList& cameraTags() const override { return tags; }
    std::shared_ptr<CameraPosTag> curSelectedTag() const override { return selected; }
    std::shared_ptr<VideoPropertyMgrWrapper> keyFramePropertyMgr() const override { return video; }
    TLWRange keyFrameClipValidRange() const override { return range; }
    int rulerFramerate() const override { return fps; }
    void selectCameraTag(const std::shared_ptr<CameraPosTag>& tag) override {
        log.push_back("select");
        if (tag != nullptr) {
            video->cropChooseNode(tag->time() + range.location);
        } else {
            video->cancelChoosen();
        }
        for (const auto& each : tags) {
            each->setSelected(each == tag);
        }
        bar->removePointBtn()->setEnabled(tag != nullptr);
        selected = tag;
        bar->updateBottomBarControls();
    }
    void requestTrackThumbnail() override { ++thumbnailRequests; }
    void keyFrameNodeDeleted(const std::shared_ptr<CameraPosTag>&) override {
        log.push_back("deleted");
        Rebuild();
    }
    // The tags read again after a row's change (rebuilt when the count changed).
    void keyFrameChangePerformed(unsigned) override {
        log.push_back("changed");
        if (video->cropNodes().size() != tags.size()) {
            Rebuild();
            return;
        }
        selected = FillCameraTags(tags, *video, range).selected;
        bar->updateBottomBarControls();
    }
    void Rebuild() {
        tags = MakeCameraTags(*video, range);
        selected = FillCameraTags(tags, *video, range).selected;
        bar->updateBottomBarControls();
        bar->reloadTable();
        log.push_back("rebuilt");
    }

    std::shared_ptr<VideoPropertyMgrWrapper> video;
    TLWRange range;
    int fps = 25;
    CameraTagList tags;
    std::shared_ptr<CameraPosTag> selected;
    MotionListModeBar* bar = nullptr;
    int thumbnailRequests = 0;
    std::vector<std::string> log;
};

}  // namespace motiontest
