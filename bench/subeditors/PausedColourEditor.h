#pragma once
// The colour editor of the sub-editor benchmarks: shown at 1500x800 over a one-clip timeline of a
// file, paused on the clip's first frame. The editor goes before the clip and the timeline it shows.

#include <memory>
#include <string>

#include "subeditors/colour/VColorViewController.h"
#include "support/BenchClips.h"

namespace fwbench {

class PausedColourEditor {
public:
    PausedColourEditor() = default;
    PausedColourEditor(const PausedColourEditor&) = delete;
    PausedColourEditor& operator=(const PausedColourEditor&) = delete;
    ~PausedColourEditor() {
        editor_.reset();
        clip_.reset();
        scene_.mirrors.reset();
        scene_.timeline.reset();
    }

    // False (said on stderr) when the timeline could not be made.
    bool open(const std::string& path) {
        if (!scene_.open(path)) {
            return false;
        }
        clip_ = std::make_unique<ClipMirror>(scene_.block, scene_.mainRow());
        editor_ = std::make_unique<VColorViewController>();
        editor_->setStartDelayMs(3600 * 1000);  // paused on the first frame
        editor_->resize(1500, 800);
        editor_->show();
        editor_->startWith(scene_.mirrors.get(), clip_.get());
        return true;
    }
    VColorViewController& editor() { return *editor_; }

private:
    OneClipTimeline scene_;
    std::unique_ptr<ClipMirror> clip_;
    std::unique_ptr<VColorViewController> editor_;
};

}  // namespace fwbench
