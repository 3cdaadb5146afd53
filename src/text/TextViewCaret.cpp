// Where the caret stands and how the keys move it over text that holds right-to-left characters:
// Left and Right step to the neighbouring caret place on the screen, Home and End go to the line's
// two ends, Up and Down keep the caret's x. A text written left to right throughout keeps the logical
// moves of TextViewEditing.cpp, which give the same places there.
//
// A caret place of a line stands at the leading edge of each of its characters (the caret before
// that character), and at the end of a paragraph's last line also after its last character, where
// the direction of that character ends it. The places are ordered as the characters stand on the
// screen, left to right (the reordering of the bidirectional algorithm over the line's levels).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/TextShaping.h"
#include "text/TextView.h"

bool TextView::hasRightToLeft() const {
    return std::any_of(mCharacters.begin(), mCharacters.end(),
                       [](const StyledChar& c) { return (c.bidiLevel & 1) != 0; });
}

int TextView::caretLine(int caret) const {
    // The caret after character p stands before character p + 1: on the line that holds it, else
    // (at the end of the text) on the last line.
    const int before = caret + 1;
    for (std::size_t j = 0; j < lines_.size(); ++j) {
        if (before >= lines_[j].first && before <= lines_[j].last) {
            return static_cast<int>(j);
        }
    }
    return lines_.empty() ? NotFound : static_cast<int>(lines_.size()) - 1;
}

bool TextView::paragraphRightToLeftAt(int p) const {
    const int count = static_cast<int>(mText.size());
    int start = std::clamp(p, 0, count);
    while (start > 0 && mText[static_cast<std::size_t>(start - 1)] != U'\n') {
        --start;
    }
    int end = start;
    while (end < count && mText[static_cast<std::size_t>(end)] != U'\n') {
        ++end;
    }
    const char32_t* paragraph = mText.data() + start;
    const auto n = static_cast<std::size_t>(end - start);
    if (!glte::needsShaping(paragraph, n)) {
        return false;
    }
    std::uint8_t base = 0;
    glte::paragraphLevels(paragraph, n, &base);
    return (base & 1) != 0;
}

bool TextView::paragraphRightToLeft(int line) const {
    return paragraphRightToLeftAt(lines_[static_cast<std::size_t>(line)].first);
}

bool TextView::readsRightToLeft() const {
    return paragraphRightToLeftAt(0);
}

std::vector<TextView::CaretStop> TextView::caretStops(int line) const {
    std::vector<CaretStop> stops;
    const int count = characterCount();
    if (line < 0 || line >= static_cast<int>(lines_.size()) || count == 0) {
        return stops;
    }
    const TextLine& l = lines_[static_cast<std::size_t>(line)];
    const int first = std::min(l.first, count - 1);
    const int last = std::min(l.last, count - 1);
    const bool endsWithFeed = mCharacters[static_cast<std::size_t>(last)].codePoint() == 10;
    const bool paragraphEnd = endsWithFeed || line + 1 == static_cast<int>(lines_.size());
    const int end = endsWithFeed ? last - 1 : last;  // the line's last character that is not a feed
    if (end < first) {
        // An empty line (a lone line feed): one place, before it.
        stops.push_back({first - 1, leadingEdge(first)});
        return stops;
    }
    // The characters in the order they stand (rule L2: from the highest level down to the lowest
    // odd one, every run at that level or above is reversed).
    std::vector<int> order;
    std::uint8_t highest = 0;
    std::uint8_t lowestOdd = std::numeric_limits<std::uint8_t>::max();
    for (int i = first; i <= end; ++i) {
        order.push_back(i);
        const std::uint8_t level = mCharacters[static_cast<std::size_t>(i)].bidiLevel;
        highest = std::max(highest, level);
        if ((level & 1) != 0) {
            lowestOdd = std::min(lowestOdd, level);
        }
    }
    auto levelOf = [this](int i) { return mCharacters[static_cast<std::size_t>(i)].bidiLevel; };
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t k = 0; k < order.size();) {
            if (levelOf(order[k]) < level) {
                ++k;
                continue;
            }
            std::size_t run = k;
            while (run < order.size() && levelOf(order[run]) >= level) {
                ++run;
            }
            std::reverse(order.begin() + static_cast<long>(k), order.begin() + static_cast<long>(run));
            k = run;
        }
    }
    for (const int i : order) {
        const bool rtl = isRightToLeft(i);
        if (paragraphEnd && i == end && rtl) {
            stops.push_back({end, trailingEdge(end)});  // after it: at its left
        }
        stops.push_back({i - 1, leadingEdge(i)});
        if (paragraphEnd && i == end && !rtl) {
            stops.push_back({end, trailingEdge(end)});
        }
    }
    return stops;
}

