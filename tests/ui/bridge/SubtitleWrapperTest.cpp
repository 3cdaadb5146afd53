// The subtitle document and dialogue wrappers and the dialogue style presets over real text clips
// on the real timeline: the subtitle library's real attributes, documents written by the packages'
// scripts, and presets saved to and read from real files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SubtitleClipFixture.h"
#include "base/Base64.h"
#include "bridge/MarkPropertyMgrWrapper.h"
#include "bridge/StringBridge.h"
#include "bridge/SubPreset.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "subtitle/DialoguePresetAccess.h"
#include "subtitle/DialoguePresets.h"
#include "subtitle/ISubDialogueProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/subtitle_effect.h"

namespace proptest {
namespace {

using Dialog = std::shared_ptr<SubtitleDailogPropertyMgrWrapper>;

// Gives each test a clip of three lines and a document wrapper over it. Edits go through `doc` or
// its lines, and ModelText() checks what reached the clip.
class SubtitleWrapper : public SubtitleClipTest {
protected:
    void SetUp() override {
        SubtitleClipTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the player and timeline are used.
        if (!IsSkipped() && !HasFatalFailure()) {
            // "Second" is the one line with its own animation, which the animation test depends
            // on. The clip runs from 0 to 4000 ms, the fixture's default length, so other clips on
            // this track have to start later.
            clip = PlaceText({{"First", 0, false}, {"Second", 1000, true}, {"Third", 2000, false}}, 0.0);
            ASSERT_NE(clip, nullptr);
            doc = SubtitleDocPropertyMgrWrapper::create(player, clip);
            ASSERT_NE(doc, nullptr);
        }
    }
    void TearDown() override {
        // The wrapper is let go before the base class takes down the player and clip it was
        // created over.
        doc.reset();
        SubtitleClipTest::TearDown();
    }

    // The line's text as a fresh wrapper over the clip's current attribute reads it.
    QString ModelText(int index) {
        auto fresh = SubtitleDocPropertyMgrWrapper::create(player, clip);
        auto line = fresh != nullptr ? fresh->getDialogProperty(index) : nullptr;
        return line != nullptr ? line->text() : QStringLiteral("<none>");
    }

    PropertyClip* clip = nullptr;
    std::shared_ptr<SubtitleDocPropertyMgrWrapper> doc;
};

TEST_F(SubtitleWrapper, FactoryGivesTextAndOpenerClipsTheDocumentWrapper) {
    // The title covers 5000 to 10000 ms and the opener, 3000 ms long, starts at 11000, so neither
    // overlaps the fixture's clip or the other.
    PropertyClip* title = PlaceTitle(5000, 5000.0);
    PropertyClip* opener = PlaceOpener(11000.0);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->clipKind(), CLIP_KIND_OPENER);
    EXPECT_EQ(clip->clipKind(), CLIP_KIND_TEXT);

    // The factory returns the base type, so the cast is what shows which wrapper it chose; a wrong
    // choice gives null.
    auto text = std::dynamic_pointer_cast<SubtitleDocPropertyMgrWrapper>(
        PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, clip));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->nbDialog(), 3);
    auto openerDoc = std::dynamic_pointer_cast<SubtitleDocPropertyMgrWrapper>(
        PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, opener));
    ASSERT_NE(openerDoc, nullptr);
    EXPECT_EQ(openerDoc->getDialogProperty(0)->text(), QStringLiteral("Opening"));
    EXPECT_NE(std::dynamic_pointer_cast<MarkPropertyMgrWrapper>(
                  PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, title)),
              nullptr);

    // Each wrapper refuses the other kind of attribute.
    EXPECT_EQ(SubtitleDocPropertyMgrWrapper::create(player, title), nullptr);
    EXPECT_EQ(MarkPropertyMgrWrapper::create(player, clip), nullptr);
    // A clip on the overlay row is refused as well, so create() is checked against more than the
    // title's attribute.
    EXPECT_EQ(SubtitleDocPropertyMgrWrapper::create(player, Place("v4", kOverlayRow, 0.0)), nullptr);
}

