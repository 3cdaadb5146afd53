/*
 * Holds a title's text, per-character style, frame and transform, and records what each change
 * makes stale. Text enters through setText, which rebuilds mCharacters so that it has one
 * StyledChar per code point of mText. Style setters go through styleSetter or rangeSetter, which
 * either ask for a relayout through _check_layout or mark a style change. Nothing is laid out at
 * that moment: mChanged, mChangeMask, mLayoutFrom and mTransformChanged collect the pending work
 * until clearChangeMarks resets the marks. Listeners are called at once, or queued when deferred_
 * is set.
 */
#include "text/TextView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "base/CLog.h"
#include "base/Check.h"
#include "text/GlyphCache.h"
#include "text/TextUnicode.h"

namespace {

// Absolute tolerance for frame coordinates, degrees and scale alike. The comparison is with the
// stored value, which an ignored call leaves alone, so tiny steps add up: from 0, targets of
// 0.0001 and 0.00015 are dropped and 0.0003 is applied.
constexpr float kSame = 0.0002f;
constexpr float kDegreesToRadians = 0.017453292f;

// A cache without a default font gives an empty name, so callers need no null check.
std::string defaultFontName(glte::FontCache& cache) {
    const std::shared_ptr<glte::Font> font = cache.defaultFont();
    return font ? font->name() : std::string();
}

// glm and Mat4 are both column-major, so the sixteen floats are copied straight across with no
// transpose.
glte::Mat4 toMat4(const glm::mat4& m) {
    glte::Mat4 out{};
    const float* p = glm::value_ptr(m);
    std::copy(p, p + 16, out.begin());
    return out;
}

}  // namespace

// A 3 x 3 grid of directions, row by row: the index is (y + 1) * 3 + (x + 1), so 4 is no offset
// and 7 is {0, 1}.
const TextPointF shadowTypeOffsets[9] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

// ---------------------------------------------------------------------------------------------
// StyledChar

StyledChar::StyledChar() : fontName_(defaultFontName(glte::FontCache::instance())) {
    // Style values are repeated in every vertex of the character, so the setters below write them
    // all; one vertex left behind would carry a different style from the rest.
    for (auto& v : vertices) {
        v.textColor = 0xFFFFFFFF;
        v.borderColor = 0xFF000000;
        v.shadowColor = 0xFF0000FF;
        v.shadowX = shadowTypeOffsets[0].x;
        v.shadowY = shadowTypeOffsets[0].y;
    }
}

// Code point, font name and size together determine the glyph, so changing one of them drops the
// glyph held. Colour, border and shadow setters keep it.
void StyledChar::setCodePoint(char32_t codePoint) {
    codePoint_ = codePoint;
    glyph.reset();
}

void StyledChar::setFontName(const std::string& name) {
    fontName_ = name;
    glyph.reset();
}

void StyledChar::setFontSize(int size) {
    fontSize_ = size;
    glyph.reset();
}

void StyledChar::setFillColor(std::uint32_t color) {
    for (auto& v : vertices) v.textColor = color;
}
void StyledChar::setBorderSize(int size) {
    for (auto& v : vertices) v.borderSize = static_cast<std::uint32_t>(size);
}
void StyledChar::setBorderColor(std::uint32_t color) {
    for (auto& v : vertices) v.borderColor = color;
}
void StyledChar::setBorderBlur(int blur) {
    for (auto& v : vertices) v.borderBlur = static_cast<std::uint32_t>(blur);
}
void StyledChar::setShadowType(int type) {
    // The cast turns a negative type into a huge number, so -1 as well as 20 ends up as 8 and the
    // table is not read out of bounds.
    const unsigned clamped = std::min(static_cast<unsigned>(type), 8u);
    shadowType_ = static_cast<int>(clamped);
    for (auto& v : vertices) {
        v.shadowX = shadowTypeOffsets[clamped].x;
        v.shadowY = shadowTypeOffsets[clamped].y;
    }
}
void StyledChar::setShadowSize(std::uint32_t size) {
    for (auto& v : vertices) v.shadowSize = static_cast<float>(size);
}
void StyledChar::setShadowColor(std::uint32_t color) {
    for (auto& v : vertices) v.shadowColor = color;
}
void StyledChar::setShadowBlur(std::uint32_t blur) {
    for (auto& v : vertices) v.shadowBlur = static_cast<float>(blur);
}

// ---------------------------------------------------------------------------------------------
// Construction

TextView::TextView() : TextView(&glte::FontCache::instance()) {}

