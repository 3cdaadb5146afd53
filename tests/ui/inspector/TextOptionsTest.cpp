// The title and subtitle text modules over real title and subtitle clips on the real timeline:
// what each control writes, that every change is one undo step, that typing in the panel becomes
// one text replacement per keystroke a turn later, the caret's selection, the preview drag's
// bracket, and the subtitle markup of line breaks and braces.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SubtitleClipFixture.h"
#include "base/CommandManager.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "controls/JCocoaColorWell.h"
#include "controls/StepSlider.h"
#include "inspector/TextOptions.h"
#include "subtitle/IMarkProperty.h"
#include "app/UserFolders.h"
#include "text/LocalFontDB.h"

namespace proptest {
namespace {

// Forwards to the real title interface and keeps the selection and replacement calls.
class SpyMarkProperty : public IMarkProperty {
public:
    explicit SpyMarkProperty(std::unique_ptr<IMarkProperty> real) : real_(std::move(real)) {}
    std::vector<std::pair<int, int>> selections;
    std::vector<std::pair<int, int>> replacements;
    std::unique_ptr<IMarkProperty> real_;

#define FW_SET(Name, Type) \
    void Name(Type value) override { real_->Name(value); }
#define FW_GET(Name, Type) \
    Type Name() override { return real_->Name(); }
    FW_SET(setTextUtf8, const std::string&)
    FW_SET(setText, const std::u16string&)
    FW_SET(setTextUtf32, const std::u32string&)
    FW_SET(setTextFont, const std::string&)
    FW_SET(setTextSize, int)
    FW_SET(setTextAlign, int)
    FW_SET(setTextColor, std::uint32_t)
    FW_SET(setAngle, float)
    FW_SET(setCharSpace, int)
    FW_SET(setLineSpace, int)
    FW_SET(setBorderSize, int)
    FW_SET(setBorderBlur, int)
    FW_SET(setBorderColor, std::uint32_t)
    FW_SET(setShadowType, int)
    FW_SET(setShadowSize, int)
    FW_SET(setShadowBlur, int)
    FW_SET(setShadowColor, std::uint32_t)
    FW_SET(setCursorPos, int)
    FW_SET(setEditing, bool)
    FW_SET(setInFilter, int)
    FW_SET(setOutFilter, int)
    FW_SET(insert, char)
    FW_GET(getTextFont, std::string)
    FW_GET(getTextSize, int)
    FW_GET(getTextAlign, int)
    FW_GET(getTextColor, std::uint32_t)
    FW_GET(getAngle, float)
    FW_GET(getFrame, SubtitleRect)
    FW_GET(getZoom, float)
    FW_GET(getCharSpace, int)
    FW_GET(getLineSpace, int)
    FW_GET(getBorderSize, int)
    FW_GET(getBorderBlur, int)
    FW_GET(getBorderColor, std::uint32_t)
    FW_GET(getShadowType, int)
    FW_GET(getShadowSize, int)
    FW_GET(getShadowBlur, int)
    FW_GET(getShadowColor, std::uint32_t)
    FW_GET(isEditing, bool)
    FW_GET(getInFilter, int)
    FW_GET(getInFilterTime, int)
    FW_GET(getOutFilter, int)
    FW_GET(getOutFilterTime, int)
    FW_GET(filterMax, int)
#undef FW_SET
#undef FW_GET
    const std::u32string& getText() override { return real_->getText(); }
    void replaceText(int start, int length, const std::u16string& text) override {
        replacements.emplace_back(start, length);
        real_->replaceText(start, length, text);
    }
    void replaceTextUtf32(int start, int length, const std::u32string& text) override {
        real_->replaceTextUtf32(start, length, text);
    }
    void setSelectRangeCallback(std::function<void(int, int)> c) override { real_->setSelectRangeCallback(std::move(c)); }
    void setCursorPosCallback(std::function<void(int)> c) override { real_->setCursorPosCallback(std::move(c)); }
    void setTextChangedCallback(std::function<void(const std::u32string&, int)> c) override {
        real_->setTextChangedCallback(std::move(c));
    }
    void setMouseEventCallback(std::function<void(int, bool)> c) override { real_->setMouseEventCallback(std::move(c)); }
    void setSelectRange(int start, int length) override {
        selections.emplace_back(start, length);
        real_->setSelectRange(start, length);
    }
    bool setInFilterTime(int ms) override { return real_->setInFilterTime(ms); }
    bool setOutFilterTime(int ms) override { return real_->setOutFilterTime(ms); }
};

class TextOptions : public SubtitleClipTest {
protected:
    void SetUp() override {
        // The process's font database over the system's fonts, as the program scans them.
        LocalFontDB::setScanDirectories(SystemFontFolders());
        SubtitleClipTest::SetUp();
    }
    std::shared_ptr<InspectorMarkWrapper> Title(int durationMs = 5000) {
        PropertyClip* clip = PlaceTitle(durationMs, placed_);
        placed_ += durationMs + 1000;
        return InspectorMarkWrapper::make(player, clip);
    }
    int UndoSteps() {
        int steps = 0;
        CommandManager& commands = timeline->GetCommandManager();
        while (commands.CanUndo()) {
            commands.Undo();
            ++steps;
        }
        QCoreApplication::processEvents();
        return steps;
    }
    double placed_ = 0.0;
};

TEST_F(TextOptions, TitleFontSizeColourAlignmentAndPresetAreOneUndoStepEach) {
    auto mark = Title();
    ASSERT_NE(mark, nullptr);
    SMTextOpt module;
    module.setPropertyWrapper(mark);
    module.reloadParams();
    EXPECT_EQ(module.textEditView()->toPlainText(), QStringLiteral("Hi"));
    EXPECT_EQ(module.fontControl()->familyPopupButton()->currentText(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(module.centerButton()->isChecked());
    EXPECT_FALSE(module.leftButton()->isChecked());
    const int presets = MarkPropertyMgrWrapper::Styles();
    ASSERT_GE(presets, 1);
    ASSERT_EQ(module.styleList()->count(), presets);
    for (int i = 0; i < presets; ++i) {
        EXPECT_EQ(module.styleList()->itemText(i), QStringLiteral("Style %1").arg(i + 1));
    }

    const int refreshesBefore = Refreshes();
    // Size 36.9 stores 36.
    module.fontControl()->sizeButton()->setEditText(QStringLiteral("36.9"));
    module.fontControl()->onFontSizeAction();
    EXPECT_EQ(mark->getTextSize(), 36u);
    EXPECT_GT(Refreshes(), refreshesBefore);
    // Pure green from the colour well.
    module.colorButton()->setColor(QColor(0, 255, 0));
    module.onColorAction();
    EXPECT_EQ(mark->getTextColorI(), 0xFF00FF00u);
    module.onColorAction();  // the same colour: nothing
    // Right alignment; the same again: nothing.
    module.rightButton()->click();
    EXPECT_EQ(mark->getTextAlign(), 1);
    EXPECT_TRUE(module.rightButton()->isChecked());
    EXPECT_FALSE(module.centerButton()->isChecked());
    module.rightButton()->click();
    // A bold style of the family.
    module.fontControl()->setFontname(QStringLiteral("LiberationSans"));
    module.fontControl()->boldButton()->setChecked(true);
    module.fontControl()->onBoldButtonAction();
    EXPECT_EQ(mark->getTextFont(), QStringLiteral("LiberationSans-Bold"));
    // The last preset.
    module.styleList()->setCurrentIndex(presets - 1);
    module.onStyleAction();

    EXPECT_EQ(UndoSteps(), 5);
    mark->reload();
    EXPECT_EQ(mark->getTextSize(), 48u);
    EXPECT_EQ(mark->getTextColorI(), 0xFFFFFFFFu);
    EXPECT_EQ(mark->getTextAlign(), 2);
}

// Keystrokes are applied a turn later, those of one turn in one undo step; the caret selects the
// character before it.
TEST_F(TextOptions, KeystrokesAreAppliedATurnLaterOneUndoStepPerTurnAndTheCaretSelectsTheCharacterBeforeIt) {
    auto mark = Title();
    ASSERT_NE(mark, nullptr);
    auto* spy = new SpyMarkProperty(nullptr);
    spy->real_ = mark->exchangeCProperty(std::unique_ptr<IMarkProperty>(spy));
    SMTextOpt module;
    module.setPropertyWrapper(mark);
    module.reloadParams();
    module.show();
    QPlainTextEdit* box = module.textEditView();
    box->setFocus();
    QTextCursor cursor = box->textCursor();
    cursor.movePosition(QTextCursor::End);
    box->setTextCursor(cursor);
    spy->selections.clear();

    box->textCursor().insertText(QStringLiteral("a"));
    EXPECT_TRUE(spy->replacements.empty()) << "applied a turn later";
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->replacements.size(), 1u);
    QTest::keyClicks(box, QStringLiteral("bc"));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->replacements, (std::vector<std::pair<int, int>>{{2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(mark->getText(), QStringLiteral("Hiabc"));
    // The reload of the module's own change leaves the text box alone.
    module.reloadParams();
    EXPECT_EQ(box->textCursor().position(), 5);

    spy->selections.clear();
    struct Case {
        int position;
        int anchor;
        std::pair<int, int> selected;
    };
    for (const Case& c : {Case{0, 0, {0, 0}}, Case{5, 5, {4, 0}}, Case{2, 5, {2, 3}}}) {
        QTextCursor at = box->textCursor();
        at.setPosition(c.anchor);
        at.setPosition(c.position, QTextCursor::KeepAnchor);
        box->setTextCursor(at);
        ASSERT_FALSE(spy->selections.empty());
        EXPECT_EQ(spy->selections.back(), c.selected) << c.position << "," << c.anchor;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(UndoSteps(), 2) << "\"a\", then \"bc\" typed in one turn";
}

// Reloads that reach the module while typed edits wait (the redraws and timeline reports of the
// edits before them) leave the text box's text and caret alone, so a fast typist's text arrives
// whole and in order; an undo afterwards loads the text box again.
TEST_F(TextOptions, ReloadsBetweenKeystrokesKeepTheTypedTextAndCaret) {
    auto mark = Title();
    ASSERT_NE(mark, nullptr);
    SMTextOpt module;
    module.setPropertyWrapper(mark);
    module.reloadParams();
    module.show();
    QPlainTextEdit* box = module.textEditView();
    box->setFocus();
    box->selectAll();
    const QString typed = QStringLiteral("The quick brown fox");
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClick(box, typed[i].toLatin1());
        // Reloads before the turn that applies the key (the timeline's report of the edit before it
        // and the redraw's), and every third key after that turn too.
        module.reloadParams();
        module.reloadParams();
        if (i % 3 == 2) {
            QCoreApplication::processEvents();
            module.reloadParams();
        }
        ASSERT_EQ(box->toPlainText(), typed.left(i + 1)) << "after key " << i;
        ASSERT_EQ(box->textCursor().position(), i + 1) << "after key " << i;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(mark->getText(), typed);
    EXPECT_EQ(box->toPlainText(), typed);
    // Undoing the last burst shows the title's text before it.
    timeline->GetCommandManager().Undo();
    QCoreApplication::processEvents();
    module.reloadParams();
    EXPECT_EQ(box->toPlainText(), mark->getText());
    EXPECT_NE(mark->getText(), typed);
}

TEST_F(TextOptions, APreviewDragIsOneUndoStepAndAPressWithoutMovementNone) {
    auto mark = Title();
    ASSERT_NE(mark, nullptr);
    SMTextOpt module;
    module.setPropertyWrapper(mark);
    module.reloadParams();

    module.mouseEventCallback(2, true);  // a release without a press
    EXPECT_FALSE(CanUndo());
    module.mouseEventCallback(0, true);
    EXPECT_TRUE(module.mousePressed());
    module.mouseEventCallback(2, true);
    EXPECT_FALSE(module.mousePressed());
    EXPECT_FALSE(CanUndo()) << "nothing moved";

    module.mouseEventCallback(0, true);
    module.mouseEventCallback(0, true);  // a second press while one runs: nothing
    mark->setAngle(30.0f);               // what the preview drag does to the title
    module.mouseEventCallback(1, true);
    module.mouseEventCallback(2, true);
    EXPECT_EQ(UndoSteps(), 1);
    mark->reload();
    EXPECT_NEAR(mark->getAngle(), 0.0f, 0.001f);
}

class SubtitleTextOptions : public SubtitleClipTest {
protected:
    void SetUp() override {
        LocalFontDB::setScanDirectories(SystemFontFolders());
        SubtitleClipTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        clip = PlaceText({{"First", 0, false}, {"Second", 0, false}, {"Third", 0, false}}, 0.0);
        ASSERT_NE(clip, nullptr);
        doc = InspectorSubtitleDocWrapper::make(player, clip);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->nbDialog(), 3);
    }
    int UndoSteps() {
        int steps = 0;
        while (timeline->GetCommandManager().CanUndo()) {
            timeline->GetCommandManager().Undo();
            ++steps;
        }
        QCoreApplication::processEvents();
        return steps;
    }
    std::unique_ptr<SBTextOpt> Module(int index) {
        auto module = std::make_unique<SBTextOpt>();
        module->setDialogIndex(index);
        module->setPropertyWrapper(doc);
        module->reloadParams();
        return module;
    }
    PropertyClip* clip = nullptr;
    std::shared_ptr<InspectorSubtitleDocWrapper> doc;
};

TEST_F(SubtitleTextOptions, LineBreaksAndBracesAreStoredEscapedAndReadBackAsTyped) {
    auto module = Module(1);
    EXPECT_EQ(module->textEditView()->toPlainText(), QStringLiteral("Second"));
    module->show();
    QPlainTextEdit* box = module->textEditView();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("a{b}"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("c"));
    EXPECT_EQ(doc->getDialogProperty(1)->text(), QStringLiteral("a\\{b\\}\\Nc"));
    EXPECT_EQ(box->textCursor().position(), 6) << "the module's own reload keeps the caret";
    module->reloadParams();
    EXPECT_EQ(box->textCursor().position(), 6);
    auto fresh = Module(1);
    EXPECT_EQ(fresh->textEditView()->toPlainText(), QStringLiteral("a{b}\nc"));
    EXPECT_EQ(UnescapeSubtitleText(EscapeSubtitleText(QStringLiteral("x{\n}"))), QStringLiteral("x{\n}"));
    // One undo step per keystroke (the selected text's replacement by "a" included).
    EXPECT_GE(UndoSteps(), 6);
}

TEST_F(SubtitleTextOptions, KeystrokesOfOneTurnAreOneUndoStepEachButOneRedraw) {
    auto module = Module(0);
    const int redrawsBefore = module->refreshCount();
    const int playerRedrawsBefore = Refreshes();
    QTextCursor cursor = module->textEditView()->textCursor();
    cursor.movePosition(QTextCursor::End);
    for (const char* key : {"x", "y", "z"}) {
        cursor.insertText(QString::fromLatin1(key));
    }
    EXPECT_EQ(module->refreshCount(), redrawsBefore) << "no redraw inside the turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(module->refreshCount(), redrawsBefore + 1);
    EXPECT_GT(Refreshes(), playerRedrawsBefore);
    EXPECT_EQ(doc->getDialogProperty(0)->text(), QStringLiteral("Firstxyz"));
    EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(SubtitleTextOptions, FontStylesStoreBoldAndItalicAndTheThirdModuleIsText3) {
    auto module = Module(2);
    EXPECT_EQ(module->disclosureNameButton()->text(), QStringLiteral("Text 3"));
    FontSelectController* fonts = module->fontControl();
    fonts->setFontname(QStringLiteral("LiberationSans-BoldItalic"));
    module->onFontStyleChanged(fonts);
    auto line = doc->getDialogProperty(2);
    EXPECT_EQ(line->fontname(), QStringLiteral("LiberationSans-BoldItalic"));
    EXPECT_EQ(line->bold(), 2);
    EXPECT_TRUE(line->italic());
    // The same font again writes nothing.
    module->onFontStyleChanged(fonts);
    // "Regular" of another family: bold 0, italic off.
    fonts->setFontname(QStringLiteral("DejaVuSans"));
    ASSERT_EQ(fonts->getFontStyle(), QStringLiteral("Book"));
    module->onFontFamilyChanged(fonts);
    EXPECT_EQ(line->fontname(), QStringLiteral("DejaVuSans"));
    EXPECT_EQ(line->bold(), 0);
    EXPECT_FALSE(line->italic());
    EXPECT_EQ(UndoSteps(), 2);

    // A module past the last line changes nothing.
    auto beyond = Module(5);
    EXPECT_TRUE(beyond->textEditView()->toPlainText().isEmpty());
    beyond->show();
    beyond->textEditView()->setFocus();
    QTest::keyClicks(beyond->textEditView(), QStringLiteral("zz"));
    beyond->setSubtitlePosX(0.1);
    EXPECT_FALSE(CanUndo());
}

TEST_F(SubtitleTextOptions, PositionSlidersFieldsAndResets) {
    auto module = Module(0);
    auto line = doc->getDialogProperty(0);
    const double startX = line->posX();
    const double startY = line->posY();
    // A typed 0.25: stored, the slider stays.
    module->hRow().field->setValue(0.25);  // as typed: the field tells the module
    EXPECT_DOUBLE_EQ(line->posX(), 0.25);
    EXPECT_DOUBLE_EQ(module->hRow().slider->doubleValue(), startX);
    // A slider drag, press to release, is one step however many moves it has.
    module->show();
    StepSlider* slider = module->vRow().slider;
    const QPoint from(slider->width() - 4, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    for (int x = from.x() - 10; x > 4; x -= 10) {
        QTest::mouseMove(slider, QPoint(x, from.y()));
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, from.y()));
    EXPECT_NE(line->posY(), startY);
    // The vertical reset: posY 0.5 only.
    module->resetValue(module->vRow().reset);
    EXPECT_DOUBLE_EQ(line->posY(), 0.5);
    EXPECT_DOUBLE_EQ(line->posX(), 0.25);
    EXPECT_EQ(UndoSteps(), 3);
}

}  // namespace
}  // namespace proptest