TEST_F(SubtitleWrapper, DocumentAnswersSizeLinesAndIndices) {
    // The template's play size, whole pixels both ways.
    EXPECT_EQ(doc->size(), QSizeF(1920, 1080));
    // Fractions are cut off, not rounded: 1280.9 becomes 1280, where rounding would give 1281.
    doc->setSize(QSizeF(1280.9, 720.2));
    EXPECT_EQ(doc->size(), QSizeF(1280, 720));
    EXPECT_EQ(doc->activeDialog(), 0);
    doc->setActiveDialog(2);
    EXPECT_EQ(doc->activeDialog(), 2);

    ASSERT_EQ(doc->nbDialog(), 3);
    // One below the range, the first index past the three lines, and one far outside.
    for (int index : {-1, 3, 100}) {
        EXPECT_EQ(doc->getDialogProperty(index), nullptr) << index;
    }
    const Dialog third = doc->getDialogProperty(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->text(), QStringLiteral("Third"));
    EXPECT_EQ(doc->indexOfDialog(third.get()), 2);
    // A null line is answered with -1, the same as a line that is not found.
    EXPECT_EQ(doc->indexOfDialog(nullptr), -1);

    // A line of another clip's document is not in this one.
    PropertyClip* other = PlaceText({{"Elsewhere", 0, false}}, 6000.0);
    // The second clip starts at 6000 ms, after the first one has ended, and has a document of its
    // own.
    auto otherDoc = SubtitleDocPropertyMgrWrapper::create(player, other);
    ASSERT_NE(otherDoc, nullptr);
    const Dialog foreign = otherDoc->getDialogProperty(0);
    // The foreign line has index 0 in its own document, so a lookup that went by position alone
    // would wrongly find it here.
    EXPECT_EQ(doc->indexOfDialog(foreign.get()), -1);
    EXPECT_EQ(otherDoc->indexOfDialog(foreign.get()), 0);
}

TEST_F(SubtitleWrapper, LineValuesPassThroughToTheModel) {
    // The values set below are meant to differ from what the script wrote, so that a setter that
    // stores nothing shows up when they are read back.
    const Dialog line = doc->getDialogProperty(0);
    ASSERT_NE(line, nullptr);
    line->setText(QString::fromUtf8("Grüße \xF0\x9F\x98\x80"));
    line->setStartTime(250);
    line->setEndTime(3500);
    line->setMarginL(12);
    line->setLayer(3);
    line->setFontname(QStringLiteral("Liberation Serif"));
    // 42.5 has an exact binary form, so no rounding enters the comparison.
    line->setFontsize(42.5f);
    line->setItalic(true);
    line->setPosX(0.25);
    line->setRotation(-15.0);
    line->setBorderEnable(true);
    line->setShadowDist(7);

    // What another wrapper over the same document reads: stored, not cached.
    const Dialog again = doc->getDialogProperty(0);
    EXPECT_EQ(again->text(), QString::fromUtf8("Grüße \xF0\x9F\x98\x80"));
    EXPECT_EQ(again->startTime(), 250u);
    EXPECT_EQ(again->endTime(), 3500u);
    EXPECT_EQ(again->marginL(), 12);
    EXPECT_EQ(again->layer(), 3);
    EXPECT_EQ(again->fontname(), QStringLiteral("Liberation Serif"));
    EXPECT_FLOAT_EQ(again->fontsize(), 42.5f);
    EXPECT_TRUE(again->italic());
    EXPECT_DOUBLE_EQ(again->posX(), 0.25);
    EXPECT_DOUBLE_EQ(again->rotation(), -15.0);
    EXPECT_TRUE(again->isBorderEnabled());
    EXPECT_EQ(again->shadowDist(), 7);
    // Goes one step further than `again`: this reads through a new document wrapper, made from the
    // clip.
    EXPECT_EQ(ModelText(0), again->text());
}

