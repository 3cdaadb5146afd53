#pragma once
// The editable, styled text box of a title: the text as code points and as styled characters (one
// each, same length), the box with its rotation and render scale, alignment and spacing, the caret
// and the selection, listener callbacks and the change marks that tell the layout and the title
// renderer what to do again.
//
// Local coordinates have their origin at the frame's corner (x, y) and grow upwards; line 0 is the
// top line. The caret -1 stands before the first character, p >= 0 after character p.
//
// Not thread-safe: the title attribute serialises editing and drawing under its mutex. Callbacks run
// synchronously inside the operations and must not re-enter the view.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text/GLMesh.h"
#include "text/TextPrograms.h"

namespace glte {
class CharGlyph;
class Font;
class FontCache;
}  // namespace glte

struct TextPointF {
    float x = 0;
    float y = 0;
};

struct TextRectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// One character of a title. Its style lives in its four quad vertices.
class StyledChar {
public:
    StyledChar();

    char32_t codePoint() const { return codePoint_; }
    void setCodePoint(char32_t codePoint);
    const std::string& fontName() const { return fontName_; }
    void setFontName(const std::string& name);
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    std::uint32_t fillColor() const { return vertices[0].textColor; }
    void setFillColor(std::uint32_t color);
    int borderSize() const { return static_cast<int>(vertices[0].borderSize); }
    void setBorderSize(int size);
    std::uint32_t borderColor() const { return vertices[0].borderColor; }
    void setBorderColor(std::uint32_t color);
    int borderBlur() const { return static_cast<int>(vertices[0].borderBlur); }
    void setBorderBlur(int blur);
    int shadowType() const { return shadowType_; }
    // Values of 8 and more as unsigned (every negative one too) become 8.
    void setShadowType(int type);
    int shadowSize() const { return static_cast<int>(vertices[0].shadowSize); }
    void setShadowSize(std::uint32_t size);
    std::uint32_t shadowColor() const { return vertices[0].shadowColor; }
    void setShadowColor(std::uint32_t color);
    int shadowBlur() const { return static_cast<int>(vertices[0].shadowBlur); }
    void setShadowBlur(std::uint32_t blur);

    TextRectF box;                             // glyph bitmap box in local coordinates (layout); on a
                                               // shaped line the character's cell (its share of its
                                               // cluster's advance, the line's height)
    std::shared_ptr<glte::CharGlyph> glyph;    // empty until the layout resolves it
    glte::V4F_T2F_C1U_B4U_S4U vertices[4];     // the quad; positions written by the renderer
    std::uint8_t bidiLevel = 0;                // embedding level (odd: right to left), by the layout

private:
    char32_t codePoint_ = 0;
    std::string fontName_;
    int fontSize_ = 48;
    int shadowType_ = 0;
};

// Shadow offset by shadow type 0..8.
extern const TextPointF shadowTypeOffsets[9];

// One laid-out line: bottom y, height, baseline and its characters [first, last].
struct TextLine {
    float y = 0;
    float height = 0;
    float baseline = 0;
    int first = 0;
    int last = 0;

    void moveBy(float dy) {
        y += dy;
        baseline += dy;
    }
};

// A glyph of a shaped line: the character whose style it wears (the first of its cluster), its glyph
// (of the face the character's font resolved to), where the shaper put its origin and its bitmap box,
// in local coordinates.
struct ShapedGlyphBox {
    int character = 0;
    std::shared_ptr<glte::CharGlyph> glyph;
    TextPointF origin;
    TextRectF box;
};

// What the renderer draws, in drawing order: a character's own glyph, or a shaped line's glyph.
struct GlyphQuad {
    int character = 0;
    const glte::CharGlyph* glyph = nullptr;  // null: nothing to draw
    TextRectF box;
    bool shaped = false;
};

// A hit: line index and caret or character index.
struct TextHit {
    int line = 0;
    int index = 0;
};

struct TextDefaultStyle {
    std::string fontName;
    int fontSize = 64;
    std::uint32_t fillColor = 0xFFFFFFFF;
    int borderSize = 0;
    std::uint32_t borderColor = 0xFF000000;
    int borderBlur = 5;
    int shadowType = 7;
    int shadowSize = 0;
    std::uint32_t shadowColor = 0xFF000000;
    int shadowBlur = 0;
};

