#pragma once
// The property wrapper of a title clip (a text clip whose attribute is an editable title): text,
// font, size, colours, alignment, angle, spacing, border, shadow, the in and out animations and
// the preset styles. Every call forwards to the title interface of the clip's attribute; text goes
// to the model as UTF-16 and comes back as UTF-32, font names travel as UTF-8, colours are
// 0xAARRGGBB (or QColor). Undo brackets are the caller's (applyAttributeChanged). GUI thread only.
//
// The delegate hears when the user types on the preview or drags the title's frame. The title's
// text view keeps the two callbacks this wrapper installs; they hold the wrapper weakly, so once it
// is released (or has no delegate) they do nothing.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/MediaPropertyMgrBaseWrapper.h"

class IMarkProperty;

class MarkPropertyMgrWrapperDelegate {
public:
    virtual ~MarkPropertyMgrWrapperDelegate() = default;
    // Type 0 with "" when an edit on the preview begins, 1 with the new text once it changed.
    virtual void textChanged(const QString& text, int type) = 0;
    // The preview's mouse phase (0 press, 2 release) and flag, as the text view reports them.
    virtual void mouseEventCallback(int /*phase*/, bool /*confirm*/) {}
    // Never sent by this wrapper.
    virtual void selectRangeChanged(int /*start*/, int /*length*/) {}
    virtual void cursorPosChanged(int /*position*/) {}
};

class MarkPropertyMgrWrapper : public MediaPropertyMgrBaseWrapper {
public:
    // Null when the clip's attribute is not a title.
    static std::shared_ptr<MarkPropertyMgrWrapper> create(std::shared_ptr<MediaPlayerWrapper> player,
                                                          TimelineClipMirror* clip);
    ~MarkPropertyMgrWrapper() override;

    // Held weakly: a delegate that is a QObject is forgotten when it is destroyed; any other
    // delegate must outlive the wrapper or be cleared.
    MarkPropertyMgrWrapperDelegate* delegate() const;
    void setDelegate(MarkPropertyMgrWrapperDelegate* delegate);

    IMarkProperty* c_property() const { return property_.get(); }
    // Puts `property` in place of the title interface and hands the previous one back (tests
    // interpose a recording interface over the real one).
    std::unique_ptr<IMarkProperty> exchangeCProperty(std::unique_ptr<IMarkProperty> property);
    // Fetches the title interface again for the clip's current attribute; the text view keeps the
    // callbacks installed at creation.
    void reload();
    // Deletes the title interface; afterwards every operation does nothing and reads neutral values.
    void reset();

    // ---- setters ----
    void setText(const QString& text);
    // Replaces `length` characters (UTF-16 units) from `location`.
    void replaceText(int location, int length, const QString& text);
    void setTextFont(const QString& fontName);
    void setTextSize(unsigned size);
    void setTextColor(const QColor& colour);
    void setTextColorI(std::uint32_t colour);
    void setTextAlign(int align);
    void setAngle(float degrees);
    void setCharSpace(int space);
    void setLineSpace(int space);
    void setBorderSize(unsigned size);
    void setBorderBlur(unsigned blur);
    // Writes only when the colour differs from the current one; the integer form always writes.
    void setBorderColor(const QColor& colour);
    void setBorderColorI(std::uint32_t colour);
    void setShadowType(unsigned type);
    void setShadowSize(unsigned size);
    void setShadowBlur(unsigned blur);
    // Writes only when the colour differs from the current one; the integer form always writes.
    void setShadowColor(const QColor& colour);
    void setShadowColorI(std::uint32_t colour);
    void setSelectRange(qint64 start, qint64 length);
    void setCursorPos(qint64 position);
    void setInFilter(int type);
    void setOutFilter(int type);
    // The duration is kept within the maximum; true when the other animation was shortened to fit
    // the clip (re-read it then).
    bool setInFilterTime(int ms);
    bool setOutFilterTime(int ms);
    // Applies preset style `n`, then asks the clip's listeners to refresh on a later turn of the
    // event loop.
    void setStyle(int n);
    // Does nothing.
    void insert(bool value);

    // ---- getters ----
    QString getText() const;
    QString getTextFont() const;
    // The title's font at its size (points): the installed face of that PostScript (or full) name,
    // found through fontconfig, else the name taken as a family.
    QFont getTextNSFont() const;
    unsigned getTextSize() const;
    QColor getTextColor() const;
    std::uint32_t getTextColorI() const;
    int getTextAlign() const;
    float getAngle() const;
    float getZoom() const;
    // The title's box as shown (zoom included), fractions of the target widened to doubles.
    QRectF getFrame() const;
    int getCharSpace() const;
    int getLineSpace() const;
    unsigned getBorderSize() const;
    unsigned getBorderBlur() const;
    QColor getBorderColor() const;
    std::uint32_t getBorderColorI() const;
    unsigned getShadowType() const;
    unsigned getShadowSize() const;
    unsigned getShadowBlur() const;
    QColor getShadowColor() const;
    std::uint32_t getShadowColorI() const;
    int getInFilter() const;
    int getOutFilter() const;
    int getInFilterTime() const;
    int getOutFilterTime() const;
    // Both the same: the clip's length in ms, at most 10000.
    int inFilterMax() const;
    int outFilterMax() const;

    // ---- class methods ----
    static std::uint32_t FromNSColor(const QColor& colour);
    static int Styles();
    static void SetStyle(int n, MarkPropertyMgrWrapper* property);

    // What the text view's callbacks deliver (GUI thread).
    void onTextChanged(const std::u32string& text, int type);
    void onMouseEvent(int phase, bool confirm);

protected:
    using MediaPropertyMgrBaseWrapper::MediaPropertyMgrBaseWrapper;
    friend class PropertyMgrBaseWrapper;
    bool init() override;

private:
    // Hands the title interface the text-changed and mouse-event callbacks.
    void registeCallback();

    std::unique_ptr<IMarkProperty> property_;
    MarkPropertyMgrWrapperDelegate* delegate_ = nullptr;
    // Set when the delegate is a QObject: it tracks the delegate's life.
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
};
