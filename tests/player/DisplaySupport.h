#pragma once
// The display tests' play control: the real control on a device that never draws, recording what
// the display posts, with a switch that makes it report the last posted tree as not yet shown.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frame/FrameNode.h"
#include "preview/CGLCtrlMgr.h"
#include "gl/CGLDevice.h"
#include "player/SourceMap.h"

// A device without a context: the control treats every posted tree as shown at once.
class NoDrawDevice : public CGLDevice {
public:
    NoDrawDevice() : CGLDevice(nullptr) {}
    bool isReady() override { return false; }
    void makeCurrent() override {}
    void doneCurrent() override {}
    void beginTextInput() override {}
    void endTextInput() override {}
    bool isTextInputActive() override { return false; }
};

struct Posted {
    double frame = -1.0;  // time of the tree posted for drawing; -1 for none
    double next = -1.0;   // time of the tree that follows; -1 for none
};

class RecordingPlayCtrl : public CGLCtrlMgr {
public:
    RecordingPlayCtrl() : CGLCtrlMgr(nullptr, new NoDrawDevice()) {}

    void postFrame(FrameNode* frame, FrameNode* next) override {
        {
            std::lock_guard<std::mutex> guard(recordMutex);
            posts.push_back({frame != nullptr ? frame->time : -1.0, next != nullptr ? next->time : -1.0});
        }
        if (onPost) {
            onPost("post " + Time(frame) + " " + Time(next));
        }
        CGLCtrlMgr::postFrame(frame, next);
    }
    bool isFrameShown() override { return shown.load() && CGLCtrlMgr::isFrameShown(); }

    std::vector<Posted> Posts() {
        std::lock_guard<std::mutex> guard(recordMutex);
        return posts;
    }
    // Times of the trees posted for drawing.
    std::vector<double> Drawn() {
        std::vector<double> times;
        for (const Posted& post : Posts()) {
            if (post.frame >= 0) {
                times.push_back(post.frame);
            }
        }
        return times;
    }

    std::atomic<bool> shown{true};
    std::function<void(const std::string&)> onPost;  // set before the display starts

private:
    static std::string Time(const FrameNode* node) {
        return node != nullptr ? std::to_string(static_cast<int>(node->time * 1000 + 0.5)) : "null";
    }

    std::mutex recordMutex;
    std::vector<Posted> posts;
};

// A map whose only track is one title over [0, length]: every content tree holds a text node, and
// no decoding is involved.
inline SourceMap* TitleMap(double length) {
    auto* map = new SourceMap();
    map->setTimes(0, length, 0, length);
    auto* track = new SourceTrack();
    map->addTrack(track);
    auto* text = new TextSource(nullptr, nullptr, nullptr, nullptr, nullptr);
    text->setTimes(0, length, 0, length);
    auto* lane = new MediaList();
    lane->sources.push_back(text);
    text->setTrack(track);
    track->mediaLists().push_back(lane);
    return map;
}
