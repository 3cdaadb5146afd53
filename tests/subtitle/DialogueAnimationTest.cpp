/*
 * Checks the override tags that an animation adds to a formatted dialogue. Prepare builds a
 * document with one line, runs formatAll and keeps the tag text as it stands;
 * dialogue_animation_apply then appends to that same text, and the tests look at what was added.
 * Kinds whose tags follow from the settings alone are compared with fixed strings. Those that move
 * the text depend on its measured size, so their expected tags are made from a box measured in the
 * same run.
 */
#include <gtest/gtest.h>

#include <string>

#include "subtitle/AssDocument.h"
#include "subtitle/DialogueAnimation.h"
#include "subtitle/DialogueFormat.h"

using namespace morvanta::ass;

namespace {

// A 200 x 50 px box drawn as a vector shape, so the measured width is exact.
const char* const kBox200 = "{\\p1}m 0 0 l 200 0 200 50 0 50";

// The line is a handle to the same record that the document holds, so changes made through either
// are seen by both.
struct Animated {
    AssDocument doc;
    AssDialogue line;
    std::string before;  // fmtText after formatAll
};

// A scale of 0 stands for a choice by type, 150 for the scaling animations and 100 for the others.
// The line runs from 1000 to 6000, so it lasts 5000 ms, and delay and time count from its start.
Animated Prepare(int type, int alignment, const std::string& text, int delay = 0, int time = 800,
                 double scale = 0) {
    Animated a;
    a.doc = AssDocument::create(1920, 1080);
    AssStyle style = AssStyle::create();
    style.setFontname("Liberation Sans");
    // No outline and no shadow, so that neither widens the measured box.
    style.setOutline(0);
    style.setShadow(0);
    a.doc.appendStyle(style);
    a.line = AssDialogue::create();
    a.line.setStart(1000);
    a.line.setEnd(6000);
    a.line.setTextUtf8(text);
    DialogueExtra& e = a.line.extra();
    e.fontname = "Liberation Sans";
    e.fontsize = 40;
    e.alignment = alignment;
    // In the 1920 by 1080 frame this puts the anchor at 0.5 * 1920 = 960 and 0.75 * 1080 = 810,
    // the numbers found in the expected \move tags.
    e.posX = 0.5;
    e.posY = 0.75;
    e.scale = scale > 0 ? scale : dialogue_animation_scales(type) ? 150 : 100;  // the scaling animations end at the scale
    e.animateType = type;
    e.animateDelay = delay;
    e.animateTime = time;
    a.doc.appendDialogue(a.line);
    e.beginTags();
    formatAll(e, 1920, 1080, 0);
    a.before = e.fmtText;
    return a;
}

// The tags the animation appended.
std::string Appended(int type, int alignment, const std::string& text, int delay = 0, int time = 800) {
    Animated a = Prepare(type, alignment, text, delay, time);
    dialogue_animation_apply(a.line, a.doc);
    const std::string& after = a.line.extra().fmtText;
    // The animation may only append. Cutting off the old length below gives the new tags only
    // while the text still begins with the old ones.
    EXPECT_EQ(after.compare(0, a.before.size(), a.before), 0) << "the tags before were changed";
    return after.substr(a.before.size());
}

struct AnimationCase {
    const char* what;
    int type;
    int alignment;
    int delay;
    int time;
    const char* expect;
};

class AnimationTags : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(AnimationTags, AppendTheTagsOfTheirKind) {
    const AnimationCase& c = GetParam();
    EXPECT_EQ(Appended(c.type, c.alignment, kBox200, c.delay, c.time), c.expect) << c.what;
}

// The line lasts 5000 ms. A fade out with delay 4200 and time 800 ends exactly with it, so the
// short \fad is enough. With delay 0 the text is gone at 800 and has to stay hidden until 5000,
// which takes the long \fade. The flash splits its 1000 ms into three whole steps of 333: 100,
// 433, 766, 1099. The flip runs from 50 to 50 + 800 = 850. Unknown and negative types add nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationTags,
    ::testing::Values(
        AnimationCase{"fade out ending with the line", 14, 2, 4200, 800, "\\fad(0, 800)"},
        AnimationCase{"fade out earlier", 14, 2, 0, 800, "\\fade(0, 255, 255, 0, 800, 5000, 5001)"},
        AnimationCase{"fade in at once", 13, 2, 0, 300, "\\fad(300, 0)"},
        AnimationCase{"flash", 15, 2, 100, 1000, "\\fade(255, 0, 255, 100, 433, 766, 1099)"},
        AnimationCase{"zoom in", 16, 2, 0, 800, "\\fscx0\\fscy0\\t(0, 800,\\fscx150\\fscy150)"},
        AnimationCase{"rotate in", 17, 2, 0, 800, "\\fscx0\\fscy0\\t(0,800,\\fscx150\\fscy150\\frz720)"},
        AnimationCase{"flip in", 18, 2, 50, 800, "\\frx90\\t(50,850,\\frx0)"},
        AnimationCase{"none", 0, 2, 0, 800, ""},
        AnimationCase{"unknown", 19, 2, 0, 800, ""},
        AnimationCase{"negative", -1, 2, 0, 800, ""}));

