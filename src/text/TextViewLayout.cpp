// Line layout of the text view and the line queries that caret movement, mouse handling and the
// title renderer use.
#include <algorithm>
#include <cmath>

#include "base/Check.h"
#include "text/GlyphCache.h"
#include "text/TextView.h"

namespace {

const glte::GlyphMetrics kNoMetrics{};

const glte::GlyphMetrics& metricsOf(const StyledChar& c) {
    return c.glyph ? c.glyph->metrics() : kNoMetrics;
}

}  // namespace

void TextView::_loadGlyph(StyledChar& character, std::shared_ptr<glte::Font>& current,
                          std::shared_ptr<glte::Font>& fallback) {
    if (character.glyph) {
        return;
    }
    if (current && current->hasChar(character.codePoint())) {
        character.glyph = current->glyph(character.codePoint(), character.fontSize());
        return;
    }
    fallback = fonts_->fontForChar(current, character.codePoint());
    if (fallback) {
        character.glyph = fallback->glyph(character.codePoint(), character.fontSize());
    }
}

void TextView::layoutIfNeeded() {
    if ((mChangeMask & ChangeLayout) != 0) {
        _layout(std::min(mLayoutFrom, static_cast<int>(lines_.size())));
    }
}

void TextView::_layout(int fromLine) {
    const int count = characterCount();
    if (count == 0) {
        lines_.clear();
        return;
    }
    FW_CHECK(fromLine >= 0 && fromLine <= static_cast<int>(lines_.size()));
    lines_.resize(static_cast<std::size_t>(fromLine));
    const int start = fromLine == 0 ? 0 : lines_.back().last + 1;
    if (start >= count) {
        return;
    }
    auto at = [this](int i) -> StyledChar& { return mCharacters[static_cast<std::size_t>(i)]; };

    // 1. Pen positions.
    std::shared_ptr<glte::Font> current = fonts_->fontByName(at(start).fontName());
    std::shared_ptr<glte::Font> fallback = fonts_->defaultFont();
    auto place = [&](StyledChar& c, float x) {
        const glte::GlyphMetrics& m = metricsOf(c);
        c.box = {std::trunc(x), static_cast<float>(m.bearingY), static_cast<float>(m.width),
                 static_cast<float>(m.height)};
    };
    _loadGlyph(at(start), current, fallback);
    place(at(start), static_cast<float>(metricsOf(at(start)).bearingX));
    float pen = 0.0f;
    float previousKerning = 0.0f;
    for (int i = start + 1; i < count; ++i) {
        StyledChar& previous = at(i - 1);
        StyledChar& c = at(i);
        const float advance = static_cast<float>(metricsOf(previous).advance);
        if (c.fontName() != previous.fontName()) {
            current = fonts_->fontByName(c.fontName());
        }
        _loadGlyph(c, current, fallback);
        float k = 0.0f;
        if (c.glyph && previous.glyph && c.fontSize() == previous.fontSize() && c.glyph->sameFont(*previous.glyph)) {
            k = c.glyph->kerning(*previous.glyph);
        }
        pen = pen + advance + previousKerning;
        place(c, static_cast<float>(metricsOf(c).bearingX) + k + pen);
        previousKerning = k;
    }

    // 2. Line breaking: at line feeds and wherever the next character would cross the width.
    const float width = frame_.width;
    int lineStart = start;
    int n = 0;
    float ref = 0.0f;
    int i = start;
    auto appendLine = [&](int first, int last) {
        TextLine line;
        line.first = first;
        line.last = last;
        lines_.push_back(line);
    };
    while (i < count) {
        int next = 0;
        const StyledChar& c = at(i);
        if (c.codePoint() == 10) {
            appendLine(lineStart, i);
            next = i + 1;
        } else if (static_cast<float>(n * charSpace_) + c.box.x + c.box.width - ref >= width) {
            if (i > lineStart) {
                appendLine(lineStart, i - 1);
                next = i;
            } else {
                appendLine(lineStart, i);
                next = i + 1;
            }
        } else {
            ++n;
            ++i;
            continue;
        }
        if (next >= count) {
            lineStart = count;
            break;
        }
        ref = at(next).box.x;
        lineStart = next;
        n = 0;
        i = next;
    }
    if (lineStart < count) {
        appendLine(lineStart, count - 1);
    }

    // 3. Line metrics, stacked downwards from the top of the box.
    for (std::size_t j = static_cast<std::size_t>(fromLine); j < lines_.size(); ++j) {
        TextLine& line = lines_[j];
        const float top = j == 0 ? frame_.height + 1.0f : lines_[j - 1].y;
        float ascent = 0.0f;
        float descent = 0.0f;
        const float x0 = at(line.first).box.x;
        for (int k = line.first; k <= line.last; ++k) {
            StyledChar& c = at(k);
            ascent = std::max(ascent, c.box.y);
            descent = std::max(descent, c.box.height - c.box.y);
            c.box.x -= x0;
        }
        line.height = ascent + descent;
        line.y = top - line.height - static_cast<float>(lineSpace_);
        line.baseline = line.y + descent;
    }

    // 4. Alignment.
    for (std::size_t j = static_cast<std::size_t>(fromLine); j < lines_.size(); ++j) {
        const TextLine& line = lines_[j];
        FW_CHECK(line.first >= 0 && line.last < count && line.first <= line.last);
        const float right = at(line.last).box.x + at(line.last).box.width;
        const int chars = line.last - line.first + 1;
        const float slack = width - (right + static_cast<float>(chars * charSpace_));
        float extra = 0.0f;
        float offset = 0.0f;
        if (textAlign_ == 3) {
            extra = std::max(0.0f, slack) / static_cast<float>(chars);
        } else if (textAlign_ == 2) {
            offset = slack * 0.5f;
        } else if (textAlign_ == 1) {
            offset = slack;
        }
        const float x0 = at(line.first).box.x;
        float sum = 0.0f;
        for (int k = line.first; k <= line.last; ++k) {
            StyledChar& c = at(k);
            c.box.x = c.box.x + std::max(0.0f, offset) + sum - x0;
            c.box.y = line.baseline + c.box.y - c.box.height;
            sum += static_cast<float>(charSpace_) + extra;
        }
    }
}