TEST_F(SubtitleWrapper, ColourPairsWriteTheirOwnPackedColour) {
    using Get = std::function<std::uint32_t(SubtitleDailogPropertyMgrWrapper&)>;
    using GetNS = std::function<QColor(SubtitleDailogPropertyMgrWrapper&)>;
    using SetNS = std::function<void(SubtitleDailogPropertyMgrWrapper&, const QColor&)>;
    // One colour field as a row of the table: the packed getter, the QColor getter and the QColor
    // setter. std::function calls a member pointer with the wrapper as its first argument.
    struct Pair {
        const char* name;
        Get get;
        GetNS getNS;
        SetNS setNS;
    };
    const Pair pairs[] = {
        {"fill", &SubtitleDailogPropertyMgrWrapper::fillColor, &SubtitleDailogPropertyMgrWrapper::fillColorNS,
         &SubtitleDailogPropertyMgrWrapper::setFillColorNS},
        {"gradient start", &SubtitleDailogPropertyMgrWrapper::gdtStartColor,
         &SubtitleDailogPropertyMgrWrapper::gdtStartColorNS,
         &SubtitleDailogPropertyMgrWrapper::setGdtStartColorNS},
        {"gradient stop", &SubtitleDailogPropertyMgrWrapper::gdtStopColor,
         &SubtitleDailogPropertyMgrWrapper::gdtStopColorNS,
         &SubtitleDailogPropertyMgrWrapper::setGdtStopColorNS},
        {"border", &SubtitleDailogPropertyMgrWrapper::borderColor,
         &SubtitleDailogPropertyMgrWrapper::borderColorNS,
         &SubtitleDailogPropertyMgrWrapper::setBorderColorNS},
        {"shadow", &SubtitleDailogPropertyMgrWrapper::shadowColor,
         &SubtitleDailogPropertyMgrWrapper::shadowColorNS,
         &SubtitleDailogPropertyMgrWrapper::setShadowColorNS},
    };
    const Dialog line = doc->getDialogProperty(1);
    ASSERT_NE(line, nullptr);
    // Distinct starting values, so a setter writing the wrong field shows.
    std::uint32_t seed = 0x10101010u;
    // The five fields get 0x10101010, 0x11111111 and so on up to 0x14141414. None of them equals
    // the red written later.
    for (const Pair& p : pairs) {
        p.setNS(*line, AssColorToNSColor(seed));
        seed += 0x01010101u;
    }
    for (size_t i = 0; i < std::size(pairs); ++i) {
        SCOPED_TRACE(pairs[i].name);
        // Taken again in every round, because the fields of earlier rounds are red by now and no
        // longer hold their starting values.
        std::vector<std::uint32_t> before;
        for (const Pair& p : pairs) {
            before.push_back(p.get(*line));
        }
        pairs[i].setNS(*line, QColor(255, 0, 0));  // opaque pure red
        // The QColor setter is checked through the packed getter, so the two views of a field must
        // share one stored value.
        EXPECT_EQ(pairs[i].get(*line), 0xFFFF0000u);
        EXPECT_EQ(pairs[i].getNS(*line), QColor(255, 0, 0));
        // A second wrapper over the same line shows that the colour reached the document and not
        // just this wrapper.
        const Dialog fresh = doc->getDialogProperty(1);
        EXPECT_EQ(pairs[i].get(*fresh), 0xFFFF0000u);
        for (size_t j = 0; j < std::size(pairs); ++j) {
            if (j != i) {
                EXPECT_EQ(pairs[j].get(*line), before[j]) << pairs[j].name << " changed too";
            }
        }
    }
}

TEST_F(SubtitleWrapper, AnimationCoversFoldLikeThePreviews) {
    const Dialog plain = doc->getDialogProperty(0);  // no animation of its own
    const Dialog own = doc->getDialogProperty(1);    // animated by its script
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(own, nullptr);
    struct Case {
        const Dialog* line;
        int index;
        const char* cover;
    };
    // A line with its own animation has one extra entry, "Original", at index 1, so its later
    // entries sit one place further on. Index 5 there is cover 005, and a plain line reaches the
    // same cover at index 4. For the animated line, 0 and 1 both fold to 001.
    const Case cases[] = {
        {&own, 0, "SubAnimate001"},    {&own, 1, "SubAnimate001"},   {&own, 2, "SubAnimate002"},
        {&own, 5, "SubAnimate005"},    {&plain, 0, "SubAnimate001"}, {&plain, 1, "SubAnimate002"},
        {&plain, 18, "SubAnimate019"},
    };
    for (const Case& c : cases) {
        // The line is held by pointer in the table, hence the double dereference: first to the
        // shared pointer, then to the wrapper.
        EXPECT_EQ((*c.line)->coverOfAnimation(c.index), QString::fromLatin1(c.cover))
            << (c.line == &own ? "own " : "plain ") << c.index;
    }
    // The extra entry is "Original", so the two counts differ by exactly one.
    EXPECT_EQ(own->nbOfAnimation(), plain->nbOfAnimation() + 1);
    EXPECT_EQ(own->nameOfAnimation(1), QStringLiteral("Original"));
    // The cover and the animated preview name the same animation.
    EXPECT_EQ(own->thumbOfAnimation(5), plain->thumbOfAnimation(4));
    // Without this, two empty strings would pass the comparison above.
    EXPECT_FALSE(plain->thumbOfAnimation(4).isEmpty());
    // The count itself is the first index past the end; like -1 it gives a null string.
    EXPECT_TRUE(plain->nameOfAnimation(plain->nbOfAnimation()).isNull());
    EXPECT_TRUE(plain->thumbOfAnimation(-1).isNull());

    own->setAnimateType(5);
    own->setAnimateDelay(300);
    own->setAnimateTime(1200);
    // Read through a second wrapper, so the three values must have been stored in the line.
    const Dialog again = doc->getDialogProperty(1);
    EXPECT_EQ(again->animateType(), 5);
    EXPECT_EQ(again->animateDelay(), 300);
    EXPECT_EQ(again->animateTime(), 1200);
}