class TextView {
public:
    static constexpr int NotFound = 0x7FFFFFFF;
    static constexpr int CursorHeaderPos = -1;
    enum ChangeBits : int { ChangeGeometry = 1, ChangeStyle = 2, ChangeLayout = 4 };

    using SelectionCallback = std::function<void(int first, int count)>;
    using CursorCallback = std::function<void(int caret)>;
    using TextCallback = std::function<void(const std::u32string& text, int phase)>;
    using MouseCallback = std::function<void(int, bool)>;

    // Over the process-wide font cache.
    TextView();
    // Over another font cache (which must outlive the view).
    explicit TextView(glte::FontCache* fonts);
    // Copies everything but the callbacks; the copy is not editing and is marked wholly changed.
    TextView(const TextView& other);
    TextView& operator=(const TextView&) = delete;
    ~TextView();

    // ---- frame and transform
    TextRectF frame() const { return frame_; }
    void setFrame(const TextRectF& frame);
    void setAngle(float degrees);
    float angle() const { return angle_; }
    void setScale(float scale);
    float scale() const { return scale_; }
    const glte::Mat4& modelMatrix() const { return model_; }
    const glte::Mat4& inverseModelMatrix() const { return inverseModel_; }
    bool transformChanged() const { return mTransformChanged; }

    // ---- editing mode
    void setEditing(bool editing);
    bool isEditing() const { return mEditing; }

    // ---- text
    void setText(const std::u32string& text);
    void setText(const char32_t* text, std::size_t count);
    void setTextUtf8(const std::string& text);
    void setTextUtf8(const char* bytes, long count);
    void setTextUtf16(const std::u16string& text);
    void setTextUtf16(const char16_t* units, std::size_t count);
    const std::u32string& text() const { return mText; }
    std::vector<StyledChar>& characters() { return mCharacters; }
    const std::vector<StyledChar>& characters() const { return mCharacters; }
    bool isEmpty() const { return mCharacters.empty(); }
    int characterCount() const { return static_cast<int>(mCharacters.size()); }

    // ---- layout parameters
    void setTextAlign(int align);
    int textAlign() const { return textAlign_; }
    void setCharSpace(int space);
    int charSpace() const { return charSpace_; }
    void setLineSpace(int space);
    int lineSpace() const { return lineSpace_; }

    // ---- style: setters act on the selection, else on all characters; getters read the caret's
    void setFontName(const std::string& name);
    void setFontSize(int size);
    void setFillColor(std::uint32_t color);
    void setBorderSize(int size);
    void setBorderColor(std::uint32_t color);
    void setBorderBlur(int blur);
    void setShadowType(int type);
    void setShadowSize(int size);
    void setShadowColor(std::uint32_t color);
    void setShadowBlur(int blur);
    const std::string& fontName() const;
    int fontSize() const;
    std::uint32_t fillColor() const;
    int borderSize() const;
    std::uint32_t borderColor() const;
    int borderBlur() const;
    int shadowType() const;
    int shadowSize() const;
    std::uint32_t shadowColor() const;
    int shadowBlur() const;
    // Range forms over characters [first, end); first 0x7FFFFFFF means the caret for the relayout line.
    void setFontNameRange(const std::string& name, unsigned first, unsigned end);
    void setFontSizeRange(int size, unsigned first, unsigned end);
    void setFillColorRange(std::uint32_t color, unsigned first, unsigned end);
    void setBorderSizeRange(int size, unsigned first, unsigned end);
    void setBorderColorRange(std::uint32_t color, unsigned first, unsigned end);
    void setBorderBlurRange(int blur, unsigned first, unsigned end);
    void setShadowTypeRange(int type, unsigned first, unsigned end);
    void setShadowSizeRange(int size, unsigned first, unsigned end);
    void setShadowColorRange(std::uint32_t color, unsigned first, unsigned end);
    void setShadowBlurRange(int blur, unsigned first, unsigned end);
    const TextDefaultStyle& defaultStyle() const { return defaultStyle_; }

    const StyledChar* currentCharacter() const;
    void adoptLastCharStyle();
    static int presetStyleCount() { return 1; }
    static void applyPresetStyle(int index, TextView& view);

