#pragma once
// Doubles for the preview's control tests: a device without GL, controls of each kind that record
// the events offered to them and answer as a case asks, and subtitle entry points with one title.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gl/CGLDevice.h"
#include "gl/ISubtitleEntryPoints.h"
#include "model/BlockResource.h"
#include "preview/CGLCropCtrl.h"
#include "preview/CGLRefLineCtrl.h"
#include "preview/CGLSubtitleCtrl.h"
#include "preview/CGLTransformCtrl.h"

// A device with no context: nothing is drawn, updates are counted, text input is a flag.
class NullDevice : public CGLDevice {
public:
    NullDevice() : CGLDevice(nullptr) {}
    void makeCurrent() override {}
    void doneCurrent() override {}
    void getSize(int* width, int* height) override {
        *width = 64;
        *height = 36;
    }
    void requestUpdate(void* target) override { updates.push_back(target); }
    void beginTextInput() override { textInput = true; }
    void endTextInput() override { textInput = false; }
    bool isTextInputActive() override { return textInput; }

    std::vector<void*> updates;
    bool textInput = false;
};

// What every recording control writes to: "<tag>:<event>" per offer.
struct EventLog {
    std::vector<std::string> calls;
};

template <typename Base>
class Recording : public Base {
public:
    Recording(CGLCtrlMgr* manager, std::string name, EventLog& events)
        : Base(manager), tag(std::move(name)), log(events) {}

    bool onMouseDown(MouseButton, int, DragArea::MouseShape& shape, PairF) override {
        return note("down", &shape);
    }
    bool onMouseMove(MouseButton, int, DragArea::MouseShape& shape, PairF) override {
        return note("move", &shape);
    }
    bool onMouseUp(MouseButton, int, DragArea::MouseShape& shape, PairF) override {
        return note("up", &shape);
    }
    bool onDoubleClick(MouseButton, int, DragArea::MouseShape& shape, PairF) override {
        return note("double", &shape);
    }
    bool onDragEnter(DragEnterFlags, DragArea::MouseShape& shape) override {
        return note("dragEnter", &shape);
    }
    bool onDragMove(DragArea::MouseShape& shape, PairF) override { return note("dragMove", &shape); }
    bool onDragExit(DragArea::MouseShape& shape) override { return note("dragExit", &shape); }
    bool onDrop(DragArea::MouseShape& shape) override { return note("drop", &shape); }
    bool onKey(KeyValue) override { return note("key", nullptr); }
    bool onAuxKey(KeyValue) override { return note("auxKey", nullptr); }
    bool onText(const std::u16string&) override { return note("text", nullptr); }
    bool onCancel() override { return note("cancel", nullptr); }
    void onResize(int, int) override { note("resize", nullptr); }
    void draw(double) override { note("draw", nullptr); }

    // Events this control consumes, and the cursor it writes when it does.
    std::set<std::string> consumes;
    DragArea::MouseShape shape = DragArea::Arrow;
    // Called after an offer was noted (the transform double selects blocks here).
    std::function<void(Recording&, const std::string&)> after;

protected:
    bool note(const std::string& event, DragArea::MouseShape* out) {
        log.calls.push_back(tag + ":" + event);
        if (after) {
            after(*this, event);
        }
        if (consumes.count(event) == 0) {
            return false;
        }
        if (out != nullptr) {
            *out = shape;
        }
        return true;
    }

    std::string tag;
    EventLog& log;
};

// A transform control whose selection a test sets as the real one would on a press.
class RecordingTransform : public Recording<CGLTransformCtrl> {
public:
    using Recording::Recording;
    void select(BlockResource* block, CVideoTransformer* rect) {
        selectedBlock = block;
        transformer = rect;
    }
};

using RecordingSubtitle = Recording<CGLSubtitleCtrl>;
using RecordingRefLines = Recording<CGLRefLineCtrl>;
using RecordingCrop = Recording<CGLCropCtrl>;

// Entry points that know one editable title with a fixed box.
class OneTitleEntryPoints : public ISubtitleEntryPoints {
public:
    bool isEditableTitle(const ObjectAttribute* title) override {
        return title != nullptr && title == editable;
    }
    SubtitleFrame getTitleFrame(const ObjectAttribute* title) override {
        return title == editable ? frame : SubtitleFrame{};
    }

    const ObjectAttribute* editable = nullptr;
    SubtitleFrame frame;
};