TEST_F(SubtitleWrapper, StyleGoesToTheOtherLinesWithOrWithoutTheirPlace) {
    // Both rounds work on the same document, so everything compared is set anew at the top of the
    // loop; otherwise the first round's colour could satisfy the second.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        const Dialog source = doc->getDialogProperty(0);
        source->setFillColor(0xFFABCDEFu);
        source->setPosX(0.125);
        const Dialog target = doc->getDialogProperty(2);
        target->setPosX(0.75);
        target->setFillColor(0xFF000000u);
        // `target` was fetched before this call and is read after it: applying a style changes the
        // lines in place and leaves their wrappers usable.
        doc->applyStyle(source.get(), all);
        EXPECT_EQ(target->fillColor(), 0xFFABCDEFu);
        // The position is copied only when the flag is true: 0.125 from the source, otherwise the
        // target keeps its 0.75.
        EXPECT_DOUBLE_EQ(target->posX(), all ? 0.125 : 0.75);
        // The source's text is "First", so a copy that took the text along would show here.
        EXPECT_EQ(target->text(), QStringLiteral("Third"));
    }
}

TEST_F(SubtitleWrapper, SubtitleFileLinesKnowTheFontOfTheirStyle) {
    // Lines of the style "Title" and of others.
    const std::string ass =
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 1280\nPlayResY: 720\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
        "Italic, "
        "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
        "MarginL, "
        "MarginR, MarginV, Encoding\n"
        "Style: Title,Liberation "
        "Serif,40,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,2,10,"
        "10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
        "Text\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Title,,0,0,0,,Один\n"
        "Dialogue: 0,0:00:02.00,0:00:03.00,title,,0,0,0,,Two\n"
        "Dialogue: 0,0:00:03.00,0:00:04.00,Missing,,0,0,0,,Three\n";
    PropertyClip* file = PlaceSubtitleFile(ass, 8000.0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->clipKind(), CLIP_KIND_TEXT);
    auto fileDoc = std::dynamic_pointer_cast<SubtitleDocPropertyMgrWrapper>(
        PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, file));
    ASSERT_NE(fileDoc, nullptr);
    // One for each Dialogue row, including the row whose style is not in the file's style list.
    ASSERT_EQ(fileDoc->nbDialog(), 3);
    EXPECT_EQ(fileDoc->getDialogProperty(0)->text(), QString::fromUtf8("Один"));
    EXPECT_EQ(fileDoc->getFontnameOfDialog(fileDoc->getDialogProperty(0).get()),
              QStringLiteral("Liberation Serif"));
    // A line whose style the document does not have.
    const Dialog stray = fileDoc->getDialogProperty(2);
    // Set on the underlying interface, so that the line names a style that is certain to be
    // absent, whatever the reader made of "Missing".
    stray->c_property()->setStyleName("Nowhere");
    // An unknown style and a null line both give an empty name, so callers need no check of their
    // own first.
    EXPECT_EQ(fileDoc->getFontnameOfDialog(stray.get()), QStringLiteral(""));
    EXPECT_EQ(fileDoc->getFontnameOfDialog(nullptr), QStringLiteral(""));
}

