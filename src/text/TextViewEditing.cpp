// The interactive side of the text view: caret and selection, arrow keys, mouse press and drag,
// typing, deletion and replacement. Public calls that break their preconditions are refused with a
// log line; the invariants themselves are checked and stop the program when broken.
#include <algorithm>
#include <cmath>

#include "base/CLog.h"
#include "base/Check.h"
#include "text/TextUnicode.h"
#include "text/TextView.h"

namespace {

// Cells narrower than this count as having no width, and coordinates closer than this count as
// equal.
constexpr float kTextViewEditingSame = 0.0002f;
// How far the mouse must go from the press before it selects, in the local units toLocal returns.
// A move of (6, 8) has length 10 and already counts.
constexpr float kDragStart = 10.0f;

}  // namespace

// Checks the rules that tie the caret, the selection and the two arrays together. Each code point
// of mText has its StyledChar at the same index, and with a selection the caret equals
// _selectStart, so a selection of 2 to 4 goes with a caret of 2. Without one the caret names the
// character it stands after, from CursorHeaderPos (before the first) up to count - 1.
void TextView::_valid_selection() const {
    const int max = characterCount();
    FW_CHECK(mText.size() == mCharacters.size());
    if (hasSelection()) {
        FW_CHECK(_selectStart == _cursorPos);
        FW_CHECK(_selectStart > CursorHeaderPos && _selectStart <= _selectEnd);
        FW_CHECK(_selectEnd < max);
    } else {
        FW_CHECK(_cursorPos >= CursorHeaderPos && _cursorPos < max);
    }
}

// Moves the caret and drops the selection. The upper bound is checked against the current count,
// so an edit must change the text before it moves the caret. There is no check of the lower bound
// here; callers keep to CursorHeaderPos or above.
void TextView::_setCursorPos(int p, bool notify) {
    FW_CHECK(p < characterCount());
    // An equal position is not enough to return early: a selection keeps the caret at its start,
    // and moving there must still drop the selection.
    if (p == _cursorPos && !hasSelection()) {
        return;
    }
    _selectStart = NotFound;
    _selectEnd = NotFound;
    mChanged = true;
    _cursorPos = p;
    if (notify && cursorChanged_) {
        fireCursor(p);
    }
}

// Selects s to e, both included, and puts the caret on s as _valid_selection demands. Setting the
// same range again changes nothing and runs no callback.
void TextView::_setSelect(int s, int e, bool notify) {
    FW_CHECK(s <= e);
    FW_CHECK(e < characterCount());
    if (s == _selectStart && e == _selectEnd) {
        return;
    }
    mChanged = true;
    _selectStart = s;
    _selectEnd = e;
    _cursorPos = s;
    if (notify && selectionChanged_) {
        // The callback gets a start and a count, not an end: s = 2 and e = 5 are reported as (2,
        // 4).
        fireSelection(s, e - s + 1);
    }
}

// Caret placement by the program: no callback runs. In an empty text 0 is refused too, as there is
// no character 0 to stand after; CursorHeaderPos is the place that remains.
void TextView::setCursor(int p) {
    if (p >= static_cast<int>(mText.size()) || p < CursorHeaderPos) {
        FW_LOG(LOG_WARN, "text view: refused a caret at %d of %zu characters", p, mText.size());
        return;
    }
    _setCursorPos(p, false);
}

void TextView::setSelection(int start, int count) {
    const int size = static_cast<int>(mText.size());
    if (start < 0 || start >= size || count <= 0 || start + count >= size) {
        FW_LOG(LOG_WARN, "text view: refused the selection (%d, %d) of %d characters", start, count, size);
        return;
    }
    _setSelect(start, start + count - 1, false);
}

// More lenient than setSelection: a start past the end puts the caret after the last character, a
// count of 0 just places the caret, and a count that is too long is cut. With 10 characters, (7,
// 5) gives end = min(12, 10) = 10 and selects 7 to 9.
void TextView::selectRange(int start, int count) {
    const int size = static_cast<int>(mText.size());
    if (start >= size) {
        _setCursorPos(size - 1, false);
        return;
    }
    if (count == 0) {
        setCursor(start);
        return;
    }
    if (start < 0 || count < 0) {
        FW_LOG(LOG_WARN, "text view: refused the range (%d, %d)", start, count);
        return;
    }
    // The sum is formed in long, so that where long is wider than int a huge count cannot overflow
    // before it is cut to the size.
    const int end = static_cast<int>(std::min<long>(static_cast<long>(start) + count, size));
    _setSelect(start, end - 1, false);
}

