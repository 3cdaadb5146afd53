// Line layout of the text view and the line queries that caret movement, mouse handling and the
// title renderer use.
#include <algorithm>
#include <cmath>

#include "base/Check.h"
#include "text/GlyphCache.h"
#include "text/LocalFontInfo.h"
#include "text/TextBreaks.h"
#include "text/TextShaping.h"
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

namespace {

constexpr float kUnits = 64.0f;  // 26.6 units a pixel

// A glyph of a shaped span: its glyph, its origin's pen position and offsets (26.6, from the span's
// start) and the index of its cluster in visual order.
struct SpanGlyph {
    int character = 0;
    std::shared_ptr<glte::CharGlyph> glyph;
    std::int32_t pen = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    int cluster = 0;
};

// Characters [first, end) of one paragraph shaped and put in visual order: the glyphs, each
// character's cell (26.6, from the span's start) and the visual index of its cluster, the clusters
// and the whole advance.
struct ShapedSpan {
    std::vector<SpanGlyph> glyphs;
    std::vector<std::int32_t> cellX;
    std::vector<std::int32_t> cellWidth;
    std::vector<int> cellCluster;
    int clusters = 0;
    std::int32_t width = 0;
};

glte::Font* shapingFontOf(const StyledChar& c) {
    if (!c.glyph || c.glyph->font() == nullptr || c.glyph->glyphIndex() == 0 || c.codePoint() == 10 ||
        c.codePoint() == 13 || c.codePoint() == 9) {
        return nullptr;
    }
    return c.glyph->font();
}

ShapedSpan shapeSpan(const std::vector<StyledChar>& chars, const std::u32string& codes, int first, int end) {
    ShapedSpan span;
    const int n = end - first;
    span.cellX.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    span.cellWidth.assign(span.cellX.size(), 0);
    span.cellCluster.assign(span.cellX.size(), 0);
    if (n <= 0) {
        return span;
    }
    const std::vector<std::uint32_t> scripts =
        glte::resolvedScripts(codes.data() + first, static_cast<std::size_t>(n));
    // Runs of one level, face, size and script; a character without a face's glyph is a run alone.
    // Left-to-right text of a script drawn without the shaper is cut into its words and spaces, so
    // that a mark in one word leaves the others as they are.
    auto wordEdge = [&](int i) {
        const std::size_t k = static_cast<std::size_t>(i - first);
        return (chars[static_cast<std::size_t>(i)].bidiLevel & 1) == 0 && !glte::takesLigatures(scripts[k]) &&
               (codes[static_cast<std::size_t>(i - 1)] == 32) != (codes[static_cast<std::size_t>(i)] == 32);
    };
    struct Run {
        int first;
        int end;
        std::uint8_t level;
    };
    std::vector<Run> runs;
    std::vector<std::uint8_t> levels;
    for (int i = first; i < end; ++i) {
        const StyledChar& c = chars[static_cast<std::size_t>(i)];
        const glte::Font* font = shapingFontOf(c);
        if (!runs.empty() && font != nullptr) {
            const StyledChar& p = chars[static_cast<std::size_t>(i - 1)];
            if (shapingFontOf(p) == font && p.bidiLevel == c.bidiLevel && p.fontSize() == c.fontSize() &&
                scripts[static_cast<std::size_t>(i - 1 - first)] == scripts[static_cast<std::size_t>(i - first)] &&
                !wordEdge(i)) {
                runs.back().end = i + 1;
                continue;
            }
        }
        runs.push_back({i, i + 1, c.bidiLevel});
        levels.push_back(c.bidiLevel);
    }
    std::int32_t pen = 0;
    for (const int r : glte::visualRunOrder(levels)) {
        const Run& run = runs[static_cast<std::size_t>(r)];
        const StyledChar& head = chars[static_cast<std::size_t>(run.first)];
        glte::Font* font = shapingFontOf(head);
        const bool rtl = (run.level & 1) != 0;
        // A left-to-right run that needs no shaper (Latin, Greek, CJK without marks) is laid out glyph
        // by glyph from its characters' own glyphs and kerning, as on a line that is not shaped: its
        // letters look the same whatever else the paragraph holds (no ligature, no other kerning).
        // A word of such a script with a mark in it is shaped, without the face's ligatures.
        const bool alone = font == nullptr;
        if (alone || (!rtl && !glte::needsShaping(codes.data() + run.first,
                                                  static_cast<std::size_t>(run.end - run.first)))) {
            for (int i = run.first; i < run.end; ++i) {
                const StyledChar& c = chars[static_cast<std::size_t>(i)];
                const std::size_t k = static_cast<std::size_t>(i - first);
                const StyledChar& previous = chars[static_cast<std::size_t>(std::max(i - 1, 0))];
                if (i > run.first && c.glyph && previous.glyph && c.fontSize() == previous.fontSize() &&
                    c.glyph->sameFont(*previous.glyph)) {
                    pen += static_cast<std::int32_t>(std::lround(c.glyph->kerning(*previous.glyph) * kUnits));
                }
                const std::int32_t advance = c.glyph ? static_cast<std::int32_t>(c.glyph->metrics().advance) * 64 : 0;
                // A space, tab or line feed takes its room and draws nothing.
                span.glyphs.push_back(
                    {i, glte::isWhitespace(c.codePoint()) ? nullptr : c.glyph, pen, 0, 0, span.clusters});
                span.cellX[k] = pen;
                span.cellWidth[k] = advance;
                span.cellCluster[k] = span.clusters++;
                pen += advance;
            }
            continue;
        }
        const std::uint32_t script = scripts[static_cast<std::size_t>(run.first - first)];
        const std::vector<glte::ShapedGlyph> shaped = glte::shapeRun(
            font->shapingFont(head.fontSize()), codes.data(), codes.size(), static_cast<std::size_t>(run.first),
            static_cast<std::size_t>(run.end - run.first), rtl, script, glte::takesLigatures(script));
        std::size_t g = 0;
        while (g < shaped.size()) {
            // One cluster: its glyphs and its characters (up to the next cluster in logical order).
            const std::uint32_t cluster = shaped[g].cluster;
            std::size_t after = g;
            std::int32_t advance = 0;
            const std::int32_t start = pen;
            while (after < shaped.size() && shaped[after].cluster == cluster) {
                const glte::ShapedGlyph& s = shaped[after];
                std::shared_ptr<glte::CharGlyph> glyph =
                    font->glyphOfIndex(s.index, head.fontSize(), codes[cluster]);
                span.glyphs.push_back(
                    {static_cast<int>(cluster), std::move(glyph), pen, s.xOffset, s.yOffset, span.clusters});
                pen += s.xAdvance;
                advance += s.xAdvance;
                ++after;
            }
            std::uint32_t next = static_cast<std::uint32_t>(run.end);
            for (const glte::ShapedGlyph& s : shaped) {
                if (s.cluster > cluster && s.cluster < next) {
                    next = s.cluster;
                }
            }
            const int members = static_cast<int>(next - cluster);
            for (int m = 0; m < members; ++m) {
                const std::size_t k = static_cast<std::size_t>(static_cast<int>(cluster) + m - first);
                const std::int32_t share = advance / members;
                span.cellWidth[k] = m + 1 == members ? advance - share * m : share;
                // In a right-to-left run the first character takes the right end of the cluster.
                span.cellX[k] = rtl ? start + advance - share * m - span.cellWidth[k] : start + share * m;
                span.cellCluster[k] = span.clusters;
            }
            ++span.clusters;
            g = after;
        }
    }
    span.width = pen;
    return span;
}

}  // namespace

