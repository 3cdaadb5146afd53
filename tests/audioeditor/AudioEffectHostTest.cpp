/*
 * Exercises AudioEffectManage on temporary plug-in folders filled with real bundles and
 * deliberately broken ones, checking which libraries open, which effect infos reach the callback
 * and what is logged. The fixture sends log lines to one process-wide vector and gathers callback
 * calls in a member, so a test builds its folder, sets the path, calls moduleLoad and then
 * compares both records. Infos passed to the callback belong to the test and must be deleted while
 * the host is alive, because their code lives in the libraries it holds open. One test goes
 * further, through resources and attributes down to running effects and panels.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "AudioEffect.h"
#include "AudioEffectInfo.h"
#include "audioeditor/AudioEffectAttribute.h"
#include "audioeditor/AudioEffectManage.h"
#include "audioeditor/AudioEffectResource.h"
#include "base/BuildPlace.h"
#include "base/CLog.h"
#include "support/AudioEffectBundles.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

const char* const kBundles[] = {"Sonaclean", "Sonatempo", "Sonafeed"};

// One callback invocation. The test owns info, while folder is a copy, so it stays valid whatever
// happens to the pointer the callback received.
struct Call {
    AudioEffectInfo* info;
    int a, b;
    std::string folder;
};

// A plug-in folder holding a copy of every staged bundle.
void copyBundles(const std::string& folder) {
    for (const char* name : kBundles) {
        const std::string bundle = std::string(name) + ".component";
        // Without the recursive option the nested Contents tree would not be copied. A file that
        // already exists at the target makes the copy throw, so a folder can be filled only once.
        fs::copy(std::string(FW_AUDIO_BUNDLE_DIR) + "/" + bundle, folder + "/" + bundle,
                 fs::copy_options::recursive);
    }
}

// <folder>/<bundle>/Contents/MacOS/<executable> as a copy of `source`.
void makeBundle(const std::string& folder, const std::string& bundle, const std::string& executable,
                const std::string& source) {
    const std::string macos = folder + "/" + bundle + "/Contents/MacOS";
    fs::create_directories(macos);
    fs::copy_file(source, macos + "/" + executable);
}

// Directories and files as a careful installer leaves them: writable by the owner only.
void tightenPermissions(const std::string& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Removes just these two bits and keeps the rest, execute bits included. The iterator does
        // not yield the top folder itself, so its mode stays as it was created.
        fs::permissions(entry.path(), fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
}

// Counts lines, not occurrences: a line holding the text twice still counts as one.
size_t linesMentioning(const std::vector<std::string>& all, const std::string& text) {
    return static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Static because the log hook is a plain function with no context argument. The lines therefore
// outlive a single test, which is why SetUp clears them.
std::vector<std::string>& capturedLines() {
    static std::vector<std::string> lines;
    return lines;
}

void recordLine(LOGLEVEL, const char* message, const char*, int) {
    capturedLines().push_back(message);
}

class AudioEffectHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv for its whole life, so these are static
        // too. The application is created once and never deleted; the panel test needs it to build
        // widgets.
        static int argc = 1;
        static char name[] = "test_audioeditor";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    void SetUp() override {
        capturedLines().clear();
        // Logging is ended before the hook is swapped and restarted afterwards; TearDown keeps the
        // same order when it removes the hook.
        CLogEnd();
        CLogSetLogFunc(&recordLine);
        CLogStart(LOG_DEBUG, 2048);
    }
    void TearDown() override {
        CLogEnd();
        CLogSetLogFunc(nullptr);
    }

    std::vector<Call> calls;
    AudioEffectManage::Callback record = [this](AudioEffectInfo* info, int a, int b, const char* folder) {
        calls.push_back({info, a, b, folder});
    };
    // Call this before the host leaves scope. Clearing the list afterwards keeps a second call
    // from deleting the same infos again.
    void deleteInfos() {
        for (Call& c : calls) {
            delete c.info;
        }
        calls.clear();
    }
};

TEST_F(AudioEffectHost, LoadsTheBundlesAndLogsEveryBadEntryOnce) {
    ScratchDir dir;
    copyBundles(dir.path());
    const std::string feedExe =
        std::string(FW_AUDIO_BUNDLE_DIR) + "/Sonafeed.component/Contents/MacOS/Sonafeed";
    // The first two names miss the exact .component ending, one by letter case and one by an extra
    // suffix. The third has the right ending, but its executable is not named after the bundle.
    makeBundle(dir.path(), "X.Component", "X", feedExe);
    makeBundle(dir.path(), "Y.component.bak", "Y", feedExe);
    makeBundle(dir.path(), "Wrong.component", "Other", feedExe);
    fs::create_directories(dir / "Text.component/Contents/MacOS");
    // At 83 bytes the script exceeds the 64-byte ELF header, so the dynamic loader rejects its
    // contents rather than complaining that the file is too short.
    std::ofstream(dir / "Text.component/Contents/MacOS/Text")
        << "#!/bin/sh\n# a script where a library should be, longer than any ELF header\necho no\n";
    fs::permissions(dir / "Text.component/Contents/MacOS/Text", fs::perms::owner_exec, fs::perm_options::add);
    makeBundle(dir.path(), "NoEntry.component", "NoEntry", FW_NOENTRY_PLUGIN);
    makeBundle(dir.path(), "Zero.component", "Zero", FW_ZEROCOUNT_PLUGIN);
    makeBundle(dir.path(), "Open.component", "Open", feedExe);
    tightenPermissions(dir.path());
    // Must follow tightenPermissions, which would strip the bit again. The library itself is a
    // good copy of Sonafeed, so the write bit is the only reason to refuse it.
    fs::permissions(dir / "Open.component/Contents/MacOS/Open", fs::perms::others_write,
                    fs::perm_options::add);

    AudioEffectManage host;
    host.setPluginPath(dir.path());
    EXPECT_TRUE(host.moduleLoad(record, "en"));

    std::set<std::string> ids;
    for (const Call& c : calls) {
        ASSERT_NE(c.info, nullptr);
        ids.insert(c.info->getEffectID());
        EXPECT_EQ(c.a, 0);
        EXPECT_EQ(c.b, 0);
        // Effect ids need not match bundle names, so they are mapped back here. An unexpected id
        // falls through to Sonatempo and is caught by the set comparison below.
        const std::string bundle = std::string(c.info->getEffectID()) == "DenoiseSpeex" ? "Sonaclean"
                                   : std::string(c.info->getEffectID()) == "Sonafeed"   ? "Sonafeed"
                                                                                        : "Sonatempo";
        EXPECT_EQ(c.folder, dir / bundle + ".component/Contents/MacOS");
    }
    // The set alone would hide duplicates; together with a count of three it proves that each id
    // arrived exactly once.
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(ids, (std::set<std::string>{"DenoiseSpeex", "Sonatempo-id", "Sonafeed"}));
    EXPECT_EQ(host.libraryCount(), 4u) << "the three bundles and the one offering no effects";

    const auto& lines = capturedLines();
    for (const char* bad : {"X.Component", "Y.component.bak", "Wrong.component", "Text.component",
                            "NoEntry.component", "Zero.component", "Open.component"}) {
        // Exactly one line means a bad entry is neither skipped silently nor reported twice.
        EXPECT_EQ(linesMentioning(lines, bad), 1u) << bad;
    }
    for (const char* good : kBundles) {
        EXPECT_EQ(linesMentioning(lines, std::string("/") + good + ".component"), 0u) << good;
    }
    EXPECT_EQ(linesMentioning(lines, "invalid ELF header"), 1u) << "dlerror's text is logged";
    // The library without entry points was closed at once.
    const std::string noEntry = dir / "NoEntry.component/Contents/MacOS/NoEntry";
    // RTLD_NOLOAD returns a handle only if the library is already in memory, so null proves it was
    // closed. The check has to run while the host is alive, or the host's own cleanup could
    // explain the result.
    EXPECT_EQ(dlopen(noEntry.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    deleteInfos();
}

TEST_F(AudioEffectHost, FolderWithNothingToLoadGivesFalse) {
    ScratchDir dir;
    fs::create_directories(dir / "empty");
    std::ofstream(dir / "only-a-file.txt") << "x";
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"empty", dir / "empty"},
        {"no bundles", dir.path()},
        {"missing", dir / "missing"},
        {"relative", "plugin"},
        {"unset", ""},
    };
    for (const Case& c : cases) {
        AudioEffectManage host;
        host.setPluginPath(c.path);
        // Cleared for every case, so the count after the loop covers only the last entry.
        capturedLines().clear();
        EXPECT_FALSE(host.moduleLoad(record, "en")) << c.what;
        EXPECT_TRUE(calls.empty()) << c.what;
    }
    EXPECT_EQ(linesMentioning(capturedLines(), "not an absolute path"), 1u);

    // Libraries opened by an earlier scan still count.
    ScratchDir bundles;
    copyBundles(bundles.path());
    tightenPermissions(bundles.path());
    AudioEffectManage host;
    host.setPluginPath(bundles.path());
    EXPECT_TRUE(host.moduleLoad(record, "en"));
    host.setPluginPath(dir / "empty");
    // The second scan finds nothing, yet the result is true because the first scan's libraries are
    // still open.
    EXPECT_TRUE(host.moduleLoad(record, "en"));
    deleteInfos();
}

TEST_F(AudioEffectHost, BundleOwnedByAnotherUserIsSkipped) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can hand a file to another user";
    }
    ScratchDir dir;
    copyBundles(dir.path());
    tightenPermissions(dir.path());
    // Only the bundle directory changes hands; the files below it keep their owner. That alone
    // drops one of the three effects.
    ASSERT_EQ(chown((dir / "Sonafeed.component").c_str(), 4242, 4242), 0);
    AudioEffectManage host;
    host.setPluginPath(dir.path());
    EXPECT_TRUE(host.moduleLoad(record, "en"));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(linesMentioning(capturedLines(), "owned by another user"), 1u);
    deleteInfos();
}

TEST_F(AudioEffectHost, WithoutACallbackTheInfosAreFreed) {
    ScratchDir dir;
    copyBundles(dir.path());
    tightenPermissions(dir.path());
    AudioEffectManage host;
    host.setPluginPath(dir.path());
    EXPECT_TRUE(host.moduleLoad(nullptr, "en"));  // the leak checker would see infos left behind
    EXPECT_EQ(host.libraryCount(), 3u);
}

TEST_F(AudioEffectHost, ResourcesWrapTheFactoriesAndMakeIndependentEffectsAndPanels) {
    ScratchDir dir;
    copyBundles(dir.path());
    tightenPermissions(dir.path());
    AudioEffectManage host;
    // Declared after the host: the resources, their infos and effects go before the libraries close.
    std::map<std::string, std::unique_ptr<AudioEffectResource>> resources;
    ASSERT_TRUE(LoadAudioEffectResources(host, dir.path(), resources));
    ASSERT_EQ(resources.size(), 3u);
    AudioEffectResource& tempo = *resources.at("Sonatempo-id");
    EXPECT_EQ(tempo.GetTitle(), "Speed Change");
    EXPECT_EQ(resources.at("DenoiseSpeex")->GetTitle(), "Denoise");
    EXPECT_EQ(tempo.GetTypeid(), 0x437884548c666931ULL);
    EXPECT_EQ(tempo.GetDuration(), 0.0);
    EXPECT_EQ(tempo.getEffectPicture(1), dir / "Sonatempo.component/Contents/Resources/EQSonatempoOn.png");
    EXPECT_EQ(tempo.getEffectPicture(7), tempo.getEffectPicture(2));

    // Each call yields a new attribute owned by the caller, with an effect of its own.
    std::unique_ptr<ObjectAttribute> first(tempo.GetAttribute());
    std::unique_ptr<ObjectAttribute> second(tempo.GetAttribute());
    auto* a = dynamic_cast<AudioEffectAttribute*>(first.get());
    auto* b = dynamic_cast<AudioEffectAttribute*>(second.get());
    ASSERT_TRUE(a != nullptr && b != nullptr && a->effect != nullptr && b->effect != nullptr);
    EXPECT_NE(a->effect, b->effect);
    EXPECT_EQ(a->GetDuration(), 0.0);
    EXPECT_FALSE(a->CanDrag());
    EXPECT_FALSE(a->CanAdjustSpeed());
    EXPECT_EQ(a->Clone(), nullptr);
    rapidjson::Document doc;
    EXPECT_TRUE(a->Serialization(doc).IsNull());

    // Changing one effect leaves the other alone: 4096 stereo frames at 2.0 and at 1.5.
    std::unique_ptr<AudioEffectProperties> list(a->effect->getAudioEffectProperties());
    // Editing the list is not enough; the effect receives the new value through
    // updateAudioEffectProperties.
    list->setPropertyFloatValue(0, 2.0f);
    a->effect->updateAudioEffectProperties(list.get());
    // Feeds four blocks of 1024 stereo frames, 4096 in all, and counts what comes out. A frame is
    // two 4-byte floats, hence the division by 8. The filter works in place and can change the
    // size, so the buffer is resized for every block, and flush collects the frames still held
    // back.
    auto streamFrames = [](AudioEffect* effect) {
        AudioSampleBuffer buffer;
        size_t frames = 0;
        for (int block = 0; block < 4; ++block) {
            buffer.resize(1024 * 2 * sizeof(float));
            effect->filter(buffer);
            frames += buffer.size() / 8;
        }
        buffer.clear();
        effect->flush(buffer);
        return frames + buffer.size() / 8;
    };
    EXPECT_NEAR(static_cast<double>(streamFrames(a->effect)), 2048, 1);
    // The untouched effect still runs at 1.5: 4096 / 1.5 is about 2730.7, so 2730 or 2731 frames
    // pass. The changed one halves 4096 to 2048.
    EXPECT_NEAR(static_cast<double>(streamFrames(b->effect)), 4096 / 1.5, 1);

    std::unique_ptr<QWidget> panel(static_cast<QWidget*>(a->GetUI()));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChildren<QLabel*>().size(), 2);
    // Teardown runs from user to provider: panel, attributes, then resources, all before the host
    // closes the libraries.
    panel.reset();
    first.reset();
    second.reset();
    resources.clear();
}

}  // namespace

namespace {

TEST_F(AudioEffectHost, LoadsTheBasicEffectsInTheirOrderAndTheAutoPan) {
    ScratchDir dir;
    for (const char* name : {"Sonabase", "Sonapan"}) {
        const std::string bundle = std::string(name) + ".component";
        fs::copy(std::string(FW_AUDIO_BUNDLE_DIR) + "/" + bundle, dir / bundle, fs::copy_options::recursive);
    }
    AudioEffectManage host;
    host.setPluginPath(dir.path());
    EXPECT_TRUE(host.moduleLoad(record, "en"));
    std::vector<std::string> basic;
    std::vector<std::string> pan;
    for (const Call& c : calls) {
        ASSERT_NE(c.info, nullptr);
        (c.folder.find("Sonapan") != std::string::npos ? pan : basic).push_back(c.info->getEffectID());
    }
    EXPECT_EQ(basic, (std::vector<std::string>{"echo", "MVEffect", "Lowpass", "gain", "pitch",
                                                "NonlinearSpaceReverb", "Equalizer", "noise1", "Highpass"}));
    EXPECT_EQ(pan, std::vector<std::string>{"Sonapan-id"});
    // Every effect made through the loaded bundles processes a block of the stream it was set up for.
    for (const Call& c : calls) {
        // The effect is freed at the end of each pass, before its info is deleted and the library
        // closed.
        std::unique_ptr<AudioEffect> effect(c.info->creatAudioEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->setAudioParameters(2, 44100)) << c.info->getEffectID();
        AudioSampleBuffer buffer;
        buffer.resize(4096 * 2 * sizeof(float));
        effect->filter(buffer);
        // The output length may differ from the 32768 bytes put in, but it must be a whole number
        // of 8-byte stereo frames.
        EXPECT_EQ(buffer.size() % (2 * sizeof(float)), 0u);
    }
    deleteInfos();
}

}  // namespace
