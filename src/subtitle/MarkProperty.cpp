/*
 * Lets a caller read and change a title's text, style, animation and editing state through an
 * object that remembers which text box it was made for. Text and style calls become small steps
 * that the title runs on that box under its own lock; frame, zoom and filter calls first confirm
 * the box is still current, then go to the title itself. Once the title has a different box,
 * setters do nothing and getters return fixed neutral values. The object owns neither the title
 * nor the box, so the title has to outlive it.
 */
#include "subtitle/MarkProperty.h"

#include "subtitle/MarkAttributeImpl.h"
#include "text/TextView.h"

namespace {

// Changes go through edit() and most getters through read(), which wraps edit(). A new method that
// touches the text view should do the same, as that is where the lock and the stale-box check come
// from.
class _IMarkPropertyPriv : public IMarkProperty {
public:
    _IMarkPropertyPriv(MarkAttributeImpl* title, TextView* textView) : title_(title), textView_(textView) {}

    // A step on the text box under the title's lock; nothing once the box was replaced.
    void edit(const std::function<void(TextView&)>& step) {
        // An object made with a null title or box is allowed and behaves like one whose box was
        // replaced.
        if (title_ != nullptr && textView_ != nullptr) {
            // The stored pointer is handed over only for comparison with the title's present box;
            // the step works on the reference it is given. The boolean result is dropped, so a
            // setter on a stale box fails silently.
            title_->withTextView(textView_, step);
        }
    }
    // T appears only in the result and the default argument, so callers must name it, as in
    // read<int>.
    template <class T, class Get>
    T read(Get get, T neutral = T()) {
        // This value survives if the step never runs. For a replaced box, getTextSize() starts
        // with 0, withTextView skips the lambda, and 0 is returned; likewise the font name comes
        // back empty and isEditing() false.
        T value = neutral;
        edit([&](TextView& view) { value = get(view); });
        return value;
    }