int TextView::lineOfPosition(int p) const {
    if (p == NotFound) {
        p = _cursorPos;
    }
    if (p == CursorHeaderPos || mCharacters.empty()) {
        return 0;
    }
    if (lines_.empty()) {
        return NotFound;
    }
    if (p >= characterCount()) {
        return static_cast<int>(lines_.size()) - 1;
    }
    for (std::size_t j = 0; j < lines_.size(); ++j) {
        if (lines_[j].last >= p) {
            return static_cast<int>(j);
        }
    }
    return NotFound;
}

int TextView::relayoutLine(int p) const {
    const int line = lineOfPosition(p);
    return line == NotFound ? 0 : line;
}

int TextView::clampIndex(int p) const {
    return std::min(p, characterCount() - 1);
}

float TextView::charRight(int i) const {
    const StyledChar& c = mCharacters[static_cast<std::size_t>(i)];
    return c.box.x + c.box.width;
}

int TextView::linePosition(int line, int p) const {
    if (line < 0 || line >= static_cast<int>(lines_.size()) || mCharacters.empty()) {
        return clampIndex(std::max(p, CursorHeaderPos));
    }
    p = clampIndex(p);
    const float x = p < 0 ? 0.0f : charRight(p);
    const int first = std::min(lines_[static_cast<std::size_t>(line)].first, characterCount());
    const int last = clampIndex(lines_[static_cast<std::size_t>(line)].last);
    if (first > last) {
        return last;
    }
    for (int j = first; j <= last; ++j) {
        const StyledChar& c = mCharacters[static_cast<std::size_t>(j)];
        if (x <= c.box.x + c.box.width) {
            return (x < c.box.x + c.box.width * 0.5f && j > first) ? j - 1 : j;
        }
    }
    return last;
}

int TextView::_compareLineBand(TextPointF point, const TextLine& line) const {
    const float half = static_cast<float>(lineSpace_) / 2.0f;
    if (point.y < line.y - half) {
        return 1;
    }
    if (point.y > line.y + line.height + half) {
        return -1;
    }
    return 0;
}

int TextView::_findLineForward(TextPointF point, int fromLine) const {
    for (int j = std::max(fromLine, 0); j < static_cast<int>(lines_.size()); ++j) {
        if (_compareLineBand(point, lines_[static_cast<std::size_t>(j)]) == 0) {
            return j;
        }
    }
    return NotFound;
}

int TextView::_findLineBackward(TextPointF point, int fromLine) const {
    const int lastLine = static_cast<int>(lines_.size()) - 1;
    for (int j = fromLine == NotFound ? lastLine : std::min(fromLine, lastLine); j >= 0; --j) {
        if (_compareLineBand(point, lines_[static_cast<std::size_t>(j)]) == 0) {
            return j;
        }
    }
    return NotFound;
}

int TextView::_findLineAt(float y) const {
    const float half = static_cast<float>(lineSpace_) / 2.0f;
    for (std::size_t j = 0; j < lines_.size(); ++j) {
        const TextLine& line = lines_[j];
        if (y > line.y - half && y < line.y + line.height + half) {
            return static_cast<int>(j);
        }
    }
    return NotFound;
}

TextRectF TextView::lineRect(const TextLine& line) const {
    const float space = static_cast<float>(lineSpace_);
    return {0.0f, line.y - space / 2.0f, frame_.width, line.height + space};
}

TextRectF TextView::lineRect(int line) const {
    FW_CHECK(line >= 0 && line < static_cast<int>(lines_.size()));
    return lineRect(lines_[static_cast<std::size_t>(line)]);
}

bool TextView::overflows() const {
    if (lines_.empty()) {
        return false;
    }
    if (lines_.back().y < 0.0f) {
        return true;
    }
    for (const TextLine& line : lines_) {
        if (line.first == line.last && line.last < characterCount() && charRight(line.first) > frame_.width) {
            return true;
        }
    }
    return false;
}

int TextView::visibleCharacterCount() const {
    for (const TextLine& line : lines_) {
        if (line.y < 0.0f) {
            const int visible = line.y + line.height < 0.0f ? line.first : line.last + 1;
            return std::min(visible, characterCount());
        }
    }
    return characterCount();
}

void TextView::shiftContent(float dy) {
    for (StyledChar& c : mCharacters) {
        c.box.y += dy;
    }
    for (TextLine& line : lines_) {
        line.moveBy(dy);
    }
}
