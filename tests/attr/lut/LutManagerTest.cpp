// The LUT manager's configuration, loader thread, requests and hand-out for drawing.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "LutTestSupport.h"
#include "support/LogCapture.h"

using fwtest::cubeText;
using fwtest::writeText;

namespace {

// Records the changed callback's names and threads.
struct Changes {
    // Held around both vectors in the callback, which may run on the loader thread while the test
    // thread is looking at the names.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;

    // Static, so that it fits a plain function pointer; the object arrives through user and must
    // outlive the registration's use.
    static void onChanged(void* user, const std::string& name) {
        auto* self = static_cast<Changes*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->names.push_back(name);
        self->threads.push_back(std::this_thread::get_id());
        self->changed.notify_all();
    }
    bool waitFor(const std::string& name) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested under the lock before sleeping, so a name recorded before the
        // call returns true at once. Names are never cleared, so a second arrival of the same name
        // cannot be waited for. After 60 seconds without the name the result is false.
        return changed.wait_for(lock, std::chrono::seconds(60),
                                [&] { return std::find(names.begin(), names.end(), name) != names.end(); });
    }
    // Returns a copy made under the lock, so a comparison does not race with a callback that is
    // still adding names.
    std::vector<std::string> all() {
        std::lock_guard<std::mutex> lock(mutex);
        return names;
    }
};

// Five colour spaces: raw, dark, half, graded and lost. The src paths are looked up from the
// search path, the configuration's own folder, and lost names a file that is not there.
const char* const kFiveSpaces = R"(ocio_profile_version: 1
search_path: .
roles: {default: raw, reference: raw, scene_linear: raw}
displays:
  default:
    - !<View> {name: Raw, colorspace: raw}
colorspaces:
  - !<ColorSpace> {name: raw, bitdepth: 32f, isdata: false}
  - !<ColorSpace>
    name: dark
    to_reference: !<ExponentTransform> {value: [2.2, 2.2, 2.2, 1]}
  - !<ColorSpace>
    name: half
    to_reference: !<MatrixTransform> {matrix: [0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1]}
  - !<ColorSpace>
    name: graded
    to_reference: !<FileTransform> {src: luts/Warm.cube, interpolation: linear}
  - !<ColorSpace>
    name: lost
    to_reference: !<FileTransform> {src: luts/Missing.cube, interpolation: linear}
)";

}  // namespace

// The configuration is replaced before loadConfig reads it. Five attempts for five spaces also
// show that the three catalogue LUTs are registered without being built.
TEST_F(LutTest, LoadConfigTriesEveryColourSpaceThenRegistersTheCatalogue) {
    writeText(env->openColor + "/config.ocio", kFiveSpaces);
    LogCapture log;
    mgr->loadConfig();
    EXPECT_EQ(mgr->buildAttempts(), 5);
    int warnings = 0;
    // Counted rather than merely searched for, so a second space that fails would break the test
    // too.
    for (const LoggedLine& line : log.All()) {
        warnings += line.message.find("UpdateOCIOGLState:") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);  // the space whose file is missing
    EXPECT_TRUE(mgr->isConfigLoaded());
    EXPECT_EQ(mgr->getAllLutInfos().size(), 3u);
    // warm is a local copy of the entry, and the build fills in that copy.
    LutInfo warm = mgr->getLutInfo("Warm");
    EXPECT_TRUE(mgr->buildLutShader(warm));
    EXPECT_TRUE(warm.isReady());
    EXPECT_EQ(warm.samplerName.empty(), false);
}

TEST_F(LutTest, MissingOrBrokenConfigurationLeavesTheManagerEmpty) {
    // Three ways to fail: no file at all, a bracket left open so the YAML does not parse, and YAML
    // that parses but gives a number where a list belongs. The cast lets the list deduce one
    // element type, which a bare nullptr would prevent.
    for (const char* text : {static_cast<const char*>(nullptr), "ocio_profile_version: [", "colorspaces: 7"}) {
        SCOPED_TRACE(text != nullptr ? text : "(missing)");
        std::filesystem::remove(env->openColor + "/config.ocio");
        if (text != nullptr) {
            writeText(env->openColor + "/config.ocio", text);
        }
        // A manager for each case, so that nothing carries over from the one before.
        LutMgr manager;
        testing::internal::CaptureStderr();
        manager.loadConfig();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Config.ocio Missing"), std::string::npos);
        EXPECT_FALSE(manager.isConfigLoaded());
        EXPECT_TRUE(manager.getAllLutInfos().empty());
        std::string path = writeLut("warm.cube", cubeText(2, fwtest::swapRedBlue));
        // An empty name means the import failed. The cube file itself is well formed, so the
        // refusal comes from the configuration that did not load.
        EXPECT_EQ(manager.importLutFile(path, "", false), "");
    }
}

