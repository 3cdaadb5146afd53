// The video-effect loader over test libraries: folder search, user plug-in checks, the catalogue
// entries it asks its host for, the items it makes, and start-up with the digit pictures.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "base/BuildPlace.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVideoEffectFilter.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/FFmpegLog.h"
#include "gl/IVideoEffectHost.h"
#include "gl/ImageFrameLoader.h"
#include "gl/VideoTexture.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

namespace fs = std::filesystem;

namespace {

// Records what the loader hands over; catalogue entries are their own record's address.
class RecordingHost : public IVideoEffectHost {
public:
    // The fixture and the start-up tests fill these paths before loading begins. They name the
    // plug-in roots, not the effect folders themselves: start-up finds its libraries in the
    // "VideoEffect" folder below each root.
    std::string builtin;
    std::string user;
    std::string resources;
    bool userEnabled = true;
    // Start-up counters: a second init with the same host must leave both at 1.
    int compiled = 0;
    int lutStarted = 0;
    // Copies of the entries in the order they arrive. find returns a pointer into this vector, so
    // recording another entry or clearing the list can leave an earlier result dangling.
    std::vector<VideoEffectCatalogueEntry> entries;
    std::map<void*, double> durations;
    // Every counted report, entries and finished libraries alike, in order: {loaded, total}.
    std::vector<std::pair<int, int>> progress;
    // Names that come through libraryDone. In the tests below these are the libraries that did not
    // open; one that did open brings the progress to its mark through its entries.
    std::vector<std::string> librariesDone;

    std::string language() override { return "de"; }
    std::string pluginPath() override { return builtin; }
    std::string userPluginPath() override { return user; }
    bool userPluginsEnabled() override { return userEnabled; }
    std::string bundlePath() override { return "/prefix"; }
    std::string resourcePath() override { return resources; }
    std::string picturesPath() override { return "/pictures"; }
    std::string appDataPath() override { return "/appdata"; }
    std::string projectFolder() override { return "/project"; }
    void* universalEditor() override { return nullptr; }
    void compileBuiltinPrograms() override { ++compiled; }
    void startLutManager() override { ++lutStarted; }
    // Plays the catalogue's part: it keeps the entry, notes its progress and gives the filter a
    // resource, which the loader can later pass back to catalogueDuration.
    void addCatalogueEntry(IVideoEffectFilter* filter, const VideoEffectCatalogueEntry& entry) override {
        // Must come before the resource is formed from the list's size: the first entry then gets
        // 1 and not 0, so no filter is left with a null resource.
        entries.push_back(entry);
        progress.emplace_back(entry.loaded, entry.total);
        // The record's slot number stands for the resource.
        void* resource = reinterpret_cast<void*>(entries.size());
        // Twice the default, so that a test can tell the catalogue's current duration from the one
        // the filter declares: a default of 3.0 seconds reads back as 6.0.
        durations[resource] = entry.defaultDurationSec * 2.0;
        filter->setEffectRes(resource);
    }
    // A resource that was never recorded gives 0.0, because the map's index operator adds a zero
    // for a missing key.
    double catalogueDuration(void* effectResource) override { return durations[effectResource]; }
    // Goes into the same list as the entries' reports, so the tests can check that the share never
    // falls across both kinds of report.
    void libraryDone(int loaded, int total, const std::string& name) override {
        progress.emplace_back(loaded, total);
        librariesDone.push_back(name);
    }

