/*
 * Renders short scripts through libass and checks the images that come out. OneLine builds and
 * formats a document, document_format turns it into script text, and a renderer made from that
 * text is asked for the images at a given time. Images of a gradient fill have four bytes per
 * pixel and are told apart from the plain ones by that. Apart from pixels, the tests pin down when
 * a renderer may reuse its earlier result and how it reports this. The fixture font has to be
 * available, since sizes and ink are checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "subtitle/AssDocument.h"
#include "subtitle/AssExport.h"
#include "subtitle/AssRenderer.h"
#include "subtitle/DialogueFormat.h"

using namespace morvanta::ass;

namespace {

// Serves both as the script size in OneLine and as the size given to the renderers, so script
// units and frame pixels are the same.
constexpr AssSize kFrame{320, 180};

// A document of one dialogue "AB" (fixture font) in the middle of the frame, formatted as the
// editor formats it.
AssDocument OneLine(const std::string& text, void (*look)(DialogueExtra&)) {
    AssDocument doc = AssDocument::create(kFrame.width, kFrame.height);
    AssStyle style = AssStyle::create();
    style.setFontname("Liberation Sans");
    style.setFontsize(60);
    doc.appendStyle(style);
    AssDialogue line = AssDialogue::create();
    line.setStart(0);
    line.setEnd(5000);
    line.setTextUtf8(text);
    DialogueExtra& extra = line.extra();
    extra.fontname = "Liberation Sans";
    extra.fontsize = 60;
    extra.alignment = 5;
    extra.posX = 0.5;
    extra.posY = 0.5;
    look(extra);
    // Appending before formatting is fine because the document shares the record: the tags written
    // through extra afterwards are part of the returned document.
    doc.appendDialogue(line);
    extra.beginTags();
    formatAll(extra, kFrame.width, kFrame.height, 0);
    extra.endTags();
    return doc;
}

struct Pixel {
    int x = 0, y = 0;
    int r = 0, g = 0, b = 0, a = 0;
};

// The fully covered gradient pixels at the extreme left, right, top and bottom of the ink.
struct Extremes {
    Pixel left, right, top, bottom;
    int count = 0;
};

// Looks for positions in frame coordinates across all gradient images together, so the two glyphs
// of a line are judged as one shape. Without a matching pixel, count stays 0 and the extremes mean
// nothing, so check count first.
Extremes GradientExtremes(const AssImageList& images) {
    Extremes e;
    for (const auto& bitmap : images) {
        if (bitmap->bytesPerPixel() != 4) {
            continue;
        }
        for (int r = 0; r < bitmap->height(); ++r) {
            for (int c = 0; c < bitmap->width(); ++c) {
                const std::uint8_t* p = bitmap->data() + (static_cast<std::size_t>(r) * bitmap->width() + c) * 4;
                // Skips the antialiased rim, leaving only pixels with an alpha of 250 or more to
                // be judged by colour.
                if (p[3] < 250) {
                    continue;
                }
                const Pixel px{bitmap->x() + c, bitmap->y() + r, p[0], p[1], p[2], p[3]};
                // The first pixel found seeds all four extremes. The comparisons after it are
                // strict, so of several pixels at the same extreme the first one found is kept.
                if (e.count++ == 0) {
                    e.left = e.right = e.top = e.bottom = px;
                }
                if (px.x < e.left.x) e.left = px;
                if (px.x > e.right.x) e.right = px;
                if (px.y < e.top.y) e.top = px;
                if (px.y > e.bottom.y) e.bottom = px;
            }
        }
    }
    return e;
}

// The bounds leave slack because the outermost covered pixels lie a little inside the ends of the
// ramp. IsBlue below allows none, as it is meant for pixels that show the bare stop colour.
bool IsRedish(const Pixel& p) { return p.r > 180 && p.b < 75; }
bool IsBlueish(const Pixel& p) { return p.b > 180 && p.r < 75; }
bool IsBlue(const Pixel& p) { return p.b == 255 && p.r == 0 && p.g == 0; }

void Plain(DialogueExtra& extra) { extra.fillColor = 0xFFFF0000; }

TEST(AssRenderer, RendersOnlyWhileTheEventRunsAndReusesAnUnchangedList) {
    auto renderer = makeSimpleRenderData(kFrame, document_format(OneLine("AB", &Plain)), "");
    bool has = false;
    // A reference to the renderer's own list, not a copy, which is why comparing addresses further
    // down proves reuse.
    const AssImageList& first = renderer->render(1000, has);
    ASSERT_TRUE(has);
    ASSERT_FALSE(first.empty());
    const AssBitmap* firstBitmap = first.front().get();
    EXPECT_EQ(first.front()->color() >> 8, 0xFF0000u);  // libass RRGGBBAA
    EXPECT_EQ(renderer->buildCount(), 1u);

    const AssImageList& again = renderer->render(1000, has);
    EXPECT_TRUE(has);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.front().get(), firstBitmap);
    EXPECT_EQ(renderer->buildCount(), 1u);

    // The line ends at 5000, so nothing is showing at 6000. The list still holds the old images,
    // so a caller has to go by the flag and not by whether the list is empty.
    const AssImageList& after = renderer->render(6000, has);
    EXPECT_FALSE(has);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().get(), firstBitmap);

    // A new script is shown at the next render, even at the same time.
    renderer->setScript(kFrame, document_format(OneLine("ABC", &Plain)));
    renderer->render(1000, has);
    EXPECT_TRUE(has);
    // The count was 1 before the render at 6000, so that render built nothing and the new script
    // accounts for the second build.
    EXPECT_EQ(renderer->buildCount(), 2u);
}

TEST(AssRenderer, EmptyOrUnreadableScriptRendersNothing) {
    // Starts as true, so the render has to clear the flag itself even when there is no script to
    // draw.
    bool has = true;
    EXPECT_TRUE(makeSimpleRenderData(kFrame, std::string(), "")->render(0, has).empty());
    EXPECT_FALSE(has);
    has = true;
    EXPECT_TRUE(makeSimpleRenderData(kFrame, std::string("not a script"), "")->render(0, has).empty());
    EXPECT_FALSE(has);
    // A renderer made without a script shows the first script it is given.
    auto late = makeSimpleRenderData(kFrame, std::string(), "");
    late->setScript(kFrame, document_format(OneLine("AB", &Plain)));
    EXPECT_FALSE(late->render(1000, has).empty());
    EXPECT_TRUE(has);
}

struct GradientCase {
    int angle;
    const char* expect;  // which extremes carry which colour
};

class AssGradient : public ::testing::TestWithParam<GradientCase> {};

TEST_P(AssGradient, RampFollowsTheAngleAcrossBothGlyphs) {
    // Static because the lambda below can't capture but may use a static local. It is assigned on
    // a line of its own since an initializer would run only once, while this body runs for each
    // angle.
    static int angle = 0;
    angle = GetParam().angle;
    // The second H is bold, which makes libass return it as a separate image. A ramp restarted for
    // each glyph would fail the checks on the extremes.
    const AssDocument doc = OneLine("H{\\b1}H", [](DialogueExtra& extra) {
        extra.colorMode = 1;
        extra.gdtStartColor = 0xFFFF0000;
        extra.gdtStopColor = 0xFF0000FF;
        extra.gdtAngle = angle;
    });
    auto renderer = makeSimpleRenderData(kFrame, document_format(doc), "");
    bool has = false;
    const AssImageList& images = renderer->render(1000, has);
    ASSERT_TRUE(has);
    int gradientImages = 0;
    for (const auto& bitmap : images) {
        gradientImages += bitmap->bytesPerPixel() == 4 ? 1 : 0;
    }
    EXPECT_EQ(gradientImages, 2);  // the bold glyph is an image of its own: both share one ramp
    const Extremes e = GradientExtremes(images);
    ASSERT_GT(e.count, 0);
    const std::string expect = GetParam().expect;
    if (expect == "left-start") {
        EXPECT_TRUE(IsRedish(e.left)) << e.left.r << "," << e.left.b;
        EXPECT_TRUE(IsBlueish(e.right)) << e.right.r << "," << e.right.b;
    } else if (expect == "left-end") {
        EXPECT_TRUE(IsBlueish(e.left));
        EXPECT_TRUE(IsRedish(e.right));
    } else if (expect == "top-end") {
        EXPECT_TRUE(IsBlueish(e.top));
        EXPECT_TRUE(IsRedish(e.bottom));
    } else {
        // The "end-only" case: all four extremes must show the stop colour exactly, without any
        // blend.
        EXPECT_TRUE(IsBlue(e.left) && IsBlue(e.right) && IsBlue(e.top) && IsBlue(e.bottom));
    }
}

// At 0 the start colour is on the left and 180 swaps the sides. At 90 the start colour is at the
// bottom and the stop colour at the top.
INSTANTIATE_TEST_SUITE_P(Angles, AssGradient,
                         ::testing::Values(GradientCase{0, "left-start"}, GradientCase{180, "left-end"},
                                           GradientCase{90, "top-end"}, GradientCase{45, "end-only"}));

TEST(AssRenderer, OutlineAndShadowOfAGradientLineComeFirstAndStayPlain) {
    const AssDocument doc = OneLine("AB", [](DialogueExtra& extra) {
        extra.colorMode = 1;
        extra.gdtStartColor = 0xFFFF0000;
        extra.gdtStopColor = 0xFF0000FF;
        extra.borderEnabled = true;
        extra.borderSize = 2;
        extra.shadowEnabled = true;
        extra.shadowDist = 3;
    });
    auto renderer = makeSimpleRenderData(kFrame, document_format(doc), "");
    bool has = false;
    const AssImageList& images = renderer->render(1000, has);
    ASSERT_TRUE(has);
    bool seenGradient = false;
    bool seenOutline = false;
    bool seenShadow = false;
    // The order of the list is part of the check: once a four-byte image has been seen, no plain
    // one may follow. Among the plain images, group 1 is the outline and group 2 the shadow.
    for (const auto& bitmap : images) {
        if (bitmap->bytesPerPixel() == 4) {
            seenGradient = true;
            continue;
        }
        EXPECT_FALSE(seenGradient) << "a plain image after the gradient images";
        seenOutline = seenOutline || bitmap->group() == 1;
        seenShadow = seenShadow || bitmap->group() == 2;
    }
    // Without these flags, a list lacking one of the three kinds would pass the loop unnoticed.
    EXPECT_TRUE(seenGradient);
    EXPECT_TRUE(seenOutline);
    EXPECT_TRUE(seenShadow);
}

TEST(AssRenderer, GradientTagsAreReadAndTakenOut) {
    GradientTags tags;
    // Only the gradient tags disappear; \b1 and \i1 stay where they were. The colours are written
    // with alpha last and stored with alpha first, so 10203040 becomes 0x40102030 and 506070FF
    // becomes 0xFF506070.
    EXPECT_EQ(stripGradientTags("{\\b1\\did2\\dsc&H10203040&\\dec&H506070FF&\\dga90}A{\\i1}", tags), "{\\b1}A{\\i1}");
    EXPECT_EQ(tags.group, 2);
    EXPECT_EQ(tags.angle, 90);
    EXPECT_EQ(tags.start, 0x40102030u);
    EXPECT_EQ(tags.end, 0xFF506070u);
    // Outside override blocks the text is left alone; a bad colour is all ones.
    GradientTags other;
    // The \did1 before the brace is ordinary text, so it stays and the group remains 0. The
    // four-digit colour is still taken out of the block, which leaves an empty pair of braces.
    EXPECT_EQ(stripGradientTags("\\did1 {\\dsc&H1020&}", other), "\\did1 {}");
    EXPECT_EQ(other.group, 0);
    EXPECT_EQ(other.start, 0xFFFFFFFFu);
}

TEST(AssRenderer, MeasureUsesTheLargeFrameForATinySizeAndZerosForNoText) {
    const AssDialogue line = AssDialogue::create();
    AssStyle style = AssStyle::create();
    style.setFontname("Liberation Sans");
    style.setFontsize(40);
    // A frame of 0 by 0 is no error: the measurement must equal the one made with 7680 by 4320.
    const TextBox tiny = measureTextBox(style, line, "{\\an7\\pos(0,0)}Hello", {0, 0}, "");
    const TextBox large = measureTextBox(style, line, "{\\an7\\pos(0,0)}Hello", {7680, 4320}, "");
    EXPECT_GT(tiny.width, 40);
    EXPECT_GT(tiny.height, 10);
    EXPECT_EQ(tiny, large);
    EXPECT_EQ(measureTextBox(style, line, "", {1920, 1080}, ""), TextBox{});
    // Null handles for the style and the dialogue are accepted here, and a text of tags alone
    // measures the same as an empty one.
    EXPECT_EQ(measureTextBox(AssStyle(), AssDialogue(), "{\\an7\\pos(0,0)}", {1920, 1080}, ""), TextBox{});
}

TEST(AssRenderer, OldRendererComposesTheInkIntoOneFrame) {
    auto renderer = makeSimpleRenderOldData(kFrame, document_format(OneLine("AB", &Plain)), "");
    bool has = false;
    bool redrawn = false;
    const AssFrame& frame = renderer->render(1000, has, redrawn);
    ASSERT_TRUE(has);
    EXPECT_TRUE(redrawn);
    ASSERT_FALSE(frame.isNull());
    // The frame covers the ink and not the whole picture, so it must be narrower than 320 pixels.
    EXPECT_LT(frame.width(), kFrame.width);
    int opaqueRed = 0;
    for (int i = 0; i < frame.width() * frame.height(); ++i) {
        const std::uint8_t* p = frame.constData() + static_cast<std::size_t>(i) * 4;
        opaqueRed += (p[3] == 255 && p[0] == 255 && p[1] == 0 && p[2] == 0) ? 1 : 0;
    }
    // Only a lower bound, so the test does not depend on the exact shape of the glyphs.
    EXPECT_GT(opaqueRed, 50);
    renderer->render(1000, has, redrawn);
    EXPECT_TRUE(has);
    // The same time again needs no new drawing. The two flags are separate: the text is still
    // visible, but the frame from the last call can be kept.
    EXPECT_FALSE(redrawn);
}

}  // namespace