TEST_F(SubtitleWrapper, LinesOfAReplacedOrReleasedDocumentChangeNothing) {
    // The inspector's edit, then the timeline's undo: the attribute puts back a copy of itself, the
    // panel reloads, and a line wrapper it kept must not edit the document that is gone.
    Dialog kept = doc->getDialogProperty(0);
    ASSERT_NE(kept, nullptr);
    // The false and true calls bracket the edit: one before the change and one after it. Undo()
    // further down asserts that there is a step to take back.
    doc->applyAttributeChanged(false);
    kept->setText(QStringLiteral("Edited"));
    doc->applyAttributeChanged(true);
    EXPECT_EQ(ModelText(0), QStringLiteral("Edited"));
    Undo();
    EXPECT_EQ(ModelText(0), QStringLiteral("First"));
    // The undo has put another attribute on the clip; reload() moves the wrapper over to it, and
    // this is the point at which lines fetched earlier lose their validity.
    doc->reload();

    EXPECT_FALSE(kept->isValid());
    // Setters of three kinds, a text, a colour and a preset, are called on the dead line. They
    // must do nothing, and the getters below answer with empty or zero values.
    kept->setText(QStringLiteral("Lost"));
    kept->setFillColorNS(QColor(Qt::green));
    kept->setStyleType(0);
    EXPECT_EQ(kept->text(), QStringLiteral(""));
    EXPECT_EQ(kept->fillColor(), 0u);
    EXPECT_EQ(kept->nbOfAnimation(), 0);
    EXPECT_EQ(doc->indexOfDialog(kept.get()), -1);
    // A dead line as the source leaves the other lines as they are.
    doc->applyStyle(kept.get(), true);
    EXPECT_EQ(
        SubPreset::saveAsTemplate(QString::fromStdString(scratch.path()), kept.get(), QStringLiteral("Kept")),
        SubPresetSaveResult::NoDialogue);
    EXPECT_EQ(SubPreset::toJson(kept.get(), QStringLiteral("Kept")), QStringLiteral(""));
    // Confirms that none of the calls on the dead line reached the document now shown.
    EXPECT_EQ(ModelText(0), QStringLiteral("First"));
    // A line fetched after the reload edits the shown document.
    const Dialog fresh = doc->getDialogProperty(0);
    fresh->setText(QStringLiteral("Current"));
    EXPECT_EQ(ModelText(0), QStringLiteral("Current"));

    // Released document wrapper: its lines outlive it and do nothing.
    doc.reset();
    EXPECT_FALSE(fresh->isValid());
    fresh->setText(QStringLiteral("After release"));
    EXPECT_EQ(ModelText(0), QStringLiteral("Current"));

    // A line made directly over an interface is tied to nothing and stays usable.
    auto other = SubtitleDocPropertyMgrWrapper::create(player, clip);
    // Built from the bare interface and not through getDialogProperty() of the wrapper, so no
    // document wrapper can invalidate it.
    SubtitleDailogPropertyMgrWrapper direct(other->c_property()->getDialogProperty(1));
    EXPECT_TRUE(direct.isValid());
    EXPECT_EQ(direct.text(), QStringLiteral("Second"));
}

TEST_F(SubtitleWrapper, ResetPutsALineBackAndTheWholeDocumentAfterAnyOtherIndex) {
    doc->getDialogProperty(1)->setText(QStringLiteral("Changed"));
    doc->getDialogProperty(2)->setText(QStringLiteral("Also changed"));
    doc->reset(1);
    EXPECT_EQ(ModelText(1), QStringLiteral("Second"));
    EXPECT_EQ(ModelText(2), QStringLiteral("Also changed"));

    // The attribute makes its document again: the wrapper follows it at once.
    const Dialog before = doc->getDialogProperty(0);
    doc->reset(-1);
    EXPECT_FALSE(before->isValid());
    EXPECT_EQ(ModelText(2), QStringLiteral("Third"));
    // No reload() is needed between the reset and this edit, unlike after an undo.
    doc->getDialogProperty(2)->setText(QStringLiteral("Shown"));
    EXPECT_EQ(ModelText(2), QStringLiteral("Shown"));
}

// ---- dialogue style presets ----