// The cache is dereferenced at once, so it must not be null. The transform is computed here so
// that the model matrix and its inverse are valid before a frame is set.
TextView::TextView(glte::FontCache* fonts) : fonts_(fonts) {
    defaultStyle_.fontName = defaultFontName(*fonts_);
    updateTransform(0.0f, 1.0f);
}

// The copy takes text, styles, layout and caret, but starts outside editing mode and with the full
// change mask, so it is treated as not yet drawn. The callbacks and the deferred_ queue are not
// taken over, so edits to the copy do not reach the original's listeners.
TextView::TextView(const TextView& other)
    : fonts_(other.fonts_),
      frame_(other.frame_),
      textAlign_(other.textAlign_),
      charSpace_(other.charSpace_),
      lineSpace_(other.lineSpace_),
      mEditing(false),
      mChanged(true),
      mPressPoint(other.mPressPoint),
      pressHit_(other.pressHit_),
      dragStartHit_(other.dragStartHit_),
      dragEndHit_(other.dragEndHit_),
      _cursorPos(other._cursorPos),
      _selectStart(other._selectStart),
      _selectEnd(other._selectEnd),
      mTransformChanged(other.mTransformChanged),
      scale_(other.scale_),
      angle_(other.angle_),
      model_(other.model_),
      inverseModel_(other.inverseModel_),
      mTyped(other.mTyped),
      mChangeMask(7),
      mLayoutFrom(other.mLayoutFrom),
      lines_(other.lines_),
      shapedLines_(other.shapedLines_),
      defaultStyle_(other.defaultStyle_),
      mText(other.mText),
      mCharacters(other.mCharacters) {}

TextView::~TextView() = default;

// ---------------------------------------------------------------------------------------------
// Frame and transform

void TextView::updateTransform(float angle, float scale) {
    // The matrices apply right to left: a point is rotated about the frame's centre and then
    // scaled about the origin of the coordinates, not about the centre. With scale 2 and no
    // rotation, (10, 10) goes to (20, 20). The centre comes from frame_, so a new frame needs a
    // new transform.
    const glm::vec3 centre(frame_.x + frame_.width * 0.5f, frame_.y + frame_.height * 0.5f, 0.0f);
    glm::mat4 model = glm::scale(glm::mat4(1.0f), glm::vec3(scale, scale, 1.0f));
    model = glm::translate(model, centre);
    model = glm::rotate(model, angle * kDegreesToRadians, glm::vec3(0.0f, 0.0f, 1.0f));
    model = glm::translate(model, -centre);
    model_ = toMat4(model);
    // Kept in step with model_ here, so the two always describe the same transform.
    inverseModel_ = toMat4(glm::inverse(model));
    angle_ = angle;
    scale_ = scale;
    mTransformChanged = true;
}

void TextView::setFrame(const TextRectF& frame) {
    const bool samePosition = std::fabs(frame.x - frame_.x) < kSame && std::fabs(frame.y - frame_.y) < kSame;
    const bool sameSize =
        std::fabs(frame.width - frame_.width) < kSame && std::fabs(frame.height - frame_.height) < kSame;
    if (samePosition && sameSize) {
        return;
    }
    frame_ = frame;
    // frame_ must already hold the new values, because the rotation centre is read from it.
    updateTransform(angle_, scale_);
    mChanged = true;
    // A pure move adds the geometry mark to whatever is pending, while a new size sets the full
    // mask.
    if (sameSize) {
        mChangeMask |= ChangeGeometry;
    } else {
        mChangeMask = 7;
    }
    mLayoutFrom = 0;
}

// Angle and scale changes touch the transform mark alone; line layout is unaffected. Angles are
// not normalised, so 0 and 360 count as different.
void TextView::setAngle(float degrees) {
    if (std::fabs(degrees - angle_) < kSame) {
        return;
    }
    updateTransform(degrees, scale_);
}

void TextView::setScale(float scale) {
    if (std::fabs(scale - scale_) < kSame) {
        return;
    }
    updateTransform(angle_, scale);
}

// Lowering y and adding the same amount to the height leaves the top edge in place: y 100, height
// 50 and dy 20 give y 80 and height 70, with the top still at 150.
void TextView::growDown(float dy) {
    setFrame({frame_.x, frame_.y - dy, frame_.width, frame_.height + dy});
    shiftContent(dy);
    mChanged = true;
}

