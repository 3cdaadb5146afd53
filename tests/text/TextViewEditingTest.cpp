/*
 * Drives a TextView through keys, typing, deletion, replacement and the mouse, and compares its
 * text, caret, selection and callbacks with what is expected. The caret is the index of the
 * character it stands after, so -1 is the start of the text; a selection is held by its first and
 * last index, with the caret at the first. Tables of cases run on a new view each, while later
 * tests work on line tables that no longer match the text and on a long random run. Glyphs of 20
 * by 20 make positions in pixels known beforehand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "text/TextView.h"
#include "text/TextViewFixture.h"

using fwtest::LayOut;

class TextViewEditing : public fwtest::TextViewTest {};

namespace {

// What the callbacks saw, as text: "c2" caret 2, "s1,3" selection (1, 3), "t0"/"t1" text phases.
struct Recorder {
    std::vector<std::string> events;
    // The callbacks keep a pointer to this recorder, so it must stay alive and in place while the
    // view can call them.
    void watch(TextView& view) {
        view.setSelectionChangedCallback(
            [this](int first, int count) { events.push_back("s" + std::to_string(first) + "," + std::to_string(count)); });
        view.setCursorChangedCallback([this](int caret) { events.push_back("c" + std::to_string(caret)); });
        view.setTextChangedCallback([this](const std::u32string&, int phase) { events.push_back("t" + std::to_string(phase)); });
    }
};

using Events = std::vector<std::string>;

struct EditCase {
    const char* name;
    std::u32string text;
    // Runs before the recorder is attached, so what it triggers is not in events.
    std::function<void(TextView&)> setUp;
    std::function<void(TextView&)> act;
    std::u32string expectText;
    int caret;
    int selectStart;  // NotFound: none
    // Inclusive: selectRange(1, 3) on abcdef gives 1 and 3, three characters, while
    // setSelection(0, 3) takes an end that is left out and gives 0 and 2.
    int selectEnd;
    // Compared whole and in order. Typing and deleting put a caret event between t0 and t1 if the
    // caret moves; replaceText sends the caret event alone, and selectRange and setSelection send
    // none.
    Events events;
};

constexpr int kNone = TextView::NotFound;

void Caret(TextView& v, int p) {
    v.setCursor(p);
}

}  // namespace

TEST_F(TextViewEditing, KeysTypingDeletionAndReplacement) {
    auto caretAt = [](int p) { return [p](TextView& v) { Caret(v, p); }; };
    auto select = [](int s, int c) { return [s, c](TextView& v) { v.selectRange(s, c); }; };
    const auto none = [](TextView&) {};
    // Backspace takes the character at the caret, forward delete the one after it: in abc,
    // backspace at 2 removes c and moves the caret to 1, while forward delete at 1 removes c and
    // leaves it there. Typing over a selection gives c0 for the removal and c1 for the X within
    // one t0 and t1. A negative count means up to the end for replaceTextUtf16, but selectRange
    // refuses it.
    const EditCase cases[] = {
        {"empty: press", U"", caretAt(-1), [](TextView& v) { v.mousePress({5, 5}); }, U"", -1, kNone, kNone, {}},
        {"empty: moves and deletes", U"", none,
         [](TextView& v) {
             v.cursorMoveLeft();
             v.cursorMoveRight();
             v.cursorMoveUp();
             v.cursorMoveDown();
             v.deleteChar(true);
             v.deleteChar(false);
             v.mouseDrag({50, 50});
         },
         U"", -1, kNone, kNone, {}},
        {"empty: type", U"", none, [](TextView& v) { v.typeChar('a'); }, U"a", 0, kNone, kNone, {"t0", "c0", "t1"}},
        {"abc: right at the end", U"abc", caretAt(2), [](TextView& v) { v.cursorMoveRight(); }, U"abc", 2, kNone, kNone, {}},
        {"abc: forward delete at the end", U"abc", caretAt(2), [](TextView& v) { v.deleteChar(false); }, U"abc", 2, kNone,
         kNone, {}},
        {"abc: left", U"abc", caretAt(2), [](TextView& v) { v.cursorMoveLeft(); }, U"abc", 1, kNone, kNone, {"c1"}},
        {"abc: backspace", U"abc", caretAt(2), [](TextView& v) { v.deleteChar(true); }, U"ab", 1, kNone, kNone,
         {"t0", "c1", "t1"}},
        {"abc: forward delete", U"abc", caretAt(1), [](TextView& v) { v.deleteChar(false); }, U"ab", 1, kNone, kNone,
         {"t0", "t1"}},
        {"abc: backspace at the start", U"abc", caretAt(-1), [](TextView& v) { v.deleteChar(true); }, U"abc", -1, kNone,
         kNone, {}},
        {"abc: forward delete at the start", U"abc", caretAt(-1), [](TextView& v) { v.deleteChar(false); }, U"bc", -1,
         kNone, kNone, {"t0", "t1"}},
        {"abc: backspace to the start", U"abc", caretAt(0), [](TextView& v) { v.deleteChar(true); }, U"bc", -1, kNone,
         kNone, {"t0", "c-1", "t1"}},
        {"selection: left", U"abcdef", select(1, 3), [](TextView& v) { v.cursorMoveLeft(); }, U"abcdef", 3, kNone, kNone,
         {"c3"}},
        {"selection: right", U"abcdef", select(1, 3), [](TextView& v) { v.cursorMoveRight(); }, U"abcdef", 0, kNone,
         kNone, {"c0"}},
        {"selection: up", U"abcdef", select(1, 3), [](TextView& v) { v.cursorMoveUp(); }, U"abcdef", 3, kNone, kNone,
         {"c3"}},
        {"selection: down", U"abcdef", select(1, 3), [](TextView& v) { v.cursorMoveDown(); }, U"abcdef", 0, kNone,
         kNone, {"c0"}},
        {"selection: type", U"abcdef", select(1, 3), [](TextView& v) { v.typeChar('X'); }, U"aXef", 1, kNone, kNone,
         {"t0", "c0", "c1", "t1"}},
        {"selection: delete", U"abcdef", select(1, 3), [](TextView& v) { v.deleteChar(false); }, U"aef", 0, kNone,
         kNone, {"t0", "c0", "t1"}},
        {"type in the middle", U"abc", caretAt(0), [](TextView& v) { v.insertText(std::string("\xc3\xa9z")); },
         U"a\u00e9zbc", 2, kNone, kNone, {"t0", "c2", "t1"}},
        {"8-bit values above 127 type nothing", U"ab", caretAt(0), [](TextView& v) { v.typeChar('\xe9'); }, U"ab", 0,
         kNone, kNone, {}},
        {"selectRange count 0", U"abcd", none, [](TextView& v) { v.selectRange(2, 0); }, U"abcd", 2, kNone, kNone, {}},
        {"selectRange past the end", U"abcd", caretAt(0), [](TextView& v) { v.selectRange(10, 5); }, U"abcd", 3, kNone,
         kNone, {}},
        {"selectRange clipped", U"abcd", none, [](TextView& v) { v.selectRange(1, 10); }, U"abcd", 1, 1, 3, {}},
        {"selectRange negative count refused", U"abcd", caretAt(0), [](TextView& v) { v.selectRange(1, -2); }, U"abcd",
         0, kNone, kNone, {}},
        {"setSelection", U"abcd", none, [](TextView& v) { v.setSelection(0, 3); }, U"abcd", 0, 0, 2, {}},
        {"setSelection to the last refused", U"abcd", caretAt(1), [](TextView& v) { v.setSelection(0, 4); }, U"abcd", 1,
         kNone, kNone, {}},
        {"setCursor past the end refused", U"abcd", caretAt(1), [](TextView& v) { v.setCursor(4); }, U"abcd", 1, kNone,
         kNone, {}},
        {"replace: remove two", U"abcdef", none, [](TextView& v) { v.replaceText(2, 2, U""); }, U"abef", 1, kNone, kNone,
         {"c1"}},
        {"replace: insert at 0", U"abcdef", none, [](TextView& v) { v.replaceText(0, 0, U"X"); }, U"Xabcdef", 0, kNone,
         kNone, {"c0"}},
        {"replace: append", U"abcdef", caretAt(1), [](TextView& v) { v.replaceText(TextView::NotFound, 0, U"Z"); },
         U"abcdefZ", 6, kNone, kNone, {"c6"}},
        {"replace: negative count", U"abcdef", none, [](TextView& v) { v.replaceTextUtf16(1, -1, u""); }, U"a", 0, kNone,
         kNone, {"c0"}},
        {"collapse to start", U"abcdef", select(2, 2), [](TextView& v) { EXPECT_FALSE(v.collapseSelection(true)); },
         U"abcdef", 1, kNone, kNone, {"c1"}},
    };
    for (const EditCase& k : cases) {
        SCOPED_TRACE(k.name);
        TextView view;
        LayOut(view, k.text, 500, 100);
        view.setEditing(true);
        // Index 1 needs two characters, so a case's text must be empty or at least two long.
        if (!k.text.empty()) {
            view.characters()[1].setFillColor(0xFF00FF00);  // the style of 'b'
        }
        k.setUp(view);
        Recorder recorder;
        recorder.watch(view);
        LogCapture log;
        k.act(view);
        EXPECT_EQ(view.text(), k.expectText);
        EXPECT_EQ(view.cursorPos(), k.caret);
        EXPECT_EQ(view.selectStart(), k.selectStart);
        EXPECT_EQ(view.selectEnd(), k.selectEnd);
        EXPECT_EQ(recorder.events, k.events);
        view._valid_selection();
        // The case's name is part of the test: one that contains "refused" must also have logged a
        // warning with that word, so renaming a case can add or drop this check.
        if (std::string(k.name).find("refused") != std::string::npos) {
            EXPECT_TRUE(log.Has(LOG_WARN, "refused"));
        }
    }
}

TEST_F(TextViewEditing, InsertedCharactersTakeTheirNeighboursStyle) {
    TextView view;
    LayOut(view, U"abcdef", 500, 100);
    view.setEditing(true);
    view.characters()[1].setFillColor(0xFF00FF00);
    view.characters()[0].setFillColor(0xFF0000FF);
    view.characters()[5].setFillColor(0xFFFF0000);
    view.selectRange(1, 3);
    // The X replaces bcd and takes the style of b, the first character removed, not that of a
    // before it.
    view.typeChar('X');
    EXPECT_EQ(view.characters()[1].fillColor(), 0xFF00FF00u);  // the selection's first ('b')
    view.replaceText(0, 0, U"Y");
    EXPECT_EQ(view.characters()[0].fillColor(), 0xFF0000FFu);  // 'a'
    view.replaceText(TextView::NotFound, 0, U"Z");
    EXPECT_EQ(view.characters().back().fillColor(), 0xFFFF0000u);  // the old last
    EXPECT_FALSE(view.typed());
    // Typing at the start takes the default style, where replaceText at 0 took that of the first
    // character.
    view.setCursor(-1);
    view.typeChar(U'Q');
    EXPECT_EQ(view.characters()[0].fillColor(), view.defaultStyle().fillColor);
    EXPECT_TRUE(view.typed());
}

TEST_F(TextViewEditing, MousePressAndDrag) {
    struct Case {
        const char* name;
        std::u32string text;
        TextPointF press;
        std::vector<TextPointF> drags;
        int caret, selectStart, selectEnd;
        // A drag back from d to b moves the caret from 3 to 1 with the selection event alone, and
        // a drag that gives the same range again sends nothing. The press below the text is silent
        // because LayOut had left the caret at 4 already.
        Events events;
    };
    // 20-pixel characters; line 0 is y 79..99 in a 100-high box, line 1 57..77.
    const Case cases[] = {
        {"short drag", U"abcdef", {30, 89}, {{35, 92}}, 1, kNone, kNone, {"c1"}},
        {"b to d", U"abcdef", {30, 89}, {{70, 89}}, 1, 1, 3, {"c1", "s1,3"}},
        {"d to b", U"abcdef", {70, 89}, {{30, 89}}, 1, 1, 3, {"c3", "s1,3"}},
        {"same range twice", U"abcdef", {30, 89}, {{70, 89}, {71, 89}}, 1, 1, 3, {"c1", "s1,3"}},
        {"left half of line 1", U"ab\ncd", {5, 67}, {}, 2, kNone, kNone, {"c2"}},
        {"below the text", U"ab\ncd", {5, 5}, {}, 4, kNone, kNone, {}},
        {"across lines", U"ab\ncd", {25, 89}, {{25, 67}}, 1, 1, 4, {"c0", "s1,4"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TextView view;
        LayOut(view, k.text, 200, 100);
        view.setEditing(true);
        Recorder recorder;
        recorder.watch(view);
        view.mousePress(k.press);
        for (const TextPointF& p : k.drags) {
            view.mouseDrag(p);
        }
        // Released at the press point, not where the drag ended: the selection has to stay as the
        // last drag made it.
        view.mouseRelease(k.press);
        EXPECT_EQ(view.cursorPos(), k.caret);
        EXPECT_EQ(view.selectStart(), k.selectStart);
        EXPECT_EQ(view.selectEnd(), k.selectEnd);
        EXPECT_EQ(recorder.events, k.events);
    }
    TextView idle;
    LayOut(idle, U"abc", 200, 100);
    // With editing on, x 5 in the left half of a would put the caret at -1.
    idle.mousePress({5, 89});
    EXPECT_EQ(idle.cursorPos(), 2);  // not editing: nothing moves
}

// Indices 0 to 3 are abc and its line feed, 4 to 7 def and its line feed, 8 is g. A move carries
// the right edge of the character at the caret to the other line: e ends at x 40, and so does b.
TEST_F(TextViewEditing, VerticalMovesFollowTheLines) {
    TextView view;
    LayOut(view, U"abc\ndef\ng", 200, 100);
    view.setEditing(true);
    view.setCursor(5);  // after 'e'
    view.cursorMoveUp();
    EXPECT_EQ(view.cursorPos(), 1);  // after 'b'
    view.cursorMoveDown();
    EXPECT_EQ(view.cursorPos(), 5);
    view.cursorMoveDown();  // line 2 holds one character: after it
    EXPECT_EQ(view.cursorPos(), 8);
    view.setCursor(7);  // the line feed ending line 1: shown at the start of line 2
    view.cursorMoveUp();
    EXPECT_EQ(view.cursorPos(), 4);
}

TEST_F(TextViewEditing, StaleLineTablesStayInsideTheText) {
    TextView view;
    LayOut(view, U"abcdef\nghijkl", 500, 100);
    view.setEditing(true);
    view.selectRange(2, 11);
    view.deleteChar(true);  // "ab", caret 1, line table still of 13 characters
    ASSERT_EQ(view.text(), U"ab");
    view.mousePress({400, 60});
    view._valid_selection();
    view.mouseDrag({5, 89});
    view._valid_selection();
    view.setCursor(1);
    view.cursorMoveDown();
    view.cursorMoveUp();
    view._valid_selection();
    EXPECT_LE(view.linePosition(1, 1), 1);
    view.typeChar('c');
    EXPECT_EQ(view.layoutFrom(), 0);
    fwtest::InjectGlyphs(view, {});
    view.layoutIfNeeded();
    EXPECT_EQ(view.lines().size(), 1u);
}

TEST_F(TextViewEditing, RandomOperationsKeepTheInvariants) {
    TextView view;
    LayOut(view, U"hello\nworld", 300, 200);
    view.setEditing(true);
    std::mt19937 random(20261216);
    int events = 0;
    // Checked inside the callback, so the text must already have its new length when the caret is
    // reported.
    view.setCursorChangedCallback([&](int caret) {
        ++events;
        EXPECT_GE(caret, -1);
        EXPECT_LT(caret, view.characterCount());
    });
    const std::u32string alphabet = U"ab \n\u00e9";
    for (int step = 0; step < 1000; ++step) {
        const int op = static_cast<int>(random() % 12);
        // x runs from -20 to 319 and y from -20 to 219, so some points fall outside the 300 by 200
        // frame.
        const float x = static_cast<float>(random() % 340) - 20.0f;
        const float y = static_cast<float>(random() % 240) - 20.0f;
        switch (op) {
            case 0: view.cursorMoveLeft(); break;
            case 1: view.cursorMoveRight(); break;
            case 2: view.cursorMoveUp(); break;
            case 3: view.cursorMoveDown(); break;
            case 4: view.mousePress({x, y}); break;
            case 5: view.mouseDrag({x, y}); break;
            case 6: view.typeChar(alphabet[random() % alphabet.size()]); break;
            case 7: view.deleteChar(random() % 2 == 0); break;
            case 8: view.insertText(std::string("xy")); break;
            case 9: view.selectRange(static_cast<int>(random() % 20), static_cast<int>(random() % 5)); break;
            case 10: view.replaceText(static_cast<int>(random() % 20) - 2, static_cast<int>(random() % 4) - 1, U"r"); break;
            // Only 11 gets here: about one step in twelve lays the view out, and the others run on
            // lines that may be out of date.
            default:
                fwtest::InjectGlyphs(view, {});
                view.layoutIfNeeded();
                view.clearChangeMarks();
                break;
        }
        view._valid_selection();
        ASSERT_EQ(view.text().size(), view.characters().size()) << step;
        if (view.hasSelection()) {
            ASSERT_EQ(view.cursorPos(), view.selectStart()) << step;
            ASSERT_LE(view.selectStart(), view.selectEnd()) << step;
            ASSERT_LT(view.selectEnd(), view.characterCount()) << step;
        }
        // May equal the number of lines, which is one past the last.
        ASSERT_LE(view.layoutFrom(), static_cast<int>(view.lines().size())) << step;
    }
    // Guards against a run that passes because the caret hardly moved.
    EXPECT_GT(events, 100);
}