class SubtitlePresets : public SubtitleWrapper {
protected:
    void SetUp() override {
        // The presets are in one list for the whole process, so a preset from an earlier test
        // would change counts and indices. It is cleared before the base SetUp and again on the
        // way out.
        morvanta::ass::dialogue_preset_clear();
        SubtitleWrapper::SetUp();
        folder = QString::fromStdString(scratch / "sub_styles");
        std::filesystem::create_directories(folder.toStdString());
    }
    void TearDown() override {
        morvanta::ass::dialogue_preset_clear();
        SubtitleWrapper::TearDown();
    }
    // The directory order is unspecified, so the result suits comparison only with an empty list
    // or a single name.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    // Looks a preset up by name, because tests should not assume where in the list a saved one
    // ends up. Gives the first match, or -1 when there is none.
    int IndexOf(const QString& name) const {
        for (int i = 0; i < SubPreset::nbStyle(); ++i) {
            if (SubPreset::nameStyle(i) == name) {
                return i;
            }
        }
        return -1;
    }

    QString folder;
};

TEST_F(SubtitlePresets, SavedStyleIsListedAppliedAndRemoved) {
    const Dialog source = doc->getDialogProperty(0);
    source->setFillColor(0xFF3366CCu);
    source->setBorderEnable(true);
    source->setBorderColor(0xFF00FF00u);
    ASSERT_EQ(SubPreset::saveAsTemplate(folder, source.get(), QStringLiteral("Ocean")),
              SubPresetSaveResult::Saved);
    EXPECT_EQ(SubPreset::saveFailureMessage(SubPresetSaveResult::Saved, QStringLiteral("Ocean")), QString());
    // The file takes its name from the preset, so removal and the refusal of unsuitable names both
    // concern this one path.
    EXPECT_EQ(Files(), std::vector<std::string>{"Ocean.json"});
    EXPECT_TRUE(SubPreset::IsStyleExist(QStringLiteral("Ocean")));
    EXPECT_FALSE(SubPreset::IsStyleExist(QStringLiteral("Desert")));
    const int index = IndexOf(QStringLiteral("Ocean"));
    // Stops the test if the name is missing, since -1 would make the calls below do nothing.
    ASSERT_GE(index, 0);
    // Valid indices run from 0 to the count minus one, so the count itself gives a null name.
    EXPECT_TRUE(SubPreset::nameStyle(SubPreset::nbStyle()).isNull());
    EXPECT_TRUE(
        SubPreset::toJson(source.get(), QStringLiteral("Ocean")).contains(QStringLiteral("\"Ocean\"")));

    // Applied to another line: the look comes, the text stays; a number outside the list does nothing.
    const Dialog target = doc->getDialogProperty(2);
    // Tries both ends just outside the list, the count and -1. The check after them shows that the
    // colour has not come over yet.
    target->setStyleType(SubPreset::nbStyle());
    target->setStyleType(-1);
    EXPECT_NE(target->fillColor(), 0xFF3366CCu);
    target->setStyleType(index);
    EXPECT_EQ(target->fillColor(), 0xFF3366CCu);
    EXPECT_TRUE(target->isBorderEnabled());
    EXPECT_EQ(target->borderColor(), 0xFF00FF00u);
    EXPECT_EQ(target->text(), QStringLiteral("Third"));

    // Compared with the count from before instead of a fixed number, so the test does not depend
    // on what else is in the list.
    const int count = SubPreset::nbStyle();
    SubPreset::removeStyle(index);
    EXPECT_EQ(SubPreset::nbStyle(), count - 1);
    EXPECT_FALSE(SubPreset::IsStyleExist(QStringLiteral("Ocean")));
    // Removal deletes the saved file as well as the list entry, so reading the folder again would
    // not bring the preset back.
    EXPECT_TRUE(Files().empty());
    SubPreset::removeStyle(99);  // outside the list: nothing
    EXPECT_EQ(SubPreset::nbStyle(), count - 1);
}