    // Gives the first entry with this id, or null. When an id was catalogued twice, the later
    // entry is not reachable here; countOf shows that it exists.
    const VideoEffectCatalogueEntry* find(const std::string& id) const {
        for (const auto& entry : entries) {
            if (entry.id == id) {
                return &entry;
            }
        }
        return nullptr;
    }
    size_t countOf(const std::string& id) const {
        size_t n = 0;
        for (const auto& entry : entries) {
            n += entry.id == id ? 1 : 0;
        }
        return n;
    }
};

// A fresh copy of a library (a new file, so the dynamic loader opens a new instance of it).
void copyLibrary(const std::string& library, const std::string& target) {
    fs::create_directories(fs::path(target).parent_path());
    // Overwriting lets a test set the same target up again without an error from an existing file.
    fs::copy_file(library, target, fs::copy_options::overwrite_existing);
    // Sets the mode outright, whatever the source file has: without group or world write
    // permission the copy passes the user plug-in check. A test that wants a refusal must change
    // the mode after this call.
    chmod(target.c_str(), 0755);
}

// Loads folders by hand through loadPlugins, without init, so no start-up count is made. Members
// are destroyed in reverse order: the manager goes first, while the host it was given and the
// folder its libraries came from still exist.
class LoaderTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        host_.builtin = folder_.File("builtin");
        host_.user = folder_.File("user");
        host_.resources = folder_.File("share");
    }
    // Without a slash at the end; the loader adds the one that the base path test expects.
    std::string builtinEffects() const { return host_.builtin + "/VideoEffect"; }
    std::string userEffects() const { return host_.user + "/VideoEffect"; }

    fwtest::TempFolder folder_;
    RecordingHost host_;
    CVideoFilterMgr manager_;
};

TEST_F(LoaderTest, LibrariesAreFoundBySuffixInEveryFolderWithTheTopFolderAsBasePath) {
    copyLibrary(FW_TEST_EFFECTS_A, builtinEffects() + "/deep/sub/liba.so");
    copyLibrary(FW_TEST_EFFECTS_B, builtinEffects() + "/LIBB.SO");      // wrong case: not a library
    copyLibrary(FW_TEST_EFFECTS_B, builtinEffects() + "/libb.so.txt");  // not the suffix
    fs::create_directories(builtinEffects() + "/x.so");                 // a folder: searched
    copyLibrary(FW_TEST_EFFECTS_B, builtinEffects() + "/x.so/inner.so");
    manager_.loadPlugins(&host_, builtinEffects());

    const auto* single = host_.find("single");
    ASSERT_NE(single, nullptr);
    // The library lies two folders down, in deep/sub, yet its filter is told the folder the search
    // began in, with a slash at the end. Its picture path is formed from that top folder too.
    EXPECT_EQ(single->describe, "base:" + builtinEffects() + "/");
    EXPECT_EQ(single->imagePath, builtinEffects() + "/thumbs/single.png");
    EXPECT_EQ(single->name, "Name of single");
    EXPECT_DOUBLE_EQ(single->defaultDurationSec, 3.0);
    // Set 2 came only from inside the "x.so" folder, once.
    EXPECT_EQ(host_.countOf("dup"), 2u);
}

