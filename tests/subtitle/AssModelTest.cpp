/*
 * Checks the in-memory document: its lists of styles and dialogues, the handles through which
 * records are reached, the builders of tag text and the pixel holders. The list tests change a
 * small document and then read it back, expecting each record's index to equal its position after
 * inserting, removing and sorting. Handles count references to a shared record, so a change made
 * through one is seen through the others, while clone makes separate records. The last test turns
 * on a debug switch and has to turn it off again for the tests that run after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "subtitle/AssBitmap.h"
#include "subtitle/AssDocument.h"
#include "subtitle/AssFrame.h"

using namespace morvanta::ass;

namespace {

AssDialogue DialogueAt(std::int64_t startMs, const char16_t* text = u"") {
    AssDialogue dialogue = AssDialogue::create();
    dialogue.setStart(startMs);
    dialogue.setText(text);
    return dialogue;
}

// Reads the stored indices in list order, so a correctly renumbered list gives 0, 1, 2 and so on.
std::vector<int> Indices(const AssDocument& document) {
    std::vector<int> out;
    for (const AssDialogue& d : document.dialogues()) {
        out.push_back(d.index());
    }
    return out;
}

std::vector<std::u16string> Texts(const AssDocument& document) {
    std::vector<std::u16string> out;
    for (const AssDialogue& d : document.dialogues()) {
        out.push_back(d.Text());
    }
    return out;
}

}  // namespace

TEST(AssModelTest, DefaultStyleIsAddedOnceAndFoundInAnyCase) {
    AssDocument document = AssDocument::create(1920, 1080);
    EXPECT_EQ(document.defaultStyleIndex(), -1);
    document.ensureDefaultStyle();
    // The second call must find the style added by the first and leave the list at one entry.
    document.ensureDefaultStyle();
    ASSERT_EQ(document.styleCount(), 1);
    const AssStyle style = document.style(0);
    EXPECT_EQ(style.Name(), "Default");
    EXPECT_FLOAT_EQ(style.Fontsize(), 48.0f);
    EXPECT_EQ(style.Fontname(), "Arial");
    EXPECT_EQ(style.index(), 0);

    AssDocument upper = AssDocument::create(640, 360);
    AssStyle other = AssStyle::create();
    other.setName("Title");
    AssStyle shouting = AssStyle::create();
    shouting.setName("DEFAULT");
    upper.appendStyle(other);
    upper.appendStyle(shouting);
    // "Title" is at 0 and "DEFAULT" at 1, so a search that ignores case gives 1.
    // ensureDefaultStyle then has nothing to add and the count stays at 2.
    EXPECT_EQ(upper.defaultStyleIndex(), 1);
    upper.ensureDefaultStyle();
    EXPECT_EQ(upper.styleCount(), 2);
}

TEST(AssModelTest, InsertingAndRemovingRenumbersTheLists) {
    struct Case {
        int at;
        std::vector<std::u16string> texts;
    };
    // The list holds three entries before the insertion. Positions 0 and 1 push the later entries
    // back, while 7, past the end, and -1 both append.
    const Case cases[] = {
        {0, {u"new", u"a", u"b", u"c"}},
        {1, {u"a", u"new", u"b", u"c"}},
        {7, {u"a", u"b", u"c", u"new"}},
        {-1, {u"a", u"b", u"c", u"new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        AssDocument document = AssDocument::create(1920, 1080);
        for (const char16_t* text : {u"a", u"b", u"c"}) {
            document.appendDialogue(DialogueAt(0, text));
        }
        document.insertDialogue(DialogueAt(0, u"new"), c.at);
        EXPECT_EQ(Texts(document), c.texts);
        EXPECT_EQ(Indices(document), (std::vector<int>{0, 1, 2, 3}));
    }

    AssDocument document = AssDocument::create(1920, 1080);
    for (const char* name : {"s0", "s1", "s2", "s3"}) {
        AssStyle style = AssStyle::create();
        style.setName(name);
        document.appendStyle(style);
    }
    // Leaves s0, s2, s3 with the indices 0, 1, 2. The two calls after it are out of range and must
    // change nothing.
    document.removeStyle(1);
    document.removeStyle(9);
    document.removeStyle(-1);
    ASSERT_EQ(document.styleCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(document.style(i).index(), i);
    }
    EXPECT_EQ(document.style(1).Name(), "s2");
    // Position 3 was valid before the removal. Reading out of range gives a null handle, so
    // callers can test isNull instead of checking the range first.
    EXPECT_TRUE(document.style(3).isNull());
    EXPECT_TRUE(document.style(-1).isNull());

    // Replacing keeps the list; an index out of range changes nothing.
    AssDialogue replacement = DialogueAt(0, u"x");
    document.appendDialogue(DialogueAt(0, u"a"));
    EXPECT_TRUE(document.setDialogue(0, replacement));
    // The index was written into the record that the local handle shares with the list, so it can
    // be read here without asking the document.
    EXPECT_EQ(replacement.index(), 0);
    EXPECT_FALSE(document.setDialogue(5, DialogueAt(0, u"y")));
    EXPECT_EQ(Texts(document), std::vector<std::u16string>{u"x"});
}

TEST(AssModelTest, SortingOrdersByStartAndRenumbers) {
    AssDocument document = AssDocument::create(1920, 1080);
    for (std::int64_t start : {5000, 1000, 3000}) {
        document.appendDialogue(DialogueAt(start));
    }
    // The starts 5000, 1000, 3000 were given the indices 0, 1, 2 when appended. Sorting alone
    // would leave the indices reading 1, 2, 0, so the sort has to renumber as well.
    document.sortDialogues();
    std::vector<std::int64_t> starts;
    for (const AssDialogue& d : document.dialogues()) {
        starts.push_back(d.Start());
    }
    EXPECT_EQ(starts, (std::vector<std::int64_t>{1000, 3000, 5000}));
    EXPECT_EQ(Indices(document), (std::vector<int>{0, 1, 2}));
}

TEST(AssModelTest, HandlesShareRecordsAndClonesDoNot) {
    AssDocument document = AssDocument::create(1920, 1080);
    AssStyle style = AssStyle::create();
    style.setName("Shared");
    document.appendStyle(style);
    AssDialogue dialogue = DialogueAt(100, u"hello");
    dialogue.setStyle("Shared");
    document.appendDialogue(dialogue);
    // One reference is the local handle and the other is held by the document's list.
    EXPECT_EQ(dialogue.useCount(), 2);
    EXPECT_EQ(document.styleOfDialogue(0), style);
    dialogue.setStyle("shared");  // names match byte for byte
    // The style is looked up by the name stored in the dialogue at the moment of the call. Unlike
    // the search for the default style, this lookup heeds case, and a name without a match gives a
    // null handle.
    EXPECT_TRUE(document.styleOfDialogue(0).isNull());
    dialogue.setStyle("Shared");

    AssDocument copy = document.clone();
    // The clone's dialogue has the same content at this point, so the inequality shows that
    // handles compare by record and not by value.
    EXPECT_NE(copy.dialogue(0), dialogue);
    // The handle returned here is a temporary, yet the text is written to the copy's own record.
    // The original must keep "hello".
    copy.dialogue(0).setText(u"changed");
    copy.style(0).setName("Other");
    EXPECT_EQ(dialogue.Text(), u"hello");
    EXPECT_EQ(style.Name(), "Shared");
    EXPECT_EQ(copy.dialogue(0).index(), 0);
    EXPECT_EQ(copy.playSize(), (AssSize{1920, 1080}));

    AssDialogue alias = dialogue;
    EXPECT_EQ(alias, dialogue);
    // Drops only this handle's reference. The record lives on because dialogue and the document
    // still hold it.
    alias.reset();
    EXPECT_TRUE(alias.isNull());
    EXPECT_EQ(alias.useCount(), 0);
    EXPECT_FALSE(dialogue.isNull());

    dialogue.prependTextUtf8("{\\b1}");
    EXPECT_EQ(dialogue.Text(), u"{\\b1}hello");
}

TEST(AssModelTest, CopyingTheLookKeepsTheTransformUnlessAsked) {
    AssDocument document = AssDocument::create(1920, 1080);
    AssDialogue source = DialogueAt(0);
    AssDialogue keep = DialogueAt(0);
    document.appendDialogue(source);
    document.appendDialogue(keep);
    // A reference into the source's record, so the assignments below take effect without setting
    // anything back.
    DialogueExtra& look = source.extra();
    look.fontname = "LiberationSans-Bold";
    look.fillColor = 0xFF102030;
    look.animateType = 3;
    look.rotation = 45;
    look.scale = 150;
    look.posX = 0.25;
    look.posY = 0.75;
    // Only rotation and posX are changed, so scale and posY still have their initial 100 and 0.
    // This lets the checks tell "kept" from "copied" for all four transform values.
    keep.extra().rotation = 10;
    keep.extra().posX = 0.5;

    // With false, rotation, scale and position stay as they are in the receiving dialogue. The
    // font, the colour and the animation type count as look and are copied.
    document.copyExtraToOthers(source, false);
    EXPECT_EQ(keep.extra().fontname, "LiberationSans-Bold");
    EXPECT_EQ(keep.extra().fillColor, 0xFF102030u);
    EXPECT_EQ(keep.extra().animateType, 3);
    EXPECT_EQ(keep.extra().rotation, 10);
    EXPECT_EQ(keep.extra().scale, 100);
    EXPECT_EQ(keep.extra().posX, 0.5);
    EXPECT_EQ(keep.extra().posY, 0);

    keep.copyExtraFrom(source, true);
    EXPECT_EQ(keep.extra().rotation, 45);
    EXPECT_EQ(keep.extra().posY, 0.75);

    keep.extra().resetTransform();
    keep.extra().resetAppearance();
    EXPECT_EQ(keep.extra().fillColor, 0xFFFFFFFFu);
    EXPECT_EQ(keep.extra().fontname, "LiberationSans-Bold");  // not part of the appearance
    EXPECT_EQ(keep.extra().scale, 100);
}

TEST(AssModelTest, ColourAndFontTextBuilders) {
    // ASS colours store transparency, not opacity, and put blue first. Alpha 0x80 becomes 0xFF -
    // 0x80 = 0x7F, and red FF, green 00, blue 00 are written as 0000FF, giving &H7F0000FF.
    EXPECT_EQ(assColorString(0x80FF0000), "&H7F0000FF");
    EXPECT_EQ(colorTag(0x80FF0000), "{\\c&H7F0000FF&}");
    // The transparency is inverted in the same way but written last, and the colour stays in red,
    // green, blue order.
    EXPECT_EQ(hexColorRgbt(0x80FF0000), "FF00007F");
    EXPECT_EQ(assColorString(0xFFFFFFFF), "&H00FFFFFF");
    // Alpha is the last argument but lands in the top byte: 0x40 leads the result.
    EXPECT_EQ(packArgb(0x10, 0x20, 0x30, 0x40), 0x40102030u);
    EXPECT_EQ(withAlpha(packRgb(1, 2, 3), 7), 0x07010203u);

    EXPECT_EQ(fontTag("Arial", 0), "{\\fnArial}");
    // A null or empty name leaves out \fn, a size of 0 leaves out \fs, and with neither there is
    // no block at all. The size is written as a whole number, 24.4 as 24.
    EXPECT_EQ(fontTag(nullptr, 24.4f), "{\\fs24}");
    EXPECT_EQ(fontTag("", 0), "");
    EXPECT_EQ(fontTag("Arial", 30), "{\\fnArial\\fs30}");
    // An overlong name must not make the tag grow with it: for 300 characters the whole result is
    // 126 long.
    EXPECT_EQ(fontTag(std::string(300, 'x').c_str(), 12).size(), 126u);
}

TEST(AssModelTest, FramesAndBitmapsHoldTheirPixels) {
    AssFrame frame = AssFrame::create(4, 2);
    ASSERT_FALSE(frame.isNull());
    // Four pixels of four bytes make a row of 16, and two rows make the 32 bytes compared below.
    EXPECT_EQ(frame.bytesPerRow(), 16);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.constData(), frame.constData() + 32), std::vector<std::uint8_t>(32, 0));
    frame.fill(packRgb(0, 0, 255));
    for (int i = 0; i < 8; ++i) {
        // The bytes lie in memory as red, green, blue, alpha, so opaque blue reads 0, 0, 255, 255.
        EXPECT_EQ(std::vector<std::uint8_t>(frame.constData() + i * 4, frame.constData() + i * 4 + 4),
                  (std::vector<std::uint8_t>{0, 0, 255, 255}));
    }
    AssFrame shared = frame;
    shared.clear();
    // Byte 2 is the blue of the first pixel and was 255 after the fill. Reading 0 here shows that
    // both handles use one pixel buffer.
    EXPECT_EQ(frame.constData()[2], 0);
    EXPECT_TRUE(AssFrame::create(0, 5).isNull());

    AssBitmap bitmap(3, 4, 5, 2, 1, 0x11223300);
    EXPECT_EQ(bitmap.group(), 0);
    EXPECT_EQ(bitmap.bytesPerRow(), 5);
    // Moves by an offset and not to a position: x goes from 3 to 3 - 3 = 0 and y from 4 to 4 + 6 =
    // 10.
    bitmap.move(-3, 6);
    EXPECT_EQ(bitmap.x(), 0);
    EXPECT_EQ(bitmap.y(), 10);
    bitmap.fillOpaque();
    // Five columns by two rows at one byte each make ten bytes, so index 9 is the last one and the
    // fill reached the end.
    EXPECT_EQ(bitmap.data()[9], 255);
}

TEST(AssModelTest, ReleaseTracesAreWrittenOnlyWhenSwitchedOn) {
    ::testing::internal::CaptureStderr();
    AssDialogue::create().reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    setDebugTraces(true);
    AssDialogue dialogue = AssDialogue::create();
    AssDialogue copy = dialogue;
    char expected[64];
    // Built while the handle still holds the record, since its address can't be had from the
    // handle after the reset. Using %p here as well gives the pointer the platform's own form.
    std::snprintf(expected, sizeof expected, "~DialogueData %p\n", static_cast<void*>(dialogue.get()));
    ::testing::internal::CaptureStderr();
    dialogue.reset();
    const std::string afterFirst = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    copy.reset();
    const std::string afterLast = ::testing::internal::GetCapturedStderr();
    // Switched off before the checks, so that neither the handles destroyed later nor the
    // following tests write traces.
    setDebugTraces(false);
    EXPECT_EQ(afterFirst, "");  // a copy keeps the record alive
    EXPECT_EQ(afterLast, expected);
}