// Returns true when the frame had to grow. It judges by lines_, the result of the last layout, so
// it is meaningful after a layout has run.
bool TextView::growToHoldLines(float pictureHeight) {
    constexpr float kLineMargin = 8.0f;
    if (mCharacters.empty() || lines_.empty() || lines_.back().y >= 0.0f) {
        return false;
    }
    // A last line at y = -20 grows the frame by 28, the 20 it hangs below the edge plus the
    // margin.
    growDown(kLineMargin - lines_.back().y);
    if (pictureHeight > 0.0f && frame_.y < 0.0f) {
        // In a picture 400 high, a frame of height 300 that hangs below is raised to y = 0. One of
        // height 500 cannot fit, so it gets y = -100, which puts its top at the picture's top. The
        // test below allows upward moves alone.
        const float y = std::min(0.0f, pictureHeight - frame_.height);
        if (y > frame_.y) {
            setFrame({frame_.x, y, frame_.width, frame_.height});
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Editing mode and text

void TextView::setEditing(bool editing) {
    mChanged = true;
    mEditing = editing;
    // Leaving editing mode drops the selection but keeps the caret.
    if (!editing) {
        _selectStart = NotFound;
        _selectEnd = NotFound;
    }
}

void TextView::setText(const std::u32string& text) {
    // Must come before the rebuild, which reads mText for both the length and the code points.
    mText = text;
    _rebuildCharacters();
    mChanged = true;
    mChangeMask = 7;
    mLayoutFrom = 0;
}

void TextView::setText(const char32_t* text, std::size_t count) {
    setText(std::u32string(text, count));
}

void TextView::setTextUtf8(const std::string& text) {
    setText(glte::Utf8ToUtf32(text));
}

// A negative count reads up to the terminating NUL, and a null pointer gives an empty text.
void TextView::setTextUtf8(const char* bytes, long count) {
    setText(glte::Utf8ToUtf32(bytes, count));
}

void TextView::setTextUtf16(const std::u16string& text) {
    setText(glte::Utf16ToUtf32(text));
}

void TextView::setTextUtf16(const char16_t* units, std::size_t count) {
    setText(glte::Utf16ToUtf32(units, count));
}

StyledChar TextView::_defaultStyleChar() const {
    StyledChar c;
    c.setFontName(defaultStyle_.fontName);
    c.setFontSize(defaultStyle_.fontSize);
    c.setFillColor(defaultStyle_.fillColor);
    c.setBorderSize(defaultStyle_.borderSize);
    c.setBorderBlur(defaultStyle_.borderBlur);
    c.setBorderColor(defaultStyle_.borderColor);
    c.setShadowType(defaultStyle_.shadowType);
    c.setShadowSize(static_cast<std::uint32_t>(defaultStyle_.shadowSize));
    c.setShadowColor(defaultStyle_.shadowColor);
    c.setShadowBlur(static_cast<std::uint32_t>(defaultStyle_.shadowBlur));
    return c;
}

// New text takes the style of the last old character throughout, so mixed styling does not survive
// setText. With no characters to copy from, defaultStyle_ is used; adoptLastCharStyle is the way
// to carry a style across an emptied text.
void TextView::_rebuildCharacters() {
    // A copy, not a reference, because assign below replaces the characters it comes from.
    StyledChar templ = mCharacters.empty() ? _defaultStyleChar() : mCharacters.back();
    // The glyph and box belong to the old character and must not be repeated in every new one.
    templ.glyph.reset();
    templ.box = {};
    mCharacters.assign(mText.size(), templ);
    for (std::size_t i = 0; i < mText.size(); ++i) {
        mCharacters[i].setCodePoint(mText[i]);
    }
    // The caret is the index of the character it stands behind, so empty text gives -1.
    const int caret = static_cast<int>(mText.size()) - 1;
    if (caret != _cursorPos || hasSelection()) {
        mChanged = true;
    }
    _cursorPos = caret;
    _selectStart = NotFound;
    _selectEnd = NotFound;
}

// ---------------------------------------------------------------------------------------------
// Layout parameters

void TextView::layoutParameterChanged() {
    mChanged = true;
    mChangeMask = 7;
    mLayoutFrom = 0;
}

void TextView::setTextAlign(int align) {
    if (align != textAlign_) {
        textAlign_ = align;
        layoutParameterChanged();
    }
}

void TextView::setCharSpace(int space) {
    if (space != charSpace_) {
        charSpace_ = space;
        layoutParameterChanged();
    }
}

void TextView::setLineSpace(int space) {
    if (space != lineSpace_) {
        lineSpace_ = space;
        layoutParameterChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// Style

template <class Apply>
void TextView::styleSetter(Apply apply, bool relayout) {
    // The selection is brought into order before its ends are used as indices into mCharacters.
    _valid_selection();
    int first = 0;
    int count = characterCount();
    if (hasSelection()) {
        first = _selectStart;
        // Both ends of the selection are included: 2 to 4 styles three characters. Without a
        // selection the whole text is styled.
        count = _selectEnd - _selectStart + 1;
    }
    for (int i = first; i < first + count; ++i) {
        apply(mCharacters[static_cast<std::size_t>(i)]);
    }
    if (relayout) {
        _check_layout(hasSelection() ? relayoutLine(_cursorPos) : 0);
    } else {
        // Adds the style mark and leaves the lines and any pending relayout as they are.
        mChangeMask |= ChangeStyle;
    }
}

template <class Apply>
void TextView::rangeSetter(Apply apply, unsigned first, unsigned end, bool relayout) {
    // The range is half open and cut to the text: [3, 10) on six characters logs a warning and
    // styles 3, 4 and 5. An empty or reversed range styles nothing, yet the marks below are still
    // set.
    if (first < end) {
        const unsigned last = std::min(end, static_cast<unsigned>(mCharacters.size()));
        if (last < end) {
            FW_LOG(LOG_WARN, "text view: a style range [%u, %u) reaches past %zu characters", first, end,
                   mCharacters.size());
        }
        for (unsigned i = first; i < last; ++i) {
            apply(mCharacters[i]);
        }
    }
    if (relayout) {
        int line = 0;
        if (hasSelection()) {
            // NotFound may arrive here converted to unsigned; the caret then picks the line.
            line = relayoutLine(first == static_cast<unsigned>(NotFound) ? _cursorPos : static_cast<int>(first));
        }
        _check_layout(line);
    } else {
        mChangeMask |= ChangeStyle;
    }
}

// The default style is updated along with the characters, so an empty view remembers the choice
// and reports it through the getters. Fonts are released last, once the characters carry the new
// name; earlier, the font being replaced would still count as used.
void TextView::setFontName(const std::string& name) {
    defaultStyle_.fontName = name;
    styleSetter([&](StyledChar& c) { c.setFontName(name); }, true);
    _releaseUnusedFonts();
}
void TextView::setFontSize(int size) {
    defaultStyle_.fontSize = size;
    styleSetter([&](StyledChar& c) { c.setFontSize(size); }, true);
}
void TextView::setFillColor(std::uint32_t color) {
    defaultStyle_.fillColor = color;
    styleSetter([&](StyledChar& c) { c.setFillColor(color); }, false);
}
// Border, shadow and colour setters pass false: they do not ask for a relayout, unlike font name
// and size.
void TextView::setBorderSize(int size) {
    defaultStyle_.borderSize = size;
    styleSetter([&](StyledChar& c) { c.setBorderSize(size); }, false);
}
void TextView::setBorderColor(std::uint32_t color) {
    defaultStyle_.borderColor = color;
    styleSetter([&](StyledChar& c) { c.setBorderColor(color); }, false);
}
void TextView::setBorderBlur(int blur) {
    defaultStyle_.borderBlur = blur;
    styleSetter([&](StyledChar& c) { c.setBorderBlur(blur); }, false);
}
void TextView::setShadowType(int type) {
    defaultStyle_.shadowType = type;
    styleSetter([&](StyledChar& c) { c.setShadowType(type); }, false);
}
void TextView::setShadowSize(int size) {
    defaultStyle_.shadowSize = size;
    styleSetter([&](StyledChar& c) { c.setShadowSize(static_cast<std::uint32_t>(size)); }, false);
}
void TextView::setShadowColor(std::uint32_t color) {
    defaultStyle_.shadowColor = color;
    styleSetter([&](StyledChar& c) { c.setShadowColor(color); }, false);
}
void TextView::setShadowBlur(int blur) {
    defaultStyle_.shadowBlur = blur;
    styleSetter([&](StyledChar& c) { c.setShadowBlur(static_cast<std::uint32_t>(blur)); }, false);
}

// The range setters also replace the default style, even when they style just part of the text.
void TextView::setFontNameRange(const std::string& name, unsigned first, unsigned end) {
    defaultStyle_.fontName = name;
    rangeSetter([&](StyledChar& c) { c.setFontName(name); }, first, end, true);
    _releaseUnusedFonts();
}
void TextView::setFontSizeRange(int size, unsigned first, unsigned end) {
    defaultStyle_.fontSize = size;
    rangeSetter([&](StyledChar& c) { c.setFontSize(size); }, first, end, true);
}
void TextView::setFillColorRange(std::uint32_t color, unsigned first, unsigned end) {
    defaultStyle_.fillColor = color;
    rangeSetter([&](StyledChar& c) { c.setFillColor(color); }, first, end, false);
}
void TextView::setBorderSizeRange(int size, unsigned first, unsigned end) {
    defaultStyle_.borderSize = size;
    rangeSetter([&](StyledChar& c) { c.setBorderSize(size); }, first, end, false);
}
void TextView::setBorderColorRange(std::uint32_t color, unsigned first, unsigned end) {
    defaultStyle_.borderColor = color;
    rangeSetter([&](StyledChar& c) { c.setBorderColor(color); }, first, end, false);
}
void TextView::setBorderBlurRange(int blur, unsigned first, unsigned end) {
    defaultStyle_.borderBlur = blur;
    rangeSetter([&](StyledChar& c) { c.setBorderBlur(blur); }, first, end, false);
}
void TextView::setShadowTypeRange(int type, unsigned first, unsigned end) {
    defaultStyle_.shadowType = type;
    rangeSetter([&](StyledChar& c) { c.setShadowType(type); }, first, end, false);
}
void TextView::setShadowSizeRange(int size, unsigned first, unsigned end) {
    defaultStyle_.shadowSize = size;
    rangeSetter([&](StyledChar& c) { c.setShadowSize(static_cast<std::uint32_t>(size)); }, first, end, false);
}
void TextView::setShadowColorRange(std::uint32_t color, unsigned first, unsigned end) {
    defaultStyle_.shadowColor = color;
    rangeSetter([&](StyledChar& c) { c.setShadowColor(color); }, first, end, false);
}
void TextView::setShadowBlurRange(int blur, unsigned first, unsigned end) {
    defaultStyle_.shadowBlur = blur;
    rangeSetter([&](StyledChar& c) { c.setShadowBlur(static_cast<std::uint32_t>(blur)); }, first, end, false);
}

// The caret's character speaks for the whole text when styles are mixed. A caret before the first
// character is negative and is raised to 0. The pointer refers into mCharacters, so do not hold it
// across a text change; null means empty text, where the getters fall back to defaultStyle_.
const StyledChar* TextView::styleSource() const {
    _valid_selection();
    if (mCharacters.empty()) {
        return nullptr;
    }
    return &mCharacters[static_cast<std::size_t>(std::max(_cursorPos, 0))];
}

const StyledChar* TextView::currentCharacter() const {
    return styleSource();
}

// The reference points into a character or the default style, so copy the name before changing
// text or font.
const std::string& TextView::fontName() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->fontName() : defaultStyle_.fontName;
}
int TextView::fontSize() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->fontSize() : defaultStyle_.fontSize;
}
std::uint32_t TextView::fillColor() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->fillColor() : defaultStyle_.fillColor;
}
int TextView::borderSize() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->borderSize() : defaultStyle_.borderSize;
}
std::uint32_t TextView::borderColor() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->borderColor() : defaultStyle_.borderColor;
}
int TextView::borderBlur() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->borderBlur() : defaultStyle_.borderBlur;
}
int TextView::shadowType() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->shadowType() : defaultStyle_.shadowType;
}
int TextView::shadowSize() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->shadowSize() : defaultStyle_.shadowSize;
}
std::uint32_t TextView::shadowColor() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->shadowColor() : defaultStyle_.shadowColor;
}
int TextView::shadowBlur() const {
    const StyledChar* c = styleSource();
    return c != nullptr ? c->shadowBlur() : defaultStyle_.shadowBlur;
}

