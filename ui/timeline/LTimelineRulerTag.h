#pragma once
// Anything that stands at one time on a ruler: a flag drawn by the ruler cells and, on the main
// timeline, a line across the tracks drawn by the play-head pointer. A tag has a time, three
// colours and two states; what it is drawn in follows one rule (drawColor). Bookmark wrappers and
// the sub-editors' key points derive from it and may keep their values elsewhere.
//
// Tags are shared (std::shared_ptr) between their owner and the views that show them.

#include <QColor>

class LTimelineRulerTag {
public:
    LTimelineRulerTag();
    virtual ~LTimelineRulerTag();
    LTimelineRulerTag(const LTimelineRulerTag&) = delete;
    LTimelineRulerTag& operator=(const LTimelineRulerTag&) = delete;

    // Milliseconds on the timeline (or in the ruler's own time).
    virtual double time() const { return time_; }
    virtual void setTime(double timeMs) { time_ = timeMs; }
    // The plain state's colour: the system grey at first.
    virtual QColor color() const { return color_; }
    virtual void setColor(const QColor& color) { color_ = color; }
    // Green (0, 0.75, 0) at 0.8 alpha at first.
    virtual QColor highlightColor() const { return highlightColor_; }
    virtual void setHighlightColor(const QColor& color) { highlightColor_ = color; }
    // (224, 142, 52) at first.
    virtual QColor selectedColor() const { return selectedColor_; }
    virtual void setSelectedColor(const QColor& color) { selectedColor_ = color; }
    virtual bool selected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    virtual bool highlight() const { return highlight_; }
    virtual void setHighlight(bool highlight) { highlight_ = highlight; }

    // The colour every view draws the tag in: selectedColor while selected, else highlightColor
    // while highlighted, else color.
    QColor drawColor() const;

    // The platform colours the tags use.
    static QColor systemGrayColor();
    static QColor systemGreenColor();
    static QColor systemRedColor();
    static QColor lightGrayColor();

private:
    double time_ = 0.0;
    QColor color_;
    QColor highlightColor_;
    QColor selectedColor_;
    bool selected_ = false;
    bool highlight_ = false;
};