bool TextView::isShapedLine(int line) const {
    return line >= 0 && line < static_cast<int>(shapedLines_.size()) &&
           shapedLines_[static_cast<std::size_t>(line)].shaped;
}

const std::vector<ShapedGlyphBox>& TextView::shapedGlyphs(int line) const {
    static const std::vector<ShapedGlyphBox> none;
    return isShapedLine(line) ? shapedLines_[static_cast<std::size_t>(line)].glyphs : none;
}

std::vector<GlyphQuad> TextView::glyphQuads() const {
    std::vector<GlyphQuad> quads;
    quads.reserve(mCharacters.size());
    const int count = characterCount();
    std::size_t line = 0;
    for (int i = 0; i < count;) {
        while (line < lines_.size() && lines_[line].last < i) {
            ++line;
        }
        if (line < lines_.size() && isShapedLine(static_cast<int>(line)) && lines_[line].first <= i) {
            for (const ShapedGlyphBox& g : shapedLines_[line].glyphs) {
                if (g.character < count) {  // a stale table (an edit since the layout) may name more
                    quads.push_back({g.character, g.glyph.get(), g.box, true});
                }
            }
            i = lines_[line].last + 1;
            continue;
        }
        const StyledChar& c = mCharacters[static_cast<std::size_t>(i)];
        quads.push_back({i, c.glyph.get(), c.box, false});
        ++i;
    }
    return quads;
}

