#pragma once
// One dialogue line of a subtitle or text clip's ASS document as the subtitle panels and the
// subtitle editor see it: timing, margins, text, style and animation, and the line's look (font,
// alignment, transform, composition, fill, gradient, border, shadow). Every getter asks the model
// and every setter changes it at once; values pass through as the model keeps them. Text is UTF-16
// in the model, names UTF-8; colours are 0xAARRGGBB, with QColor forms through toNSColor and
// fromNSColor. GUI thread only.
//
// The wrapper owns its dialogue interface. One handed out by a document wrapper is tied to that
// document wrapper's current document interface: once the document wrapper reloads, is given
// another interface or is released, this wrapper is invalid: it reads neutral values (0, false,
// empty text, transparent black) and changes nothing, so an edit never lands in a document the
// clip no longer shows.

#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>

class ISubDialogueProperty;

class SubtitleDailogPropertyMgrWrapper {
public:
    // Takes ownership of `property` (may be null: an invalid wrapper); valid as long as it lives.
    explicit SubtitleDailogPropertyMgrWrapper(ISubDialogueProperty* property);
    // The same, valid only as long as `document` (the document wrapper's token) lives.
    SubtitleDailogPropertyMgrWrapper(ISubDialogueProperty* property, std::weak_ptr<const void> document);
    ~SubtitleDailogPropertyMgrWrapper();
    SubtitleDailogPropertyMgrWrapper(const SubtitleDailogPropertyMgrWrapper&) = delete;
    SubtitleDailogPropertyMgrWrapper& operator=(const SubtitleDailogPropertyMgrWrapper&) = delete;

    // Whether the wrapper still reaches the document its line belongs to.
    bool isValid() const;
    // The raw interface (kept even when invalid); the setter takes the new one without deleting
    // the previous one, which the caller then owns.
    ISubDialogueProperty* c_property() const { return property_; }
    void setC_property(ISubDialogueProperty* property) { property_ = property; }

    // ---- colours: 0xAARRGGBB <-> device RGB ----
    static QColor toNSColor(std::uint32_t colour);
    static std::uint32_t fromNSColor(const QColor& colour);

    int layer() const;
    void setLayer(int layer);
    // Milliseconds.
    std::uint64_t startTime() const;
    void setStartTime(std::uint64_t ms);
    std::uint64_t endTime() const;
    void setEndTime(std::uint64_t ms);
    int marginL() const;
    void setMarginL(int margin);
    int marginR() const;
    void setMarginR(int margin);
    int marginV() const;
    void setMarginV(int margin);
    QString text() const;
    void setText(const QString& text);
    // Applies the look of dialogue style preset `n` (the SubPreset list); outside the list nothing.
    void setStyleType(int n);

    // ---- animation: an index into the line's animation list ----
    int animateType() const;
    void setAnimateType(int type);
    int animateDelay() const;
    void setAnimateDelay(int delay);
    int animateTime() const;
    void setAnimateTime(int time);
    int nbOfAnimation() const;
    // The entry's name; null when the model has none.
    QString nameOfAnimation(int index) const;
    // The file name of the entry's animated preview (in "plugins/animate_icons" of the program's
    // resources); null when the model has none.
    QString thumbOfAnimation(int index) const;
    // The name of the entry's still cover image ("SubAnimate%03d"), folded as the model folds the
    // previews: entries 0 and 1 share the first cover when the list starts with the line's own
    // animation, and covers are numbered from 1.
    QString coverOfAnimation(int index) const;

    // ---- font ----
    QString fontname() const;
    void setFontname(const QString& name);
    float fontsize() const;
    void setFontsize(float size);
    int bold() const;
    void setBold(int bold);
    bool italic() const;
    void setItalic(bool italic);
    bool underline() const;
    void setUnderline(bool underline);
    int textAlign() const;
    void setTextAlign(int align);
    int alignment() const;
    void setAlignment(int alignment);

    // ---- transform ----
    double textSpace() const;
    void setTextSpace(double space);
    double rotation() const;
    void setRotation(double rotation);
    double scale() const;
    void setScale(double scale);
    double posX() const;
    void setPosX(double x);
    double posY() const;
    void setPosY(double y);

    // ---- composition and fill ----
    int compositionBlend() const;
    void setCompositionBlend(int blend);
    int compositionOpacity() const;
    void setCompositionOpacity(int opacity);
    int colorMode() const;
    void setColorMode(int mode);
    std::uint32_t fillColor() const;
    void setFillColor(std::uint32_t colour);
    QColor fillColorNS() const;
    void setFillColorNS(const QColor& colour);
    std::uint32_t gdtStartColor() const;
    void setGdtStartColor(std::uint32_t colour);
    QColor gdtStartColorNS() const;
    void setGdtStartColorNS(const QColor& colour);
    std::uint32_t gdtStopColor() const;
    void setGdtStopColor(std::uint32_t colour);
    QColor gdtStopColorNS() const;
    void setGdtStopColorNS(const QColor& colour);
    int fillOpacity() const;
    void setFillOpacity(int opacity);
    int gdtOpacity() const;
    void setGdtOpacity(int opacity);
    int gdtAngle() const;
    void setGdtAngle(int angle);

    // ---- border and shadow ----
    bool isBorderEnabled() const;
    void setBorderEnable(bool enabled);
    int borderSize() const;
    void setBorderSize(int size);
    int borderOpacity() const;
    void setBorderOpacity(int opacity);
    int borderBlur() const;
    void setBorderBlur(int blur);
    std::uint32_t borderColor() const;
    void setBorderColor(std::uint32_t colour);
    QColor borderColorNS() const;
    void setBorderColorNS(const QColor& colour);
    bool isShadowEnabled() const;
    void setShadowEnable(bool enabled);
    int shadowType() const;
    void setShadowType(int type);
    int shadowOpacity() const;
    void setShadowOpacity(int opacity);
    int shadowDist() const;
    void setShadowDist(int distance);
    std::uint32_t shadowColor() const;
    void setShadowColor(std::uint32_t colour);
    QColor shadowColorNS() const;
    void setShadowColorNS(const QColor& colour);

private:
    // The interface while the wrapper is valid, else null.
    ISubDialogueProperty* live() const;

    ISubDialogueProperty* property_ = nullptr;
    std::weak_ptr<const void> document_;
    bool tied_ = false;
};