TEST_F(SubtitlePresets, NamesThatAreNotOneFileNameAreRefusedAndReported) {
    const Dialog line = doc->getDialogProperty(0);
    // These hold path separators of both kinds, a leading dot, an empty name and control
    // characters. The one with a NUL reads as plain "x" to code that stops at the NUL, so the
    // check has to look at the full length.
    const QString names[] = {
        QStringLiteral("../x"),      QStringLiteral("a/b"),
        QStringLiteral("a\\b"),      QStringLiteral(".hidden"),
        QStringLiteral(""),          QStringLiteral("x") + QChar(u'\0') + QStringLiteral("/../y"),
        QStringLiteral("tab\there"), QStringLiteral("..")};
    const int count = SubPreset::nbStyle();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(SubPreset::saveAsTemplate(folder, line.get(), name), SubPresetSaveResult::RefusedName);
        const QString message = SubPreset::saveFailureMessage(SubPresetSaveResult::RefusedName, name);
        EXPECT_FALSE(message.isEmpty());
        // The message quotes the name in full, including the one with a NUL in it.
        EXPECT_TRUE(message.contains(name));
        EXPECT_FALSE(SubPreset::IsStyleExist(name));
    }
    EXPECT_EQ(SubPreset::nbStyle(), count);
    EXPECT_TRUE(Files().empty());
    // This is where "../x" would have landed: one level above the preset folder, with .json added.
    EXPECT_FALSE(std::filesystem::exists(scratch / "x.json"));

    // A folder that cannot be made: a write failure, not a saved preset.
    const std::string blocker = scratch / "plain-file";
    std::ofstream(blocker) << "not a folder";
    // The parent in this path is a regular file, so no folder can be created below it. The name
    // "Fine" is acceptable, so the result has to come from the writing.
    EXPECT_EQ(SubPreset::saveAsTemplate(QString::fromStdString(blocker + "/styles"), line.get(),
                                        QStringLiteral("Fine")),
              SubPresetSaveResult::WriteFailed);
    EXPECT_FALSE(
        SubPreset::saveFailureMessage(SubPresetSaveResult::WriteFailed, QStringLiteral("Fine")).isEmpty());
    // A failed write must leave the list alone too, or a preset without a file would be shown.
    EXPECT_EQ(SubPreset::nbStyle(), count);
}

TEST_F(SubtitlePresets, ThumbnailIsShownAtHalfItsPixelSize) {
    const Dialog line = doc->getDialogProperty(0);
    ASSERT_EQ(SubPreset::saveAsTemplate(folder, line.get(), QStringLiteral("Wide")),
              SubPresetSaveResult::Saved);
    // Put a 200 x 120 picture in the saved file's thumbnail and read the folder again.
    QImage picture(200, 120, QImage::Format_RGBA8888);
    picture.fill(QColor(200, 40, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded into memory, because the preset file stores its thumbnail as Base64
    // text and not as a separate image.
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const std::string path = folder.toStdString() + "/Wide.json";
    std::stringstream read;
    read << std::ifstream(path).rdbuf();
    std::string json = read.str();
    // A plain text search, which counts on the writer putting no space after the colon; the
    // assertion below reports it if that changes.
    const std::string key = "\"thumb\":\"";
    const size_t start = json.find(key);
    ASSERT_NE(start, std::string::npos);
    // Base64 text contains no quote, so the next one after the key ends the value.
    const size_t end = json.find('"', start + key.size());
    json.replace(start + key.size(), end - start - key.size(),
                 Base64Encode(png.constData(), static_cast<size_t>(png.size())));
    std::ofstream(path, std::ios::trunc) << json;
    // The list still holds the preset with its old thumbnail. Clearing it first means that what is
    // checked below was read from the edited file.
    morvanta::ass::dialogue_preset_clear();
    ASSERT_EQ(LoadDialoguePresets(folder.toStdString(), [](int, int, const char*) {}), 1);

    const QImage thumb = SubPreset::thumbStyle(IndexOf(QStringLiteral("Wide")));
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(200, 120));
    // A device pixel ratio of 2 gives 200 / 2 = 100 by 120 / 2 = 60, while size() still counts the
    // real pixels.
    EXPECT_EQ(thumb.deviceIndependentSize(), QSizeF(100, 60));
    // PNG is lossless, so the colour can be compared exactly; the coordinates are in pixels.
    EXPECT_EQ(thumb.pixelColor(10, 10), QColor(200, 40, 40));
    EXPECT_TRUE(SubPreset::thumbStyle(SubPreset::nbStyle()).isNull());

    // Bytes that are not a picture give no thumbnail.
    json.replace(start + key.size(), json.find('"', start + key.size()) - start - key.size(),
                 Base64Encode("junk", 4));
    std::ofstream(path, std::ios::trunc) << json;
    morvanta::ass::dialogue_preset_clear();
    // The preset itself still loads and counts as one; a bad thumbnail costs only the picture.
    ASSERT_EQ(LoadDialoguePresets(folder.toStdString(), [](int, int, const char*) {}), 1);
    EXPECT_TRUE(SubPreset::thumbStyle(IndexOf(QStringLiteral("Wide"))).isNull());
}

}  // namespace
}  // namespace proptest
