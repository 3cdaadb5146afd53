/*
 * Checks a text title from its timing rules up to its drawn pixels. The first tests use no GL:
 * they make a title from a config that holds just a length, or also the path of a JSON template
 * that Init reads. The GL tests draw such a title into a 64 by 36 target through a render slot
 * that the caller owns and passes to render by address. Callbacks on the text view are set under
 * the title's lock, and the slot is deleted while a GL context is still current.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "app/UserFolders.h"
#include "base/JsonReader.h"
#include "gl/EglGLDevice.h"
#include "gl/ShaderCompiler.h"
#include "resource/TextEffectConfig.h"
#include "subtitle/MarkAttributeImpl.h"
#include "support/ScratchDir.h"
#include "text/GlyphCache.h"
#include "text/FontConfig.h"
#include "text/SsaRenderer.h"
#include "text/TextGlTarget.h"

namespace {

// The title is given the address of the config, so tests keep the result in a local declared
// before the title. An empty init serves the tests that never call Init.
TextEffectConfig Config(int durationMs, const std::string& init = {}) {
    TextEffectConfig config;
    config.type = "editor";
    config.initdurMs = durationMs;
    config.init = init;
    return config;
}

// A template of two characters in the family "Liberation Sans", frame (0.25, 0.25, 0.5, 0.5).
std::string TemplateText(bool withX = true) {
    // The codes 72 and 105 are 'H' and 'i', so the title reads "Hi". The comma goes before an
    // entry unless it is the first, because JSON allows none at the end. The colour 4294967295 is
    // above the signed 32-bit range and has to be read as unsigned.
    std::string chars;
    for (const char* c : {"72", "105"}) {
        chars += std::string(chars.empty() ? "" : ",") + R"({"char":)" + c +
                 R"(,"ffn":"Liberation Sans","fsize":12,"fcolor":4294967295,"bs":1,"bc":4278190080,"bb":2,"st":3,"ss":4,"sc":4278190335,"sb":5})";
    }
    // DamagedTitlesAreRefused searches this text for exact pieces such as "x":0.25, with its
    // comma. A change of spacing or values here makes those searches fail.
    return std::string(R"({"type":"editor","fragments":{"scale2":1.0,"chars":[)") + chars +
           R"(],"lineSpace":3,"charSpace":1,"align":2,"angle":0.0,)" + (withX ? R"("x":0.25,)" : "") +
           R"("y":0.25,"w":0.5,"h":0.5,"inFlter":1,"inFlterTime":500,"outFlter":12,"outFlterTime":700},"leftTimestamp":0,"rightTimestamp":4})";
}

std::string WriteTemplate(const ScratchDir& dir, const std::string& text) {
    const std::string path = dir / "template.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a title reads it.
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST(MarkAttributeTest, CutShortensTheAnimations) {
    struct Case {
        const char* name;
        int durationMs;
        int inMs, outMs;
        double endDelta;
        int result, inAfter, outAfter;
    };
    // Cut answers 2 when an animation had to be shortened and 1 when only the length changed. The
    // in-animation keeps its time first and the out-animation gets the rest: at 3000 ms, 2000
    // stays and 1000 is left. At 1500 ms the in-animation itself is cut to 1500 and the
    // out-animation to 0. At 4000 ms, 2000 + 2000 still fits exactly.
    const Case cases[] = {
        {"5 s to 3 s", 5000, 2000, 2000, -2.0, 2, 2000, 1000},
        {"5 s to 1.5 s", 5000, 2000, 2000, -3.5, 2, 1500, 0},
        {"5 s to 4 s", 5000, 2000, 2000, -1.0, 1, 2000, 2000},
        {"25 s to 21 s", 25000, 10000, 10000, -4.0, 1, 10000, 10000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TextEffectConfig config = Config(k.durationMs);
        MarkAttributeImpl title(nullptr, &config);
        title.setInFilter(1);
        title.setOutFilter(10);
        title.setInFilterTime(k.inMs);
        title.setOutFilterTime(k.outMs);
        // Confirms that the setters took the start values unchanged, so the numbers after the trim
        // show the effect of Cut alone.
        ASSERT_EQ(title.inFilterTime(), k.inMs);
        ASSERT_EQ(title.outFilterTime(), k.outMs);
        EXPECT_EQ(title.Cut(0.0, k.endDelta), k.result);
        EXPECT_EQ(title.inFilterTime(), k.inAfter);
        EXPECT_EQ(title.outFilterTime(), k.outAfter);
    }
}

TEST(MarkAttributeTest, AnimationTimesAndKinds) {
    struct Case {
        const char* name;
        int durationMs;
        int outBefore;
        int request;
        bool result;
        int inAfter, outAfter;
    };
    // The result tells whether the out-time had to give way, not whether the request was limited:
    // 15000 becomes 10000 and still answers false. When the out-time gives way, 10 ms stay free
    // between the two, unlike in Cut: 8000 - 7000 - 10 = 990. A request of 8000 would leave -10,
    // which is held at 0.
    const Case cases[] = {
        {"limited to 10 s", 30000, 0, 15000, false, 10000, 0},
        {"shortens the out-time", 8000, 2000, 7000, true, 7000, 990},
        {"out-time never below 0", 8000, 2000, 8000, true, 8000, 0},
        {"fits", 8000, 2000, 1000, false, 1000, 2000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TextEffectConfig config = Config(k.durationMs);
        MarkAttributeImpl title(nullptr, &config);
        title.setOutFilter(10);
        title.setOutFilterTime(k.outBefore);
        EXPECT_EQ(title.setInFilterTime(k.request), k.result);
        EXPECT_EQ(title.inFilterTime(), k.inAfter);
        EXPECT_EQ(title.outFilterTime(), k.outAfter);
        // The limit is the title's length but at most 10 s: 8000 for the 8 s title, 10000 for the
        // 30 s one.
        EXPECT_EQ(title.maxFilterTime(), std::min(k.durationMs, 10000));
    }

    const TextEffectConfig config = Config(4000);
    MarkAttributeImpl title(nullptr, &config);
    EXPECT_EQ(title.inFilter(), 0);
    EXPECT_EQ(title.outFilter(), 9);
    // Choosing a kind while the time is 0 fills in a time, here 2000 ms. A time that is already
    // set survives a change of kind, as 1000 does from 3 to 5, and kind 0 clears it.
    title.setInFilter(3);
    EXPECT_EQ(title.inFilterTime(), 2000);
    title.setInFilterTime(1000);
    title.setInFilter(5);
    EXPECT_EQ(title.inFilterTime(), 1000);
    title.setInFilter(0);
    EXPECT_EQ(title.inFilterTime(), 0);

    // Kind 0 has just cleared the in-time, so kind and time are both set again. The in-animation
    // now covers 0 to 1000 ms and the out-animation 3000 to 4000 ms.
    title.setInFilter(1);
    title.setInFilterTime(1000);
    title.setOutFilter(12);
    title.setOutFilterTime(1000);
    auto [kind, progress] = title.animationAt(500);
    EXPECT_EQ(kind, 1);
    EXPECT_FLOAT_EQ(progress, 0.5f);
    // The names from the structured binding are assigned again through std::tie. At 3900 ms the
    // out-animation has run 900 of its 1000 ms, hence 0.9; 2000 ms lies between the two animations
    // and gives kind 0.
    std::tie(kind, progress) = title.animationAt(3900);
    EXPECT_EQ(kind, 12);
    EXPECT_NEAR(progress, 0.9f, 1e-5);
    std::tie(kind, progress) = title.animationAt(2000);
    EXPECT_EQ(kind, 0);
}

TEST(MarkAttributeTest, ZoomDragKeepsTheBoxSizeAndZooms) {
    const TextEffectConfig config = Config(4000);
    MarkAttributeImpl title(nullptr, &config);
    title.setRect({0.1f, 0.2f, 0.3f, 0.1f});
    float sx = 0;
    float sy = 0;
    // The second argument is the phase of the drag: 0 begins, 1 moves, 2 ends.
    title.setZoomFrame({}, 2, &sx, &sy);  // an end without a begin does nothing
    EXPECT_FLOAT_EQ(sx, 1.0f);
    // The begin hands back a scale for each axis. The second equals the first times the box's
    // height over its width: 0.1 * 0.1 / 0.3 = 0.0333.
    title.setZoomFrame({}, 0, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 0.1f);
    EXPECT_NEAR(sy, 0.1f / 3.0f, 1e-7);
    title.setZoomFrame({}, 0, &sx, &sy);  // a second begin restarts the drag
    // The zoom follows the width: 0.6 / 0.3 = 2, although the height given is unchanged. The box
    // keeps its 0.3 by 0.1 size and moves to the centre of the dragged frame: x = 0.2 + 0.3 - 0.15
    // = 0.35. rect() gives the zoomed rectangle about the same centre, so its x is 0.5 - 0.3 =
    // 0.2.
    title.setZoomFrame({0.2f, 0.45f, 0.6f, 0.1f}, 1, &sx, &sy);
    EXPECT_FLOAT_EQ(title.zoom(), 2.0f);
    const SubtitleRect box = title.boxFrame();
    EXPECT_NEAR(box.x, 0.35f, 1e-6);
    EXPECT_NEAR(box.y, 0.45f, 1e-6);
    EXPECT_NEAR(box.width, 0.3f, 1e-6);
    EXPECT_NEAR(box.height, 0.1f, 1e-6);
    const SubtitleRect shown = title.rect();
    EXPECT_NEAR(shown.x, 0.2f, 1e-6);
    EXPECT_NEAR(shown.width, 0.6f, 1e-6);
    title.setZoomFrame({}, 2, &sx, &sy);
    title.setZoomFrame({0.0f, 0.0f, 0.9f, 0.9f}, 1, &sx, &sy);  // after the end: no change
    EXPECT_FLOAT_EQ(title.zoom(), 2.0f);
}

TEST(MarkAttributeTest, TemplateAndProjectJson) {
    ScratchDir dir;
    const TextEffectConfig config = Config(5000, WriteTemplate(dir, TemplateText()));
    MarkAttributeImpl title(nullptr, &config);
    ASSERT_TRUE(title.Init());
    ASSERT_NE(title.textView(), nullptr);
    EXPECT_EQ(title.textView()->text(), U"Hi");
    EXPECT_EQ(title.textView()->characters()[0].fontName(), "LiberationSans");  // family to PostScript name
    EXPECT_EQ(title.textView()->characters()[1].shadowType(), 3);
    EXPECT_EQ(title.textView()->defaultStyle().fontSize, 12);
    // The length comes from the template's timestamps, 4 - 0 seconds, and replaces the 5000 ms of
    // the config.
    EXPECT_EQ(title.GetDuration(), 4.0);
    EXPECT_EQ(title.inFilterTime(), 500);
    EXPECT_EQ(title.currentContent(), u"Hi");

    title.setAngle(12.5f);
    title.setRect({0.2f, 0.3f, 0.4f, 0.2f});
    title.setOutFilter(15);
    // Takes half a second off the start, leaving 3.5 s. The animations of 500 and 700 ms still
    // fit.
    title.Cut(0.5, 0.0);

    rapidjson::Document json;
    // A rapidjson value can use memory of the document's allocator, so this document is declared
    // before the saved value and outlives it.
    json.SetObject();
    rapidjson::Value saved = title.Serialization(json);
    // The length differs from the saved title's on purpose: the 3.5 s checked at the end can then
    // come only from the JSON.
    const TextEffectConfig other = Config(1000);
    MarkAttributeImpl copy(nullptr, &other);
    ASSERT_EQ(copy.Deserialization(saved), 0);
    TextView& a = *title.textView();
    TextView& b = *copy.textView();
    EXPECT_EQ(b.text(), a.text());
    for (int i = 0; i < a.characterCount(); ++i) {
        const StyledChar& x = a.characters()[i];
        const StyledChar& y = b.characters()[i];
        EXPECT_EQ(y.fontName(), x.fontName());
        EXPECT_EQ(y.fontSize(), x.fontSize());
        EXPECT_EQ(y.fillColor(), x.fillColor());
        EXPECT_EQ(y.borderSize(), x.borderSize());
        EXPECT_EQ(y.borderColor(), x.borderColor());
        EXPECT_EQ(y.borderBlur(), x.borderBlur());
        EXPECT_EQ(y.shadowType(), x.shadowType());
        EXPECT_EQ(y.shadowSize(), x.shadowSize());
        EXPECT_EQ(y.shadowColor(), x.shadowColor());
        EXPECT_EQ(y.shadowBlur(), x.shadowBlur());
    }
    EXPECT_EQ(b.lineSpace(), 3);
    EXPECT_EQ(b.charSpace(), 1);
    EXPECT_EQ(b.textAlign(), 2);
    EXPECT_FLOAT_EQ(b.angle(), 12.5f);
    const SubtitleRect boxA = title.boxFrame();
    const SubtitleRect boxB = copy.boxFrame();
    EXPECT_FLOAT_EQ(boxB.x, boxA.x);
    EXPECT_FLOAT_EQ(boxB.y, boxA.y);
    EXPECT_FLOAT_EQ(boxB.width, boxA.width);
    EXPECT_FLOAT_EQ(boxB.height, boxA.height);
    EXPECT_FLOAT_EQ(copy.zoom(), title.zoom());
    // In-kind 1 comes from the template and out-kind 15 from the edit above, so both loaded and
    // changed values are seen to survive.
    EXPECT_EQ(copy.inFilter(), 1);
    EXPECT_EQ(copy.inFilterTime(), title.inFilterTime());
    EXPECT_EQ(copy.outFilter(), 15);
    EXPECT_EQ(copy.outFilterTime(), title.outFilterTime());
    EXPECT_DOUBLE_EQ(copy.GetDuration(), 3.5);

    // Clone returns a raw pointer that the caller has to delete.
    std::unique_ptr<SubtitleAttributeBase> clone(title.Clone());
    EXPECT_EQ(clone->currentContent(), u"Hi");
}

TEST(MarkAttributeTest, DamagedTitlesAreRefused) {
    struct Case {
        const char* name;
        std::string from, to;
    };
    // Each case swaps one piece of a good title for a bad one. 1114112 is 0x110000, one past the
    // last Unicode code point, and 4000000000 does not fit a signed 32-bit int.
    const Case cases[] = {
        {"not an editor", R"("type":"editor")", R"("type":"text")"},
        {"no frame x", R"("x":0.25,)", ""},
        {"font size as text", R"("fsize":12)", R"("fsize":"12")"},
        {"code point past Unicode", R"("char":72)", R"("char":1114112)"},
        {"negative colour", R"("fcolor":4294967295)", R"("fcolor":-1)"},
        {"chars not an array", R"("chars":[)", R"("chars":{"a":[)"},
        {"angle missing", R"("angle":0.0,)", ""},
        {"times as text", R"("rightTimestamp":4)", R"("rightTimestamp":"4")"},
        {"huge font size", R"("fsize":12)", R"("fsize":4000000000)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string text = TemplateText();
        // find stops at the first match, so for the character fields only the 'H' is damaged. One
        // bad character is enough to refuse the whole title.
        const auto at = text.find(k.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, k.from.size(), k.to);
        rapidjson::Document document;
        if (!ParseJson(text, document).ok) {
            continue;  // the broken brace variant: the parser refuses it already
        }
        const TextEffectConfig config = Config(1000);
        MarkAttributeImpl title(nullptr, &config);
        EXPECT_EQ(title.Deserialization(document), -1);
    }
    // The same refusal through Init, which reports false both for a template without x and for a
    // file that does not exist.
    ScratchDir dir;
    const TextEffectConfig noX = Config(5000, WriteTemplate(dir, TemplateText(false)));
    EXPECT_FALSE(MarkAttributeImpl(nullptr, &noX).Init());
    const TextEffectConfig missing = Config(5000, dir / "none.json");
    EXPECT_FALSE(MarkAttributeImpl(nullptr, &missing).Init());
}

namespace {

class MarkAttributeGlTest : public GlFixture {
protected:
    // The renderer in the slot owns GL objects, so it is deleted before the base fixture takes the
    // context down. The title and the target were locals of the test body and are already gone by
    // now.
    void TearDown() override {
        if (current_) {
            delete slot_;
            slot_ = nullptr;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        GlFixture::TearDown();
    }
    // Null until a render fills it; deleting it while null does nothing.
    RendererPriv* slot_ = nullptr;
};

}  // namespace

TEST_F(MarkAttributeGlTest, RendersTheTemplateAndMapsPreviewPoints) {
    ScratchDir dir;
    const TextEffectConfig config = Config(5000, WriteTemplate(dir, TemplateText()));
    MarkAttributeImpl title(nullptr, &config);
    ASSERT_TRUE(title.Init());
    std::vector<int> caretEvents;
    std::vector<int> mouseEvents;
    {
        // The lock covers the setting of both callbacks. The braces release it before the title's
        // own methods are called again.
        auto lock = title.lock();
        title.textView()->setCursorChangedCallback([&](int caret) {
            // Runs after the attribute's lock is released: the attribute can be asked again.
            (void)title.currentContent();
            caretEvents.push_back(caret);
        });
        title.textView()->setMouseEventCallback([&](int phase, bool) { mouseEvents.push_back(phase); });
    }
    fwtest::TextGlTarget target(64, 36);
    // At 2000 ms neither animation runs: the in-animation ends at 500 and the out-animation starts
    // at 4000 - 700 = 3300.
    EXPECT_EQ(title.render(&slot_, static_cast<int>(target.id()), 2000, {64, 36, 128, 72}), 0);
    const auto pixels = target.read();
    int ink = 0;
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (fwtest::TextGlTarget::at(pixels, 64, x, y, 3) > 0) {
                ++ink;
                // The frame from 0.25 to 0.75 covers x 16 to 48 and y 9 to 27 in this target; one
                // pixel more is accepted on each side.
                EXPECT_TRUE(x >= 15 && x <= 49 && y >= 8 && y <= 28) << x << "," << y;
            }
        }
    }
    EXPECT_GT(ink, 5);
    // The text box is in canvas units, drawn at half scale.
    EXPECT_FLOAT_EQ(title.textView()->frame().width, 64.0f);
    EXPECT_FLOAT_EQ(title.textView()->scale(), 0.5f);

    EXPECT_TRUE(title.hitTest(0.25f, 0.25f));  // on the edge
    EXPECT_TRUE(title.hitTest(0.75f, 0.75f));
    EXPECT_FALSE(title.hitTest(0.2f, 0.5f));

    title.mouseDown(0.3f, 0.7f, false);  // not editing: only the event
    EXPECT_EQ(mouseEvents, std::vector<int>{0});
    EXPECT_TRUE(caretEvents.empty());
    title.setEditing(true);
    // y grows upwards here, so 0.74 lies just under the top edge at 0.75. Caret -1 stands before
    // the first character, which is why the inserted "A" lands in front of "Hi".
    title.mouseDown(0.26f, 0.74f, true);  // the top left of the box: before 'H'
    EXPECT_EQ(caretEvents, std::vector<int>{-1});
    title.insertText("A");
    EXPECT_EQ(title.currentContent(), u"AHi");

    float sx = 0;
    float sy = 0;
    title.setZoomFrame({}, 0, &sx, &sy);
    title.setZoomFrame({0.0f, 0.0f, 1.0f, 1.0f}, 1, &sx, &sy);  // zoom 2 about the centre
    title.setZoomFrame({}, 2, &sx, &sy);
    EXPECT_FLOAT_EQ(title.zoom(), 2.0f);
    EXPECT_TRUE(title.hitTest(0.1f, 0.5f));  // in the shown rectangle, outside the unzoomed box
}

// The start of the application: the system's fontconfig configuration with the font folders of the
// system, the scan of those folders, then a title drawn with one of their fonts. Nothing fontconfig
// took is left when the process ends (the leak check at exit sees it).
TEST_F(MarkAttributeGlTest, SystemFontScanAndATitleLeaveNothingAtExit) {
    ScratchDir dir;
    const std::vector<std::string> folders = SystemFontFolders();
    ASSERT_FALSE(folders.empty());
    SetupFontConfig(dir / "fc_temp", dir / "fc_cache", folders);
    ASSERT_TRUE(ScanFontDirectories(folders, nullptr));
    const TextEffectConfig config = Config(5000, WriteTemplate(dir, TemplateText()));
    MarkAttributeImpl title(nullptr, &config);
    ASSERT_TRUE(title.Init());
    fwtest::TextGlTarget target(64, 36);
    EXPECT_EQ(title.render(&slot_, static_cast<int>(target.id()), 2000, {64, 36, 128, 72}), 0);
    const auto pixels = target.read();
    int ink = 0;
    // Four bytes a pixel; starting at 3 looks at the alpha byte only.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        ink += pixels[i] > 0 ? 1 : 0;
    }
    EXPECT_GT(ink, 5) << "the title is drawn with a font of the system folders";
}

TEST_F(MarkAttributeGlTest, DrawsOnThePlayerThreadWhileTheMainThreadEdits) {
    ScratchDir dir;
    const TextEffectConfig config = Config(5000, WriteTemplate(dir, TemplateText()));
    MarkAttributeImpl title(nullptr, &config);
    ASSERT_TRUE(title.Init());
    int carets = 0;
    {
        auto lock = title.lock();
        title.textView()->setCursorChangedCallback([&](int) { ++carets; });
    }
    // The player thread makes a context of its own that shares with this one. This thread lets go
    // of its context while it edits and takes it back after the join.
    void* share = ShaderCompiler::instance().getShareContext();
    ShaderCompiler::instance().doneCurrent();
    std::atomic<bool> stop{false};
    std::atomic<int> drawn{0};
    std::thread player([&] {
        EglGLDevice device(share, true);
        if (!device.isReady()) {
            ADD_FAILURE() << "no second EGL context";
            // Any count from 20 up ends the wait loop on the main thread, which would otherwise
            // spin for ever after this early return.
            drawn.store(1000);
            return;
        }
        device.makeCurrent();
        {
            // The inner braces destroy the target while the player's context is still current,
            // before doneCurrent.
            fwtest::TextGlTarget target(64, 36);
            RendererPriv* slot = nullptr;
            for (int i = 0; i < 200 && !stop.load(); ++i) {
                // Steps of 40 ms wrap after 125 frames, so a full run of 200 passes through both
                // animations and the still part between them.
                title.render(&slot, static_cast<int>(target.id()), static_cast<std::uint64_t>(i * 40) % 5000,
                             {64, 36, 64, 36});
                ++drawn;
            }
            title.clearRenderer();  // its buffers go through the delete queue
            delete slot;
            glte::GLDeleteQueue::instance().flush();
        }
        device.doneCurrent();
    });
    title.setEditing(true);
    for (int i = 0; i < 300; ++i) {
        switch (i % 6) {
            case 0: title.insertText("ab\n"); break;
            case 1: title.mouseDown(0.3f, 0.6f, true); break;
            case 2: title.mouseDragged(0.7f, 0.4f, true); break;
            // True for i = 3, 15, 27 and false for i = 9, 21, 33, so both kinds of deletion take
            // turns.
            case 3: title.deleteText(i % 12 == 3); break;
            // i is even in this case, so the argument is only ever 0 or 2.
            case 4: title.moveCursor(i % 4); break;
            default: title.setRect({0.2f, 0.2f, 0.5f + 0.001f * static_cast<float>(i % 10), 0.5f}); break;
        }
        // Six times in the run the title is saved and loaded back into itself while the other
        // thread may be drawing it.
        if (i % 50 == 49) {
            rapidjson::Document json;
            json.SetObject();
            rapidjson::Value saved = title.Serialization(json);
            EXPECT_EQ(title.Deserialization(saved), 0);
        }
    }
    // The edits can finish before the player has drawn much, so this waits for 20 frames. The
    // player's own limit of 200 lies above that, so the wait ends.
    while (drawn.load() < 20) {
        std::this_thread::yield();
    }
    stop.store(true);
    // The thread uses the title and the counters by reference, so it has to end before they go out
    // of scope.
    player.join();
    ShaderCompiler::instance().makeCurrent();
    EXPECT_GT(carets, 0);
    EXPECT_GE(drawn.load(), 20);
}

// An undo puts a copy of the title back (CopyFrom): the next frame draws the title again with the
// player's existing render slot.
TEST_F(MarkAttributeGlTest, ATitleCopiedBackDrawsAgainInTheSameSlot) {
    ScratchDir dir;
    const TextEffectConfig config = Config(5000, WriteTemplate(dir, TemplateText()));
    MarkAttributeImpl title(nullptr, &config);
    ASSERT_TRUE(title.Init());
    fwtest::TextGlTarget target(64, 36);
    // Counts the pixels with any alpha, as a rough measure of what was drawn.
    auto ink = [&] {
        const auto pixels = target.read();
        int count = 0;
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 64; ++x) {
                count += fwtest::TextGlTarget::at(pixels, 64, x, y, 3) > 0 ? 1 : 0;
            }
        }
        return count;
    };
    // The target is cleared before each frame, or ink of the frame before would be counted too.
    target.clear();
    title.render(&slot_, static_cast<int>(target.id()), 2000, {64, 36, 128, 72});
    const int first = ink();
    ASSERT_GT(first, 5);
    std::unique_ptr<SubtitleAttributeBase> saved(title.Clone());
    title.insertText("x");
    target.clear();
    // Draws the changed text so that the slot has moved on from the first title; the copy put back
    // next must then replace what the slot last drew.
    title.render(&slot_, static_cast<int>(target.id()), 2000, {64, 36, 128, 72});
    title.CopyFrom(saved.get());
    target.clear();
    title.render(&slot_, static_cast<int>(target.id()), 2000, {64, 36, 128, 72});
    // A tenth of the first count is allowed as difference, in whole pixels: 57 allows 5.
    EXPECT_NEAR(ink(), first, first / 10) << "the restored title is drawn as before";
}
