// The text editor over the real subtitle model, document wrapper and subtitle player: the line
// list and the escaped text with its undo steps, the font, reset all, apply to all, style
// templates in a real "sub_styles" folder, the animation timing, the transport and the layout
// after localisation.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextCursor>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "TextEditorFixture.h"
#include "base/TimeText.h"
#include "controls/AnimateTimeSlider.h"
#include "controls/ArrowStepper.h"
#include "controls/JTimeSecsNotify.h"
#include "controls/MainProgressSilder.h"
#include "controls/SegmentControl.h"
#include "controls/StepSlider.h"
#include "inspector/JCustomStyleNameController.h"
#include "subeditors/text/TextAnimationTiming.h"
#include "subeditors/text/JTextAnimateView.h"
#include "subeditors/text/JTextStyleView.h"
#include "subeditors/text/TextEscaping.h"
#include "subeditors/text/TextLayoutControls.h"
#include "subeditors/text/TextValueControl.h"

namespace texttest {
namespace {

TEST(TextEscaping, LineBreaksAndBracesTakeTheStoredFormAndComeBack) {
    struct Case {
        QString plain;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("a{b}\nc"), QStringLiteral("a\\{b\\}\\Nc")},
        {QStringLiteral("{}"), QStringLiteral("\\{\\}")},
        {QStringLiteral("one\n\ntwo"), QStringLiteral("one\\N\\Ntwo")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeDialogueText(c.plain), c.stored) << c.plain.toStdString();
        EXPECT_EQ(UnescapeDialogueText(c.stored), c.plain) << c.stored.toStdString();
    }
    // A Windows line end and the text box's paragraph separator are one break each.
    EXPECT_EQ(EscapeDialogueText(QStringLiteral("a\r\nb") + QChar(0x2029) + QStringLiteral("c")),
              QStringLiteral("a\\Nb\\Nc"));
}

TEST(TextAnimationTiming, EntriesStayInsideTheLine) {
    struct Case {
        long long typed;
        double maxTime;
        double other;
        int stored;
        const char* shown;  // null: the field keeps what was typed
    };
    const Case cases[] = {
        {2800, 3000, 500, 2500, "2500"},  // past the room left: cut to it
        {-20, 3000, 0, 0, "0"},           // negative: 0
        {1200, 3000, 500, 1200, nullptr},
        {2500, 3000, 500, 2500, nullptr},  // exactly the room
        {10, 3000.7, 3000, 0, "0"},        // the room is the whole number below
        {10, 400, 500, 0, "0"},            // no room at all: never negative
    };
    for (const Case& c : cases) {
        const TimingEntry entry = TextAnimationTiming::clampEntry(c.typed, c.maxTime, c.other);
        EXPECT_EQ(entry.value, c.stored) << c.typed;
        if (c.shown == nullptr) {
            EXPECT_TRUE(entry.fieldText.isNull()) << c.typed;
        } else {
            EXPECT_EQ(entry.fieldText, QString::fromLatin1(c.shown)) << c.typed;
        }
    }
    EXPECT_EQ(TextAnimationTiming::IntValueOf(QStringLiteral(" 2800.9ms")), 2800);
    EXPECT_EQ(TextAnimationTiming::IntValueOf(QStringLiteral("-20")), -20);
    EXPECT_EQ(TextAnimationTiming::IntValueOf(QStringLiteral("abc")), 0);
    EXPECT_EQ(TextAnimationTiming::IntValueOf(QString()), 0);
}

void TypeAtEnd(QPlainTextEdit* view, const QString& keys) {
    QTextCursor end = view->textCursor();
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    QTest::keyClicks(view, keys);
    QCoreApplication::processEvents();
}

TEST_F(TextEditorTest, EachKeystrokeIsOneStepAndUndoReloadsTheSameLine) {
    Open(0);
    EXPECT_EQ(editor->titleSegment()->titles(),
              (QStringList{QStringLiteral("Line 1"), QStringLiteral("Line 2"), QStringLiteral("Line 3")}));
    EXPECT_EQ(editor->titleSegment()->getSelection(), 0);
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Current Dialogue: Line 1"));
    EXPECT_EQ(editor->textEditView()->toPlainText(), QStringLiteral("a{b}\nc"));
    EXPECT_FALSE(editor->undoBtn()->isEnabled());
    EXPECT_FALSE(editor->redoBtn()->isEnabled());

    // Line 3 typed over as "a{b}", a break and "c": one step per keystroke, stored escaped.
    editor->titleSegment()->setSelection(2);
    editor->onDialogueChangedAction();
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Current Dialogue: Line 3"));
    EXPECT_EQ(SubSteps(), 0) << "switching lines records nothing";
    editor->textEditView()->selectAll();
    QTest::keyClick(editor->textEditView(), Qt::Key_Delete);
    QTest::keyClicks(editor->textEditView(), QStringLiteral("a{b}"));
    QTest::keyClick(editor->textEditView(), Qt::Key_Return);
    QTest::keyClicks(editor->textEditView(), QStringLiteral("cd"));
    QCoreApplication::processEvents();
    EXPECT_EQ(SubSteps(), 1 + 4 + 1 + 2);
    EXPECT_EQ(Line(2)->text(), QStringLiteral("a\\{b\\}\\Ncd"));
    EXPECT_TRUE(editor->undoBtn()->isEnabled());

    // Undo (the Edit menu's key from the text box): the last keystroke, the same line reloaded.
    QTest::keyClick(editor->textEditView(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(Line(2)->text(), QStringLiteral("a\\{b\\}\\Nc"));
    EXPECT_EQ(editor->textEditView()->toPlainText(), QStringLiteral("a{b}\nc"));
    EXPECT_EQ(editor->titleSegment()->getSelection(), 2);
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Current Dialogue: Line 3"));
    EXPECT_TRUE(editor->redoBtn()->isEnabled());
    QTest::mouseClick(editor->redoBtn(), Qt::LeftButton);
    EXPECT_EQ(Line(2)->text(), QStringLiteral("a\\{b\\}\\Ncd"));
    EXPECT_EQ(editor->textEditView()->toPlainText(), QStringLiteral("a{b}\ncd"));
    QTest::mouseClick(editor->undoBtn(), Qt::LeftButton);

    // Switching to line 2 and back records nothing and shows each line's own text.
    const int steps = SubSteps();
    editor->titleSegment()->setSelection(1);
    editor->onDialogueChangedAction();
    EXPECT_EQ(editor->textEditView()->toPlainText(), QStringLiteral("Second"));
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Current Dialogue: Line 2"));
    EXPECT_EQ(SubSteps(), steps);

    // Kept: one step of the main editor; reopened, the line shows the same two lines.
    window->setQuitType(2);
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
    EXPECT_EQ(editor->styleCollection()->collectionDelegate(), nullptr) << "the pickers let go at the end";
    EXPECT_EQ(editor->animationCollection()->collectionDelegate(), nullptr);
    EXPECT_TRUE(CanUndo());
    EXPECT_EQ(Line(2)->text(), QStringLiteral("a\\{b\\}\\Nc"));
    document->reload();
    Open(2);
    EXPECT_EQ(editor->textEditView()->toPlainText(), QStringLiteral("a{b}\nc"));
    CloseDiscarding();
    Undo();
    EXPECT_EQ(Line(2)->text(), QStringLiteral("Third"));
}

TEST_F(TextEditorTest, FaceStylesGiveBoldAndItalicAndTheSameFontRecordsNothing) {
    Open(0);
    FontSelectController* font = editor->fontControl();
    QComboBox* family = font->familyPopupButton();
    const int liberation = family->findText(QStringLiteral("Liberation Sans"));
    ASSERT_GE(liberation, 0) << "Liberation Sans is installed";
    const auto chooseStyle = [&](const QString& style) {
        const int index = font->stylePopupButton()->findText(style);
        ASSERT_GE(index, 0) << style.toStdString();
        font->stylePopupButton()->setCurrentIndex(index);
        font->onFontStyleAction();
        QCoreApplication::processEvents();
    };
    family->setCurrentIndex(liberation);
    font->onFontFamilyAction();
    const int afterFamily = SubSteps();

    struct Case {
        const char* style;
        int bold;
        bool italic;
    };
    const Case cases[] = {{"Bold Italic", 2, true}, {"Regular", 0, false}, {"Italic", 0, true}, {"Bold", 2, false}};
    int steps = afterFamily;
    for (const Case& c : cases) {
        chooseStyle(QString::fromLatin1(c.style));
        EXPECT_EQ(SubSteps(), ++steps) << c.style;
        EXPECT_EQ(Line(0)->bold(), c.bold) << c.style;
        EXPECT_EQ(Line(0)->italic(), c.italic) << c.style;
        EXPECT_EQ(Line(0)->fontname(), font->getFontname()) << c.style;
    }
    // The same face again, and the same size: nothing.
    chooseStyle(QStringLiteral("Bold"));
    font->setFontSize(Line(0)->fontsize());
    font->onFontSizeAction();
    EXPECT_EQ(SubSteps(), steps);
    // Another size: one step.
    font->sizeButton()->setEditText(QStringLiteral("72"));
    font->onFontSizeAction();
    EXPECT_FLOAT_EQ(Line(0)->fontsize(), 72.0f);
    EXPECT_EQ(SubSteps(), steps + 1);

    // A face fontconfig calls bold and oblique (DejaVu's "Bold Oblique") is bold and italic too.
    const int dejavu = family->findText(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(dejavu, 0) << "DejaVu Sans is installed";
    family->setCurrentIndex(dejavu);
    font->onFontFamilyAction();
    chooseStyle(QStringLiteral("Bold Oblique"));
    EXPECT_EQ(Line(0)->bold(), 2);
    EXPECT_TRUE(Line(0)->italic());
    chooseStyle(QStringLiteral("Book"));
    EXPECT_EQ(Line(0)->bold(), 0);
    EXPECT_FALSE(Line(0)->italic());
}

TEST_F(TextEditorTest, ResetAllTouchesOnlyItsLineAndApplyToAllKeepsPlacement) {
    // Line 1's look and every line's placement, set before the editor opens.
    document->getDialogProperty(0)->setFillColor(0xFFFF0000u);
    document->getDialogProperty(0)->setBorderSize(7);
    for (int i = 0; i < 3; ++i) {
        auto line = document->getDialogProperty(i);
        line->setRotation(10.0 * (i + 1));
        line->setScale(90.0 + i);
        line->setPosX(0.2 + 0.1 * i);
        line->setPosY(0.7 - 0.1 * i);
    }
    timeline->GetCommandManager().Clear();
    Open(0);
    TypeAtEnd(editor->textEditView(), QStringLiteral("!"));
    editor->titleSegment()->setSelection(1);
    editor->onDialogueChangedAction();
    TypeAtEnd(editor->textEditView(), QStringLiteral("?"));
    ASSERT_EQ(Line(1)->text(), QStringLiteral("Second?"));
    int steps = SubSteps();

    QTest::mouseClick(editor->resetAllButton(), Qt::LeftButton);
    EXPECT_EQ(SubSteps(), steps + 1);
    EXPECT_EQ(Line(1)->text(), QStringLiteral("Second"));
    EXPECT_EQ(editor->textEditView()->toPlainText(), QStringLiteral("Second"));
    EXPECT_EQ(editor->titleSegment()->getSelection(), 1);
    EXPECT_EQ(Line(0)->text(), QStringLiteral("a\\{b\\}\\Nc!")) << "line 1 keeps its edit";

    editor->titleSegment()->setSelection(0);
    editor->onDialogueChangedAction();
    steps = SubSteps();
    struct Placement {
        double rotation, scale, x, y;
    };
    std::vector<Placement> before;
    for (int i = 0; i < 3; ++i) {
        auto line = Line(i);
        before.push_back({line->rotation(), line->scale(), line->posX(), line->posY()});
    }
    ASSERT_DOUBLE_EQ(before[2].rotation, 30.0);
    QTest::mouseClick(editor->apply2AllButton(), Qt::LeftButton);
    EXPECT_EQ(SubSteps(), steps + 1);
    for (int i = 1; i < 3; ++i) {
        auto line = Line(i);
        EXPECT_EQ(line->fillColor(), 0xFFFF0000u) << i;
        EXPECT_EQ(line->borderSize(), 7) << i;
        EXPECT_DOUBLE_EQ(line->rotation(), before[static_cast<size_t>(i)].rotation) << i;
        EXPECT_DOUBLE_EQ(line->scale(), before[static_cast<size_t>(i)].scale) << i;
        EXPECT_NEAR(line->posX(), before[static_cast<size_t>(i)].x, 1e-9) << i;
        EXPECT_NEAR(line->posY(), before[static_cast<size_t>(i)].y, 1e-9) << i;
    }
    // One undo takes the whole apply back.
    QTest::mouseClick(editor->undoBtn(), Qt::LeftButton);
    EXPECT_NE(Line(2)->fillColor(), 0xFFFF0000u);
}

TEST_F(TextEditorTest, TemplatesAreListedAtOnceAndNothingIsWrittenWithoutAGoodName) {
    // Two presets and one named "Original" in the folder.
    for (const char* name : {"Warm", "Cool", "Original"}) {
        ASSERT_EQ(SubPreset::saveAsTemplate(QString::fromStdString(styles), document->getDialogProperty(0).get(),
                                            QString::fromLatin1(name)),
                  SubPresetSaveResult::Saved);
    }
    const int listed = SubPreset::nbStyle();
    Open(0);
    int reloads = 0;
    editor->setStyleListReload([&] { ++reloads; });
    // The dialog as a user fills it: a name, then Done (or Cancel).
    const auto answerWith = [&](const QString& name, bool cancel) {
        modals.act = [name, cancel](QDialog& dialog) {
            auto* names = dialog.findChild<JCustomStyleNameController*>();
            if (names == nullptr) {
                ADD_FAILURE() << "no name dialog";
                return static_cast<int>(QDialog::Rejected);
            }
            names->inputTextField()->setText(name);
            if (cancel) {
                names->cancelButton()->click();
            } else {
                names->doneButton()->click();
                if (dialog.result() != QDialog::Accepted) {
                    names->cancelButton()->click();  // refused: the user gives up
                }
            }
            return static_cast<int>(QDialog::Accepted);
        };
    };
    const auto fileOf = [&](const char* name) { return std::filesystem::path(styles) / (std::string(name) + ".json"); };

    answerWith(QStringLiteral("Fresh"), false);
    QTest::mouseClick(editor->saveAsButton(), Qt::LeftButton);
    EXPECT_EQ(SubPreset::nbStyle(), listed + 1);
    EXPECT_TRUE(SubPreset::IsStyleExist(QStringLiteral("Fresh")));
    EXPECT_TRUE(std::filesystem::exists(fileOf("Fresh")));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(editor->styleCollection()->model()->rowCount(), listed + 1) << "listed in the picker at once";
    EXPECT_EQ(SubSteps(), 0) << "a template is no change of the clip";

    answerWith(QStringLiteral("Other"), true);
    QTest::mouseClick(editor->saveAsButton(), Qt::LeftButton);
    EXPECT_EQ(SubPreset::nbStyle(), listed + 1);
    EXPECT_FALSE(std::filesystem::exists(fileOf("Other")));
    EXPECT_EQ(reloads, 1);

    // An existing name: the question comes first; Cancel there writes nothing.
    std::filesystem::remove(fileOf("Warm"));
    alerts.answers = {1001};
    answerWith(QStringLiteral("Warm"), false);
    QTest::mouseClick(editor->saveAsButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("Replace"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(fileOf("Warm")));
    EXPECT_EQ(reloads, 1);
    alerts.answers = {1000};
    QTest::mouseClick(editor->saveAsButton(), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(fileOf("Warm")));
    EXPECT_EQ(SubPreset::nbStyle(), listed + 1) << "replaced, not added";
    EXPECT_EQ(reloads, 2);

    // "../x" is refused by the dialog with its reason; nothing is written anywhere.
    alerts.texts.clear();
    answerWith(QStringLiteral("../x"), false);
    QTest::mouseClick(editor->saveAsButton(), Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(styles).parent_path() / "x.json"));
    EXPECT_EQ(SubPreset::nbStyle(), listed + 1);
    EXPECT_EQ(reloads, 2);

    // A folder that cannot be written: the message names the reason; the list stays.
    const std::string blocked = scratch / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    editor->setStyleFolder(QString::fromStdString(blocked + "/sub_styles"));
    answerWith(QStringLiteral("Nowhere"), false);
    QTest::mouseClick(editor->saveAsButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0],
              SubPreset::saveFailureMessage(SubPresetSaveResult::WriteFailed, QStringLiteral("Nowhere")).toStdString());
    EXPECT_FALSE(SubPreset::IsStyleExist(QStringLiteral("Nowhere")));
    EXPECT_EQ(SubPreset::nbStyle(), listed + 1);
    EXPECT_EQ(reloads, 2);

    // No style folder at all (a timeline without the program): the same message, nothing written
    // beside the process.
    editor->setStyleFolder(QString());
    ASSERT_TRUE(editor->styleFolder().isEmpty());
    answerWith(QStringLiteral("Loose"), false);
    QTest::mouseClick(editor->saveAsButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists("/Loose.json"));
    EXPECT_FALSE(std::filesystem::exists("Loose.json"));
    EXPECT_FALSE(SubPreset::IsStyleExist(QStringLiteral("Loose")));
    EXPECT_EQ(reloads, 2);
}

TEST_F(TextEditorTest, AnimationTimingStaysInsideTheLineAndTheSpanIsOneStep) {
    Open(2);  // 1000 to 4000 ms, animation of 500 ms
    EXPECT_TRUE(editor->animateDelayInput()->isEnabled());
    EXPECT_EQ(editor->animateTimeInput()->text(), QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(editor->animateSlider()->maxTime(), 3000.0);

    Type(editor->animateDelayInput(), QStringLiteral("2800"));
    EXPECT_EQ(Line(2)->animateDelay(), 2500);
    EXPECT_EQ(editor->animateDelayInput()->text(), QStringLiteral("2500"));
    EXPECT_DOUBLE_EQ(editor->animateSlider()->startTime(), 2500.0);
    EXPECT_DOUBLE_EQ(editor->animatieTimeStepper()->maxValue(), 500.0);
    EXPECT_EQ(SubSteps(), 1);
    // The stored value again: nothing.
    Type(editor->animateDelayInput(), QStringLiteral("2500"));
    EXPECT_EQ(SubSteps(), 1);

    Type(editor->animateTimeInput(), QStringLiteral("-20"));
    EXPECT_EQ(Line(2)->animateTime(), 0);
    EXPECT_EQ(editor->animateTimeInput()->text(), QStringLiteral("0"));
    EXPECT_EQ(SubSteps(), 2);

    // The delay stepper: one click down is one step, field and slider follow.
    editor->animatieDelayStepper()->setIncrement(100);
    editor->animatieDelayStepper()->step(-1);
    EXPECT_EQ(Line(2)->animateDelay(), 2400);
    EXPECT_EQ(editor->animateDelayInput()->text(), QStringLiteral("2400"));
    EXPECT_EQ(SubSteps(), 3);

    // Back to a span in the middle, then a drag of the span on the slider: one step for both.
    Type(editor->animateDelayInput(), QStringLiteral("0"));
    Type(editor->animateTimeInput(), QStringLiteral("1000"));
    const int before = SubSteps();
    AnimateTimeSlider* slider = editor->animateSlider();
    const QRectF block = slider->track().blockRect();
    const QPoint grab = block.center().toPoint();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, grab);
    for (int dx = 5; dx <= 40; dx += 5) {
        QTest::mouseMove(slider, grab + QPoint(dx, 0));
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, grab + QPoint(40, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(SubSteps(), before + 1);
    const int start = static_cast<int>(slider->startTime());
    EXPECT_GT(start, 300);
    EXPECT_EQ(Line(2)->animateDelay(), start);
    EXPECT_EQ(Line(2)->animateTime(), 1000);
    EXPECT_EQ(editor->animateDelayInput()->text(), QString::number(start));
    EXPECT_DOUBLE_EQ(editor->animatieDelayStepper()->doubleValue(), start);
    EXPECT_DOUBLE_EQ(editor->animatieTimeStepper()->maxValue(), 3000.0 - start);

    // A line without animation: empty, disabled fields and the idle span.
    editor->titleSegment()->setSelection(0);
    editor->onDialogueChangedAction();
    EXPECT_TRUE(editor->animateDelayInput()->text().isEmpty());
    EXPECT_TRUE(editor->animateTimeInput()->text().isEmpty());
    EXPECT_FALSE(editor->animateDelayInput()->isEnabled());
    EXPECT_FALSE(editor->animatieTimeStepper()->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_DOUBLE_EQ(slider->durTime(), 50.0);
    EXPECT_DOUBLE_EQ(slider->maxTime(), 5000.0);
    const int idle = SubSteps();
    Type(editor->animateDelayInput(), QStringLiteral("100"));
    EXPECT_EQ(SubSteps(), idle);
    EXPECT_EQ(Line(0)->animateDelay(), 0);
}

TEST_F(TextEditorTest, TheTransportRunsInMillisecondsAndTheEndLeavesTheLabels) {
    Open(0);
    MediaPlayerWrapper* player = editor->subPlayer();
    const double total = player->getTotalTime3();
    ASSERT_GT(total, 3000.0);
    QTest::mouseClick(editor->stopButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(editor->progressSlider()->minValue(), 0.0);
    EXPECT_DOUBLE_EQ(editor->progressSlider()->maxValue(), total);
    EXPECT_EQ(editor->timeNotify()->msSecond(), static_cast<std::int64_t>(total));
    EXPECT_EQ(editor->progressLabel()->text(), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(editor->durationLabel()->text(), QString::fromStdString(MsToTimeString(static_cast<std::int64_t>(total))));

    // A seek by the slider goes straight to its value in ms.
    editor->onProgressSliderAction(total - 300.0, false);
    EXPECT_EQ(editor->progressLabel()->text(),
              QString::fromStdString(MsToTimeString(static_cast<std::int64_t>(total - 300.0))));
    // Played to the end: the slider goes back to 0, the labels stay where the play ended.
    QTest::mouseClick(editor->playbackButton(), Qt::LeftButton);
    ASSERT_TRUE(editor->isPlaying());
    ASSERT_TRUE(SpinUntil([&] { return !editor->isPlaying(); }, 10000)) << "the end of the stream";
    EXPECT_FALSE(editor->playbackButton()->isChecked());
    EXPECT_DOUBLE_EQ(editor->progressSlider()->currValue(), 0.0);
    EXPECT_NE(editor->progressLabel()->text(), QStringLiteral("00:00:00.000"));
}

TEST_F(TextEditorTest, ADocumentWithoutLinesChangesNothing) {
    proptest::PropertyClip* empty = PlaceText({}, 20000.0);
    ASSERT_NE(empty, nullptr);
    clip = empty;
    document = SubtitleDocPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->nbDialog(), 0);
    Open(0);
    EXPECT_EQ(editor->dialogue(), nullptr);
    EXPECT_TRUE(editor->titleSegment()->titles().isEmpty());
    QTest::keyClicks(editor->textEditView(), QStringLiteral("x"));
    editor->onUndoAction();
    editor->onRedoAction();
    editor->onResetAllAction();
    editor->onApply2AllAction();
    Type(editor->animateDelayInput(), QStringLiteral("5"));
    EXPECT_EQ(editor->dialogue(), nullptr);
    EXPECT_EQ(SubSteps(), 0);
    EXPECT_FALSE(editor->haveSubChanges());
    EXPECT_EQ(document->nbDialog(), 0);
}

TEST_F(TextEditorTest, TheLayoutPassFitsTitlesAndJoinsTheTransport) {
    Open(0);
    QPushButton* buttons[] = {editor->playbackButton(), editor->stopButton(), editor->prevButton(), editor->nextButton()};
    for (QPushButton* button : buttons) {
        EXPECT_EQ(button->height(), 40) << button->objectName().toStdString();
        EXPECT_GE(button->width(), button->sizeHint().width());
    }
    for (int i = 0; i + 1 < 4; ++i) {
        EXPECT_EQ(buttons[i]->geometry().right() + 1, buttons[i + 1]->x()) << i;
    }
    // A long rotation title (in DejaVu Sans) widens the five transform titles; the four transform
    // sliders run from 8 after them to 8 before their field boxes.
    TextLayoutControls* layout = editor->layoutControls();
    QFont dejavu(QStringLiteral("DejaVu Sans"));
    dejavu.setPixelSize(13);
    const std::array<TextValueControl*, 4> rows = {&layout->rotate(), &layout->scale(), &layout->posX(), &layout->posY()};
    for (TextValueControl* row : rows) {
        row->titleLabel()->setFont(dejavu);
    }
    layout->textSpaceTitleLabel()->setFont(dejavu);
    layout->rotate().titleLabel()->setText(QStringLiteral("Rotation of the whole line"));
    editor->localizationUpdateDetail();
    const int wide = layout->rotate().titleLabel()->width();
    EXPECT_GE(wide, layout->rotate().titleLabel()->sizeHint().width());
    EXPECT_GT(wide, layout->scale().titleLabel()->sizeHint().width() + 40);
    EXPECT_EQ(layout->textSpaceTitleLabel()->width(), wide);
    const auto maxX = [](const QWidget* w) { return w->x() + w->width(); };
    for (TextValueControl* row : rows) {
        EXPECT_EQ(row->titleLabel()->width(), wide) << row->member().entryName.toStdString();
        EXPECT_EQ(row->slider()->x(), maxX(row->titleLabel()) + 8) << row->member().entryName.toStdString();
        EXPECT_EQ(maxX(row->slider()), row->fieldBox()->x() - 8) << row->member().entryName.toStdString();
    }
    // The alignment grid: the top row button after button, the other rows under it.
    for (int column = 0; column < 3; ++column) {
        const int top = layout->alignButton(7 + column)->x();
        EXPECT_EQ(layout->alignButton(4 + column)->x(), top) << column;
        EXPECT_EQ(layout->alignButton(1 + column)->x(), top) << column;
    }
    EXPECT_EQ(layout->alignButton(7)->x(), maxX(layout->transPositionTitleLabel()) + 8);
    EXPECT_EQ(layout->alignButton(8)->x(), maxX(layout->alignButton(7)));

    // The reset button ends where the text box ends.
    EXPECT_EQ(editor->resetAllButton()->geometry().right(), editor->textEditBox()->geometry().right());
    // A long caption widens both animation captions; the fields' boxes follow 8 after it.
    editor->aniTimeLabel()->setText(QStringLiteral("A much longer duration caption"));
    editor->localizationUpdateDetail();
    EXPECT_EQ(editor->aniDelayLabel()->width(), editor->aniTimeLabel()->width());
    EXPECT_GE(editor->aniTimeLabel()->width(), editor->aniTimeLabel()->sizeHint().width());
    for (QLineEdit* field : {editor->animateDelayInput(), editor->animateTimeInput()}) {
        EXPECT_EQ(field->parentWidget()->x(), editor->aniTimeLabel()->geometry().right() + 1 + 8);
    }
}

}  // namespace
}  // namespace texttest

namespace texttest {
namespace {

TEST_F(TextEditorTest, PickerChoicesAreStepsOfTheEditorAndReloadIt) {
    // A green preset saved from line 1.
    document->getDialogProperty(0)->setFillColor(0xFF00FF00u);
    ASSERT_EQ(SubPreset::saveAsTemplate(QString::fromStdString(styles), document->getDialogProperty(0).get(),
                                        QStringLiteral("Green")),
              SubPresetSaveResult::Saved);
    document->getDialogProperty(0)->setFillColor(0xFFFFFFFFu);
    timeline->GetCommandManager().Clear();
    int green = -1;
    for (int i = 0; i < SubPreset::nbStyle(); ++i) {
        if (SubPreset::nameStyle(i) == QStringLiteral("Green")) {
            green = i;
        }
    }
    ASSERT_GE(green, 0);
    Open(1);
    editor->styleCollection()->reload();
    ASSERT_EQ(editor->styleCollection()->model()->rowCount(), SubPreset::nbStyle());

    // The same tile clicked twice: two steps, the line green, the tile still marked.
    const QModelIndex tile = editor->styleCollection()->model()->index(green, 0);
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(editor->styleCollection()->viewport(), Qt::LeftButton, {},
                          editor->styleCollection()->visualRect(tile).center());
        // The choice is applied by a queued call once the click has returned.
        ASSERT_TRUE(SpinUntil([&] { return editor->styleCollection()->markedIndex().has_value(); }, 3000)) << click;
        QCoreApplication::processEvents();
        ASSERT_EQ(SubSteps(), click);
        EXPECT_EQ(editor->styleCollection()->markedIndex(), std::optional<int>(green));
    }
    EXPECT_EQ(Line(1)->fillColor(), 0xFF00FF00u);
    EXPECT_EQ(Line(0)->fillColor(), 0xFFFFFFFFu);

    // The second tab shows the animation picker, the first the styles again.
    EXPECT_EQ(editor->tabview()->currentWidget(), editor->styleCollection());
    editor->styleAniamteSegment()->setSelection(1);
    editor->onCollectionViewChangeAction();
    EXPECT_EQ(editor->tabview()->currentWidget(), editor->animationCollection());

    // An animation chosen: one step, timing enabled, the preview plays from the start; "None"
    // disables the timing again.
    editor->animationCollection()->onSetAnimationAction(3);
    EXPECT_EQ(Line(1)->animateType(), 3);
    EXPECT_TRUE(editor->isPlaying());
    EXPECT_TRUE(editor->animateDelayInput()->isEnabled());
    EXPECT_EQ(SubSteps(), 3);
    editor->animationCollection()->onSetAnimationAction(0);
    EXPECT_EQ(Line(1)->animateType(), 0);
    EXPECT_FALSE(editor->animateDelayInput()->isEnabled());
    EXPECT_FALSE(editor->animateSlider()->isEnabled());
    EXPECT_EQ(SubSteps(), 4);
}

}  // namespace
}  // namespace texttest
