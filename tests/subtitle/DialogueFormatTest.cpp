/*
 * Fills DialogueExtra values, has formatAll write them as subtitle override tags and compares the
 * text with what is expected. Most cases go through one helper that puts formatAll between
 * beginTags and endTags. The position test calls formatAll directly, because it also reads the
 * pixel coordinate stored back in the object. The default look is compared as a whole string,
 * which fixes the order of the tags, while the other cases look only for the pieces they are
 * about.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "subtitle/DialogueFormat.h"

using namespace morvanta::ass;

namespace {

// The change runs before beginTags, so the formatter sees finished fields. The index reaches the
// \did tag of gradient text as index + 1, while plain fills write \did0.
std::string Formatted(const std::function<void(DialogueExtra&)>& change, int index = 0) {
    DialogueExtra extra;
    change(extra);
    extra.beginTags();
    formatAll(extra, 1920, 1080, index);
    extra.endTags();
    return extra.fmtText;
}

bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

}  // namespace

TEST(DialogueFormatTest, DefaultsGiveTheBaseBlock) {
    EXPECT_EQ(Formatted([](DialogueExtra&) {}), "{\\fs12\\an2\\pos(0,0)\\did0\\c&HFFFFFF&\\1a&H00&\\bord0\\shad0}");
    DialogueExtra empty;
    empty.beginTags();
    empty.endTags();
    EXPECT_EQ(empty.fmtText, "");
}

TEST(DialogueFormatTest, PositionIsClampedAndStoredInPixels) {
    struct Case {
        double x, y;
        const char* pos;
        double pixelX;
    };
    // Fractions are multiplied by the frame size: 0.5 of 1920 is 960 and 0.25 of 1080 is 270.
    // Values outside 0 to 1 stop at the edge, so 1.7 gives 1920.
    for (const Case& c : {Case{0.5, 0.25, "\\pos(960,270)", 960}, Case{1.7, 0, "\\pos(1920,0)", 1920},
                          Case{-0.3, 1, "\\pos(0,1080)", 0}, Case{0.3333, 0.5, "\\pos(640,540)", 639.936}}) {
        SCOPED_TRACE(c.pos);
        DialogueExtra extra;
        extra.posX = c.x;
        extra.posY = c.y;
        formatAll(extra, 1920, 1080, 0);
        EXPECT_TRUE(Contains(extra.fmtText, c.pos)) << extra.fmtText;
        // The tag holds a rounded number but the field keeps the fraction: 0.3333 * 1920 is
        // 639.936, written as 640. The tolerance is tight enough to reject a stored 640.
        EXPECT_NEAR(extra.pixelX, c.pixelX, 1e-6);
    }
    // Moving animations place the text themselves.
    const std::string moving = Formatted([](DialogueExtra& e) { e.animateType = 5; });
    EXPECT_FALSE(Contains(moving, "\\pos"));
}

TEST(DialogueFormatTest, LookFieldsBecomeTheirTags) {
    struct Case {
        const char* name;
        std::function<void(DialogueExtra&)> change;
        const char* present;
        const char* absent;
    };
    const Case cases[] = {
        {"scale just off 100", [](DialogueExtra& e) { e.scale = 100.001; }, "", "\\fscx"},
        {"scale truncates", [](DialogueExtra& e) { e.scale = 150.9; }, "\\fscx150\\fscy150", ""},
        {"scale with animation 16", [](DialogueExtra& e) { e.scale = 150.9; e.animateType = 16; }, "", "\\fscx"},
        {"border", [](DialogueExtra& e) {
             // Colours go in as ARGB and come out in blue, green, red order. Alpha tags are
             // inverted, 00 being opaque, so an opacity of 50 gives 127.5, cut to 127, or 7F.
             e.borderEnabled = true; e.borderSize = 3; e.borderColor = 0xFF000000; e.borderOpacity = 50;
             e.borderBlur = 2; }, "\\3c&H000000&\\3a&H7F&\\bord3\\blur2", ""},
        {"border of size 0", [](DialogueExtra& e) { e.borderEnabled = true; e.borderSize = 0; }, "\\bord0", "\\3c"},
        {"shadow down right", [](DialogueExtra& e) {
             // Distance is multiplied by a direction taken from the type: 8 gives +5 on both axes
             // here, 0 gives minus the distance and 4 gives zero.
             e.shadowEnabled = true; e.shadowType = 8; e.shadowDist = 5; e.shadowColor = 0xFFFF0000; },
         "\\4c&H0000FF&\\4a&H00&\\xshad5\\yshad5", "\\shad0"},
        {"shadow up left", [](DialogueExtra& e) { e.shadowEnabled = true; e.shadowType = 0; e.shadowDist = 4; },
         "\\xshad-4\\yshad-4", ""},
        {"shadow none", [](DialogueExtra& e) { e.shadowEnabled = true; e.shadowType = 4; }, "\\xshad0\\yshad0", ""},
        {"gradient", [](DialogueExtra& e) {
             // Gradient colours carry their inverted alpha as the last byte, so opaque white is
             // FFFFFF00. The plain \c tag must be missing.
             e.colorMode = 1; e.gdtStartColor = 0xFFFFFFFF; e.gdtStopColor = 0xFF000000; e.gdtAngle = 90; },
         "\\did3\\dsc&HFFFFFF00&\\dec&H00000000&\\dga90\\1a&H00&", "\\c&H"},
        {"half-opaque fill", [](DialogueExtra& e) { e.fillColor = 0xFF102030; e.fillOpacity = 50; },
         "\\did0\\c&H302010&\\1a&H7F&", ""},
        {"bold, italic, underline", [](DialogueExtra& e) { e.bold = 700; e.italic = true; e.underline = true; },
         "{\\b700\\i1\\fs12\\u1\\an2", ""},
        {"spacing and rotation", [](DialogueExtra& e) { e.textSpace = 1.5; e.rotation = -12.25; },
         "\\fsp1.5\\frz-12.25", ""},
        {"no size, no alignment", [](DialogueExtra& e) { e.fontsize = 0; e.alignment = 0; }, "{\\pos", "\\an"},
        {"unknown font", [](DialogueExtra& e) { e.fontname = "NoSuchFont-Bold"; }, "{\\fnNoSuchFont-Bold\\fs12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An index other than 0 shows that it is used: the gradient row expects \did3.
        const std::string text = Formatted(c.change, 2);
        if (*c.present != '\0') {
            EXPECT_TRUE(Contains(text, c.present)) << text;
        }
        // An empty piece is found in any text, so without this guard a row that names no absent
        // tag would fail.
        if (*c.absent != '\0') {
            EXPECT_FALSE(Contains(text, c.absent)) << text;
        }
    }
}

TEST(DialogueFormatTest, LocalFontsAreWrittenByFamilyWithTheirWeight) {
    // The process font database is built over the fixture fonts (SubtitleTestMain.cpp).
    struct Case {
        const char* psName;
        const char* tags;
    };
    // The PostScript name is looked up and replaced by family, weight and slant, even though the
    // case sets neither bold nor italic. A name that isn't found, as in the test above, is written
    // unchanged and without a weight.
    for (const Case& c : {Case{"LiberationSans-Bold", "{\\fnLiberation Sans\\b700\\fs12"},
                          Case{"LiberationSans-Italic", "{\\fnLiberation Sans\\b400\\i1\\fs12"},
                          Case{"DemoSans-Bold", "{\\fnDemo Sans\\b700\\fs12"}}) {
        SCOPED_TRACE(c.psName);
        const std::string text = Formatted([&c](DialogueExtra& e) { e.fontname = c.psName; });
        EXPECT_TRUE(text.starts_with(c.tags)) << text;
    }
}