    void setTextUtf8(const std::string& text) override {
        edit([&](TextView& v) { v.setTextUtf8(text); });
    }
    void setText(const std::u16string& text) override {
        edit([&](TextView& v) { v.setTextUtf16(text); });
    }
    void setTextUtf32(const std::u32string& text) override {
        edit([&](TextView& v) { v.setText(text); });
    }
    void setTextFont(const std::string& fontName) override {
        edit([&](TextView& v) { v.setFontName(fontName); });
    }
    void setTextSize(int size) override {
        edit([=](TextView& v) { v.setFontSize(size); });
    }
    void replaceText(int start, int length, const std::u16string& text) override {
        edit([&](TextView& v) { v.replaceTextUtf16(start, length, text); });
    }
    void replaceTextUtf32(int start, int length, const std::u32string& text) override {
        edit([&](TextView& v) { v.replaceText(start, length, text); });
    }
    void setTextAlign(int align) override {
        edit([=](TextView& v) { v.setTextAlign(align); });
    }
    void setTextColor(std::uint32_t colour) override {
        edit([=](TextView& v) { v.setFillColor(colour); });
    }
    void setAngle(float degrees) override {
        edit([=](TextView& v) { v.setAngle(degrees); });
    }
    void setCharSpace(int space) override {
        edit([=](TextView& v) { v.setCharSpace(space); });
    }
    void setLineSpace(int space) override {
        edit([=](TextView& v) { v.setLineSpace(space); });
    }
    void setBorderSize(int size) override {
        edit([=](TextView& v) { v.setBorderSize(size); });
    }
    void setBorderBlur(int blur) override {
        edit([=](TextView& v) { v.setBorderBlur(blur); });
    }
    void setBorderColor(std::uint32_t colour) override {
        edit([=](TextView& v) { v.setBorderColor(colour); });
    }
    void setShadowType(int type) override {
        edit([=](TextView& v) { v.setShadowType(type); });
    }
    void setShadowSize(int size) override {
        edit([=](TextView& v) { v.setShadowSize(size); });
    }
    void setShadowBlur(int blur) override {
        edit([=](TextView& v) { v.setShadowBlur(blur); });
    }
    void setShadowColor(std::uint32_t colour) override {
        edit([=](TextView& v) { v.setShadowColor(colour); });
    }
    // Returns a reference, so it can't use read(), which would hand back a copy that dies with the
    // call.
    const std::u32string& getText() override {
        // Static, so the reference to the empty text stays valid after return when the box is
        // stale.
        static const std::u32string kNone;
        const std::u32string* text = &kNone;
        edit([&](TextView& v) { text = &v.text(); });
        return *text;
    }
    std::string getTextFont() override {
        return read<std::string>([](TextView& v) { return v.fontName(); });
    }
    int getTextSize() override {
        return read<int>([](TextView& v) { return v.fontSize(); });
    }
    int getTextAlign() override {
        return read<int>([](TextView& v) { return v.textAlign(); });
    }
    std::uint32_t getTextColor() override {
        return read<std::uint32_t>([](TextView& v) { return v.fillColor(); });
    }
    float getAngle() override {
        return read<float>([](TextView& v) { return v.angle(); });
    }
    // Asked of the title because the box rectangle is kept there, while the text view works in
    // canvas units.
    SubtitleRect getFrame() override { return isCurrent() ? title_->rect() : SubtitleRect{}; }
    // The neutral value is 1, meaning no zoom, so a caller that multiplies or divides by it still
    // gets usable numbers.
    float getZoom() override { return isCurrent() ? title_->zoom() : 1.0f; }
    int getCharSpace() override {
        return read<int>([](TextView& v) { return v.charSpace(); });
    }
    int getLineSpace() override {
        return read<int>([](TextView& v) { return v.lineSpace(); });
    }
    int getBorderSize() override {
        return read<int>([](TextView& v) { return v.borderSize(); });
    }
    int getBorderBlur() override {
        return read<int>([](TextView& v) { return v.borderBlur(); });
    }
    std::uint32_t getBorderColor() override {
        return read<std::uint32_t>([](TextView& v) { return v.borderColor(); });
    }
    int getShadowType() override {
        return read<int>([](TextView& v) { return v.shadowType(); });
    }
    int getShadowSize() override {
        return read<int>([](TextView& v) { return v.shadowSize(); });
    }
    int getShadowBlur() override {
        return read<int>([](TextView& v) { return v.shadowBlur(); });
    }
    std::uint32_t getShadowColor() override {
        return read<std::uint32_t>([](TextView& v) { return v.shadowColor(); });
    }
    // The callback is moved into the text view, and is simply discarded if the box is stale. The
    // title runs the view's callbacks after releasing its lock, so a handler may call back into
    // this property.
    void setSelectRangeCallback(std::function<void(int, int)> callback) override {
        edit([&](TextView& v) { v.setSelectionChangedCallback(std::move(callback)); });
    }
    void setCursorPosCallback(std::function<void(int)> callback) override {
        edit([&](TextView& v) { v.setCursorChangedCallback(std::move(callback)); });
    }
    void setTextChangedCallback(std::function<void(const std::u32string&, int)> callback) override {
        edit([&](TextView& v) { v.setTextChangedCallback(std::move(callback)); });
    }
    void setMouseEventCallback(std::function<void(int, bool)> callback) override {
        edit([&](TextView& v) { v.setMouseEventCallback(std::move(callback)); });
    }
    void setSelectRange(int start, int length) override {
        edit([=](TextView& v) { v.selectRange(start, length); });
    }
    void setCursorPos(int index) override {
        edit([=](TextView& v) { v.setCursor(index); });
    }
    void setEditing(bool editing) override {
        edit([=](TextView& v) { v.setEditing(editing); });
    }
    bool isEditing() override {
        return read<bool>([](TextView& v) { return v.isEditing(); });
    }
    int getInFilter() override { return isCurrent() ? title_->inFilter() : 0; }
    void setInFilter(int filter) override {
        if (isCurrent()) {
            title_->setInFilter(filter);
        }
    }
    int getInFilterTime() override { return isCurrent() ? title_->inFilterTime() : 0; }
    // The stale check comes first and short-circuits, so false means either that the box was
    // replaced or that the title itself returned false.
    bool setInFilterTime(int ms) override { return isCurrent() && title_->setInFilterTime(ms); }
    // The stale value 0 differs from 9, the out filter a title starts with, so it can't be read as
    // the default.
    int getOutFilter() override { return isCurrent() ? title_->outFilter() : 0; }
    void setOutFilter(int filter) override {
        if (isCurrent()) {
            title_->setOutFilter(filter);
        }
    }
    int getOutFilterTime() override { return isCurrent() ? title_->outFilterTime() : 0; }
    bool setOutFilterTime(int ms) override { return isCurrent() && title_->setOutFilterTime(ms); }
    int filterMax() override { return isCurrent() ? title_->maxFilterTime() : 0; }
    void insert(char c) override {
        edit([=](TextView& v) { v.typeChar(c); });
    }

private:
    // Runs a step that only sets a flag, so the flag stays false when the title rejects the box.
    // The title's method is called after this returns, not inside the step: the title's mutex is
    // not recursive, and locking it again there would deadlock.
    bool isCurrent() {
        bool current = false;
        edit([&](TextView&) { current = true; });
        return current;
    }

    // Not owned, and must not be null for calls to have an effect.
    MarkAttributeImpl* title_ = nullptr;
    TextView* textView_ = nullptr;  // the title's text box at creation
};

}  // namespace

int IMarkProperty::styleCount() {
    return TextView::presetStyleCount();
}

// The cast yields null for a null property or another implementation, and the call then does
// nothing. The whole preset is applied in one step, so rendering, which takes the same lock, can't
// draw a half-changed style.
void IMarkProperty::applyStyle(int index, IMarkProperty* property) {
    if (auto* own = dynamic_cast<_IMarkPropertyPriv*>(property)) {
        own->edit([index](TextView& view) { TextView::applyPresetStyle(index, view); });
    }
}

// Binds the object to the box passed now; after the title gets a new box, a new property has to be
// created to reach it.
IMarkProperty* CreateMarkProperty(MarkAttributeImpl* title, TextView* textView) {
    return new _IMarkPropertyPriv(title, textView);
}