bool TextView::isRightToLeft(int i) const {
    return i >= 0 && i < characterCount() && (mCharacters[static_cast<std::size_t>(i)].bidiLevel & 1) != 0;
}

float TextView::leadingEdge(int i) const {
    const TextRectF& box = mCharacters[static_cast<std::size_t>(i)].box;
    return isRightToLeft(i) ? box.x + box.width : box.x;
}

float TextView::trailingEdge(int i) const {
    const TextRectF& box = mCharacters[static_cast<std::size_t>(i)].box;
    return isRightToLeft(i) ? box.x : box.x + box.width;
}

void TextView::_layout(int fromLine) {
    const int count = characterCount();
    if (count == 0) {
        lines_.clear();
        shapedLines_.clear();
        return;
    }
    FW_CHECK(fromLine >= 0 && fromLine <= static_cast<int>(lines_.size()));
    auto at = [this](int i) -> StyledChar& { return mCharacters[static_cast<std::size_t>(i)]; };
    std::u32string codes(static_cast<std::size_t>(count), U'\0');
    for (int i = 0; i < count; ++i) {
        codes[static_cast<std::size_t>(i)] = at(i).codePoint();
    }
    // The levels and the shapes of a paragraph depend on all of it: a text with a shaped paragraph is
    // laid out whole.
    const bool shapedText = glte::needsShaping(codes.data(), codes.size());
    if (shapedText) {
        fromLine = 0;
    } else if (const int before = fromLine > 0 ? lines_[static_cast<std::size_t>(fromLine) - 1].last : -1;
               fromLine > 0 && (before >= count || at(before).codePoint() != 10)) {
        // Lines break between words: an edit at the start of a line may let its first word go back up
        // to the line before, unless a line feed ends that one.
        --fromLine;
    }
    lines_.resize(static_cast<std::size_t>(fromLine));
    shapedLines_.resize(static_cast<std::size_t>(fromLine));
    const int start = fromLine == 0 ? 0 : lines_.back().last + 1;
    if (start >= count) {
        return;
    }

    // 1. Glyphs, then the paragraphs that are shaped (their levels and each character's share of
    // its cluster's advance), then pen positions.
    // A mark, joiner or skin tone inside a grapheme cluster takes the face of the cluster's base when
    // that face has it, so that the cluster is shaped whole.
    // An emoji (one shown as a picture by default, or asked for as one by U+FE0F after it) comes
    // from a colour face when there is one, before the text face's own black symbol.
    const std::vector<char> graphemes = glte::graphemeStarts(codes.data(), codes.size());
    std::shared_ptr<glte::Font> current = fonts_->fontByName(at(start).fontName());
    std::shared_ptr<glte::Font> fallback = fonts_->defaultFont();
    for (int i = start; i < count; ++i) {
        if (i > start && at(i).fontName() != at(i - 1).fontName()) {
            current = fonts_->fontByName(at(i).fontName());
        }
        StyledChar& c = at(i);
        const char32_t code = c.codePoint();
        if (!c.glyph && i > start && graphemes[static_cast<std::size_t>(i)] == 0) {
            const StyledChar& before = at(i - 1);
            if (before.glyph && before.glyph->font() != nullptr && before.fontSize() == c.fontSize() &&
                before.glyph->font()->hasChar(code)) {
                c.glyph = before.glyph->font()->glyph(code, c.fontSize());
            }
        }
        const bool asEmoji = i + 1 < count && codes[static_cast<std::size_t>(i) + 1] == 0xFE0F;
        if (code > 0x7F && (!c.glyph || asEmoji) && (asEmoji || glte::hasEmojiPresentation(code)) &&
            !(current && current->info() != nullptr && current->info()->isColour)) {
            // A symbol given its glyph before U+FE0F was typed after it is looked up again.
            const bool colourGlyph = c.glyph && c.glyph->font() != nullptr && c.glyph->font()->info() != nullptr &&
                                     c.glyph->font()->info()->isColour;
            std::shared_ptr<glte::Font> colour = colourGlyph ? nullptr : fonts_->colourFontForChar(code);
            if (colour) {
                c.glyph = colour->glyph(code, c.fontSize());
            }
        }
        _loadGlyph(c, current, fallback);
    }
    std::vector<char> inShaped(static_cast<std::size_t>(count), 0);
    std::vector<float> logicalWidth(static_cast<std::size_t>(count), 0.0f);
    std::vector<std::uint8_t> baseLevel(static_cast<std::size_t>(count), 0);
    // The shaper's cluster of each character of a shaped paragraph (-1 elsewhere): a line never
    // breaks inside one.
    std::vector<int> shapedCluster(static_cast<std::size_t>(count), -1);
    int clusterBase = 0;
    for (int i = start; i < count; ++i) {
        at(i).bidiLevel = 0;
    }
    if (shapedText) {
        int p0 = start;
        while (p0 < count) {
            int p1 = p0;
            while (p1 < count && at(p1).codePoint() != 10) {
                ++p1;
            }
            const std::size_t n = static_cast<std::size_t>(p1 - p0);
            if (glte::needsShaping(codes.data() + p0, n)) {
                std::uint8_t base = 0;
                const std::vector<std::uint8_t> levels = glte::paragraphLevels(codes.data() + p0, n, &base);
                for (int i = p0; i < p1; ++i) {
                    at(i).bidiLevel = levels[static_cast<std::size_t>(i - p0)];
                }
                for (int i = p0; i <= std::min(p1, count - 1); ++i) {
                    inShaped[static_cast<std::size_t>(i)] = 1;
                    baseLevel[static_cast<std::size_t>(i)] = base;
                }
                if (p1 < count) {
                    at(p1).bidiLevel = base;  // the line feed ends the paragraph at its level
                }
                const ShapedSpan span = shapeSpan(mCharacters, codes, p0, p1);
                for (int i = p0; i < p1; ++i) {
                    logicalWidth[static_cast<std::size_t>(i)] =
                        static_cast<float>(span.cellWidth[static_cast<std::size_t>(i - p0)]) / kUnits;
                    shapedCluster[static_cast<std::size_t>(i)] =
                        clusterBase + span.cellCluster[static_cast<std::size_t>(i - p0)];
                }
                clusterBase += span.clusters;
            }
            p0 = p1 + 1;
        }
    }
    auto shaped = [&](int i) { return inShaped[static_cast<std::size_t>(i)] != 0; };
    auto place = [&](int i, float k, float pen) {
        StyledChar& c = at(i);
        if (shaped(i)) {
            c.box = {std::trunc(pen), 0.0f, logicalWidth[static_cast<std::size_t>(i)], 0.0f};
            return;
        }
        const glte::GlyphMetrics& m = metricsOf(c);
        c.box = {std::trunc(static_cast<float>(m.bearingX) + k + pen), static_cast<float>(m.bearingY),
                 static_cast<float>(m.width), static_cast<float>(m.height)};
    };
    auto advanceOf = [&](int i) {
        return shaped(i) ? logicalWidth[static_cast<std::size_t>(i)]
                         : static_cast<float>(metricsOf(at(i)).advance);
    };
    if (shaped(start)) {
        place(start, 0.0f, 0.0f);
    } else {
        at(start).box = {std::trunc(static_cast<float>(metricsOf(at(start)).bearingX)),
                         static_cast<float>(metricsOf(at(start)).bearingY),
                         static_cast<float>(metricsOf(at(start)).width),
                         static_cast<float>(metricsOf(at(start)).height)};
    }
    float pen = 0.0f;
    float previousKerning = 0.0f;
    for (int i = start + 1; i < count; ++i) {
        StyledChar& previous = at(i - 1);
        StyledChar& c = at(i);
        const float advance = advanceOf(i - 1);
        float k = 0.0f;
        if (!shaped(i) && !shaped(i - 1) && c.glyph && previous.glyph &&
            c.fontSize() == previous.fontSize() && c.glyph->sameFont(*previous.glyph)) {
            k = c.glyph->kerning(*previous.glyph);
        }
        pen = pen + advance + previousKerning;
        place(i, k, pen);
        previousKerning = k;
    }
    // 2. Line breaking: at line feeds, and where the next character would cross the width at the last
    // break opportunity before it (between words, between ideographs); a word wider than the box
    // breaks at its last cluster boundary that fits (a letter with its marks, a syllable, an emoji
    // sequence never splits). Spaces at a line's end hang past the box.
    const float width = frame_.width;
    const std::vector<char> mayStart = glte::lineBreakOpportunities(codes.data(), codes.size());
    std::vector<char> clusterStart = graphemes;
    for (int k = 1; k < count; ++k) {
        const std::size_t u = static_cast<std::size_t>(k);
        if (codes[u] == 10 || codes[u - 1] == 10) {
            clusterStart[u] = 1;
        } else if (shapedCluster[u] >= 0 && shapedCluster[u] == shapedCluster[u - 1]) {
            clusterStart[u] = 0;
        }
    }
    auto hangs = [](char32_t c) { return c == 32 || c == 9 || c == 0x3000; };
    int lineStart = start;
    float ref = 0.0f;
    int lastBreak = -1;
    int lastCluster = -1;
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
        const std::size_t u = static_cast<std::size_t>(i);
        if (i > lineStart && mayStart[u] != 0) {
            lastBreak = i;
        }
        if (i > lineStart && clusterStart[u] != 0) {
            lastCluster = i;
        }
        if (c.codePoint() == 10) {
            appendLine(lineStart, i);
            next = i + 1;
        } else if (!hangs(c.codePoint()) &&
                   static_cast<float>((i - lineStart) * charSpace_) + c.box.x + c.box.width - ref >= width) {
            if (lastBreak > lineStart) {
                next = lastBreak;
            } else if (lastCluster > lineStart) {
                next = lastCluster;
            } else {
                // The line's first cluster alone is wider than the box: it stays alone on its line.
                next = i + 1;
                while (next < count && clusterStart[static_cast<std::size_t>(next)] == 0) {
                    ++next;
                }
            }
            appendLine(lineStart, next - 1);
        } else {
            ++i;
            continue;
        }
        if (next >= count) {
            lineStart = count;
            break;
        }
        ref = at(next).box.x;
        lineStart = next;
        lastBreak = -1;
        lastCluster = -1;
        i = next;
    }
    if (lineStart < count) {
        appendLine(lineStart, count - 1);
    }

    // Shaped lines: each line of a shaped paragraph shaped again alone (its own joining at its
    // ends), its runs in visual order.
    shapedLines_.resize(lines_.size());
    std::vector<ShapedSpan> spans(lines_.size() - static_cast<std::size_t>(fromLine));
    auto shapeEnd = [&](const TextLine& line) {
        return at(line.last).codePoint() == 10 ? line.last : line.last + 1;
    };
    for (std::size_t j = static_cast<std::size_t>(fromLine); j < lines_.size(); ++j) {
        shapedLines_[j] = {};
        if (shaped(lines_[j].first)) {
            shapedLines_[j].shaped = true;
            // Spaces and tabs that end a line stand at the paragraph's level (at its end).
            for (int k = shapeEnd(lines_[j]) - 1;
                 k >= lines_[j].first && (at(k).codePoint() == 32 || at(k).codePoint() == 9); --k) {
                at(k).bidiLevel = baseLevel[static_cast<std::size_t>(k)];
            }
            spans[j - static_cast<std::size_t>(fromLine)] =
                shapeSpan(mCharacters, codes, lines_[j].first, shapeEnd(lines_[j]));
        }
    }
    auto glyphTop = [](const SpanGlyph& g) {
        return std::round(static_cast<float>(g.yOffset) / kUnits) +
               static_cast<float>(g.glyph->metrics().bearingY);
    };

    // 3. Line metrics, stacked downwards from the top of the box.
    for (std::size_t j = static_cast<std::size_t>(fromLine); j < lines_.size(); ++j) {
        TextLine& line = lines_[j];
        const float top = j == 0 ? frame_.height + 1.0f : lines_[j - 1].y;
        float ascent = 0.0f;
        float descent = 0.0f;
        if (shapedLines_[j].shaped) {
            bool measured = false;
            for (const SpanGlyph& g : spans[j - static_cast<std::size_t>(fromLine)].glyphs) {
                if (g.glyph) {
                    const float glyphAbove = glyphTop(g);
                    ascent = std::max(ascent, glyphAbove);
                    descent = std::max(descent, static_cast<float>(g.glyph->metrics().height) - glyphAbove);
                    measured = true;
                }
            }
            for (int k = line.first; k <= line.last && !measured; ++k) {
                const glte::GlyphMetrics& m = metricsOf(at(k));
                ascent = std::max(ascent, static_cast<float>(m.bearingY));
                descent = std::max(descent, static_cast<float>(m.height - m.bearingY));
            }
        } else {
            const float x0 = at(line.first).box.x;
            for (int k = line.first; k <= line.last; ++k) {
                StyledChar& c = at(k);
                ascent = std::max(ascent, c.box.y);
                descent = std::max(descent, c.box.height - c.box.y);
                c.box.x -= x0;
            }
        }
        line.height = ascent + descent;
        line.y = top - line.height - static_cast<float>(lineSpace_);
        line.baseline = line.y + descent;
    }

    // 4. Alignment.
    auto offsets = [&](float right, int units, float& offset, float& extra) {
        const float slack = width - (right + static_cast<float>(units * charSpace_));
        extra = 0.0f;
        offset = 0.0f;
        if (textAlign_ == 3) {
            extra = std::max(0.0f, slack) / static_cast<float>(std::max(units, 1));
        } else if (textAlign_ == 2) {
            offset = slack * 0.5f;
        } else if (textAlign_ == 1) {
            offset = slack;
        }
    };
    for (std::size_t j = static_cast<std::size_t>(fromLine); j < lines_.size(); ++j) {
        const TextLine& line = lines_[j];
        FW_CHECK(line.first >= 0 && line.last < count && line.first <= line.last);
        float extra = 0.0f;
        float offset = 0.0f;
        if (shapedLines_[j].shaped) {
            // Spacing (and justification) goes between clusters, left to right.
            const ShapedSpan& span = spans[j - static_cast<std::size_t>(fromLine)];
            offsets(static_cast<float>(span.width) / kUnits, span.clusters, offset, extra);
            const float x0 = std::max(0.0f, offset);
            const float unit = static_cast<float>(charSpace_) + extra;
            std::vector<ShapedGlyphBox>& boxes = shapedLines_[j].glyphs;
            boxes.reserve(span.glyphs.size());
            for (const SpanGlyph& g : span.glyphs) {
                ShapedGlyphBox box;
                box.character = g.character;
                box.glyph = g.glyph;
                box.origin = {x0 + static_cast<float>(g.pen + g.xOffset) / kUnits +
                                  static_cast<float>(g.cluster) * unit,
                              line.baseline + static_cast<float>(g.yOffset) / kUnits};
                if (g.glyph) {
                    const glte::GlyphMetrics& m = g.glyph->metrics();
                    box.box = {std::round(box.origin.x) + static_cast<float>(m.bearingX),
                               line.baseline + glyphTop(g) - static_cast<float>(m.height),
                               static_cast<float>(m.width), static_cast<float>(m.height)};
                }
                boxes.push_back(std::move(box));
            }
            const int end = shapeEnd(line);
            for (int k = line.first; k < end; ++k) {
                const std::size_t cell = static_cast<std::size_t>(k - line.first);
                at(k).box = {x0 + static_cast<float>(span.cellX[cell]) / kUnits +
                                 static_cast<float>(span.cellCluster[cell]) * unit,
                             line.y, static_cast<float>(span.cellWidth[cell]) / kUnits, line.height};
            }
            if (end == line.last) {
                // The line feed stands at the end where the paragraph's direction ends it.
                const float right =
                    x0 + static_cast<float>(span.width) / kUnits + static_cast<float>(span.clusters) * unit;
                at(end).box = {(at(end).bidiLevel & 1) != 0 ? x0 : right, line.y, 0.0f, line.height};
            }
            continue;
        }
        const float right = at(line.last).box.x + at(line.last).box.width;
        const int chars = line.last - line.first + 1;
        offsets(right, chars, offset, extra);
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
    for (ShapedLine& line : shapedLines_) {
        for (ShapedGlyphBox& g : line.glyphs) {
            g.box.y += dy;
            g.origin.y += dy;
        }
    }
    for (TextLine& line : lines_) {
        line.moveBy(dy);
    }
}