    // ---- callbacks
    void setSelectionChangedCallback(SelectionCallback callback) { selectionChanged_ = std::move(callback); }
    void setCursorChangedCallback(CursorCallback callback) { cursorChanged_ = std::move(callback); }
    void setTextChangedCallback(TextCallback callback) { textChanged_ = std::move(callback); }
    void setMouseEventCallback(MouseCallback callback) { mouseEvent_ = std::move(callback); }
    void emitMouseEvent(int phase, bool flag);
    // While a queue is given, the callbacks are queued there (with copies of their arguments)
    // instead of running; the owner runs them once it has released its lock.
    void deferCallbacks(std::vector<std::function<void()>>* queue) { deferred_ = queue; }

    // ---- change marks
    bool changed() const { return mChanged; }
    int changeMask() const { return mChangeMask; }
    int layoutFrom() const { return mLayoutFrom; }
    bool typed() const { return mTyped; }
    void markGeometryChanged();
    void _check_layout(int line);
    void clearChangeMarks();

    static void purgeFontCaches();
    static void clearFontCache();

    // ---- layout
    void _layout(int fromLine);
    // Lays out when a relayout is pending (what the renderer does before drawing).
    void layoutIfNeeded();
    const std::vector<TextLine>& lines() const { return lines_; }
    // Whether the line's paragraph was shaped (its glyphs are shapedGlyphs, in visual order), and
    // its glyphs (empty for a line laid out from its characters' own glyphs).
    bool isShapedLine(int line) const;
    const std::vector<ShapedGlyphBox>& shapedGlyphs(int line) const;
    // Every glyph to draw, line by line: the characters' own glyphs and boxes, on shaped lines the
    // shaped glyphs (characters after the last line follow as characters).
    std::vector<GlyphQuad> glyphQuads() const;
    // Where a caret before character i stands and where one after it stands (the character's left
    // and right edges, swapped for a right-to-left character).
    float leadingEdge(int i) const;
    float trailingEdge(int i) const;
    bool isRightToLeft(int i) const;
    int lineOfPosition(int p) const;
    int linePosition(int line, int p) const;
    int _findLineForward(TextPointF point, int fromLine) const;
    // The line a point falls on, searched forward, with its clamped character range; false, with
    // the hit to report, when there is no such line or it holds no character.
    bool _forwardLineRange(TextPointF local, int fromLine, int& line, int& first, int& last, TextHit& early) const;
    int _findLineBackward(TextPointF point, int fromLine) const;
    int _findLineAt(float y) const;
    int _compareLineBand(TextPointF point, const TextLine& line) const;
    TextRectF lineRect(int line) const;
    TextRectF lineRect(const TextLine& line) const;
    bool overflows() const;
    int visibleCharacterCount() const;
    void shiftContent(float dy);

    // ---- caret and selection
    int cursorPos() const { return _cursorPos; }
    int selectStart() const { return _selectStart; }
    int selectEnd() const { return _selectEnd; }
    bool hasSelection() const { return _selectStart != NotFound || _selectEnd != NotFound; }
    void setCursor(int p);
    void setSelection(int start, int count);
    void selectRange(int start, int count);
    void clearSelection();
    bool collapseSelection(bool toStart);
    // Whether the caret and selection invariants hold (stops the program when not: an internal fault).
    void _valid_selection() const;

    // Over text with right-to-left characters Left and Right step to the caret place beside on the
    // screen and Up and Down keep the caret's x (TextViewCaret.cpp); otherwise they step logically.
    void cursorMoveLeft();
    void cursorMoveRight();
    void cursorMoveUp();
    void cursorMoveDown();
    // Home and End: to the line's start where its reading starts (its right end in a right-to-left
    // paragraph) and to its other end.
    void cursorMoveToLineStart();
    void cursorMoveToLineEnd();
    // Where the caret after character `caret` is shown: its line and x (local coordinates).
    struct CaretPlace {
        int line = 0;
        float x = 0;
    };
    CaretPlace caretPlace(int caret) const;
    bool hasRightToLeft() const;
    // Whether the title's first paragraph reads right to left (its first strong character's).
    bool readsRightToLeft() const;

    // ---- mouse (view points are in render coordinates)
    TextPointF toLocal(TextPointF viewPoint) const;
    bool contains(TextPointF viewPoint) const;
    TextHit hitTest(TextPointF local, int fromLine) const;
    TextHit hitSelectStart(TextPointF local, int hintLine) const;
    TextHit hitSelectEnd(TextPointF local, int fromLine) const;
    void mousePress(TextPointF viewPoint);
    void mouseDrag(TextPointF viewPoint);
    void mouseRelease(TextPointF viewPoint);

