#pragma once
// The fixture of the LUT manager tests: a temporary HOME and data folder with the shipped OpenColor
// folder, a fresh manager, and the compile context current on the test thread (released while the
// manager's own threads need it).

#include <memory>
#include <string>

#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "gl/GlTestSupport.h"
#include "support/LutFixtures.h"
#include "support/ScratchDir.h"

class LutTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        env = std::make_unique<fwtest::LutEnvironment>(dir.path(), FW_TEST_STAGE_DIR);
        mgr = std::make_unique<LutMgr>();
    }
    void TearDown() override {
        releaseContext();
        mgr.reset();
        env.reset();
    }
    void releaseContext() {
        if (current_) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            ShaderCompiler::instance().doneCurrent();
            current_ = false;
        }
    }
    void takeContext() {
        if (!current_) {
            ShaderCompiler::instance().makeCurrent();
            current_ = true;
        }
    }
    // A LUT file in the scratch folder.
    std::string writeLut(const std::string& name, const std::string& text) {
        const std::string path = dir / name;
        fwtest::writeText(path, text);
        return path;
    }
    std::string import(const std::string& path, const std::string& group = "") {
        std::string copy = path;
        return mgr->importLutFile(copy, group, false);
    }

    ScratchDir dir;
    std::unique_ptr<fwtest::LutEnvironment> env;
    std::unique_ptr<LutMgr> mgr;
};
