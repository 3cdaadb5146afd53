/*
 * Takes subtitle attributes end to end: one is built from a file or package, drawn into a GL
 * target, edited through its property objects and drawn again, and two tests also save it to JSON
 * and reopen it. Document edits reach the picture once SubtitleMarkContentsDirty has been called,
 * since the next render then rebuilds the contents. Pictures are compared as raw pixels, while the
 * renderers stay in the fixture's two slots from one Render call to the next. The last test shares
 * its attributes between a drawing thread and an editing thread, so the order of context release,
 * thread start and join matters there.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "gl/EglGLDevice.h"
#include "gl/ISubtitleEntryPoints.h"
#include "gl/ShaderCompiler.h"
#include "resource/MediaFileResource.h"
#include "resource/SubtitleFileResource.h"
#include "subtitle/AssAttributeImpl.h"
#include "subtitle/AssExport.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/ISubDialogueProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/SubtitleAttribute.h"
#include "subtitle/SubtitleEntryFixtures.h"
#include "subtitle/TextDecoding.h"
#include "subtitle/subtitle_effect.h"
#include "text/GlyphCache.h"

using fwtest::Ink;
using fwtest::InkOf;
using fwtest::TextGlTarget;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The first pair is the size of the GL target that Render allocates. The second pair stays at
// 1920x1080 even when a test draws into a smaller target.
const SubtitleRenderSize kFullHd{kWidth, kHeight, kWidth, kHeight};

// Reads the subtitle file's first line and styles the dialogues through the script every rebuild:
// each dialogue lasts the clip (the script's argument) and gets its look's override tags.
const char* const kFormattingAnimation = R"LUA(
function init() return true end
function execute(n)
    local doc = document.get()
    for i = 0, doc:nb_dialog() - 1 do
        local d = doc:get_dialog(i)
        d:set_end(n)
        d:start_fmt()
        d:fmt_all()
        d:end_fmt()
    end
    return true
end
)LUA";

// Red-dominant pixels of an image.
int RedPixels(const Ink& ink) {
    int red = 0;
    // The image holds four bytes per pixel in RGBA order. The bound i + 3 keeps the alpha read
    // inside the buffer and makes an empty image count as 0.
    for (std::size_t i = 0; i + 3 < ink.image.size(); i += 4) {
        // Red has to beat green by more than 60, so white (255 against 255 + 60) is not counted
        // and pure red (255 against 0 + 60) is. The bytes are promoted to int, so the sum cannot
        // wrap. Blue is not looked at.
        if (ink.image[i + 3] > 0 && ink.image[i] > ink.image[i + 1] + 60) {
            ++red;
        }
    }
    return red;
}

class SubtitleEndToEndTest : public fwtest::SubtitleGlTest {
protected:
    Ink Render(ObjectAttribute* attribute, std::uint64_t timeMs, const SubtitleRenderSize& size = kFullHd) {
        // A fresh target for each call keeps ink of an earlier picture out of the result, which
        // the image comparisons in the tests depend on.
        TextGlTarget target(size.targetWidth, size.targetHeight);
        SubtitleRendering(&assSlot_, &titleSlot_, attribute, static_cast<int>(target.id()), timeMs, &size);
        return InkOf(target);
    }
};

}  // namespace

TEST_F(SubtitleEndToEndTest, SubtitleFileEditedThroughItsProperties) {
    ScratchDir dir;
    const std::string path = dir / "russian.srt";
    const std::string srt =
        "1\n00:00:01,000 --> 00:00:02,000\nПривет, как дела? Сегодня хорошая погода.\n\n"
        "2\n00:00:03,000 --> 00:00:04,500\nЭто проверка русского текста.\n";
    // The bytes begin with a UTF-8 byte order mark although the text after it is CP1251. The text
    // check further down therefore passes only if the loader does not take the mark at its word.
    ASSERT_TRUE(fwtest::WriteBytes(path, "\xEF\xBB\xBF" + fwtest::EncodeAs(srt, "CP1251")));
    MediaFileResource* media = CreateMediaFileResource(nullptr, path.c_str(), nullptr);
    ASSERT_NE(media, nullptr);
    // Declared before the attributes made from it, so that it outlives them: locals are destroyed
    // in reverse order.
    SubtitleFileResource resource(nullptr, media, nullptr);
    std::unique_ptr<ObjectAttribute> attribute(CreateSubtitleFileAttribute(&resource, resource.GetPath()));
    ASSERT_NE(attribute, nullptr);
    ASSERT_EQ(SubtitleGetPropertyType(attribute.get()), 1);

    // 1500 ms falls inside the first dialogue, which runs from 1000 to 2000 ms.
    const Ink before = Render(attribute.get(), 1500);
    ASSERT_GT(before.pixels, 0);
    // Rows count from the top, so a first row beyond 810 of 1080 means that all ink lies in the
    // bottom quarter.
    EXPECT_GT(before.firstRow, kHeight * 3 / 4);
    EXPECT_EQ(assSlot_->type, RendererPriv::Type::Ass);
    EXPECT_EQ(titleSlot_, nullptr);

    // The caller owns the property objects, both the document's and the dialogues', hence the
    // unique_ptr around each.
    std::unique_ptr<ISubDocumentProperty> document(SubtitleGetDocumentProperty(attribute.get()));
    ASSERT_EQ(document->nbDialog(), 2);
    std::unique_ptr<ISubDialogueProperty> first(document->getDialogProperty(0));
    EXPECT_EQ(morvanta::ass::Utf16ToUtf8(first->text()), "Привет, как дела? Сегодня хорошая погода.");
    first->setText(u"Edited: Доброе утро, мир и все, кто его читает!");
    first->setFillColor(0xFFFF0000u);
    EXPECT_TRUE(Render(attribute.get(), 1500).image == before.image);  // not rebuilt until marked dirty
    SubtitleMarkContentsDirty(attribute.get());
    const Ink edited = Render(attribute.get(), 1500);
    EXPECT_GT(edited.pixels, 0);
    EXPECT_TRUE(edited.image != before.image);

    // rapidjson values take their memory from a document's allocator, so json has to stay alive
    // until saved has been read back.
    rapidjson::Document json;
    json.SetObject();
    rapidjson::Value saved = attribute->Serialization(json);
    // The file on disk still holds the original lines, so whatever edits show up in this second
    // attribute must have come from the JSON.
    std::unique_ptr<ObjectAttribute> reopened(CreateSubtitleFileAttribute(&resource, resource.GetPath()));
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->Deserialization(saved), 0);
    EXPECT_TRUE(Render(reopened.get(), 1500).image == edited.image);

    // The edited document exported as ASS reads back with its times, text and style.
    const std::string exported = dir / "edited.ass";
    std::unique_ptr<ISubDocumentProperty> reopenedDocument(SubtitleGetDocumentProperty(reopened.get()));
    std::unique_ptr<ISubDialogueProperty> reopenedFirst(reopenedDocument->getDialogProperty(0));
    EXPECT_EQ(reopenedFirst->fillColor(), 0xFFFF0000u);
    // These casts are not checked at run time. They hold because the attribute came from
    // CreateSubtitleFileAttribute and draws through the ASS renderer.
    auto* holder = static_cast<SubtitleAttribute*>(reopened.get());
    ASSERT_TRUE(morvanta::ass::document_export(
        static_cast<AssAttributeImpl*>(holder->implementation())->document(), exported));
    const morvanta::ass::AssDocument read = morvanta::ass::AssDocument::fromFile(exported);
    ASSERT_TRUE(read);
    ASSERT_EQ(read.dialogueCount(), 2);
    // The times are whole hundredths of a second, the finest step an ASS timestamp can hold, so
    // they come back exactly: 00:00:01,000 is 1000 ms.
    EXPECT_EQ(read.dialogue(0).Start(), 1000);
    EXPECT_EQ(read.dialogue(0).End(), 2000);
    EXPECT_EQ(read.dialogue(1).Start(), 3000);
    // The comparison is with the first attribute's dialogue, so the text has survived both the
    // JSON round trip and the ASS export.
    EXPECT_EQ(read.dialogue(0).Text(), first->text());
    EXPECT_EQ(read.dialogue(0).Style(), first->styleName());
    EXPECT_EQ(read.styleOfDialogue(0).Name(), first->styleName());
}

TEST_F(SubtitleEndToEndTest, TextEffectPackageRunsItsScripts) {
    ScratchDir dir;
    fwtest::PackageSpec spec;
    spec.animation = kFormattingAnimation;
    // Becomes the scripts' argument n: init.lua creates "Hello" with this end time, and the
    // animation script sets it again on a rebuild.
    spec.initdurMs = 3000;
    const auto package = fwtest::MakePackage(dir, spec);
    std::unique_ptr<ObjectAttribute> attribute(CreateSubtitleAttribute(package.get(), package->GetConfig()));
    ASSERT_NE(attribute, nullptr);
    std::unique_ptr<ISubDocumentProperty> document(SubtitleGetDocumentProperty(attribute.get()));
    std::unique_ptr<ISubDialogueProperty> hello(document->getDialogProperty(0));
    hello->setPosX(0.5);
    hello->setPosY(0.5);
    hello->setFontsize(120.0f);
    SubtitleMarkContentsDirty(attribute.get());

    // Gives the baseline for the colour check: before the fill is changed, no pixel may count as
    // red.
    const Ink white = Render(attribute.get(), 1000);
    ASSERT_GT(white.pixels, 0);
    EXPECT_EQ(RedPixels(white), 0);
    EXPECT_EQ(hello->endTime(), 3000);

    hello->setFillColor(0xFFFF0000u);
    SubtitleMarkContentsDirty(attribute.get());
    const Ink red = Render(attribute.get(), 1000);
    EXPECT_GT(RedPixels(red), red.pixels / 2);

    // A trim changes the script's argument: the dialogue now ends with the shorter clip.
    ASSERT_TRUE(attribute->Cut(0.0, -1.0));
    // The new length reaches the dialogue when the scripts run again, so the contents need marking
    // before the render below.
    SubtitleMarkContentsDirty(attribute.get());
    (void)Render(attribute.get(), 1000);
    // The cut takes one second off the end: 3000 - 1000 = 2000 ms. The hello object was fetched
    // before the rebuilds and still reads the current value.
    EXPECT_EQ(hello->endTime(), 2000);
    EXPECT_EQ(Render(attribute.get(), 2500).pixels, 0);
}

TEST_F(SubtitleEndToEndTest, TitleTemplateEditedInThePreview) {
    ScratchDir dir;
    const auto package = fwtest::MakePackage(dir, fwtest::TitleSpec());
    std::unique_ptr<ObjectAttribute> attribute(CreateSubtitleAttribute(package.get(), package->GetConfig()));
    ASSERT_NE(attribute, nullptr);

    // The target is 480x270 while the second pair stays at full size, as for a reduced preview of
    // a 1920x1080 picture.
    const SubtitleRenderSize quarter{kWidth / 4, kHeight / 4, kWidth, kHeight};
    // At 2000 ms the title is at rest: its in-animation ends at 500 ms and its out-animation
    // starts at 5000 - 700 = 4300 ms.
    EXPECT_GT(Render(attribute.get(), 2000, quarter).pixels, 20);
    EXPECT_EQ(titleSlot_->type, RendererPriv::Type::Mark);

    std::unique_ptr<IMarkProperty> mark(SubtitleGetMarkProperty(attribute.get()));
    std::vector<int> carets;
    mark->setCursorPosCallback([&](int caret) { carets.push_back(caret); });
    SubtitleBeginEditing(attribute.get());
    // The template's box spans 0.25 to 0.75 on both axes, so this point lies 0.01 inside its top
    // left corner.
    const float topLeft[2] = {0.26f, 0.74f};  // before 'H' (points have y up)
    SubtitleMouseEvent(attribute.get(), 0, topLeft, true, false);
    SubtitleMouseEvent(attribute.get(), 2, topLeft, true, true);
    // The argument is UTF-8 and the content read back is UTF-16, so "é" goes in as two bytes but
    // counts as one character for the caret.
    SubtitleInsertText(attribute.get(), "Hé");
    EXPECT_EQ(SubtitleCurrentContent(attribute.get()), u"HéHi");
    ASSERT_FALSE(carets.empty());
    EXPECT_EQ(carets.back(), 1);  // after the two inserted characters (position of the last one)
    SubtitleEndEditing(attribute.get());

    rapidjson::Document json;
    json.SetObject();
    rapidjson::Value saved = attribute->Serialization(json);
    std::unique_ptr<ObjectAttribute> reopened(CreateSubtitleAttribute(package.get(), package->GetConfig()));
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->Deserialization(saved), 0);
    EXPECT_EQ(SubtitleCurrentContent(reopened.get()), u"HéHi");
    const SubtitleFrame a = SubtitleGetFrame(attribute.get());
    const SubtitleFrame b = SubtitleGetFrame(reopened.get());
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.width, b.width);
    EXPECT_TRUE(Render(attribute.get(), 2000, quarter).image == Render(reopened.get(), 2000, quarter).image);
}

TEST_F(SubtitleEndToEndTest, RenderThreadAndPropertyEditsDoNotOverlap) {
    ScratchDir fileDir;
    ScratchDir titleDir;
    ASSERT_TRUE(fwtest::WriteBytes(fileDir / "lines.srt", "1\n00:00:00,000 --> 00:00:09,000\nSome line\n"));
    MediaFileResource* media = CreateMediaFileResource(nullptr, (fileDir / "lines.srt").c_str(), nullptr);
    ASSERT_NE(media, nullptr);
    SubtitleFileResource resource(nullptr, media, nullptr);
    std::unique_ptr<ObjectAttribute> file(CreateSubtitleFileAttribute(&resource, resource.GetPath()));
    const auto package = fwtest::MakePackage(titleDir, fwtest::TitleSpec());
    std::unique_ptr<ObjectAttribute> title(CreateSubtitleAttribute(package.get(), package->GetConfig()));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(title, nullptr);

    // The share context is fetched first, then released from this thread. An EGL context can be
    // current on one thread at a time, and this one is bound here again after the join.
    void* share = ShaderCompiler::instance().getShareContext();
    ShaderCompiler::instance().doneCurrent();
    std::atomic<bool> stop{false};
    std::atomic<int> drawn{0};
    // The thread captures locals by reference, so nothing between here and join may leave the test
    // early. Destroying a std::thread that is still joinable ends the process, which rules out
    // ASSERT_ macros in that stretch.
    std::thread player([&] {
        EglGLDevice device(share, true);
        if (!device.isReady()) {
            ADD_FAILURE() << "no second EGL context";
            // Lets the main thread's wait for 20 passes end. Without it that loop would spin
            // forever when no context could be created.
            drawn.store(1000);
            return;
        }
        device.makeCurrent();
        {
            // The inner block makes the target's destructor run while this thread's context is
            // still current, before doneCurrent.
            TextGlTarget target(64, 36);
            // The thread keeps its own slots, because framebuffers and vertex arrays are not
            // shared between GL contexts. What is created here is also deleted here.
            RendererPriv* assSlot = nullptr;
            RendererPriv* titleSlot = nullptr;
            const SubtitleRenderSize size{64, 36, 640, 360};
            for (int i = 0; i < 400 && !stop.load(); ++i) {
                // Steps through the clip in jumps of 37 ms and wraps below 5000: pass 135 gives
                // 4995, pass 136 gives 5032 % 5000 = 32. Both attributes are thus drawn within
                // their duration.
                const auto t = static_cast<std::uint64_t>(i * 37 % 5000);
                SubtitleRendering(&assSlot, &titleSlot, file.get(), static_cast<int>(target.id()), t, &size);
                SubtitleRendering(&assSlot, &titleSlot, title.get(), static_cast<int>(target.id()), t, &size);
                ++drawn;
            }
            // The title outlives this thread, so its renderer is cleared before the slots are
            // deleted. The flush comes last, while a context is still current for the GL
            // deletions.
            SubtitleClearRenderer(title.get());
            delete assSlot;
            delete titleSlot;
            glte::GLDeleteQueue::instance().flush();
        }
        device.doneCurrent();
    });

    std::unique_ptr<ISubDocumentProperty> document(SubtitleGetDocumentProperty(file.get()));
    std::unique_ptr<ISubDialogueProperty> line(document->getDialogProperty(0));
    std::unique_ptr<IMarkProperty> mark(SubtitleGetMarkProperty(title.get()));
    // The preview's controls edit the title through the installed entry points meanwhile.
    const std::shared_ptr<ISubtitleEntryPoints> preview = ISubtitleEntryPoints::installed();
    for (int i = 0; i < 300; ++i) {
        line->setText(i % 2 == 0 ? u"Even line" : u"Odd line, a little longer");
        line->setFillColor(0xFF000000u | static_cast<std::uint32_t>(i));
        (void)line->text();
        document->setSize(1920, 1080);
        SubtitleMarkContentsDirty(file.get());
        // The value differs on each pass and stays opaque: at i = 256 the sum carries into the red
        // byte and gives 0xFF010000.
        mark->setTextColor(0xFF00FF00u + static_cast<std::uint32_t>(i));
        mark->setTextUtf8(i % 2 == 0 ? "Title" : "Another title");
        (void)mark->getTextSize();
        SubtitleSendRefresh(title.get());
        const auto step = static_cast<float>(i % 10) * 0.01f;
        // The frame and zoom calls run between phase 0 and phase 2 of a mouse gesture, and the
        // text calls between beginEditing and endEditing, so the player can draw in the middle of
        // either.
        preview->mouseEvent(title.get(), 0, 0.0f, 0.0f, 0, 1);
        preview->setFrame(title.get(), SubtitleFrame{0.2f + step, 0.3f, 0.5f, 0.4f, step * 100.0f});
        (void)preview->setZoomFrame(title.get(), SubtitleFrame{}, 0);
        (void)preview->setZoomFrame(title.get(), SubtitleFrame{0.2f, 0.3f, 0.5f + step, 0.4f, 0.0f}, 1);
        (void)preview->setZoomFrame(title.get(), SubtitleFrame{}, 2);
        preview->mouseEvent(title.get(), 2, 0.5f, 0.5f, 0, 1);
        preview->beginEditing(title.get());
        preview->mouseEvent(title.get(), 0, 0.45f, 0.5f, 1, 1);
        preview->insertText(title.get(), u"é\n");
        preview->moveCursor(title.get(), i % 4);
        preview->deleteText(title.get(), i % 2);
        preview->endEditing(title.get());
        (void)preview->getTitleFrame(title.get());
    }
    // The 300 edits may finish before the player has drawn much, so stop is held back until 20
    // passes are done. The player's limit of 400 passes lies above that, so the wait ends.
    while (drawn.load() < 20) {
        std::this_thread::yield();
    }
    stop.store(true);
    player.join();
    // The fixture's TearDown makes GL calls on this thread, so the context released before the
    // player started has to be current again.
    ShaderCompiler::instance().makeCurrent();
    EXPECT_GE(drawn.load(), 20);
}