TextView::CaretPlace TextView::caretPlace(int caret) const {
    const int line = caretLine(caret);
    if (line == NotFound) {
        return {0, 0.0f};
    }
    for (const CaretStop& stop : caretStops(line)) {
        if (stop.caret == caret) {
            return {line, stop.x};
        }
    }
    // No place of its line (a stale table): after its character, or before the first.
    const int p = clampIndex(caret);
    return {line, p < 0 ? (mCharacters.empty() ? 0.0f : leadingEdge(0)) : trailingEdge(p)};
}

bool TextView::moveVisually(bool right) {
    if (!hasRightToLeft() || lines_.empty()) {
        return false;
    }
    const int line = caretLine(_cursorPos);
    const std::vector<CaretStop> stops = caretStops(line);
    const auto at = std::find_if(stops.begin(), stops.end(),
                                 [this](const CaretStop& stop) { return stop.caret == _cursorPos; });
    if (at == stops.end()) {
        return false;  // not a place of the table (a stale one): the logical step
    }
    int target = _cursorPos;
    if (right && at + 1 != stops.end()) {
        target = (at + 1)->caret;
    } else if (!right && at != stops.begin()) {
        target = (at - 1)->caret;
    } else {
        // Past the line's end: on to the next line where the reading goes on, back to the previous
        // one against it, entering it at its end on that side.
        const bool rtl = paragraphRightToLeft(line);
        const int next = right != rtl ? line + 1 : line - 1;
        if (next >= 0 && next < static_cast<int>(lines_.size())) {
            const std::vector<CaretStop> other = caretStops(next);
            if (!other.empty()) {
                target = right ? other.front().caret : other.back().caret;
            }
        }
    }
    target = std::max(clampIndex(target), CursorHeaderPos);
    if (target != _cursorPos) {
        _setCursorPos(target, true);
    }
    return true;
}

bool TextView::moveVertically(int step) {
    if (!hasRightToLeft() || lines_.empty()) {
        return false;
    }
    const CaretPlace place = caretPlace(_cursorPos);
    const float x = desiredFor_ == _cursorPos ? desiredX_ : place.x;
    const int next = place.line + step;
    if (next < 0 || next >= static_cast<int>(lines_.size())) {
        return true;  // no line there: the caret stays
    }
    const std::vector<CaretStop> stops = caretStops(next);
    if (stops.empty()) {
        return true;
    }
    const CaretStop* best = &stops.front();
    for (const CaretStop& stop : stops) {
        if (std::fabs(stop.x - x) < std::fabs(best->x - x)) {
            best = &stop;
        }
    }
    const int target = std::max(clampIndex(best->caret), CursorHeaderPos);
    if (target != _cursorPos) {
        _setCursorPos(target, true);
    }
    desiredX_ = x;  // kept over lines too short to hold it, until the caret moves otherwise
    desiredFor_ = _cursorPos;
    return true;
}

void TextView::cursorMoveToLineStart() {
    moveToLineEnd(false);
}

void TextView::cursorMoveToLineEnd() {
    moveToLineEnd(true);
}

void TextView::moveToLineEnd(bool end) {
    if (!mEditing || mCharacters.empty() || lines_.empty()) {
        return;
    }
    if (hasSelection()) {
        _setCursorPos(end ? _selectEnd : _selectStart - 1, true);
    }
    const int line = caretLine(_cursorPos);
    const std::vector<CaretStop> stops = caretStops(line);
    if (stops.empty()) {
        return;
    }
    // The start is where the line's reading starts: its left end, or its right end in a
    // right-to-left paragraph.
    const bool rightEnd = end != paragraphRightToLeft(line);
    const int target = std::max(clampIndex(rightEnd ? stops.back().caret : stops.front().caret), CursorHeaderPos);
    if (target != _cursorPos) {
        _setCursorPos(target, true);
    }
}