// The moving animations depend on the measured box (libass pads its bitmaps, so a 200 px drawing
// measures a little wider): the expected tags are made from the box the same run measures.
struct MoveCase {
    const char* what;
    int type;
    int alignment;
    std::string (*expect)(const TextBox& box);
};

std::string N(int value) { return std::to_string(value); }

TEST(DialogueAnimation, MovesStartOrEndOutsideTheFrameByTheTextsSize) {
    // The outer coordinate depends on which point of the box is anchored. Centred text must start
    // half its width beyond 1920, left-aligned text must end a full width below 0, and
    // right-aligned text is already outside with its anchor at 0. Middle-row text likewise ends
    // half its height below 1080.
    const MoveCase cases[] = {
        {"right roll, centred", 1, 2,
         [](const TextBox& b) { return "\\move(" + N(1920 + b.width / 2) + ",810,960,810,0, 800)"; }},
        {"left roll, right aligned", 2, 3, [](const TextBox&) { return std::string("\\move(0,810,960,810,0, 800)"); }},
        {"left out, left aligned", 4, 1,
         [](const TextBox& b) { return "\\move(960,810," + N(-b.width) + ",810,0, 800)"; }},
        {"left out, right aligned", 4, 3, [](const TextBox&) { return std::string("\\move(960,810,0,810,0, 800)"); }},
        {"up roll, bottom row", 5, 2,
         [](const TextBox& b) { return "\\move(960," + N(-b.height) + ",960,810,0,800)"; }},
        {"down out, middle row", 8, 5,
         [](const TextBox& b) { return "\\move(960,810,960," + N(1080 + b.height / 2) + ",0,800)"; }},
        {"clip from the left", 10, 7,
         [](const TextBox& b) {
             // The clip rectangle stays at the text's final place while the text slides in from
             // one width further left, so it appears from behind an edge.
             return "\\clip(" + N(b.x) + "," + N(b.y) + "," + N(b.x + b.width) + "," + N(b.y + b.height) +
                    ")\\move(" + N(960 - b.width) + ",810,960,810,0,800)";
         }},
    };
    for (const MoveCase& c : cases) {
        // Prepared anew for each case, because applying an animation adds to the line's tags.
        Animated a = Prepare(c.type, c.alignment, kBox200);
        const TextBox box = dialogue_text_box(a.line, a.doc);
        // The expected tags come from this box, so a wrong measurement could make both sides
        // agree. The range rules that out, with some room for the padding.
        ASSERT_GE(box.width, 200) << c.what;
        ASSERT_LE(box.width, 210) << c.what;
        dialogue_animation_apply(a.line, a.doc);
        EXPECT_EQ(a.line.extra().fmtText.substr(a.before.size()), c.expect(box)) << c.what;
    }
}

TEST(DialogueAnimation, TextThatRendersNothingGetsNoMovement) {
    EXPECT_EQ(Appended(1, 2, ""), "");
    EXPECT_EQ(Appended(9, 2, "   "), "");
    // A plain-text line still moves, from beyond the right edge.
    const std::string tags = Appended(1, 2, "Hello");
    ASSERT_EQ(tags.rfind("\\move(", 0), 0u) << tags;
    // The number starts after the six characters of "\move(", and stoi stops at the comma behind
    // it.
    EXPECT_GT(std::stoi(tags.substr(6)), 1920);
}

TEST(DialogueAnimation, TableAndFormatterAgree) {
    EXPECT_EQ(dialogue_animation_count(), 19);
    EXPECT_STREQ(dialogue_animation_name(14), "Fade Out");
    // Types count from 0 but the picture names from 1, so type 18, the last of 19, has 019.
    EXPECT_STREQ(dialogue_animation_gif(18), "preset_animate_019.gif");
    EXPECT_EQ(dialogue_animation_name(19), nullptr);
    EXPECT_EQ(dialogue_animation_gif(-1), nullptr);
    for (int i = 0; i < dialogue_animation_count(); ++i) {
        // A scale of 150 for every type, so formatAll has a reason to write \fscx wherever the
        // animation does not do so itself.
        Animated a = Prepare(i, 2, "A", 0, 800, 150);
        // The formatter must leave \pos to the moving kinds, which place the line with \move, and
        // \fscx to the scaling kinds. A new animation has to be flagged correctly or these tags
        // are missing or doubled.
        EXPECT_EQ(a.before.find("\\pos(") == std::string::npos, dialogue_animation_moves(i)) << i;
        EXPECT_EQ(a.before.find("\\fscx") == std::string::npos, dialogue_animation_scales(i)) << i;
    }
}

TEST(DialogueAnimation, TextBoxIsPlacedAtTheDialoguesPosition) {
    // A moving animation, so formatAll wrote no \pos of its own.
    Animated a = Prepare(1, 7, kBox200);
    const TextBox box = dialogue_text_box(a.line, a.doc);
    // The drawing's top-left corner is the dialogue's anchor (the top-left one for alignment 7).
    EXPECT_EQ(box.x, 960);
    EXPECT_EQ(box.y, 810);
    EXPECT_GE(box.width, 200);
    EXPECT_GE(box.height, 50);
}

}  // namespace
