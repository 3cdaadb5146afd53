/*
 * Edits titles and subtitle dialogues through their property objects and checks that each write
 * arrives in the text box or document record behind them. One fixture writes a small ASS file,
 * imports it and takes the document property from the resulting attribute; the other builds a
 * title package and takes its mark property. The tests then read back through the same object, a
 * fresh one or the underlying document, which shows whether an object holds a copy or a view. The
 * preset tests work on a list shared by the whole process, so they clear it before use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "resource/MediaFileResource.h"
#include "resource/SubtitleFileResource.h"
#include "subtitle/AssAttributeImpl.h"
#include "subtitle/DialogueAnimation.h"
#include "subtitle/DialoguePresetAccess.h"
#include "subtitle/DialoguePresets.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/ISubDialogueProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/ISubStyleProperty.h"
#include "subtitle/SubDocumentProperty.h"
#include "subtitle/SubtitleAttribute.h"
#include "subtitle/SubtitleEntryFixtures.h"
#include "subtitle/subtitle_effect.h"

using morvanta::ass::AssDialogue;
using morvanta::ass::AssDocument;
using morvanta::ass::AssStyle;

namespace {

// Three dialogues over the styles "Title" and "DEFAULT"; the third names a style that is missing.
const char* const kAss =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
    "Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Title,Serif "
    "Face,40,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,2,10,10,10,1\n"
    "Style: DEFAULT,Sans "
    "Face,30,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,2,10,10,10,1\n"
    "\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Title,,0,0,0,,One\n"
    "Dialogue: 0,0:00:02.00,0:00:03.00,title,,0,0,0,,Two\n"
    "Dialogue: 0,0:00:03.00,0:00:04.00,Missing,,0,0,0,,Three\n";

// A subtitle file attribute over kAss with its document property.
struct AssFixture {
    // Each step needs the result of the one before: file, media resource, subtitle resource,
    // attribute, document property. The checks are EXPECT because gtest's ASSERT macros return
    // from the enclosing function and do not compile in a constructor.
    AssFixture() {
        EXPECT_TRUE(fwtest::WriteBytes(dir / "styled.ass", kAss));
        MediaFileResource* media = CreateMediaFileResource(nullptr, (dir / "styled.ass").c_str(), nullptr);
        EXPECT_NE(media, nullptr);
        resource = std::make_unique<SubtitleFileResource>(nullptr, media, nullptr);
        attribute.reset(CreateSubtitleFileAttribute(resource.get(), resource->GetPath()));
        EXPECT_NE(attribute, nullptr);
        property.reset(SubtitleGetDocumentProperty(attribute.get()));
        EXPECT_NE(property, nullptr);
    }
    // Gives the document behind the attribute, past the property layer. The returned handle shares
    // its records with the attribute, so a change made through it is seen by dialogue properties
    // already handed out. The casts are unchecked and hold only for an attribute whose
    // implementation is the ASS one, as this fixture creates.
    AssDocument document() const {
        auto* holder = static_cast<SubtitleAttribute*>(attribute.get());
        return static_cast<AssAttributeImpl*>(holder->implementation())->document();
    }
    // Wraps a new property object on each call, owned by the caller. Two calls with one index give
    // two objects over the same record. An index outside the list still gives an object, not null.
    std::unique_ptr<ISubDialogueProperty> dialogue(int index) const {
        return std::unique_ptr<ISubDialogueProperty>(property->getDialogProperty(index));
    }

    // Members are destroyed in reverse order: the property goes before the attribute it was taken
    // from, the attribute before its resource, and the directory with the file last. Keep the
    // order when adding members.
    ScratchDir dir;
    std::unique_ptr<SubtitleFileResource> resource;
    std::unique_ptr<ObjectAttribute> attribute;
    std::unique_ptr<ISubDocumentProperty> property;
};

// A title built from a package rather than a file, with the text "Hi" and an in-animation time of
// 500 ms from its template. The length matters only to tests of time limits.
struct TitleFixture {
    explicit TitleFixture(int durationMs = 5000) {
        package = fwtest::MakePackage(dir, fwtest::TitleSpec(durationMs));
        attribute.reset(CreateSubtitleAttribute(package.get(), package->GetConfig()));
        EXPECT_NE(attribute, nullptr);
        mark.reset(SubtitleGetMarkProperty(attribute.get()));
        EXPECT_NE(mark, nullptr);
    }
    // Declared in order of dependence, so that the mark is destroyed before the attribute and the
    // attribute before its package.
    ScratchDir dir;
    std::unique_ptr<SubtitleResource> package;
    std::unique_ptr<ObjectAttribute> attribute;
    std::unique_ptr<IMarkProperty> mark;
};

}  // namespace

TEST(MarkProperty, ZoomDragDoublesTheShownBox) {
    TitleFixture title;
    const SubtitleRect before = title.mark->getFrame();
    EXPECT_FLOAT_EQ(before.width, 0.5f);
    EXPECT_FLOAT_EQ(title.mark->getZoom(), 1.0f);
    // The new frame is 1.0 wide where the shown box was 0.5, so the zoom must become 1.0 / 0.5 =
    // 2.
    const float doubled[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The same frame is passed with 0, 1 and 2 in turn. The zoom must end at 2, not 8, so it may
    // not be multiplied again on each call.
    SubtitleSetZoomFrame(title.attribute.get(), doubled, 0);
    SubtitleSetZoomFrame(title.attribute.get(), doubled, 1);
    SubtitleSetZoomFrame(title.attribute.get(), doubled, 2);
    EXPECT_FLOAT_EQ(title.mark->getZoom(), 2.0f);
    const SubtitleRect shown = title.mark->getFrame();
    EXPECT_FLOAT_EQ(shown.x, 0.0f);
    EXPECT_FLOAT_EQ(shown.y, 0.0f);
    EXPECT_FLOAT_EQ(shown.width, 1.0f);
    EXPECT_FLOAT_EQ(shown.height, 1.0f);
}

TEST(MarkProperty, AnimationTimesAreBoundedByTheTitle) {
    struct Case {
        int durationMs;
        int max;
        int request;
        int stored;
    };
    // The limit is the title's length up to 10000 ms: a 4000 ms title allows 4000, a 30000 ms
    // title only 10000. The first request fits and is kept; the second, 15000, is cut to 10000.
    for (const Case c : {Case{4000, 4000, 3000, 3000}, Case{30000, 10000, 15000, 10000}}) {
        SCOPED_TRACE(c.durationMs);
        TitleFixture title(c.durationMs);
        EXPECT_EQ(title.mark->filterMax(), c.max);
        EXPECT_EQ(title.mark->getInFilterTime(), 500);  // from the template
        // With the out time at 0, the limit applies to the in time alone and the stored value is
        // the smaller of request and limit.
        title.mark->setOutFilterTime(0);
        title.mark->setInFilterTime(c.request);
        EXPECT_EQ(title.mark->getInFilterTime(), c.stored);
        title.mark->setOutFilter(3);
        EXPECT_EQ(title.mark->getOutFilter(), 3);
    }
}

TEST(MarkProperty, InsertTypesOnlyAsciiWhileEditing) {
    TitleFixture title;
    std::vector<std::u32string> changes;
    // Registered first only to be replaced: if callbacks were added up, the loop at the end would
    // find "first" among the changes.
    title.mark->setTextChangedCallback([&](const std::u32string&, int) { changes.push_back(U"first"); });
    title.mark->setTextChangedCallback([&](const std::u32string& text, int) { changes.push_back(text); });

    title.mark->insert('A');  // not editing
    EXPECT_EQ(title.mark->getText(), U"Hi");
    title.mark->setEditing(true);
    EXPECT_TRUE(title.mark->isEditing());
    // 0xE9 lies above the ASCII range (0x7F). It must leave the text alone and also not report a
    // change.
    title.mark->insert(static_cast<char>(0xE9));
    EXPECT_EQ(title.mark->getText(), U"Hi");
    EXPECT_TRUE(changes.empty());
    title.mark->insert('A');
    EXPECT_EQ(title.mark->getText().size(), 3u);
    ASSERT_FALSE(changes.empty());
    for (const std::u32string& change : changes) {
        EXPECT_NE(change, U"first");  // only the second callback is registered
    }
    EXPECT_EQ(IMarkProperty::styleCount(), 1);
}

TEST(MarkProperty, StyleSettersReachTheTextBox) {
    TitleFixture title;
    // The range 0 to 2 spans both characters of "Hi", so the setters that follow have the whole
    // text selected.
    title.mark->setSelectRange(0, 2);
    title.mark->setTextColor(0xFF00FF00u);
    title.mark->setBorderSize(3);
    title.mark->setShadowColor(0xFF0000FFu);
    title.mark->setAngle(12.5f);
    EXPECT_EQ(title.mark->getTextColor(), 0xFF00FF00u);
    EXPECT_EQ(title.mark->getBorderSize(), 3);
    EXPECT_EQ(title.mark->getShadowColor(), 0xFF0000FFu);
    EXPECT_FLOAT_EQ(SubtitleGetAngle(title.attribute.get()), 12.5f);
    // The accented letter takes two bytes in UTF-8 but one UTF-16 unit, so a byte-wise conversion
    // would fail the comparison.
    title.mark->setTextUtf8("Hé");
    EXPECT_EQ(SubtitleCurrentContent(title.attribute.get()), u"Hé");
}

TEST(MarkProperty, AnObjectOverAReplacedTextBoxChangesNothing) {
    TitleFixture title;
    ASSERT_TRUE(title.attribute->Init());  // reads the template again into a new text box
    // The mark still refers to the text box that was replaced. Its writes must be dropped and its
    // reads give empty text and 0, without touching the new box.
    title.mark->setTextUtf8("stale");
    title.mark->setInFilterTime(100);
    EXPECT_EQ(SubtitleCurrentContent(title.attribute.get()), u"Hi");
    EXPECT_TRUE(title.mark->getText().empty());
    EXPECT_EQ(title.mark->getTextSize(), 0);
    std::unique_ptr<IMarkProperty> fresh(SubtitleGetMarkProperty(title.attribute.get()));
    // Still the template's 500: the 100 written through the old object did not get through.
    EXPECT_EQ(fresh->getInFilterTime(), 500);
    fresh->setTextUtf8("fresh");
    EXPECT_EQ(SubtitleCurrentContent(title.attribute.get()), u"fresh");
}

TEST(SubDialogueProperty, PanelValuesMapToTheRecord) {
    AssFixture ass;
    const auto d = ass.dialogue(0);
    d->setPosY(0.25);
    // The vertical position is mirrored between panel and record: 0.25 is stored as 1 - 0.25 =
    // 0.75 and turned back on reading.
    EXPECT_DOUBLE_EQ(ass.document().dialogue(0).extra().posY, 0.75);
    EXPECT_DOUBLE_EQ(d->posY(), 0.25);
    // Text spacing is held within 0 to 100: 150 becomes 100, -3 becomes 0, and 42.5 passes
    // unchanged.
    for (const auto& [value, stored] :
         {std::pair{150.0, 100.0}, std::pair{-3.0, 0.0}, std::pair{42.5, 42.5}}) {
        d->setTextSpace(value);
        EXPECT_DOUBLE_EQ(ass.document().dialogue(0).extra().textSpace, stored) << value;
    }
    d->setText(u"Edited");
    d->setFillColor(0xFF112233u);
    d->setStartTime(1500);
    EXPECT_EQ(ass.document().dialogue(0).Text(), u"Edited");
    EXPECT_EQ(ass.document().dialogue(0).extra().fillColor, 0xFF112233u);
    EXPECT_EQ(d->startTime(), 1500);
    EXPECT_EQ(d->styleName(), "Title");
}

TEST(SubDialogueProperty, AnimationListWithAndWithoutAnOwnAnimation) {
    AssFixture ass;
    const auto d = ass.dialogue(1);
    EXPECT_FALSE(d->coverOfAnimation());
    // Without an animation of its own, the dialogue lists just the 19 table entries, and a
    // position is stored as it is: 5 stays 5.
    EXPECT_EQ(d->nbOfAnimation(), 19);
    d->setAnimateType(5);
    EXPECT_EQ(ass.document().dialogue(1).extra().animateType, 5);

    // An own animation adds an "Original" entry at position 1 and moves the list against the table
    // by one. Position 5 then shows table entry 4.
    ass.document().dialogue(1).extra().hasAnimation = true;  // as a script sets it
    EXPECT_TRUE(d->coverOfAnimation());
    EXPECT_EQ(d->nbOfAnimation(), 20);
    EXPECT_STREQ(d->nameOfAnimation(0), "None");
    EXPECT_STREQ(d->nameOfAnimation(1), "Original");
    EXPECT_STREQ(d->nameOfAnimation(5), morvanta::ass::dialogue_animation_name(4));
    EXPECT_STREQ(d->thumbOfAnimation(1), morvanta::ass::dialogue_animation_gif(0));
    EXPECT_STREQ(d->thumbOfAnimation(5), morvanta::ass::dialogue_animation_gif(4));
    struct Case {
        int position;
        int stored;
    };
    // Position p is now stored as p - 1, so "None" at position 0 becomes -1. Reading adds the one
    // back, and the caller sees the position it set.
    for (const Case c : {Case{1, 0}, Case{0, -1}, Case{5, 4}}) {
        d->setAnimateType(c.position);
        EXPECT_EQ(ass.document().dialogue(1).extra().animateType, c.stored) << c.position;
        EXPECT_EQ(d->animateType(), c.position);
    }
}

TEST(SubDocumentProperty, ApplyStyleCopiesTheLookAndOptionallyThePlace) {
    for (const bool withTransform : {false, true}) {
        SCOPED_TRACE(withTransform);
        // A new fixture for each pass, since applying the style changes dialogues 1 and 2 and
        // would spoil the second pass.
        AssFixture ass;
        const auto source = ass.dialogue(0);
        source->setFillColor(0xFFABCDEFu);
        source->setPosX(0.1);
        source->setRotation(30.0);
        source->setScale(150.0);
        // The targets get their own position and rotation but no scale, which is why 100 is
        // expected below when the transform is left out.
        for (int i : {1, 2}) {
            const auto other = ass.dialogue(i);
            other->setPosX(0.6);
            other->setRotation(-5.0);
        }
        ass.property->applyStyle(source.get(), withTransform);
        for (int i : {1, 2}) {
            // Read through new objects, so the values come from the records and not from anything
            // the earlier objects might hold.
            const auto other = ass.dialogue(i);
            EXPECT_EQ(other->fillColor(), 0xFFABCDEFu);
            EXPECT_DOUBLE_EQ(other->posX(), withTransform ? 0.1 : 0.6);
            EXPECT_DOUBLE_EQ(other->rotation(), withTransform ? 30.0 : -5.0);
            EXPECT_DOUBLE_EQ(other->scale(), withTransform ? 150.0 : 100.0);
            EXPECT_EQ(other->text(), i == 1 ? u"Two" : u"Three");  // the ASS fields stay
        }
    }
}

TEST(SubDocumentProperty, DialoguesAndStylesByIdentityAndName) {
    // Styles "Title" and "DEFAULT"; dialogues naming "Title", "title" and a missing style.
    AssDocument styled = AssDocument::create(1920, 1080);
    for (const auto& [name, font] : {std::pair{"Title", "Serif Face"}, std::pair{"DEFAULT", "Sans Face"}}) {
        AssStyle style = AssStyle::create();
        style.setName(name);
        style.setFontname(font);
        styled.appendStyle(style);
    }
    for (const char* name : {"Title", "title", "Missing"}) {
        AssDialogue dialogue = AssDialogue::create();
        dialogue.setStyle(name);
        dialogue.setTextUtf8(name);
        styled.appendDialogue(dialogue);
    }
    auto lock = std::make_shared<std::mutex>();
    std::unique_ptr<ISubDocumentProperty> property(CreateSubDocumentProperty(styled, lock));
    const auto dialogue = [&](int i) {
        return std::unique_ptr<ISubDialogueProperty>(property->getDialogProperty(i));
    };
    EXPECT_EQ(property->nbDialog(), 3);
    EXPECT_EQ(property->size(), std::make_pair(1920, 1080));
    const auto third = dialogue(2);
    EXPECT_EQ(property->indexOfDialog(third.get()), 2);
    // Removed through the test's own handle; the property sees it because both share one document.
    styled.removeDialogue(2);
    EXPECT_EQ(property->indexOfDialog(third.get()), -1);
    EXPECT_EQ(third->text(), u"Missing");  // the record lives on with the property

    EXPECT_EQ(property->getFontnameOfDialog(dialogue(0).get()), "Serif Face");
    EXPECT_EQ(property->getFontnameOfDialog(dialogue(1).get()), "");  // "title": case counts
    EXPECT_EQ(property->getFontnameOfDialog(third.get()), "");
    std::unique_ptr<ISubStyleProperty> style(property->defaultStyleProperty());
    // The style named "DEFAULT" is taken as the default one. It is the second style added, so the
    // colour set through the property shows up in style 1.
    EXPECT_EQ(style->fontname(), "Sans Face");
    style->setPrimaryColour(0xFF00FF00u);
    EXPECT_EQ(styled.style(1).PrimaryColour(), 0xFF00FF00u);

    AssFixture ass;  // over a real attribute: the same answers outside the list
    // Outside the list and without a default style: empty handles with neutral answers.
    const auto outside = ass.dialogue(7);
    outside->setText(u"lost");
    EXPECT_TRUE(outside->text().empty());
    EXPECT_EQ(outside->nbOfAnimation(), 19);
    EXPECT_EQ(ass.property->indexOfDialog(outside.get()), -1);
    // No assertion follows these two calls: with a source outside the list they only have to
    // return.
    ass.property->applyStyle(outside.get(), true);
    ass.property->applyStyleAt(9, true);
    AssDocument titled = AssDocument::create(640, 360);
    AssStyle only = AssStyle::create();
    only.setName("Title");
    titled.appendStyle(only);
    std::unique_ptr<ISubDocumentProperty> noDefault(CreateSubDocumentProperty(titled, nullptr));
    std::unique_ptr<ISubStyleProperty> none(noDefault->defaultStyleProperty());
    // Without a default style the write goes nowhere; the "Title" style must keep its initial font
    // size.
    none->setFontsize(99.0f);
    EXPECT_TRUE(none->fontname().empty());
    EXPECT_EQ(titled.style(0).Fontsize(), AssStyle::create().Fontsize());
    // A default-constructed document behaves differently from one that merely lacks a default
    // style: its style property answers with the initial font name, not an empty one.
    std::unique_ptr<ISubDocumentProperty> empty(CreateSubDocumentProperty(AssDocument(), nullptr));
    std::unique_ptr<ISubStyleProperty> detached(empty->defaultStyleProperty());
    EXPECT_EQ(detached->fontname(), AssStyle::create().Fontname());
    EXPECT_EQ(empty->nbDialog(), 0);
}

TEST(DialoguePresetAccess, IndicesOutsideTheListAndTheAnimationTable) {
    morvanta::ass::dialogue_preset_clear();
    const int count = DialoguePresetCount();
    // The nearest invalid index on either side of the list. The count is read after clearing, so
    // the test does not rely on its value.
    for (int index : {-1, count}) {
        EXPECT_FALSE(DialoguePresetName(index).has_value()) << index;
        EXPECT_FALSE(DialoguePresetPath(index).has_value()) << index;
        EXPECT_FALSE(DialoguePresetThumbnail(index).has_value()) << index;
        EXPECT_FALSE(DialoguePresetRemovable(index)) << index;
        RemoveDialoguePreset(index);
    }
    EXPECT_FALSE(DialoguePresetExists(""));
    EXPECT_FALSE(DialoguePresetExists(nullptr));
    EXPECT_EQ(DialogueAnimationCount(), 19);
    // Indices start at 0 but the file names count from 1, so the last of the 19 entries, index 18,
    // is number 019.
    EXPECT_STREQ(DialogueAnimationGif(18), "preset_animate_019.gif");
    EXPECT_EQ(DialogueAnimationGif(19), nullptr);
    EXPECT_EQ(DialogueAnimationName(-1), nullptr);
}

TEST(DialoguePresetAccess, SaveApplyAndRemoveThroughDialogueProperties) {
    // Also cleared at the start, because a failed ASSERT in a test leaves before its closing
    // clear.
    morvanta::ass::dialogue_preset_clear();
    ScratchDir builtin;
    ScratchDir user;
    ASSERT_TRUE(fwtest::WriteBytes(
        builtin / "warm.json",
        R"({"name":"Warm","order":2,"ffontname":"Liberation Sans","fsize":40.0,"fblod":1,"fitalic":false,"ful":false,)"
        R"("tspace":0.0,"comp_bm":0,"comp_op":100,"cm_type":0,"cmf_v":4294901760,"cmf_op":100,"cmg_b":4294901760,)"
        R"("cmg_e":4278190335,"cmg_op":100,"cmg_a":0,"bd_st":false,"bd_c":4278190080,"bd_s":0,"bd_op":100,"bd_b":0,)"
        R"("sd_st":false,"sd_t":0,"sd_c":4278190080,"sd_op":100,"sd_d":0,"thumb":""})"));
    std::vector<std::string> seen;
    // Returns the number of presets loaded; the callback receives the file name, "warm.json", not
    // the preset's name "Warm".
    EXPECT_EQ(
        LoadDialoguePresets(builtin.path(), [&](int, int, const char* name) { seen.emplace_back(name); }), 1);
    EXPECT_EQ(seen, std::vector<std::string>{"warm.json"});
    ASSERT_EQ(DialoguePresetCount(), 1);
    EXPECT_EQ(DialoguePresetName(0), "Warm");
    EXPECT_FALSE(DialoguePresetRemovable(0));
    RemoveDialoguePreset(0);  // built in: stays
    EXPECT_EQ(DialoguePresetCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(builtin / "warm.json"));

    AssFixture ass;
    const auto d = ass.dialogue(0);
    // The argument is an index into the loaded list; 0 is "Warm", whose colour 4294901760
    // (0xFFFF0000) becomes the fill colour.
    d->setStyleType(0);
    EXPECT_EQ(d->fillColor(), 4294901760u);
    d->setStyleType(5);  // outside the list: nothing
    d->setFillColor(0xFF00FF00u);
    const std::string json = DialoguePresetToJson(d.get(), "Green");
    EXPECT_NE(json.find("\"Green\""), std::string::npos);
    EXPECT_EQ(DialoguePresetCount(), 1);  // nothing saved
    EXPECT_TRUE(DialoguePresetToJson(nullptr, "Green").empty());

    // Saving, unlike the JSON conversion above, writes a file named after the preset and adds it
    // to the list.
    EXPECT_TRUE(SaveDialoguePreset(user.path(), d.get(), "Green"));
    EXPECT_TRUE(std::filesystem::exists(user / "Green.json"));
    EXPECT_TRUE(DialoguePresetExists("Green"));
    // The name becomes part of a path, so one that would lead out of the preset directory is
    // refused.
    EXPECT_FALSE(SaveDialoguePreset(user.path(), d.get(), "../escape"));
    // Looked up by name so that no order of the list is assumed. The -1 stays if nothing matches,
    // and the ASSERT stops before it is used as an index.
    int green = -1;
    for (int i = 0; i < DialoguePresetCount(); ++i) {
        green = DialoguePresetName(i) == "Green" ? i : green;
    }
    ASSERT_GE(green, 0);
    EXPECT_TRUE(DialoguePresetRemovable(green));
    // For a saved preset, removal deletes both the list entry and its file; for the built-in one
    // above it did neither.
    RemoveDialoguePreset(green);
    EXPECT_FALSE(DialoguePresetExists("Green"));
    EXPECT_FALSE(std::filesystem::exists(user / "Green.json"));
    // Leaves no presets from the scratch directories in the shared list for tests that run later
    // in the same process.
    morvanta::ass::dialogue_preset_clear();
}