TEST_F(LoaderTest, LogicPathsChooseTheListAndTheFolders) {
    copyLibrary(FW_TEST_EFFECTS_A, builtinEffects() + "/liba.so");
    manager_.loadPlugins(&host_, builtinEffects());
    struct Case {
        const char* id;
        int list;
        const char* typeName;
        std::vector<std::string> folders;
    };
    // Each row gives the list, the type name and the folders below it. Folders are compared in
    // order, so {"B", "C"} would not match {"C", "B"}.
    const Case cases[] = {
        {"single", 0, "VideoEffectResource", {}},
        {"nested", 0, "VideoEffectResource", {"B", "C"}},
        {"deep", 0, "VideoEffectResource", {"B", "D"}},
        {"trans", 1, "VideoTransiResource", {"T"}},
        {"transLead", 1, "VideoTransiResource", {"T"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto* entry = host_.find(c.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->listIndex, c.list);
        EXPECT_EQ(entry->typeName, c.typeName);
        EXPECT_EQ(entry->folders, c.folders);
    }
    // Without a logic path: no catalogue entry, but items can be made, without a catalogue duration.
    EXPECT_EQ(host_.find("bare"), nullptr);
    IItemVideoEffect* bare = manager_.createItemVideoEffect("bare");
    ASSERT_NE(bare, nullptr);
    // A filter that was never catalogued has no resource to look up, and its item reports -1 as
    // the duration.
    EXPECT_DOUBLE_EQ(bare->GetDuration(), -1.0);
    manager_.releaseItemVideoEffect(bare);
    // With one: the entry's current duration.
    IItemVideoEffect* nested = manager_.createItemVideoEffect("nested");
    ASSERT_NE(nested, nullptr);
    // The host's doubled value, 3.0 * 2.0, and not the filter's default: the item's duration comes
    // by way of catalogueDuration.
    EXPECT_DOUBLE_EQ(nested->GetDuration(), 6.0);
    manager_.releaseItemVideoEffect(nested);
    // An unknown id gives null and not an empty item, so callers have to check the result.
    // Releasing that null, as the next line does, must do nothing.
    EXPECT_EQ(manager_.createItemVideoEffect("nothing"), nullptr);
    manager_.releaseItemVideoEffect(nullptr);
}

TEST_F(LoaderTest, ALaterDuplicateIdWinsTheMapWhileBothAreCatalogued) {
    copyLibrary(FW_TEST_EFFECTS_A, builtinEffects() + "/liba.so");
    copyLibrary(FW_TEST_EFFECTS_B, userEffects() + "/libb.so");
    manager_.loadPlugins(&host_, builtinEffects());
    // Fetched before the second load, since afterwards the id leads to the other library's filter
    // and the first can no longer be found by name.
    IVideoEffectFilter* first = manager_.findFilter("dup");
    // The last argument marks the folder as the user's, which brings in the ownership and
    // permission checks.
    manager_.loadPlugins(&host_, userEffects(), true);
    IVideoEffectFilter* later = manager_.findFilter("dup");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_NE(first, later);
    // The logic path tells which library the filter came from: this one belongs to set 2, loaded
    // second.
    EXPECT_EQ(later->getLogicPath(), "Effects/Second");
    EXPECT_EQ(host_.countOf("dup"), 2u);
}

TEST_F(LoaderTest, BrokenLibrariesAreSkippedWithTheirMessages) {
    // Made before the loading, so that it catches the messages the loader writes on the way.
    LogCapture log;
    copyLibrary(FW_TEST_EFFECTS_NO_TRANSLATOR, builtinEffects() + "/missing.so");
    // Fails at another step than missing.so does: this file cannot be opened as a library at all,
    // while the other is turned down over its translator function.
    fwtest::WriteText(builtinEffects() + "/garbage.so", "not a shared object");
    copyLibrary(FW_TEST_EFFECTS_A, builtinEffects() + "/liba.so");
    manager_.loadPlugins(&host_, builtinEffects());
    // A folder that does not exist is logged and passed over; the call must come back normally and
    // leave the filters already loaded alone.
    manager_.loadPlugins(&host_, folder_.File("absent"));
    EXPECT_TRUE(log.Has(LOG_WARN, "[macos]LoadLibrary SetTranslateFuncPtr failed: " + builtinEffects() + "/missing.so"));
    EXPECT_TRUE(log.Has(LOG_WARN, "[macos]Open Library failed: "));
    EXPECT_TRUE(log.Has(LOG_WARN, "LoadLibrary failed for '" + builtinEffects() + "/garbage.so'"));
    EXPECT_TRUE(log.Has(LOG_WARN, "Couldn't open the directory"));
    EXPECT_TRUE(log.Has(LOG_WARN, "video effect library loaded: " + builtinEffects() + "/liba.so"));
    // The good library next to them still loaded; nothing of set 2 came from the broken one.
    EXPECT_NE(host_.find("single"), nullptr);
    // The one "dup" is set 1's own. A second would mean that the library without the translator
    // function had still handed over its filters.
    EXPECT_EQ(host_.countOf("dup"), 1u);
}

TEST_F(LoaderTest, UserPluginsMustBeTheUsersOwnRegularFilesInsideTheFolder) {
    LogCapture log;
    const std::string outside = folder_.File("elsewhere");
    // A sound library outside the user's folder, the target of both link cases: its place is the
    // reason for refusing it, not its contents.
    copyLibrary(FW_TEST_EFFECTS_B, outside + "/libb.so");
    fs::create_directories(userEffects());
    struct Case {
        const char* name;
        // Puts one unacceptable plug-in into the user effects folder, whose path it is given.
        std::function<void(const std::string&)> make;
    };
    const Case refused[] = {
        {"group-writable file",
         [](const std::string& path) {
             copyLibrary(FW_TEST_EFFECTS_B, path + "/libb.so");
             // Has to follow copyLibrary, which sets 0755; 0775 adds the group's write permission,
             // the one thing wrong with this file.
             chmod((path + "/libb.so").c_str(), 0775);
         }},
        {"world-writable folder",
         [](const std::string& path) {
             copyLibrary(FW_TEST_EFFECTS_B, path + "/open/libb.so");
             // The file inside keeps 0755 and would pass alone. It is refused because others could
             // replace it in a folder that is open to everyone.
             chmod((path + "/open").c_str(), 0777);
         }},
        {"link to a library outside", [&](const std::string& path) { fs::create_symlink(outside + "/libb.so", path + "/link.so"); }},
        {"linked folder outside", [&](const std::string& path) { fs::create_directory_symlink(outside, path + "/linked"); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty folder. Links are removed without following them, so the
        // library outside survives for the next case.
        fs::remove_all(userEffects());
        fs::create_directories(userEffects());
        c.make(userEffects());
        // The host and the manager are shared by all the cases; without this an entry from an
        // earlier one would be counted against the current one.
        host_.entries.clear();
        manager_.loadPlugins(&host_, userEffects(), true);
        EXPECT_TRUE(host_.entries.empty());
    }
    // The log runs across all four cases, so this asks for at least one refusal line among them.
    EXPECT_TRUE(log.Has(LOG_WARN, "refused"));
    // The same library as a plain file of the user loads.
    fs::remove_all(userEffects());
    copyLibrary(FW_TEST_EFFECTS_B, userEffects() + "/sub/libb.so");
    manager_.loadPlugins(&host_, userEffects(), true);
    ASSERT_EQ(host_.countOf("dup"), 1u);
    // Formed from the top folder again: the library lies in "sub", but "sub" is not in the
    // picture's path.
    EXPECT_EQ(host_.find("dup")->imagePath, userEffects() + "/thumbs/dup.png");
}

TEST(ImageFrameLoader, DecodesTheFirstPictureToRgbaOrNothing) {
    fwtest::TempFolder folder;
    const std::string png = folder.File("p.png");
    const std::string video = folder.File("v.mp4");
    const std::string gif = folder.File("m.gif");
    const std::string text = folder.File("t.txt");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=24x16", "-frames:v", "1", png}));
    ASSERT_TRUE(fwtest::MakeVideoWithAudio(video, 0.5));
    // Several packets before the first picture comes out: an animated picture.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=20x12:rate=5:duration=1", gif}));
    ASSERT_TRUE(fwtest::WriteText(text, "no picture here"));
    struct Case {
        std::string path;
        int width;
        int height;
    };
    // A width of 0 marks a path that must give no frame: a file without a picture in it and a file
    // that does not exist.
    const Case cases[] = {{png, 24, 16}, {video, 160, 90}, {gif, 20, 12}, {text, 0, 0}, {folder.File("none.png"), 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        AVFrame* frame = ImageFrameLoader::instance().load(c.path);
        if (c.width == 0) {
            EXPECT_EQ(frame, nullptr);
            continue;
        }
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->format, AV_PIX_FMT_RGBA);
        EXPECT_EQ(frame->width, c.width);
        EXPECT_EQ(frame->height, c.height);
        // A row may be padded beyond its pixels, so the stride is at least width * 4 bytes: 96 for
        // the 24 pixel wide PNG.
        EXPECT_GE(frame->linesize[0], c.width * 4);
        // The test picture is colourful and opaque.
        long colour = 0;
        int opaque = 0;
        for (int y = 0; y < c.height; ++y) {
            // Steps by the stride and not by width * 4, or padded rows would be read from the
            // wrong place.
            const uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
            for (int x = 0; x < c.width; ++x) {
                colour += row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2];
                opaque += row[x * 4 + 3] == 255 ? 1 : 0;
            }
        }
        EXPECT_GT(colour, 0);
        // Every pixel must have alpha 255; for the PNG that is 24 * 16 = 384 of them.
        EXPECT_EQ(opaque, c.width * c.height);
        // The caller owns the frame that load returns and has to free it.
        av_frame_free(&frame);
    }
}

TEST(VideoFilterMgrInit, RunsOnceSearchesASharedFolderOnceAndUploadsTheDigits) {
    FW_GL_CONTEXT_OR_SKIP();
    fwtest::TempFolder folder;
    RecordingHost host;
    host.builtin = folder.File("plugins");
    // Searching the folder once for each role would catalogue set 1 twice, and the count of
    // "single" below would be 2.
    host.user = host.builtin;  // the same folder: searched once
    host.resources = folder.File("share");
    copyLibrary(FW_TEST_EFFECTS_A, host.builtin + "/VideoEffect/liba.so");
    fs::create_directories(host.resources + "/numbers");
    for (const auto& entry : fs::directory_iterator(FW_TEST_DIGITS_DIR)) {
        fs::copy_file(entry.path(), host.resources + "/numbers/" + entry.path().filename().string());
    }
    // Written after the copying, so that it replaces the good picture of the digit 3. The doubled
    // picture of that digit is left as it was.
    fwtest::WriteText(host.resources + "/numbers/3.png", "broken");  // its texture stays null

    CVideoFilterMgr manager;
    // Without a host nothing starts and the manager stays uninitialised, so the real call that
    // follows still does the whole start-up.
    manager.init(nullptr);
    EXPECT_FALSE(manager.isInitialized());
    manager.init(&host);
    // Changes nothing: the programs, the LUT manager and the catalogue must each show a single
    // start.
    manager.init(&host);
    EXPECT_EQ(host.compiled, 1);
    EXPECT_EQ(host.lutStarted, 1);
    EXPECT_EQ(host.countOf("single"), 1u);
    EXPECT_EQ(manager.getLanguage(), "de");
    EXPECT_EQ(manager.getPlayerResourcePath(), host.resources + "/PlayerRC");
    // Filled beforehand to show that the call writes its argument: the bundle path is the return
    // value, the pictures path comes back through the reference.
    std::string pictures = "unchanged";
    EXPECT_EQ(manager.getBundleAndPicturesPath(pictures), "/prefix");
    EXPECT_EQ(pictures, "/pictures");
    EXPECT_EQ(manager.getProjectFolder(), "/project");
    EXPECT_EQ(manager.getOpenColorPath(), host.resources + "/OpenColor");
    for (int digit = 0; digit <= 9; ++digit) {
        SCOPED_TRACE(digit);
        VideoTexture* normal = manager.getDigitTexture(digit, false);
        VideoTexture* doubled = manager.getDigitTexture(digit, true);
        // Holds for 3 as well: its broken normal picture must not cost the digit its doubled one,
        // nor stop the digits after it from loading.
        ASSERT_NE(doubled, nullptr);
        EXPECT_EQ(doubled->getWidth(), 32);
        EXPECT_EQ(doubled->getHeight(), 48);
        if (digit == 3) {
            EXPECT_EQ(normal, nullptr);
        } else {
            ASSERT_NE(normal, nullptr);
            EXPECT_EQ(normal->getWidth(), 16);
            EXPECT_EQ(normal->getHeight(), 24);
        }
    }
    // Past the last digit the answer is null, not a read beyond the ten textures.
    EXPECT_EQ(manager.getDigitTexture(10, false), nullptr);
    ASSERT_NE(manager.getTranslator(), nullptr);
    // Asking again gives the same translator, not a new one for each call.
    EXPECT_EQ(manager.getTranslator(), manager.getTranslator());
}

TEST(VideoFilterMgrInit, TheSettingTurnsUserPluginsOff) {
    FW_GL_CONTEXT_OR_SKIP();
    fwtest::TempFolder folder;
    RecordingHost host;
    host.builtin = folder.File("plugins");
    host.user = folder.File("user");
    host.resources = folder.File("share");
    host.userEnabled = false;
    copyLibrary(FW_TEST_EFFECTS_B, host.user + "/VideoEffect/libb.so");
    CVideoFilterMgr manager;
    manager.init(&host);
    EXPECT_TRUE(host.entries.empty());
    // Checked besides the entries because a filter without a logic path is never catalogued: it
    // would show here and nowhere else.
    EXPECT_EQ(manager.filterCount(), 0u);
}

// The start-up counts the libraries of both folders first, so every entry tells how far the loading
// is: the share rises with each filter, a library that does not open still counts, and the last
// report is the whole. Loading folders by hand (no start-up count) reports nothing counted.
TEST(VideoFilterMgrInit, EntriesReportCountedProgressOverBothFolders) {
    FW_GL_CONTEXT_OR_SKIP();
    fwtest::TempFolder folder;
    RecordingHost host;
    host.builtin = folder.File("plugins");
    host.user = folder.File("user");
    host.resources = folder.File("share");
    copyLibrary(FW_TEST_EFFECTS_A, host.builtin + "/VideoEffect/liba.so");
    copyLibrary(FW_TEST_EFFECTS_B, host.builtin + "/VideoEffect/sub/libb.so");
    fs::create_directories(host.user + "/VideoEffect");
    // Takes write permission from group and others, whatever the process's umask is. Otherwise the
    // folder itself could be refused, and the library would never get as far as failing to open.
    chmod(host.user.c_str(), 0700);
    chmod((host.user + "/VideoEffect").c_str(), 0700);
    copyLibrary(FW_TEST_EFFECTS_NO_TRANSLATOR, host.user + "/VideoEffect/libc.so");  // does not open
    chmod((host.user + "/VideoEffect/libc.so").c_str(), 0700);
    CVideoFilterMgr manager;
    manager.init(&host);

    // ASSERT and not EXPECT, here and on the next line: with no reports the loop below would check
    // nothing, and progress.back() needs an element.
    ASSERT_GE(host.entries.size(), 2u);
    ASSERT_FALSE(host.progress.empty());
    double previous = 0.0;
    for (const auto& [loaded, total] : host.progress) {
        ASSERT_GT(total, 0) << "every report is counted";
        ASSERT_GE(loaded, 1);
        ASSERT_LE(loaded, total);
        // Compared as a fraction, since the totals of two reports need not be equal: 4 of 12 and 1
        // of 3 are the same share.
        const double share = static_cast<double>(loaded) / total;
        EXPECT_GE(share, previous) << loaded << " of " << total;
        previous = share;
    }
    EXPECT_DOUBLE_EQ(previous, 1.0) << "the last report is the whole";
    // The user library that did not open counts as the last third.
    ASSERT_EQ(host.librariesDone, std::vector<std::string>{"libc.so"});
    EXPECT_EQ(host.progress.back(), std::make_pair(3, 3));
    // The entries of the first two libraries end at one and two thirds.
    int thirds = 0;
    for (const auto& [loaded, total] : host.progress) {
        // Whole-number tests for one third and two thirds, free of rounding: with a total of 12, 4
        // * 3 == 12 and 8 * 3 == 12 * 2 both count.
        thirds += loaded * 3 == total || loaded * 3 == total * 2 ? 1 : 0;
    }
    EXPECT_GE(thirds, 2);

    // A host and a manager of their own, so that nothing from the counted start-up above gets into
    // these entries.
    RecordingHost byHand;
    byHand.builtin = host.builtin;
    CVideoFilterMgr other;
    other.loadPlugins(&byHand, host.builtin + "/VideoEffect");
    ASSERT_FALSE(byHand.entries.empty());
    for (const VideoEffectCatalogueEntry& entry : byHand.entries) {
        // -1 of -1 means "not counted", which a host can tell from any real report, as those start
        // at 1.
        EXPECT_EQ(entry.loaded, -1);
        EXPECT_EQ(entry.total, -1);
    }
}

// Each plug-in folder is walked once at start-up: a refused user plug-in and one that does not open
// are each reported once, and the count taken from that one walk still brings the progress to the
// whole (the refused file is not counted).
TEST(VideoFilterMgrInit, EachDamagedUserPluginIsReportedOnceAndTheCountReachesTheWhole) {
    FW_GL_CONTEXT_OR_SKIP();
    LogCapture log;
    fwtest::TempFolder folder;
    RecordingHost host;
    host.builtin = folder.File("plugins");
    host.user = folder.File("user");
    host.resources = folder.File("share");
    const std::string userEffects = host.user + "/VideoEffect";
    copyLibrary(FW_TEST_EFFECTS_A, host.builtin + "/VideoEffect/liba.so");
    fs::create_directories(userEffects);
    chmod(host.user.c_str(), 0700);
    chmod(userEffects.c_str(), 0700);
    copyLibrary(FW_TEST_EFFECTS_B, userEffects + "/shared.so");
    chmod((userEffects + "/shared.so").c_str(), 0775);  // writable by the group: refused
    fwtest::WriteText(userEffects + "/garbage.so", "not a shared object");
    // No write permission for others, so the file passes the user check and is counted. It fails
    // later, when the loader tries to open it.
    chmod((userEffects + "/garbage.so").c_str(), 0600);
    CVideoFilterMgr manager;
    manager.init(&host);

    // Counts the warnings that contain all the given parts. Has only tells whether a line is
    // there; a second walk over the folder would show here as 2.
    const auto linesWith = [&log](std::initializer_list<std::string> parts) {
        int n = 0;
        for (const LoggedLine& line : log.All()) {
            bool all = line.level == LOG_WARN;
            for (const std::string& part : parts) {
                all = all && line.message.find(part) != std::string::npos;
            }
            n += all ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(linesWith({userEffects + "/shared.so", "refused"}), 1);
    EXPECT_EQ(linesWith({"LoadLibrary failed for '" + userEffects + "/garbage.so'"}), 1);
    // The text stops at the folder's path, so it would match a line naming the folder or a file in
    // it; exactly one such line may appear.
    EXPECT_EQ(linesWith({"Loading video effect plugin: " + userEffects}), 1);
    EXPECT_EQ(host.countOf("dup"), 1u) << "the built-in library's alone, nothing of the refused one";
    EXPECT_EQ(host.countOf("single"), 1u);
    // Two libraries counted (the built-in one and the one that does not open): the built-in
    // library's entries end at half the whole, the other brings it to the whole.
    ASSERT_FALSE(host.progress.empty());
    double largest = 0.0;
    // Leaves out the last report, which is checked apart below. Written as i + 1 < size() because
    // size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < host.progress.size(); ++i) {
        const auto [loaded, total] = host.progress[i];
        ASSERT_GT(total, 0);
        ASSERT_LE(loaded, total);
        largest = std::max(largest, static_cast<double>(loaded) / total);
    }
    // The built-in library is one of the two counted, so its last entry stands at 1 / 2. Had the
    // refused file been counted too, it would stop at a third.
    EXPECT_DOUBLE_EQ(largest, 0.5);
    EXPECT_EQ(host.progress.back(), std::make_pair(2, 2)) << "the last report is the whole";
    // The refused file is not reported as finished either: it never entered the count.
    EXPECT_EQ(host.librariesDone, std::vector<std::string>{"garbage.so"});
}

TEST(FFmpegLog, ErrorsReachTheEngineLogAndLesserMessagesDoNot) {
    LogCapture log;
    setupFFmpegLog();
    // The level alone does not keep the warning out: av_log passes messages of any level to an
    // installed callback, which has to compare the level itself. So the warning is tested
    // separately below.
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR);
    av_log(nullptr, AV_LOG_ERROR, "decoder fell over %d\n", 7);
    av_log(nullptr, AV_LOG_WARNING, "just a warning\n");
    EXPECT_TRUE(log.Has(LOG_ERROR, "ffmpeg: decoder fell over 7"));
    EXPECT_FALSE(log.Has(LOG_WARN, "just a warning"));
    // The message was sent with a line break at its end, as FFmpeg's are; it must be taken off
    // before the text reaches the engine's log.
    EXPECT_FALSE(log.Has(LOG_ERROR, "\n"));
    // The start-up check routes the log the same way and finds OpenGL 3.3 on this machine.
    FW_GL_CONTEXT_OR_SKIP();
    EXPECT_TRUE(CVideoFilterMgr::checkOpenGL());
    EXPECT_FALSE(log.Has(LOG_INFO, "OpenGL check failed!"));
}

}  // namespace