// Has to run while the characters still exist; on an empty view it leaves the default style alone.
void TextView::adoptLastCharStyle() {
    if (mCharacters.empty()) {
        return;
    }
    const StyledChar& last = mCharacters.back();
    defaultStyle_.fontName = last.fontName();
    defaultStyle_.fontSize = last.fontSize();
    defaultStyle_.fillColor = last.fillColor();
    defaultStyle_.borderSize = last.borderSize();
    defaultStyle_.borderColor = last.borderColor();
    defaultStyle_.borderBlur = last.borderBlur();
    defaultStyle_.shadowType = last.shadowType();
    defaultStyle_.shadowSize = last.shadowSize();
    defaultStyle_.shadowColor = last.shadowColor();
    defaultStyle_.shadowBlur = last.shadowBlur();
}

// Index 0 is the one preset that changes styles; other values just reset the caret and selection.
// defaultStyle_ is not touched, so the preset does not outlast the characters it was applied to.
void TextView::applyPresetStyle(int index, TextView& view) {
    if (index == 0) {
        for (StyledChar& c : view.mCharacters) {
            c.setBorderSize(2);
            c.setBorderColor(0xFFFF0000);
            c.setShadowType(7);
            c.setShadowBlur(10);
            c.setShadowSize(2);
            c.setShadowColor(0xFFFF0000);
        }
    }
    if (view._cursorPos != CursorHeaderPos || view.hasSelection()) {
        view.mChanged = true;
    }
    view._cursorPos = CursorHeaderPos;
    view._selectStart = NotFound;
    view._selectEnd = NotFound;
    view.mChangeMask |= ChangeStyle;
}

