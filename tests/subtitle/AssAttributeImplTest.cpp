/*
 * Checks the subtitle content of a clip, which comes either from a subtitle file or from a text
 * effect package whose Lua init script builds the document. Init fills the document, Cut moves the
 * clip's ends, and render runs the package's animation script when the contents are dirty or the
 * size changed, then draws into a GL target through a renderer slot the caller keeps. The
 * attribute keeps its ends in seconds, while dialogues and render times are in milliseconds. The
 * first tests work without a GL context; those on AssAttributeGlTest read pixels back.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "base/BuildPlace.h"
#include "resource/MediaFileResource.h"
#include "resource/SubtitleFileResource.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "subtitle/AssAttributeImpl.h"
#include "subtitle/AssExport.h"
#include "subtitle/SubtitleEditorLookup.h"
#include "subtitle/SubtitleTestSupport.h"
#include "subtitle/TextDecoding.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"
#include "text/SsaRenderer.h"
#include "text/TextGlTarget.h"

using morvanta::ass::AssDocument;
using morvanta::ass::AssSize;
using morvanta::ass::Utf16ToUtf8;

namespace {

// The last cue ends at 10 s, and nothing shows from 2 s to 5 s; many expected times below rest on
// this.
const char* const kSrt =
    "1\n00:00:01,000 --> 00:00:02,000\nHello world\n\n"
    "2\n00:00:05,000 --> 00:00:10,000\nLast line\n";

// Five dialogues, each lasting the script's argument (the initial duration).
const char* const kFiveLines = R"LUA(
function init() return true end
function execute(n)
    local doc = document.get()
    for i = 1, 5 do
        local d = dialog.new()
        d:set_text("line" .. i)
        d:set_start(0)
        d:set_end(n)
        doc:append(d)
    end
    return true
end
)LUA";

// Appends one dialogue per run naming the play size and the argument.
const char* const kCountingAnimation = R"LUA(
function init() return true end
function execute(n)
    local doc = document.get()
    local w, h = doc:get_size()
    local d = dialog.new()
    d:set_text("run " .. w .. "x" .. h .. " " .. n)
    d:set_start(100000)
    d:set_end(100001)
    doc:append(d)
    return true
end
)LUA";

// A subtitle file resource whose media lasts a given time.
class TimedFileResource : public SubtitleFileResource {
public:
    // There is no media behind it, so GetDuration is replaced to let a test choose the length.
    explicit TimedFileResource(double seconds) : SubtitleFileResource(nullptr, nullptr, "timed"), seconds_(seconds) {}
    double GetDuration() override { return seconds_; }

private:
    double seconds_;
};

// The defaults give five lines of 3 s, no animation script, no resizing and no forced size; an
// empty animation means that no script file is written.
struct PackageOptions {
    std::string init = kFiveLines;
    std::string animation;
    int initdurMs = 3000;
    bool resize = false;
    int forceWidth = 0;
    int forceHeight = 0;
};

// Options with one change applied.
template <class Change>
PackageOptions With(Change change) {
    PackageOptions options;
    change(options);
    return options;
}

// The script files always get the same names, so a second package in the same folder overwrites
// the first one's init.lua; the first must have run Init before that if its own script matters.
// The resource is given the raw config, which the tests reach again through GetConfig.
std::unique_ptr<TextEffectResource> MakePackage(const ScratchDir& dir, const PackageOptions& options) {
    auto* config = new TextEffectConfig();
    config->folder = dir.path();
    config->type = "text";
    config->init = dir / "init.lua";
    EXPECT_TRUE(fwtest::WriteBytes(config->init, options.init));
    if (!options.animation.empty()) {
        config->script = dir / "anim.lua";
        EXPECT_TRUE(fwtest::WriteBytes(config->script, options.animation));
    }
    config->initdurMs = options.initdurMs;
    config->resize = options.resize;
    config->forceWidth = options.forceWidth;
    config->forceHeight = options.forceHeight;
    return std::make_unique<TextEffectResource>(nullptr, config);
}

std::string DialogueText(const AssDocument& document, int index) {
    return Utf16ToUtf8(document.dialogue(index).Text());
}

// Init is expected to succeed even for an unreadable or missing file, because the attribute then
// shows a fallback line.
std::unique_ptr<AssAttributeImpl> FileAttribute(Resource* resource, const std::string& path) {
    auto attribute = std::make_unique<AssAttributeImpl>(resource, path);
    EXPECT_TRUE(attribute->Init());
    return attribute;
}

}  // namespace

TEST(AssAttributeTest, SubtitleFilesAreReadByTheirEndingInAnyCase) {
    ScratchDir dir;
    TimedFileResource resource(0.0);
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    };
    // The ending picks the reader, not the contents: the same cues in x.txt are not read. An empty
    // file, bare carriage returns and an .ass file without a script in it end in the fallback line
    // too.
    const Case cases[] = {
        {"x.srt", kSrt, true},
        {"x.SRT", kSrt, true},
        {"x.txt", kSrt, false},
        {"empty.srt", "", false},
        {"returns.srt", "\r\r", false},
        {"garbage.ass", "not a script at all", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fwtest::WriteBytes(dir / c.name, c.bytes));
        const auto attribute = FileAttribute(&resource, dir / c.name);
        const AssDocument document = attribute->document();
        ASSERT_TRUE(document);
        EXPECT_EQ(document.playSize(), (AssSize{1920, 1080}));
        if (c.read) {
            ASSERT_EQ(document.dialogueCount(), 2);
            EXPECT_EQ(DialogueText(document, 1), "Last line");
            EXPECT_DOUBLE_EQ(attribute->endSec(), 10.0);
        } else {
            ASSERT_EQ(document.dialogueCount(), 1);
            EXPECT_EQ(DialogueText(document, 0), AssAttributeImpl::kFallbackText);
            // The fallback line starts at 1 ms and not 0, while the clip still lasts the full 5 s.
            EXPECT_EQ(document.dialogue(0).Start(), 1);
            EXPECT_EQ(document.dialogue(0).End(), 5000);
            EXPECT_GE(document.defaultStyleIndex(), 0);
            EXPECT_DOUBLE_EQ(attribute->GetDuration(), 5.0);
        }
    }
    // A missing file and an empty path.
    EXPECT_EQ(DialogueText(FileAttribute(&resource, dir / "missing.srt")->document(), 0),
              AssAttributeImpl::kFallbackText);
    // Here Init fails and leaves no document, whereas the missing file above still gives the
    // fallback line.
    AssAttributeImpl noPath(&resource, std::string());
    EXPECT_FALSE(noPath.Init());
    EXPECT_FALSE(noPath.document());
}

TEST(AssAttributeTest, CarriageReturnsReadAsLineFeeds) {
    ScratchDir dir;
    TimedFileResource resource(0.0);
    std::string crlf;
    for (const char c : std::string(kSrt)) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    ASSERT_TRUE(fwtest::WriteBytes(dir / "crlf.srt", crlf));
    const AssDocument document = FileAttribute(&resource, dir / "crlf.srt")->document();
    // Blank lines that hold a carriage return must still separate cues, and the text must not end
    // in one.
    ASSERT_EQ(document.dialogueCount(), 2);
    EXPECT_EQ(DialogueText(document, 0), "Hello world");
}

TEST(AssAttributeTest, TheClipLastsAsLongAsTheMedia) {
    ScratchDir dir;
    ASSERT_TRUE(fwtest::WriteBytes(dir / "x.srt", kSrt));
    struct Case {
        double mediaSec;
        std::int64_t lastEndMs;
        double endSec;
    };
    // The clip lasts as long as the media or until the last cue ends, whichever is later.
    for (const Case c : {Case{12.5, 12500, 12.5}, Case{8.0, 10000, 10.0}, Case{0.0, 10000, 10.0}}) {
        TimedFileResource resource(c.mediaSec);
        const auto attribute = FileAttribute(&resource, dir / "x.srt");
        // The last cue itself is stretched: media of 12.5 s moves its end from 10000 to 12500 ms,
        // while media of 8 s or none leaves it at 10000.
        EXPECT_EQ(attribute->document().lastDialogue().End(), c.lastEndMs) << c.mediaSec;
        EXPECT_DOUBLE_EQ(attribute->endSec(), c.endSec) << c.mediaSec;
        EXPECT_DOUBLE_EQ(attribute->startSec(), 0.0);
    }
}

TEST(AssAttributeTest, ProbedSubtitleFileResource) {
    ScratchDir dir;
    ASSERT_TRUE(fwtest::WriteBytes(dir / "probe.srt", kSrt));
    MediaFileResource* media = CreateMediaFileResource(nullptr, (dir / "probe.srt").c_str(), nullptr);
    ASSERT_NE(media, nullptr);
    SubtitleFileResource resource(nullptr, media, nullptr);
    const auto attribute = FileAttribute(&resource, resource.GetPath());
    EXPECT_EQ(attribute->document().dialogueCount(), 2);
    EXPECT_DOUBLE_EQ(resource.GetDuration(), 10.0);
    EXPECT_DOUBLE_EQ(attribute->endSec(), 10.0);
}

TEST(AssAttributeTest, ACueAtOneHundredHoursDoesNotStretchTheClipPastTheProbedLength) {
    ScratchDir dir;
    // The probe ends the file with its last cue that lasts: 3 s.
    ASSERT_TRUE(fwtest::WriteBytes(dir / "late.srt",
                                   "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n"
                                   "2\n00:00:02,000 --> 00:00:03,000\nWorld\n\n"
                                   "3\n99:59:59,999 --> 99:59:59,999\nLate\n"));
    MediaFileResource* media = CreateMediaFileResource(nullptr, (dir / "late.srt").c_str(), nullptr);
    ASSERT_NE(media, nullptr);
    SubtitleFileResource resource(nullptr, media, nullptr);
    EXPECT_DOUBLE_EQ(resource.GetDuration(), 3.0);
    const auto attribute = FileAttribute(&resource, resource.GetPath());
    const AssDocument document = attribute->document();
    ASSERT_EQ(document.dialogueCount(), 3);
    // 99 h 59 min 59.999 s is 359999999 ms. The cue starts and ends at that moment, so it has no
    // length and does not count towards the clip's end, which stays at the probed 3 s.
    EXPECT_EQ(document.lastDialogue().Start(), 359999999);  // kept, never drawn
    EXPECT_DOUBLE_EQ(attribute->startSec(), 0.0);
    EXPECT_DOUBLE_EQ(attribute->endSec(), 3.0);
    EXPECT_DOUBLE_EQ(attribute->GetDuration(), resource.GetDuration());
}

TEST(AssAttributeTest, PackageEntryTimesAndCuts) {
    ScratchDir dir;
    auto package = MakePackage(dir, {});
    AssAttributeImpl attribute(package.get(), package->GetConfig());
    // Before Init the ends already come from the config: 3000 ms give 0 to 3 s.
    EXPECT_DOUBLE_EQ(attribute.startSec(), 0.0);
    EXPECT_DOUBLE_EQ(attribute.endSec(), 3.0);
    ASSERT_TRUE(attribute.Init());
    EXPECT_EQ(attribute.document().dialogueCount(), 5);
    EXPECT_EQ(attribute.document().dialogue(0).End(), 3000);  // the script ran with initdur
    // Cut adds its arguments to the ends: 0 + 0.5 and 3.0 - 0.5 leave 0.5 to 2.5, a length of 2 s.
    EXPECT_EQ(attribute.Cut(0.5, -0.5), 1);
    EXPECT_DOUBLE_EQ(attribute.startSec(), 0.5);
    EXPECT_DOUBLE_EQ(attribute.endSec(), 2.5);
    EXPECT_DOUBLE_EQ(attribute.GetDuration(), 2.0);
    EXPECT_EQ(attribute.propertyType(), 1);
    EXPECT_FALSE(attribute.CanDrag());
    // The texts of all dialogues are joined with nothing between them.
    EXPECT_EQ(Utf16ToUtf8(attribute.currentContent()), "line1line2line3line4line5");

    // Overwrites init.lua in the same folder, which no longer matters to the attribute above
    // because its script has run. A package whose script fails gets no fallback line, unlike a
    // subtitle file: Init is false and there is no document.
    auto emptyInit = MakePackage(dir, With([](PackageOptions& o) { o.init.clear(); }));
    AssAttributeImpl failing(emptyInit.get(), emptyInit->GetConfig());
    EXPECT_FALSE(failing.Init());
    EXPECT_FALSE(failing.document());
    EXPECT_TRUE(failing.currentContent().empty());
}

TEST(AssAttributeTest, CutLimitsOnlyForResizablePackages) {
    ScratchDir dir;
    struct Limits {
        double startLo, startHi, endLo, endHi;
    };
    auto fixed = MakePackage(dir, {});
    auto resizable = MakePackage(dir, With([](PackageOptions& o) { o.resize = true; }));
    TimedFileResource file(0.0);
    AssAttributeImpl fixedAttr(fixed.get(), fixed->GetConfig());
    AssAttributeImpl resizableAttr(resizable.get(), resizable->GetConfig());
    AssAttributeImpl fileAttr(&file, std::string("x.srt"));
    fileAttr.Cut(0, -2.0);  // 3 s like the packages
    struct Case {
        const char* name;
        AssAttributeImpl* attribute;
        bool resizable;
        Limits limits;
    };
    // The limits are how far each end may move from where it is. With a 3 s clip the start may go
    // right by 2.96 and the end left by 2.96, so at least 0.04 s remains. Entries that cannot be
    // resized have no room at all.
    const Case cases[] = {
        {"fixed package", &fixedAttr, false, {0, 0, 0, 0}},
        {"subtitle file", &fileAttr, false, {0, 0, 0, 0}},
        {"resizable package", &resizableAttr, true, {-36000000, 2.96, -2.96, 36000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.attribute->isResizable(), c.resizable);
        Limits got{};
        c.attribute->StartCutLimit(&got.startLo, &got.startHi);
        c.attribute->EndCutLimit(&got.endLo, &got.endHi);
        EXPECT_DOUBLE_EQ(got.startLo, c.limits.startLo);
        EXPECT_NEAR(got.startHi, c.limits.startHi, 1e-12);
        EXPECT_NEAR(got.endLo, c.limits.endLo, 1e-12);
        EXPECT_DOUBLE_EQ(got.endHi, c.limits.endHi);
    }
}

TEST(AssAttributeTest, ResetDialogue) {
    ScratchDir dir;
    auto package = MakePackage(dir, {});
    AssAttributeImpl attribute(package.get(), package->GetConfig());
    ASSERT_TRUE(attribute.Init());
    // An AssDocument is a handle: changing dialogues through this copy changes the attribute's own
    // document, and comparing two handles tells whether they are the same document, not whether
    // the texts agree.
    auto edit = [&attribute] {
        const AssDocument document = attribute.document();
        for (int i = 0; i < document.dialogueCount(); ++i) {
            document.dialogue(i).setTextUtf8("edited" + std::to_string(i));
        }
        return document;
    };
    const AssDocument edited = edit();
    attribute.resetDialogue(2);
    EXPECT_EQ(attribute.document(), edited);  // the same document, one dialogue fresh
    EXPECT_EQ(Utf16ToUtf8(attribute.currentContent()), "edited0edited1line3edited3edited4");

    // Outside the five dialogues (0 to 4) there is no single one to reset, so the whole document
    // is replaced by a fresh one.
    for (const int index : {-1, 5, 99}) {
        const AssDocument before = edit();
        attribute.resetDialogue(index);
        EXPECT_NE(attribute.document(), before) << index;
        EXPECT_EQ(Utf16ToUtf8(attribute.currentContent()), "line1line2line3line4line5") << index;
    }

    // A valid index the fresh document lacks keeps the edited document unchanged.
    AssDocument longer = edit();
    longer.appendDialogue(morvanta::ass::AssDialogue::create());
    longer.dialogue(5).setTextUtf8("extra");
    // Index 5 was out of range in the loop above; now the document has six dialogues, but the
    // script still makes only five, so there is no fresh line to take.
    attribute.resetDialogue(5);
    EXPECT_EQ(attribute.document(), longer);
    EXPECT_EQ(DialogueText(attribute.document(), 5), "extra");
    EXPECT_EQ(DialogueText(attribute.document(), 0), "edited0");
}

TEST(AssAttributeTest, JsonRoundTripAndDamagedObjects) {
    ScratchDir dir;
    ASSERT_TRUE(fwtest::WriteBytes(dir / "x.srt", kSrt));
    TimedFileResource resource(12.5);
    const auto original = FileAttribute(&resource, dir / "x.srt");
    original->Cut(0.25, -1.0);
    rapidjson::Document json;
    rapidjson::Value saved = original->Serialization(json);
    ASSERT_TRUE(saved["leftTimestamp"].IsDouble());
    EXPECT_DOUBLE_EQ(saved["rightTimestamp"].GetDouble(), 11.5);

    // Init is not called: reading the JSON is enough to give the attribute a document and its
    // ends.
    AssAttributeImpl restored(&resource, dir / "x.srt");
    ASSERT_EQ(restored.Deserialization(saved), 0);
    EXPECT_DOUBLE_EQ(restored.startSec(), 0.25);
    EXPECT_DOUBLE_EQ(restored.endSec(), 11.5);
    EXPECT_EQ(morvanta::ass::document_format(restored.document()),
              morvanta::ass::document_format(original->document()));

    // Integer timestamps are numbers too.
    rapidjson::Value integers(saved, json.GetAllocator());
    integers["leftTimestamp"].SetInt(1);
    integers["rightTimestamp"].SetUint64(7);
    ASSERT_EQ(restored.Deserialization(integers), 0);
    EXPECT_DOUBLE_EQ(restored.endSec(), 7.0);

    // What the attribute holds now, with an end of 7 s, has to survive each damaged object below.
    const AssDocument drawn = restored.document();
    struct Damage {
        const char* name;
        std::function<void(rapidjson::Value&)> apply;
    };
    const Damage damages[] = {
        {"no left timestamp", [](rapidjson::Value& v) { v.RemoveMember("leftTimestamp"); }},
        {"no right timestamp", [](rapidjson::Value& v) { v.RemoveMember("rightTimestamp"); }},
        {"timestamp of the wrong type", [](rapidjson::Value& v) { v["leftTimestamp"].SetString("0"); }},
        {"dialogues of the wrong type", [](rapidjson::Value& v) { v["dialogues"].SetInt(3); }},
        {"not an object", [](rapidjson::Value& v) { v.SetArray(); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // A deep copy for each row, since the damage changes the value in place.
        rapidjson::Value copy(saved, json.GetAllocator());
        damage.apply(copy);
        // Reading is all or nothing: a valid left timestamp beside a missing right one must not
        // replace the document or the end.
        EXPECT_EQ(restored.Deserialization(copy), -1);
        EXPECT_EQ(restored.document(), drawn);
        EXPECT_DOUBLE_EQ(restored.endSec(), 7.0);
    }
}

TEST(AssAttributeTest, CloneAndCopyFromTakeDeepCopies) {
    ScratchDir dir;
    auto package = MakePackage(dir, {});
    AssAttributeImpl attribute(package.get(), package->GetConfig());
    ASSERT_TRUE(attribute.Init());
    attribute.Cut(0.5, 0);
    std::unique_ptr<SubtitleAttributeBase> clone(attribute.Clone());
    auto* copy = dynamic_cast<AssAttributeImpl*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->document(), attribute.document());
    copy->document().dialogue(0).setTextUtf8("changed");
    EXPECT_EQ(DialogueText(attribute.document(), 0), "line1");
    EXPECT_DOUBLE_EQ(copy->startSec(), 0.5);
    // The copy starts dirty and without a render size, so its first render builds anew even if the
    // original had been drawn.
    EXPECT_TRUE(copy->isDirty());
    EXPECT_EQ(copy->renderSize(), (AssSize{-1, -1}));

    TimedFileResource file(0);
    // A target made for a file takes over the text, the resizing and the end at 3 s from a
    // package's copy, but in a document of its own.
    AssAttributeImpl target(&file, std::string("other.srt"));
    target.CopyFrom(copy);
    EXPECT_EQ(DialogueText(target.document(), 0), "changed");
    EXPECT_NE(target.document(), copy->document());
    EXPECT_TRUE(target.isResizable() == copy->isResizable());
    EXPECT_DOUBLE_EQ(target.endSec(), 3.0);
    target.CopyFrom(nullptr);  // nothing happens
    EXPECT_DOUBLE_EQ(target.endSec(), 3.0);
}

TEST(AssAttributeTest, EditorComesFromTheRegisteredLookup) {
    class Lookup : public ISubtitleEditorLookup {
    public:
        void* GetEditor(CApplication* application, int editType) const override {
            asked.push_back(editType);
            return editType == kEditTypeAssText ? assEditor : editType == kEditTypeSubtitleFile ? fileEditor : nullptr;
            (void)application;
        }
        int assEditorObject = 0;
        int fileEditorObject = 0;
        void* assEditor = &assEditorObject;
        void* fileEditor = &fileEditorObject;
        mutable std::vector<int> asked;
    };
    ScratchDir dir;
    int applicationObject = 0;
    auto* application = reinterpret_cast<CApplication*>(&applicationObject);  // never dereferenced
    auto* config = new TextEffectConfig();
    TextEffectResource package(application, config);
    auto media = std::make_unique<MediaFileResource>(nullptr, nullptr);
    SubtitleFileResource file(application, media.release(), "f");
    TextEffectResource orphan(nullptr, new TextEffectConfig());
    AssAttributeImpl packageAttr(&package, package.GetConfig());
    AssAttributeImpl fileAttr(&file, std::string("x.srt"));
    AssAttributeImpl orphanAttr(&orphan, orphan.GetConfig());

    EXPECT_EQ(packageAttr.GetUI(), nullptr);  // no lookup installed
    Lookup lookup;
    SetSubtitleEditorLookup(&lookup);
    EXPECT_EQ(packageAttr.GetUI(), lookup.assEditor);
    EXPECT_EQ(fileAttr.GetUI(), lookup.fileEditor);
    EXPECT_EQ(orphanAttr.GetUI(), nullptr);
    // Only two questions arrive: 8 for the package and 10 for the file. The attribute whose
    // resource has no application answers null without asking.
    EXPECT_EQ(lookup.asked, (std::vector<int>{8, 10}));
    // The registered pointer refers to a local object, so it is withdrawn before that object goes
    // away.
    SetSubtitleEditorLookup(nullptr);
}

TEST(AssAttributeTest, RenderOnThePlayerThreadWhileTheMainThreadEdits) {
    ScratchDir dir;
    // The animation makes each rebuild append to the document, so the player thread writes to what
    // the main thread edits.
    auto package = MakePackage(dir, With([](PackageOptions& o) {
        o.animation = kCountingAnimation;
        o.resize = true;
    }));
    AssAttributeImpl attribute(package.get(), package->GetConfig());
    ASSERT_TRUE(attribute.Init());
    rapidjson::Document json;
    const rapidjson::Value saved = attribute.Serialization(json);
    std::atomic<bool> stop{false};
    // At 50 s nothing shows, so the frame builds (script, export, libass) without touching GL.
    std::thread player([&] {
        for (int i = 0; i < 200 && !stop.load(); ++i) {
            // The canvas width alternates between 640 and 320, so the size changes from frame to
            // frame and forces rebuilds. A null slot and target 0 will do because nothing is
            // drawn: the init lines end at 3 s and the animation's start at 100 s.
            attribute.render(nullptr, 0, 50000, {640, 360, i % 2 == 0 ? 640 : 320, 360});
        }
    });
    for (int i = 0; i < 100; ++i) {
        attribute.markContentsDirty();
        double lo = 0;
        double hi = 0;
        attribute.StartCutLimit(&lo, &hi);
        // Moves both ends by the same amount, so the length stays 3 s however often this runs.
        attribute.Cut(0.001, 0.001);
        // Every tenth round swaps the whole document while the player may be using it, then
        // replaces one dialogue of the new one.
        if (i % 10 == 0) {
            EXPECT_EQ(attribute.Deserialization(saved), 0);
            attribute.resetDialogue(i % 3);
        }
        (void)attribute.currentContent();
    }
    // The thread uses locals of this test by reference, so it is joined before they go; the flag
    // just ends its loop early.
    stop.store(true);
    player.join();
    EXPECT_TRUE(attribute.document());
}

namespace {

class AssAttributeGlTest : public GlFixture {
protected:
    void TearDown() override {
        if (current_) {
            // The renderer is deleted while the GL context still exists, so this comes before the
            // base class tears it down.
            delete slot_;
            slot_ = nullptr;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        GlFixture::TearDown();
    }
    // Alpha rows (counted from the top) with ink, of a render into a fresh target.
    std::vector<int> inkRows(AssAttributeImpl& attribute, std::uint64_t timeMs, int width, int height) {
        // The target is new for each call, but the slot is kept, so the renderer made by the first
        // render is there for the next.
        fwtest::TextGlTarget target(width, height);
        attribute.render(&slot_, static_cast<int>(target.id()), timeMs, {width, height, width, height});
        const auto pixels = target.read();
        std::vector<int> rows;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // GL counts rows from the bottom, while y counts from the top: with a height of
                // 36, y = 0 reads row 35. Component 3 is alpha.
                if (fwtest::TextGlTarget::at(pixels, width, x, height - 1 - y, 3) > 0) {
                    rows.push_back(y);
                    // One pixel is enough, so each row is listed once and in rising order: front
                    // is the top of the ink, back the bottom.
                    break;
                }
            }
        }
        return rows;
    }

    RendererPriv* slot_ = nullptr;
};

}  // namespace

TEST_F(AssAttributeGlTest, SubtitleFileDrawsItsLineInTheBottomBand) {
    ScratchDir dir;
    ASSERT_TRUE(fwtest::WriteBytes(dir / "x.srt", kSrt));
    TimedFileResource resource(12.5);
    const auto attribute = FileAttribute(&resource, dir / "x.srt");
    const std::vector<int> rows = inkRows(*attribute, 1500, 1920, 1080);
    ASSERT_FALSE(rows.empty());
    EXPECT_GT(rows.front(), 1080 * 3 / 4);
    EXPECT_LT(rows.back(), 1080);
    EXPECT_EQ(slot_->type, RendererPriv::Type::Ass);
    EXPECT_TRUE(inkRows(*attribute, 3000, 1920, 1080).empty());  // between the lines
    EXPECT_FALSE(attribute->isDirty());
}

// A cue covers [start, end): it shows from its first millisecond and no longer at its end.
TEST_F(AssAttributeGlTest, ACueShowsFromItsStartUntilBeforeItsEnd) {
    ScratchDir dir;
    // A cue of 10 ms, so the rows below can step over both of its edges by a single millisecond.
    ASSERT_TRUE(fwtest::WriteBytes(dir / "edge.srt", "1\n00:00:01,990 --> 00:00:02,000\nEdge\n"));
    TimedFileResource resource(0);
    const auto attribute = FileAttribute(&resource, dir / "edge.srt");
    struct Case {
        std::uint64_t timeMs;
        bool visible;
    };
    for (const Case c : {Case{0, false}, Case{1989, false}, Case{1990, true}, Case{1999, true}, Case{2000, false}}) {
        EXPECT_EQ(!inkRows(*attribute, c.timeMs, 64, 36).empty(), c.visible) << c.timeMs;
        EXPECT_EQ(attribute->lastRenderTimeMs(), c.timeMs) << c.timeMs;
    }
}

TEST_F(AssAttributeGlTest, AnimationScriptRunsOncePerRebuild) {
    ScratchDir dir;
    auto package = MakePackage(dir, With([](PackageOptions& o) {
        o.animation = kCountingAnimation;
        o.resize = true;
    }));
    AssAttributeImpl attribute(package.get(), package->GetConfig());
    ASSERT_TRUE(attribute.Init());
    fwtest::TextGlTarget target(64, 36);
    // Init makes five dialogues and each run of the animation appends one that stays, so the
    // surplus is the number of runs.
    auto runs = [&attribute] { return attribute.document().dialogueCount() - 5; };
    auto lastRun = [&attribute] { return DialogueText(attribute.document(), attribute.document().dialogueCount() - 1); };

    attribute.render(&slot_, static_cast<int>(target.id()), 500, {64, 36, 1920, 1080});
    // Same size and clean contents: a later time alone does not run the script again.
    attribute.render(&slot_, static_cast<int>(target.id()), 600, {64, 36, 1920, 1080});
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(lastRun(), "run 1920x1080 3000");
    // The target stays 64 x 36; the new canvas size alone causes the rebuild and becomes the play
    // size the script sees.
    attribute.render(&slot_, static_cast<int>(target.id()), 700, {64, 36, 1280, 720});
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(lastRun(), "run 1280x720 3000");
    EXPECT_EQ(attribute.renderSize(), (AssSize{1280, 720}));

    attribute.markContentsDirty();
    // The clip shrinks from 3 s to 2 s, so the script is run with 2000.
    attribute.Cut(0, -1.0);
    attribute.render(&slot_, static_cast<int>(target.id()), 800, {64, 36, 1280, 720});
    EXPECT_EQ(runs(), 3);
    EXPECT_EQ(lastRun(), "run 1280x720 2000");  // the script gets the clip's length

    double lo = 0;
    double hi = 0;
    attribute.EndCutLimit(&lo, &hi);  // a resizable package rebuilds after a trim query
    EXPECT_TRUE(attribute.isDirty());
    attribute.render(&slot_, static_cast<int>(target.id()), 900, {64, 36, 1280, 720});
    EXPECT_EQ(runs(), 4);
}

TEST_F(AssAttributeGlTest, ForcedSizeWinsOverTheCanvas) {
    ScratchDir dir;
    auto package = MakePackage(dir, With([](PackageOptions& o) {
        o.animation = kCountingAnimation;
        o.forceWidth = 1280;
        o.forceHeight = 720;
    }));
    AssAttributeImpl attribute(package.get(), package->GetConfig());
    ASSERT_TRUE(attribute.Init());
    fwtest::TextGlTarget target(64, 36);
    for (const int canvasWidth : {1920, 640}) {
        // The canvas goes from 1920 x 1080 to 640 x 360, but the forced 1280 x 720 is used for
        // both, so the second render finds nothing changed.
        attribute.render(&slot_, static_cast<int>(target.id()), 500, {64, 36, canvasWidth, canvasWidth * 9 / 16});
        EXPECT_EQ(attribute.renderSize(), (AssSize{1280, 720}));
    }
    EXPECT_EQ(attribute.document().dialogueCount(), 6);  // one build: the size never changed
    EXPECT_EQ(DialogueText(attribute.document(), 5), "run 1280x720 3000");
    // At 500 ms the five init lines show; the animation's line is not due before 100000 ms.
    EXPECT_FALSE(inkRows(attribute, 500, 64, 36).empty());
}

TEST_F(AssAttributeGlTest, DamagedJsonKeepsTheDrawnDocument) {
    ScratchDir dir;
    ASSERT_TRUE(fwtest::WriteBytes(dir / "x.srt", kSrt));
    TimedFileResource resource(0);
    const auto attribute = FileAttribute(&resource, dir / "x.srt");
    ASSERT_FALSE(inkRows(*attribute, 1500, 64, 36).empty());
    rapidjson::Document json;
    json.Parse(R"({"dialogues": "broken", "leftTimestamp": 0, "rightTimestamp": 1})");
    EXPECT_EQ(attribute->Deserialization(json), -1);
    // Forces a rebuild, so the ink below comes from the kept document and not from the frame drawn
    // before.
    attribute->markContentsDirty();
    EXPECT_FALSE(inkRows(*attribute, 1500, 64, 36).empty());

    // Without a document (Init never ran) nothing is drawn and nothing breaks.
    AssAttributeImpl empty(&resource, dir / "x.srt");
    EXPECT_TRUE(inkRows(empty, 1500, 64, 36).empty());
    EXPECT_TRUE(empty.currentContent().empty());
    ::testing::internal::CaptureStderr();
    // The captured text is compared whole, so any other output to stderr during this call would
    // fail the test.
    empty.clearRenderer();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "clearRenderer2\n");
}

// An ASS file's text drawn at the size and place its play resolution gives it, whichever of PlayResX
// and PlayResY it states: the ink's box of our drawing on a 640 x 360 canvas against FFmpeg's own
// burn-in (its subtitles filter, through libass) of the same file on a black picture of that size.
TEST_F(AssAttributeGlTest, AnAssFileIsDrawnAtItsPlayResolutionAsFfmpegBurnsItIn) {
    constexpr int kW = 640;
    constexpr int kH = 360;
    struct InkBox {
        // Starts inside out, so the first inked pixel sets all four sides and bottom stays -1 when
        // there is none. The sides are inclusive, hence the + 1 in the height.
        int left = kW, top = kH, right = -1, bottom = -1;
        int height() const { return bottom - top + 1; }
    };
    const struct Case {
        const char* name;
        const char* info;
    } cases[] = {
        {"neither", ""},
        {"PlayResX alone", "PlayResX: 640\n"},
        {"PlayResX 1280 alone", "PlayResX: 1280\n"},
        {"PlayResY alone", "PlayResY: 720\n"},
        {"PlayResY 1024 alone", "PlayResY: 1024\n"},
        {"both", "PlayResX: 1280\nPlayResY: 720\n"},
    };
    ScratchDir dir;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / ("playres" + std::to_string(index++) + ".ass");
        // The style has no outline or shadow and aligns to the top left, so the ink starts near
        // the \pos point. That point is in play resolution units: for 1280 x 720 on this canvas,
        // (120,96) lands at (60,48).
        ASSERT_TRUE(fwtest::WriteBytes(
            path, std::string("[Script Info]\nScriptType: v4.00+\n") + c.info +
                      "\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                      "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
                      "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                      "Style: Default,DejaVu Sans,60,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,"
                      "1,0,0,7,10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
                      "MarginV, Effect, Text\nDialogue: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,{\\pos(120,96)}HHHH\n"));

        TimedFileResource resource(5.0);
        const auto attribute = FileAttribute(&resource, path);
        fwtest::TextGlTarget target(kW, kH);
        attribute->render(&slot_, static_cast<int>(target.id()), 1000, {kW, kH, kW, kH});
        const auto pixels = target.read();
        InkBox ours;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // Half coverage or more counts, in both pictures, so faint edge pixels do not
                // widen the box. White text on black makes FFmpeg's grey value comparable with our
                // alpha.
                if (fwtest::TextGlTarget::at(pixels, kW, x, kH - 1 - y, 3) >= 128) {
                    ours = {std::min(ours.left, x), std::min(ours.top, y), std::max(ours.right, x),
                            std::max(ours.bottom, y)};
                }
            }
        }

        // Asks for one raw frame at 1 s, the moment drawn above, with one grey byte per pixel. Its
        // rows run from the top, so they are read without the flip used for GL.
        const auto burnt = fwtest::RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                               "color=c=black:size=640x360:rate=25:duration=2", "-ss", "1", "-vf",
                                               "subtitles=filename=" + path, "-frames:v", "1", "-f", "rawvideo",
                                               "-pix_fmt", "gray", "-"});
        // 640 x 360 is 230400 bytes; a shorter answer would be read past its end below.
        ASSERT_TRUE(burnt && burnt->size() == static_cast<size_t>(kW) * kH) << "FFmpeg's burn-in";
        InkBox theirs;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // char may be signed, in which case a white pixel would read as -1.
                if (static_cast<uint8_t>((*burnt)[static_cast<size_t>(y) * kW + x]) >= 128) {
                    theirs = {std::min(theirs.left, x), std::min(theirs.top, y), std::max(theirs.right, x),
                              std::max(theirs.bottom, y)};
                }
            }
        }
        ASSERT_GE(theirs.bottom, 0) << "FFmpeg drew the line";
        ASSERT_GE(ours.bottom, 0) << "we drew the line";
        // At least 2 rows are allowed, and a tenth of the height once that is more: 4 rows for
        // glyphs 40 rows tall.
        EXPECT_NEAR(ours.height(), theirs.height(), std::max(2.0, theirs.height() * 0.1)) << "glyph height";
        EXPECT_NEAR(ours.top, theirs.top, 3) << "place";
        EXPECT_NEAR(ours.left, theirs.left, 3) << "place";
        EXPECT_NEAR(ours.right, theirs.right, std::max(3.0, (theirs.right - theirs.left) * 0.05)) << "width";
    }
}

// The program's plain text (a 110 point line at three quarters of the height) drawn for a preview
// smaller than the canvas: its ink lies around three quarters of the target's height and is about
// as tall as 110 canvas points scaled to the target.
TEST_F(AssAttributeGlTest, PlainTextDrawnForASmallerPreviewKeepsItsPlaceAndSize) {
    const std::string folder = std::string(FW_SHARE_DIR_BUILD) + "/subtitle_effects/plain_text";
    auto* config = new TextEffectConfig();
    config->folder = folder;
    config->type = "text";
    config->init = folder + "/init.lua";
    config->script = folder + "/anim.lua";  // lays the line out with its position and size
    config->resize = true;
    config->initdurMs = 3000;
    TextEffectResource package(nullptr, config);
    AssAttributeImpl attribute(&package, package.GetConfig());
    ASSERT_TRUE(attribute.Init());
    const int width = 732;
    const int height = 412;
    fwtest::TextGlTarget target(width, height);
    // The target is 732 x 412 for a canvas of 1920 x 1080, so the line has to be scaled down by
    // about 0.38.
    attribute.render(&slot_, static_cast<int>(target.id()), 1000, {width, height, 1920, 1080});
    const auto pixels = target.read();
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (fwtest::TextGlTarget::at(pixels, width, x, height - 1 - y, 3) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(bottom, 0) << "the line is drawn";
    // 110 * 412 / 1080 is about 42 rows. The middle of the ink may lie that far from row 309, and
    // its extent must be between about 21 and 67 rows.
    const double scaledEm = 110.0 * height / 1080.0;
    EXPECT_NEAR((top + bottom) / 2.0, 0.75 * height, scaledEm) << top << "-" << bottom;
    EXPECT_GT(bottom - top, scaledEm * 0.5) << "about as tall as 110 canvas points on this target";
    EXPECT_LT(bottom - top, scaledEm * 1.6);
}
