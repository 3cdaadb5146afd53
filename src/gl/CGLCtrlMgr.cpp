/*
 * Builds a tree of preview managers in which a child made here gets a device of its own and is
 * deleted along with its parent.
 */
#include "gl/CGLCtrlMgr.h"

#include "gl/CGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"

CGLCtrlMgr::CGLCtrlMgr(CGLCtrlMgr* parent)
    : CGLCtrlMgr(parent, genGLDevice(ShaderCompiler::instance().getShareContext(), false, false)) {}

CGLCtrlMgr::CGLCtrlMgr(CGLCtrlMgr* parent, CGLDevice* ownedDevice) : CGLPlayCtrl(ownedDevice, parent) {}

CGLCtrlMgr::~CGLCtrlMgr() = default;

void CGLCtrlMgr::setEnvMode(int32_t mode) {
    if (mode == 0 || mode == 1) {
        envMode = mode;
    }
}

void CGLCtrlMgr::createChildren(int32_t count, std::vector<CGLCtrlMgr*>& out) {
    const size_t first = out.size();
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(new CGLCtrlMgr(this));
    }
    // `out` may already hold managers: with 2 in it and a count of 3, only indices 2 to 4 become
    // children.
    for (size_t i = first; i < out.size(); ++i) {
        children.push_back(out[i]);
    }
}

void CGLCtrlMgr::setRefLinesVisible(bool on) {
    refLinesVisible = on;
    requestUpdate();
}
