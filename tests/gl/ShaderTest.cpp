/*
 * Runs the shader compiler and the painter's program set on a GL context and judges them by the
 * object names they return and the log text they leave. The fixture routes log messages through
 * captureSink into a mutex-guarded list, which the tests search with logged(). Failures are
 * provoked with broken GLSL, and one test compares counts of live GL objects before and after such
 * a failure.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "base/CLog.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/GLPainterShaders.h"
#include "gl/ShaderCompiler.h"

namespace {

std::mutex gLogMutex;
std::vector<std::string> gLog;

void captureSink(LOGLEVEL, const char* message, const char*, int) {
    std::lock_guard<std::mutex> guard(gLogMutex);
    gLog.emplace_back(message);
}

class ShaderTest : public GlFixture {
protected:
    // The sink is in place and the list emptied before the base fixture starts, so messages from
    // its set-up are kept and those of an earlier test are gone.
    void SetUp() override {
        CLogStart(LOG_DEBUG, 4096);
        CLogSetLogFunc(captureSink);
        clearLog();
        GlFixture::SetUp();
    }
    // The sink goes last, so messages logged during the base tear-down still reach the list.
    void TearDown() override {
        GlFixture::TearDown();
        CLogSetLogFunc(nullptr);
    }
    static void clearLog() {
        std::lock_guard<std::mutex> guard(gLogMutex);
        gLog.clear();
    }
    // Matches within a single message: a part containing line breaks must have been logged in one
    // call.
    static bool logged(const std::string& part) {
        std::lock_guard<std::mutex> guard(gLogMutex);
        for (const std::string& line : gLog) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Shader and program objects that exist among the first names.
    static int liveObjects() {
        // Shaders and programs share one name space, so a name adds at most 1. Only names 1 to
        // 1999 are looked at, so the result serves for before-and-after comparison.
        int count = 0;
        for (GLuint name = 1; name < 2000; ++name) {
            count += glIsShader(name) == GL_TRUE ? 1 : 0;
            count += glIsProgram(name) == GL_TRUE ? 1 : 0;
        }
        return count;
    }
};

const char* kRedFragment = R"(#version 330
out vec4 out_color;
void main() { out_color = vec4(1.0, 0.0, 0.0, 1.0); }
)";

}  // namespace

TEST_F(ShaderTest, CheckLogsTheFourLines) {
    ShaderCompiler::instance().doneCurrent();  // checkGL brackets its own work
    // The flag follows the context by hand: false while it is released, true again after
    // makeCurrent.
    current_ = false;
    EXPECT_TRUE(ShaderCompiler::instance().checkGL());
    EXPECT_TRUE(logged("GL vendor:"));
    EXPECT_TRUE(logged("GL version(s):"));
    EXPECT_TRUE(logged("GL version(d):"));
    EXPECT_TRUE(logged("GLSL version:"));
    ShaderCompiler::instance().makeCurrent();
    current_ = true;
}

TEST_F(ShaderTest, NullAndEmptyVertexSourceUseThePassthrough) {
    ShaderCompiler& compiler = ShaderCompiler::instance();
    // The cast gives both list elements the type const char*, without which the braced list has no
    // common type to deduce.
    for (const char* vertex : {static_cast<const char*>(nullptr), ""}) {
        GLuint program = compiler.createProgram(vertex, kRedFragment, "red");
        EXPECT_NE(program, 0u);
        // The fragment source has no such input, so a location other than -1 must come from the
        // substituted vertex shader.
        EXPECT_GE(glGetAttribLocation(program, "vertexIn"), 0);
        glDeleteProgram(program);
    }
    GLuint direct = compiler.getDirectRenderProgram();
    EXPECT_NE(direct, 0u);
    EXPECT_EQ(compiler.getDirectRenderProgram(), direct);
}

TEST_F(ShaderTest, SyntaxErrorGivesZeroLogsAndLeavesNothing) {
    ShaderCompiler& compiler = ShaderCompiler::instance();
    const int before = liveObjects();
    GLuint program =
        compiler.createProgram(nullptr, "#version 330\nvoid main() { this is not glsl }\n", "broken");
    EXPECT_EQ(program, 0u);
    EXPECT_TRUE(logged("\nError fragment shader module name: broken\n"));
    EXPECT_TRUE(logged("\nOpengl program link error module name: broken\n"));
    EXPECT_TRUE(logged("error")) << "the compiler's own message is logged";
    EXPECT_EQ(liveObjects(), before);
}

TEST_F(ShaderTest, AllPainterProgramsCompileOnceForAllPainters) {
    CGLPainter& first = painter();
    CGLPainter second;
    for (int i = 0; i < kPainterProgramCount; ++i) {
        EXPECT_NE(CGLPainter::program(static_cast<CGLPainter::Program>(i)), 0u)
            << painterProgramSources()[i].name;
    }
    EXPECT_FALSE(logged("shader compile failed"));
    (void)first;
}

TEST_F(ShaderTest, FailedProgramStopsTheRest) {
    auto sources = painterProgramSources();
    sources[CGLPainter::PROG_HDR].fragment =
        "#version 330\nout vec4 out_color;\nvoid main() { out_color = ; }\n";
    CGLPainter::ProgramIds ids{};
    EXPECT_FALSE(CGLPainter::compileProgramSet(sources, ids));
    EXPECT_TRUE(logged("shader compile failed: "));
    // The set is built in index order: ids before PROG_HDR are real programs that the caller must
    // delete, while the failed one and those after it stay 0.
    for (int i = 0; i < kPainterProgramCount; ++i) {
        if (i < CGLPainter::PROG_HDR) {
            EXPECT_NE(ids[i], 0u) << i;
            glDeleteProgram(ids[i]);
        } else {
            EXPECT_EQ(ids[i], 0u) << i;
        }
    }
}
