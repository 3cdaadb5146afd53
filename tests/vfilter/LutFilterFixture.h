#pragma once
// The fixture of the LUT filter's GL tests: the compile context current and the filters' programs
// built, the LUT manager's scratch environment over the staged OpenColor folder, and a manager of the
// test's own, started as the program starts it (startManager).

#include <memory>

#include "VfilterTestSupport.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "gl/ShaderCompiler.h"
#include "support/LutFixtures.h"
#include "support/ScratchDir.h"

class LutFilterGlFixture : public FilterGlFixture {
protected:
    void SetUp() override {
        FilterGlFixture::SetUp();
        if (current_) {
            env = std::make_unique<fwtest::LutEnvironment>(dir.path(), FW_TEST_STAGE_DIR);
        }
    }
    // The context goes first: the manager's loader may wait for it while the manager ends.
    void TearDown() override {
        if (current_) {
            ShaderCompiler::instance().doneCurrent();
            current_ = false;
        }
        mgr.reset();
        env.reset();
        if (fbo) {
            ShaderCompiler::instance().makeCurrent();
            fbo.reset();
            ShaderCompiler::instance().doneCurrent();
        }
    }
    // Reads the configuration and the catalogue (the compile context is current).
    void startManager() {
        mgr = std::make_unique<LutMgr>();
        mgr->loadConfig();
    }

    ScratchDir dir;
    std::unique_ptr<fwtest::LutEnvironment> env;
    std::unique_ptr<LutMgr> mgr;
};