// The return value tells whether there is a LUT to draw, while the callback fires in all three
// cases, even for an empty or unknown name.
TEST_F(LutTest, RequestsOfEmptyOrReadyLutsAnswerAtOnceOnTheCallersThread) {
    mgr->loadConfig();
    Changes changes;
    mgr->setLutChangedCallback(&changes, &Changes::onChanged);
    EXPECT_FALSE(mgr->requestLut(""));
    EXPECT_FALSE(mgr->requestLut("Unknown"));

    LutInfo warm = mgr->getLutInfo("Warm");
    ASSERT_TRUE(mgr->buildLutShader(warm));
    // Hands the built copy back, so that the request finds a ready entry and has no need of the
    // loader.
    mgr->storeLutInfo(warm);
    EXPECT_TRUE(mgr->requestLut("Warm"));
    EXPECT_EQ(changes.all(), (std::vector<std::string>{"", "Unknown", "Warm"}));
    for (std::thread::id id : changes.threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_FALSE(mgr->loaderRunning());
}

TEST_F(LutTest, RequestsDuringABuildBuildOnlyTheNewest) {
    mgr->loadConfig();
    // Three entries over the same file, told apart by name, so that each one's ready state shows
    // whether it was built.
    for (const char* name : {"A", "B", "C"}) {
        LutInfo info;
        info.name = name;
        info.originalFilePath = "Cool.cube";
        mgr->storeLutInfo(info);
        mgr->addLutColorSpace(info);
    }
    Changes changes;
    mgr->setLutChangedCallback(&changes, &Changes::onChanged);
    // The test thread holds the compile context: the loader takes "Warm" and waits for it.
    ASSERT_TRUE(mgr->requestLut("Warm"));
    // Waits up to 6000 * 10 ms = 60 s for the loader to take "Warm" off the queue. Without this,
    // "A" could replace "Warm" before its build began, and the names checked below would differ.
    for (int i = 0; i < 6000 && mgr->pendingRequests() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(mgr->pendingRequests(), 0u);
    // Each request is accepted although the loader is blocked, but a newer one displaces the one
    // still waiting: A gives way to B, and B to C.
    for (const char* name : {"A", "B", "C"}) {
        ASSERT_TRUE(mgr->requestLut(name));
    }
    // Read while "Warm" is still waiting for the context and not yet counted, so the two further
    // attempts are "Warm" and "C".
    const int attempts = mgr->buildAttempts();
    releaseContext();
    ASSERT_TRUE(changes.waitFor("C"));
    EXPECT_EQ(changes.all(), (std::vector<std::string>{"Warm", "C"}));
    EXPECT_EQ(mgr->buildAttempts(), attempts + 2);
    EXPECT_TRUE(mgr->getLutInfo("C").isReady());
    EXPECT_FALSE(mgr->getLutInfo("A").isReady());
    EXPECT_FALSE(mgr->getLutInfo("B").isReady());
}

// The test thread keeps the compile context throughout, so the loader cannot finish "Cool" in
// between and the answers do not depend on timing.
TEST_F(LutTest, PreviewDrawsTheLastLutWhileTheRequestedOneIsBuilt) {
    mgr->loadConfig();
    bool ok = true;
    LutInfo drawn = mgr->useLut("Cool", ok, false);
    EXPECT_FALSE(ok);  // nothing drawn before
    EXPECT_EQ(drawn.name, "Cool");
    drawn = mgr->useLut("Nothing", ok, false);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(drawn.isEmpty());

    LutInfo warm = mgr->getLutInfo("Warm");
    ASSERT_TRUE(mgr->buildLutShader(warm));
    mgr->storeLutInfo(warm);
    EXPECT_EQ(mgr->useLut("Warm", ok, false).name, "Warm");
    EXPECT_TRUE(ok);
    // ok is true although another LUT comes back: it says that something can be drawn, and the
    // returned name says which.
    drawn = mgr->useLut("Cool", ok, false);
    EXPECT_TRUE(ok);
    EXPECT_EQ(drawn.name, "Warm");
    EXPECT_EQ(drawn.program, warm.program);
}

TEST_F(LutTest, OffscreenRenderWaitsForItsOwnLut) {
    mgr->loadConfig();
    // The loader needs the context while useLut blocks this thread; keeping it here would leave
    // the build waiting.
    releaseContext();
    bool ok = false;
    LutMgr::setOffscreenRendering(true);
    const LutInfo cool = mgr->useLut("Cool", ok);
    // The flag is static and would outlast this manager, so it is put back before the next calls.
    LutMgr::setOffscreenRendering(false);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cool.name, "Cool");
    EXPECT_TRUE(cool.isReady());

    // A LUT that cannot be built: the wait ends with ok false.
    LutInfo broken;
    broken.name = "Broken";
    // Size 2 calls for 2 * 2 * 2 = 8 rows of values, and the file has one line that is not even a
    // number.
    broken.originalFilePath = writeLut("broken.cube", "LUT_3D_SIZE 2\nnope\n");
    mgr->storeLutInfo(broken);
    takeContext();
    mgr->addLutColorSpace(broken);
    releaseContext();
    // Offscreen rendering is off again, so the wait is asked for by the last argument. ok is still
    // true from "Cool", so false must have been written by this call.
    mgr->useLut("Broken", ok, true);
    EXPECT_FALSE(ok);
}

TEST_F(LutTest, StopJoinsTheLoaderAndSilencesItUntilACallbackIsSetAgain) {
    mgr->loadConfig();
    Changes changes;
    mgr->setLutChangedCallback(&changes, &Changes::onChanged);
    releaseContext();
    ASSERT_TRUE(mgr->requestLut("Warm"));
    ASSERT_TRUE(changes.waitFor("Warm"));
    mgr->stop();
    EXPECT_FALSE(mgr->loaderRunning());

    // Stopping is not final: a new request starts the loader again, but without a callback.
    ASSERT_TRUE(mgr->requestLut("Cool"));
    EXPECT_TRUE(mgr->loaderRunning());
    // No callback will announce "Cool", so its ready state is polled instead, for up to 60 s.
    for (int i = 0; i < 6000 && !mgr->getLutInfo("Cool").isReady(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(mgr->getLutInfo("Cool").isReady());
    EXPECT_EQ(changes.all(), (std::vector<std::string>{"Warm"}));

    mgr->setLutChangedCallback(&changes, &Changes::onChanged);
    ASSERT_TRUE(mgr->requestLut("Mono"));
    EXPECT_TRUE(changes.waitFor("Mono"));
}

TEST_F(LutTest, RemovedLutStaysUsableForCopiesHeldByDrawers) {
    mgr->loadConfig();
    const std::string name = import(writeLut("swap.cube", cubeText(2, fwtest::swapRedBlue)));
    LutInfo held = mgr->getLutInfo(name);
    ASSERT_TRUE(held.isReady());
    ASSERT_TRUE(mgr->removeLut(name));
    // The copy still owns the program, texture and values.
    EXPECT_EQ(glIsProgram(held.program), GL_TRUE);
    EXPECT_EQ(glIsTexture(held.textureId), GL_TRUE);
    // The file has 2 points per edge but the values are held at 32, so 8 colours became 32768,
    // three floats each.
    EXPECT_EQ(held.lutData->size(), static_cast<size_t>(32 * 32 * 32 * 3));
    // Noted before the release, so that the last checks do not depend on what it leaves in held.
    const GLuint program = held.program;
    const GLuint texture = held.textureId;
    held.releaseGL();
    // The names are deleted the next time the manager works in the compile context.
    EXPECT_FALSE(import(writeLut("warm.cube", cubeText(2, fwtest::identityColour))).empty());
    EXPECT_EQ(glIsProgram(program), GL_FALSE);
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
}