void TextView::_releaseUnusedFonts() {
    // Starts from every font in the cache and strikes out those the characters use. Erasing from
    // this local list leaves the cache's own list alone.
    std::vector<std::shared_ptr<glte::Font>> unused = fonts_->fonts();
    for (const StyledChar& c : mCharacters) {
        // The font a name draws in may carry the face's own name (a family name asked for it).
        const glte::Font* named = fonts_->fontByName(c.fontName()).get();
        auto it = std::find_if(unused.begin(), unused.end(), [&](const std::shared_ptr<glte::Font>& f) {
            return f->name() == c.fontName() || f.get() == named;
        });
        // A font shared by several characters is gone after the first match, so finding nothing is
        // normal here.
        if (it != unused.end()) {
            unused.erase(it);
        }
    }
    for (const std::shared_ptr<glte::Font>& font : unused) {
        font->clearCaches();
    }
}

// ---------------------------------------------------------------------------------------------
// Callbacks and change marks

void TextView::emitMouseEvent(int phase, bool flag) {
    if (!mouseEvent_) {
        return;
    }
    if (deferred_ != nullptr) {
        deferred_->push_back([callback = mouseEvent_, phase, flag] { callback(phase, flag); });
    } else {
        mouseEvent_(phase, flag);
    }
}

