// The caret keys of a title being edited in the preview, over right-to-left, mixed and left-to-right
// text laid out by the real text view with a real face: Left and Right step where Qt's own text
// layout steps with visual moves on the same string, and the caret drawn moves the way the key
// points; Home and End reach the line's two ends; Up and Down keep the caret's x.

#include <gtest/gtest.h>

#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "text/FontTestEnvironment.h"
#include "text/GlyphCache.h"
#include "text/LocalFontDB.h"
#include "text/ScriptFontsFixture.h"
#include "text/TextView.h"

namespace {

class TitleCaretMoves : public ::testing::Test {
protected:
    void SetUp() override {
        LocalFontDB::setScanDirectories({FixtureFonts()});
        ASSERT_NE(fwtest::ScriptFontDatabase(), nullptr);
        fonts_ = std::make_unique<glte::FontCache>(fwtest::ScriptFontDatabase());
    }
    // `text` in DejaVu Sans (Latin, Arabic and Hebrew), laid out in a box `width` wide, editing.
    std::unique_ptr<TextView> Edit(const std::u32string& text, float width = 3000.0f) {
        auto view = std::make_unique<TextView>(fonts_.get());
        view->setFrame({0, 0, width, 600});
        view->setText(text);
        view->setFontName(fwtest::kDejaVuSans.psName);
        view->setFontSize(32);
        view->_layout(0);
        view->setEditing(true);
        return view;
    }
    std::unique_ptr<glte::FontCache> fonts_;
};

QString ToQString(const std::u32string& text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt's text layout of one paragraph on one line, with visual cursor moves.
struct QtLine {
    explicit QtLine(const QString& text) : layout(text) {
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto);
        layout.setTextOption(option);
        layout.setCursorMoveStyle(Qt::VisualMoveStyle);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
    }
    QTextLayout layout;
};

struct MixedText {
    const char* name;
    std::u32string text;  // characters of the basic plane only: Qt's positions are the same indices
};

const MixedText kTexts[] = {
    {"arabic", U"مرحبا بالعالم"},
    {"hebrew", U"שלום עולם"},
    {"latin then arabic", U"Title العربية end"},
    {"arabic then latin", U"عربي Latin"},
    {"hebrew with digits", U"שלום 2026 עולם"},
    {"latin with a hebrew word", U"ab \u05d0\u05d1\u05d2 cd"},
    {"latin only", U"plain words"},
};

}  // namespace

// From every caret of the line, Left and Right give the caret Qt's layout gives for the same
// position (the caret after character p is Qt's position p + 1), and the caret drawn never moves
// against the key.
TEST_F(TitleCaretMoves, LeftAndRightStepWhereQtsVisualMovesStep) {
    for (const MixedText& k : kTexts) {
        SCOPED_TRACE(k.name);
        const auto view = Edit(k.text);
        ASSERT_EQ(view->lines().size(), 1u);
        QtLine qt(ToQString(k.text));
        const int n = static_cast<int>(k.text.size());
        for (int caret = -1; caret < n; ++caret) {
            SCOPED_TRACE(caret);
            for (const bool right : {false, true}) {
                view->setCursor(caret);
                const float before = view->caretPlace(caret).x;
                right ? view->cursorMoveRight() : view->cursorMoveLeft();
                const int expected =
                    (right ? qt.layout.rightCursorPosition(caret + 1) : qt.layout.leftCursorPosition(caret + 1)) - 1;
                EXPECT_EQ(view->cursorPos(), expected) << (right ? "Right" : "Left");
                // Where the directions meet, two places share an x (after the run and before the
                // next): the step between them shows no move; no step moves against the key.
                const float after = view->caretPlace(view->cursorPos()).x;
                EXPECT_TRUE(right ? after >= before : after <= before)
                    << (right ? "Right" : "Left") << " drew the caret at " << after << " from " << before;
            }
        }
    }
}

// Home goes to where the line's reading starts (its right end in a right-to-left paragraph), End to
// the other end: the rightmost or leftmost caret place of the line, whatever the logical order.
TEST_F(TitleCaretMoves, HomeAndEndReachTheLinesEnds) {
    for (const MixedText& k : kTexts) {
        SCOPED_TRACE(k.name);
        const auto view = Edit(k.text);
        const int n = static_cast<int>(k.text.size());
        float leftmost = 1e9f;
        float rightmost = -1e9f;
        for (int caret = -1; caret < n; ++caret) {
            leftmost = std::min(leftmost, view->caretPlace(caret).x);
            rightmost = std::max(rightmost, view->caretPlace(caret).x);
        }
        const bool rtl = ToQString(k.text).isRightToLeft();  // the first strong character's direction
        view->setCursor(n / 2);
        view->cursorMoveToLineStart();
        EXPECT_FLOAT_EQ(view->caretPlace(view->cursorPos()).x, rtl ? rightmost : leftmost) << "Home";
        view->cursorMoveToLineEnd();
        EXPECT_FLOAT_EQ(view->caretPlace(view->cursorPos()).x, rtl ? leftmost : rightmost) << "End";
    }
}

// Up and Down over three right-to-left lines, the middle one a single short word: from each caret of
// the first line Down lands on the caret of the next line nearest its x; two Downs over the short
// line come back to the first line's x on the third (the x is kept, not the short line's).
TEST_F(TitleCaretMoves, UpAndDownKeepTheCaretsX) {
    const auto view = Edit(U"שלום עולם ומלואו\nשל\nשלום עולם ומלואו");
    ASSERT_EQ(view->lines().size(), 3u);
    const int firstLineEnd = view->lines()[0].last;  // the line feed
    for (int caret = -1; caret < firstLineEnd; ++caret) {
        SCOPED_TRACE(caret);
        view->setCursor(caret);
        const float x = view->caretPlace(caret).x;
        view->cursorMoveDown();
        const TextView::CaretPlace down = view->caretPlace(view->cursorPos());
        EXPECT_EQ(down.line, 1);
        // No caret of the second line is nearer to x.
        for (int other = view->lines()[0].last; other < view->lines()[1].last; ++other) {
            EXPECT_LE(std::abs(down.x - x), std::abs(view->caretPlace(other).x - x) + 0.01f) << other;
        }
        view->cursorMoveDown();
        const TextView::CaretPlace third = view->caretPlace(view->cursorPos());
        EXPECT_EQ(third.line, 2);
        EXPECT_NEAR(third.x, x, 0.5f) << "the third line is laid out as the first";
        view->cursorMoveUp();
        view->cursorMoveUp();
        EXPECT_EQ(view->cursorPos(), caret) << "back where it started";
    }
}
