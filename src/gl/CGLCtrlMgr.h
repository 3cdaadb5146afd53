#pragma once
// The preview control manager that a player creates: a play control with the preview's own device
// and the state of the preview's interactive controls (environment mode, reference lines) and its
// child previews. The interactive controls themselves attach here as they are built.

#include <cstdint>
#include <vector>

#include "gl/CGLPlayCtrl.h"

struct RefLine {
    bool isHorizontal = false;
    double value = 0.0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

class CGLCtrlMgr : public CGLPlayCtrl {
public:
    // A manager with a new on-screen device sharing the shader compiler's context.
    explicit CGLCtrlMgr(CGLCtrlMgr* parent);
    // A manager on the given device (owned; may be off screen).
    CGLCtrlMgr(CGLCtrlMgr* parent, CGLDevice* device);
    ~CGLCtrlMgr() override;

    // 0 main-preview environment, 1 single (editor) environment; other values keep the current one.
    void setEnvMode(int32_t mode);
    int32_t getEnvMode() const { return envMode; }
    // Creates `count` child managers, appends them to `out` and to the children.
    void createChildren(int32_t count, std::vector<CGLCtrlMgr*>& out);

    void setRefLines(const std::vector<RefLine>& lines) { refLines = lines; }
    std::vector<RefLine> getRefLines() const { return refLines; }
    void setRefLinesVisible(bool on);
    bool isRefLinesVisible() const { return refLinesVisible; }
    void setRefLinesLocked(bool on) { refLinesLocked = on; }
    bool isRefLinesLocked() const { return refLinesLocked; }

private:
    int32_t envMode = -1;  // none installed yet
    std::vector<RefLine> refLines;
    bool refLinesVisible = false;
    bool refLinesLocked = false;
};