void TextView::fireSelection(int first, int count) {
    if (!selectionChanged_) {
        return;
    }
    if (deferred_ != nullptr) {
        deferred_->push_back([callback = selectionChanged_, first, count] { callback(first, count); });
    } else {
        selectionChanged_(first, count);
    }
}

void TextView::fireCursor(int caret) {
    if (!cursorChanged_) {
        return;
    }
    if (deferred_ != nullptr) {
        deferred_->push_back([callback = cursorChanged_, caret] { callback(caret); });
    } else {
        cursorChanged_(caret);
    }
}

void TextView::fireText(int phase) {
    if (!textChanged_) {
        return;
    }
    if (deferred_ != nullptr) {
        // Copies the text as well, so the listener gets it as it was at this moment even if more
        // edits follow before the queue runs.
        deferred_->push_back([callback = textChanged_, text = mText, phase] { callback(text, phase); });
    } else {
        textChanged_(mText, phase);
    }
}

void TextView::markGeometryChanged() {
    mChanged = true;
    mChangeMask |= ChangeGeometry;
    mLayoutFrom = 0;
}

void TextView::_check_layout(int line) {
    FW_CHECK(line != NotFound);
    // A pending relayout from an earlier line stays pending (a burst of edits lays out once, from
    // the first line any of them touched); a stale table may be shorter than the line asked for.
    const int from = (mChangeMask & ChangeLayout) != 0 ? std::min(line, mLayoutFrom) : line;
    mChanged = true;
    // The full mask contains every earlier mark, so a plain assignment loses nothing.
    mChangeMask = 7;
    mLayoutFrom = std::min(from, static_cast<int>(lines_.size()));
}

// To be called once the pending changes have been dealt with, otherwise they are lost. mLayoutFrom
// may stay as it is, because _check_layout ignores it while the layout mark is clear.
void TextView::clearChangeMarks() {
    mChanged = false;
    mTransformChanged = false;
    mTyped = false;
    mChangeMask = 0;
}

// Works on the shared cache instance, not on fonts_, so a view built with a cache of its own is
// not covered; the same holds for clearFontCache.
void TextView::purgeFontCaches() {
    glte::FontCache::instance().evictUnused();
}

void TextView::clearFontCache() {
    glte::FontCache::instance().clear();
}