// Drops the range alone: the caret stays where the selection began, mChanged keeps its value and
// no callback runs.
void TextView::clearSelection() {
    _selectStart = NotFound;
    _selectEnd = NotFound;
}

// Returns true when there was no selection to collapse, so the caller can go on with its own move.
// False means either that the collapse was the move, or that the view cannot be edited or is
// empty.
bool TextView::collapseSelection(bool toStart) {
    if (!mEditing || mCharacters.empty()) {
        return false;
    }
    if (!hasSelection()) {
        return true;
    }
    // The caret stands after the character it names. For a selection of 3 to 6 the start side is
    // therefore 2 and the end side 6.
    const int target = toStart ? _selectStart - 1 : _selectEnd;
    _selectStart = NotFound;
    _selectEnd = NotFound;
    mChanged = true;
    _cursorPos = target;
    if (cursorChanged_) {
        fireCursor(target);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Arrow keys

void TextView::cursorMoveLeft() {
    if (!mEditing || mCharacters.empty()) {
        return;
    }
    if (hasSelection()) {
        _setCursorPos(_selectEnd, true);
        return;
    }
    // True means the visual step has dealt with the key, even if the caret stayed at the edge of
    // the text, so the logical step below must not run as well. It returns false for text without
    // right-to-left characters, or when the caret is not among its line's places.
    if (moveVisually(false)) {
        return;
    }
    if (_cursorPos == CursorHeaderPos) {
        return;
    }
    _setCursorPos(_cursorPos - 1, true);
}

void TextView::cursorMoveRight() {
    if (!mEditing || mCharacters.empty()) {
        return;
    }
    if (hasSelection()) {
        _setCursorPos(_selectStart - 1, true);
        return;
    }
    if (moveVisually(true)) {
        return;
    }
    // The caret after the last character is count - 1, which is the far end: with 5 characters it
    // stops at 4.
    if (_cursorPos >= characterCount() - 1) {
        return;
    }
    _setCursorPos(_cursorPos + 1, true);
}

void TextView::cursorMoveUp() {
    if (!mEditing || mCharacters.empty()) {
        return;
    }
    if (hasSelection()) {
        _setCursorPos(_selectEnd, true);
        return;
    }
    // This also returns true when there is no line to go to, which keeps the logical code below
    // from moving the caret in text with right-to-left characters.
    if (moveVertically(-1)) {
        return;
    }
    if (_cursorPos == CursorHeaderPos) {
        return;
    }
    const int line = lineOfPosition(_cursorPos);
    if (line == NotFound || line == 0) {
        return;
    }
    const TextLine& current = lines_[static_cast<std::size_t>(line)];
    // A caret after the last character of a line that has a successor stands, by the rule in
    // caretLine, before the first character of that next line. Going up therefore ends on this
    // line: with characters 5 to 9 a caret of 9 goes to 5, and on a line holding just character 5
    // it goes to 4.
    if (_cursorPos == current.last) {
        _setCursorPos(current.first == _cursorPos ? _cursorPos - 1 : clampIndex(current.first), true);
        return;
    }
    const int p = linePosition(line - 1, _cursorPos);
    if (p != _cursorPos) {
        _setCursorPos(clampIndex(p), true);
    }
}

void TextView::cursorMoveDown() {
    if (!mEditing || mCharacters.empty()) {
        return;
    }
    if (hasSelection()) {
        _setCursorPos(_selectStart - 1, true);
        return;
    }
    if (moveVertically(1)) {
        return;
    }
    const int line = lineOfPosition(_cursorPos);
    if (line == NotFound || line + 1 >= static_cast<int>(lines_.size())) {
        return;
    }
    const int e = linePosition(line + 1, _cursorPos);
    const TextLine& next = lines_[static_cast<std::size_t>(line + 1)];
    int caret = e;
    if (next.first == next.last) {
        caret = e + 1;
    } else if (e == next.last) {
        caret = e - 1;
    }
    caret = clampIndex(caret);
    if (caret != _cursorPos) {
        _setCursorPos(caret, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

TextPointF TextView::toLocal(TextPointF viewPoint) const {
    const glte::Mat4& m = inverseModel_;
    const float x = m[0] * viewPoint.x + m[4] * viewPoint.y + m[12];
    const float y = m[1] * viewPoint.x + m[5] * viewPoint.y + m[13];
    return {x - frame_.x, y - frame_.y};
}

bool TextView::contains(TextPointF viewPoint) const {
    const TextPointF p = toLocal(viewPoint);
    return p.x >= 0.0f && p.x <= frame_.width && p.y >= 0.0f && p.y <= frame_.height;
}

bool TextView::_forwardLineRange(TextPointF local, int fromLine, int& line, int& first, int& last,
                                 TextHit& early) const {
    const int count = characterCount();
    line = _findLineForward(local, fromLine);
    if (line == NotFound) {
        early = {static_cast<int>(lines_.size()) - 1, count - 1};
        return false;
    }
    const TextLine& l = lines_[static_cast<std::size_t>(line)];
    first = std::min(l.first, count);
    last = clampIndex(l.last);
    if (first > last) {
        early = {line, last};
        return false;
    }
    return true;
}

int TextView::cellNearest(int first, int last, float x) const {
    int best = first;
    float distance = -1.0f;
    for (int j = first; j <= last; ++j) {
        const StyledChar& c = mCharacters[static_cast<std::size_t>(j)];
        if (c.codePoint() == 10 && j > first) {
            continue;
        }
        const float d = x < c.box.x ? c.box.x - x : std::max(0.0f, x - (c.box.x + c.box.width));
        if (distance < 0.0f || d < distance) {
            best = j;
            distance = d;
        }
    }
    return best;
}

TextHit TextView::hitTest(TextPointF local, int fromLine) const {
    int line = 0;
    int first = 0;
    int last = 0;
    TextHit early;
    if (!_forwardLineRange(local, fromLine, line, first, last, early)) {
        return early;
    }
    if (isShapedLine(line)) {
        // The cells lie in visual order: the caret goes on the side of the cell's middle the point
        // is, before or after its character in logical order.
        const int best = cellNearest(first, last, local.x);
        const StyledChar& c = mCharacters[static_cast<std::size_t>(best)];
        const bool leftHalf = local.x < c.box.x + c.box.width * 0.5f;
        return {line, leftHalf != isRightToLeft(best) ? best - 1 : best};
    }
    for (int j = first; j <= last; ++j) {
        const StyledChar& c = mCharacters[static_cast<std::size_t>(j)];
        if (local.x <= c.box.x + c.box.width) {
            return {line, local.x < c.box.x + c.box.width * 0.5f ? j - 1 : j};
        }
    }
    return {line, last};
}

TextHit TextView::hitSelectStart(TextPointF local, int hintLine) const {
    const int count = characterCount();
    const int lastLine = static_cast<int>(lines_.size()) - 1;
    if (lastLine >= 0) {
        const int side = _compareLineBand(local, lines_.back());
        if (side == 1 || (side == 0 && !isShapedLine(lastLine) && local.x > charRight(count - 1))) {
            return {lastLine, count - 1};
        }
    }
    int line = _findLineBackward(local, hintLine);
    if (line == NotFound) {
        line = 0;
    }
    if (lines_.empty()) {
        return {0, 0};
    }
    const TextLine& l = lines_[static_cast<std::size_t>(line)];
    const int first = std::min(l.first, count - 1);
    const int last = clampIndex(l.last);
    if (first > last) {
        return {line, first};
    }
    if (isShapedLine(line)) {
        return {line, cellNearest(first, last, local.x)};  // the character under the point
    }
    for (int j = last; j >= first; --j) {
        const StyledChar& c = mCharacters[static_cast<std::size_t>(j)];
        if (c.box.x <= local.x && c.box.width >= kTextViewEditingSame) {
            return {line, j};
        }
    }
    return {line, first};
}

TextHit TextView::hitSelectEnd(TextPointF local, int fromLine) const {
    int line = 0;
    int first = 0;
    int last = 0;
    TextHit early;
    if (!_forwardLineRange(local, fromLine, line, first, last, early)) {
        return early;
    }
    if (isShapedLine(line)) {
        return {line, cellNearest(first, last, local.x)};  // the character under the point
    }
    for (int j = first; j <= last; ++j) {
        const StyledChar& c = mCharacters[static_cast<std::size_t>(j)];
        if (c.box.width < kTextViewEditingSame) {
            continue;
        }
        if (local.x <= c.box.x + c.box.width) {
            return {line, j};
        }
    }
    return {line, last};
}

void TextView::mousePress(TextPointF viewPoint) {
    if (!mEditing) {
        return;
    }
    if (mCharacters.empty()) {
        _setCursorPos(CursorHeaderPos, true);
        return;
    }
    mPressPoint = toLocal(viewPoint);
    const TextHit hit = hitTest(mPressPoint, 0);
    pressHit_ = dragStartHit_ = dragEndHit_ = hit;
    _setCursorPos(std::max(clampIndex(hit.index), CursorHeaderPos), true);
}

void TextView::mouseDrag(TextPointF viewPoint) {
    if (!mEditing || mCharacters.empty()) {
        return;
    }
    const TextPointF cur = toLocal(viewPoint);
    if (std::hypot(cur.x - mPressPoint.x, cur.y - mPressPoint.y) < kDragStart) {
        return;
    }
    TextPointF firstPoint;
    const int band = _findLineAt(mPressPoint.y);
    if (band != NotFound && _compareLineBand(cur, lines_[static_cast<std::size_t>(band)]) == 0 && cur.x >= 0.0f &&
        cur.x <= frame_.width) {
        firstPoint = cur.x > mPressPoint.x ? mPressPoint : cur;
    } else {
        firstPoint = mPressPoint.y > cur.y ? mPressPoint : cur;
    }
    const int hint = pressHit_.line;
    TextHit s;
    TextHit e;
    if (std::fabs(firstPoint.x - cur.x) < kTextViewEditingSame && std::fabs(firstPoint.y - cur.y) < kTextViewEditingSame) {
        s = hitSelectStart(cur, hint);
        e = hitSelectEnd(mPressPoint, hint);
    } else {
        s = hitSelectStart(mPressPoint, hint);
        e = hitSelectEnd(cur, hint);
    }
    // A stale line table (an edit since the last layout) can name characters that are gone.
    const int last = characterCount() - 1;
    s.index = std::clamp(s.index, 0, last);
    e.index = std::clamp(e.index, 0, last);
    if (s.index > e.index) {
        std::swap(s, e);
    }
    _setSelect(s.index, e.index, true);
    dragStartHit_ = s;
    dragEndHit_ = e;
}

void TextView::mouseRelease(TextPointF /*viewPoint*/) {}

// ---------------------------------------------------------------------------------------------
// Typing, deleting, replacing

void TextView::removeRange(int s, int e) {
    mText.erase(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s + 1));
    mCharacters.erase(mCharacters.begin() + s, mCharacters.begin() + e + 1);
}

void TextView::insertCodePoints(const char32_t* codePoints, std::size_t n) {
    _valid_selection();
    const int line = relayoutLine(_cursorPos);
    StyledChar templ = (!hasSelection() && (_cursorPos == CursorHeaderPos || mCharacters.empty()))
                           ? _defaultStyleChar()
                           : mCharacters[static_cast<std::size_t>(_cursorPos)];
    templ.glyph.reset();
    templ.box = {};
    if (textChanged_) {
        fireText(0);
    }
    if (hasSelection()) {
        const int s = _selectStart;
        removeRange(s, _selectEnd);
        _setCursorPos(s - 1, true);
    }
    const int p = _cursorPos;
    const int length = static_cast<int>(mText.size());
    if (p < length - 1) {
        const auto at = static_cast<std::size_t>(p + 1);
        mText.insert(at, codePoints, n);
        mCharacters.insert(mCharacters.begin() + static_cast<long>(at), n, templ);
        for (std::size_t k = 0; k < n; ++k) {
            mCharacters[at + k].setCodePoint(codePoints[k]);
        }
        _setCursorPos(p + static_cast<int>(n), true);
    } else {
        mText.append(codePoints, n);
        for (std::size_t k = 0; k < n; ++k) {
            mCharacters.push_back(templ);
            mCharacters.back().setCodePoint(codePoints[k]);
        }
        _setCursorPos(static_cast<int>(mText.size()) - 1, true);
    }
    _check_layout(line);
    mTyped = true;
    if (textChanged_) {
        fireText(1);
    }
}

void TextView::typeChar(char c) {
    if (static_cast<unsigned char>(c) >= 128) {
        return;  // half of a UTF-8 sequence, not a character
    }
    typeChar(static_cast<char32_t>(static_cast<unsigned char>(c)));
}

void TextView::typeChar(char16_t c) {
    typeChar(static_cast<char32_t>(c));
}

void TextView::typeChar(char32_t c) {
    if (!mEditing) {
        return;
    }
    insertCodePoints(&c, 1);
}

void TextView::insertText(const std::string& utf8) {
    insertText(glte::Utf8ToUtf32(utf8));
}

void TextView::insertText(const std::u16string& utf16) {
    insertText(glte::Utf16ToUtf32(utf16));
}

void TextView::insertText(const std::u32string& utf32) {
    insertText(utf32.data(), utf32.size());
}

void TextView::insertText(const char* utf8, long count) {
    insertText(glte::Utf8ToUtf32(utf8, count));
}

void TextView::insertText(const char16_t* utf16, std::size_t count) {
    insertText(glte::Utf16ToUtf32(utf16, count));
}

void TextView::insertText(const char32_t* utf32, std::size_t count) {
    if (!mEditing || count == 0) {
        return;
    }
    insertCodePoints(utf32, count);
}

void TextView::deleteChar(bool backward) {
    if (!mEditing || mCharacters.empty()) {
        return;
    }
    _valid_selection();
    if (hasSelection()) {
        const int s = _selectStart;
        if (textChanged_) {
            fireText(0);
        }
        removeRange(s, _selectEnd);
        _setCursorPos(s - 1, true);
        _check_layout(s == 0 || mCharacters.empty() ? 0 : relayoutLine(s - 1));
    } else if (backward) {
        if (_cursorPos == CursorHeaderPos) {
            return;
        }
        if (textChanged_) {
            fireText(0);
        }
        const int caret = _cursorPos;
        removeRange(caret, caret);
        // The caret moves even onto -1, and its callback runs then too.
        _cursorPos = caret - 1;
        mChanged = true;
        if (cursorChanged_) {
            fireCursor(_cursorPos);
        }
        _check_layout(relayoutLine(_cursorPos));
    } else {
        if (_cursorPos >= characterCount() - 1) {
            return;
        }
        if (textChanged_) {
            fireText(0);
        }
        removeRange(_cursorPos + 1, _cursorPos + 1);
        _check_layout(relayoutLine(_cursorPos));
    }
    if (textChanged_) {
        fireText(1);
    }
}

void TextView::replaceText(int start, int count, const std::u32string& text) {
    const int chars = characterCount();
    const int c = start == NotFound ? _cursorPos : start;
    int line = 0;
    if (c != CursorHeaderPos && chars > 0) {
        line = relayoutLine(c >= chars ? chars : c);
    }
    StyledChar templ;
    if (!text.empty()) {
        if (start < 0 || chars == 0) {
            templ = _defaultStyleChar();
        } else if (start == 0) {
            templ = mCharacters.front();
        } else if (start < chars) {
            templ = mCharacters[static_cast<std::size_t>(start - 1)];
        } else {
            templ = mCharacters.back();
        }
        templ.glyph.reset();
        templ.box = {};
    }
    const int from = std::max(start, 0);
    if (from < chars) {
        const unsigned available = static_cast<unsigned>(chars - from);
        const unsigned k = std::min(available, static_cast<unsigned>(count));
        if (k > 0) {
            removeRange(from, from + static_cast<int>(k) - 1);
        }
    }
    int caret = 0;
    if (!text.empty()) {
        const auto n = static_cast<int>(text.size());
        if (from < chars && !mText.empty()) {
            mText.insert(static_cast<std::size_t>(from), text);
            mCharacters.insert(mCharacters.begin() + from, text.size(), templ);
            for (int k = 0; k < n; ++k) {
                mCharacters[static_cast<std::size_t>(from + k)].setCodePoint(text[static_cast<std::size_t>(k)]);
            }
            caret = from + n - 1;
        } else {
            mText.append(text);
            for (char32_t codePoint : text) {
                mCharacters.push_back(templ);
                mCharacters.back().setCodePoint(codePoint);
            }
            caret = characterCount() - 1;
        }
    } else {
        caret = start <= 0 ? CursorHeaderPos : std::min(start, characterCount()) - 1;
    }
    if (caret != _cursorPos || hasSelection()) {
        _selectStart = NotFound;
        _selectEnd = NotFound;
        mChanged = true;
        _cursorPos = caret;
        if (cursorChanged_) {
            fireCursor(caret);
        }
    }
    _check_layout(line);
    mTyped = false;
}

void TextView::replaceTextUtf16(int start, int count, const std::u16string& text) {
    replaceText(start, count, glte::Utf16ToUtf32(text));
}