    // ---- typing, deleting, replacing
    void typeChar(char c);
    void typeChar(char16_t c);
    void typeChar(char32_t c);
    void insertText(const std::string& utf8);
    void insertText(const std::u16string& utf16);
    void insertText(const std::u32string& utf32);
    void insertText(const char* utf8, long count);
    void insertText(const char16_t* utf16, std::size_t count);
    void insertText(const char32_t* utf32, std::size_t count);
    void deleteChar(bool backward);
    void replaceText(int start, int count, const std::u32string& text);
    void replaceTextUtf16(int start, int count, const std::u16string& text);

    // The renderer's grow step: frame grows down by dy, content moves up by dy.
    void growDown(float dy);
    // After a layout: when the last line's box lies below the frame's bottom edge, grows the frame
    // down (growDown) until that line sits 8 units above it, so that no line is cut. The lines' boxes
    // decide, never where a drawing puts the glyphs. With a picture height above 0 the grown frame is
    // then moved up as far as needed to keep its bottom edge at or above the picture's (y 0), but its
    // top edge never past the picture's top. True when the frame changed.
    bool growToHoldLines(float pictureHeight = 0.0f);

private:
    void updateTransform(float angle, float scale);
    void _rebuildCharacters();
    StyledChar _defaultStyleChar() const;
    void _releaseUnusedFonts();
    void layoutParameterChanged();
    template <class Apply>
    void styleSetter(Apply apply, bool relayout);
    template <class Apply>
    void rangeSetter(Apply apply, unsigned first, unsigned end, bool relayout);
    const StyledChar* styleSource() const;
    int relayoutLine(int p) const;  // lineOfPosition with 0 for no line
    int clampIndex(int p) const;    // p limited to the current characters (stale tables)
    void _loadGlyph(StyledChar& character, std::shared_ptr<glte::Font>& current,
                    std::shared_ptr<glte::Font>& fallback);
    void _setCursorPos(int p, bool notify);
    void _setSelect(int s, int e, bool notify);
    void insertCodePoints(const char32_t* codePoints, std::size_t n);
    void removeRange(int s, int e);
    float charRight(int i) const;
    // On a shaped line: the character in [first, last] whose cell holds x or lies nearest to it.
    int cellNearest(int first, int last, float x) const;
    // The caret places of a line, left to right on the screen, with their x.
    struct CaretStop {
        int caret = 0;
        float x = 0;
    };
    std::vector<CaretStop> caretStops(int line) const;
    int caretLine(int caret) const;
    bool paragraphRightToLeft(int line) const;
    bool paragraphRightToLeftAt(int p) const;  // of the paragraph holding character p
    // The visual moves; false when the text is left to right throughout (the logical ones apply).
    bool moveVisually(bool right);
    bool moveVertically(int step);
    void moveToLineEnd(bool end);

    glte::FontCache* fonts_;
    TextRectF frame_;
    int textAlign_ = 0;
    int charSpace_ = 0;
    int lineSpace_ = 2;
    bool mEditing = false;
    bool mChanged = true;
    TextPointF mPressPoint;
    TextHit pressHit_;
    TextHit dragStartHit_;
    TextHit dragEndHit_;
    int _cursorPos = CursorHeaderPos;
    int _selectStart = NotFound;
    int _selectEnd = NotFound;
    float desiredX_ = 0;             // the x Up and Down keep, while the caret is desiredFor_
    int desiredFor_ = NotFound;
    bool mTransformChanged = false;
    float scale_ = 1.0f;
    float angle_ = 0.0f;
    glte::Mat4 model_{};
    glte::Mat4 inverseModel_{};
    bool mTyped = false;
    int mChangeMask = 7;
    int mLayoutFrom = 0;
    std::vector<TextLine> lines_;
    struct ShapedLine {
        bool shaped = false;
        std::vector<ShapedGlyphBox> glyphs;
    };
    std::vector<ShapedLine> shapedLines_;  // one per line
    TextDefaultStyle defaultStyle_;
    std::u32string mText;
    std::vector<StyledChar> mCharacters;
    SelectionCallback selectionChanged_;
    CursorCallback cursorChanged_;
    TextCallback textChanged_;
    MouseCallback mouseEvent_;
    std::vector<std::function<void()>>* deferred_ = nullptr;

    void fireSelection(int first, int count);
    void fireCursor(int caret);
    void fireText(int phase);
};
