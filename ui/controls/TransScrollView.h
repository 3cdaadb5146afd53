#pragma once
// A dark scroll area: TransScrollers for both scroll bars, the corner between them (shown only
// while both are) in the scroller colour, and, with `disableScroll`, vertical wheel gestures handed
// to the containing widget, so a horizontal strip inside a vertical panel does not trap the wheel.

#include <QColor>
#include <QScrollArea>

class TransScroller;

class TransScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit TransScrollView(QWidget* parent = nullptr);

    // The corner's colour (an invalid colour: the default slot grey).
    QColor scrollerBG() const { return scrollerBG_; }
    void setScrollerBG(const QColor& color);
    // On: a wheel gesture whose |dx| does not exceed |dy| goes to the parent; wider ones scroll here.
    bool disableScroll() const { return disableScroll_; }
    void setDisableScroll(bool disable) { disableScroll_ = disable; }

    TransScroller* verticalScroller() const;
    TransScroller* horizontalScroller() const;

    // The corner rectangle between the two scrollers (area coordinates), or an empty one unless both
    // are shown.
    QRect cornerRect() const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QColor scrollerBG_;
    bool disableScroll_ = false;
};
