#pragma once
// Scrolling with scrollers that float over the content. The content keeps the full width and
// height; OverlayScrollers lie over its trailing and bottom edges, above the content, and fade when
// not in use.
//
// OverlayScrollAdaptor gives an existing scroll area (a list or grid view) this form: the area's
// own scroll bars stay its model of the position but are never shown; the overlay scrollers follow
// them and drive them. OverlayScrollView is the scroll area that comes in this form.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

#include "controls/TransScrollView.h"

class QAbstractScrollArea;
class QScrollBar;
class OverlayScroller;

// Where the overlay scrollers of a scroll area of `bounds` go: the vertical one along the trailing
// edge below the header, the horizontal one along the bottom edge after it.
struct OverlayTiling {
    static QRect VerticalScroller(const QRect& bounds, int scrollerWidth, int headerOffset);
    static QRect HorizontalScroller(const QRect& bounds, int scrollerWidth, int headerOffset);
};

class OverlayScrollAdaptor : public QObject {
    Q_OBJECT
public:
    // Floats overlay scrollers over `area` for the given orientations. The adaptor and the scrollers
    // are owned by the area.
    static OverlayScrollAdaptor* Install(QAbstractScrollArea* area,
                                         Qt::Orientations orientations = Qt::Vertical | Qt::Horizontal);
    // The adaptor installed on `area`, if any.
    static OverlayScrollAdaptor* Of(const QAbstractScrollArea* area);

    OverlayScroller* verticalScroller() const { return vertical_; }
    OverlayScroller* horizontalScroller() const { return horizontal_; }

    // The strip at the top (or leading edge) the scrollers keep clear of; 0 unless a hook is set.
    double headerOffset() const { return headerOffset_ ? headerOffset_() : 0.0; }
    void setHeaderOffsetHook(std::function<double()> hook);

    // Places the scrollers by the tiling rule and raises them above the content.
    void tile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayScrollAdaptor(QAbstractScrollArea* area);
    OverlayScroller* follow(QScrollBar* model, Qt::Orientation orientation);
    static void copyRange(const QScrollBar* model, OverlayScroller* scroller);

    QAbstractScrollArea* area_;
    // Children of the area.
    OverlayScroller* vertical_ = nullptr;
    OverlayScroller* horizontal_ = nullptr;
    std::function<double()> headerOffset_;
};

class OverlayScrollView : public TransScrollView {
    Q_OBJECT
public:
    explicit OverlayScrollView(QWidget* parent = nullptr);

    double headerOffset() const { return headerOffsetFromSuperView(); }
    OverlayScrollAdaptor* overlay() const { return adaptor_; }
    OverlayScroller* verticalOverlayScroller() const;
    OverlayScroller* horizontalOverlayScroller() const;

protected:
    // The hook for a view whose header must stay free of the vertical scroller.
    virtual double headerOffsetFromSuperView() const { return 0.0; }

private:
    // Owned by this view.
    OverlayScrollAdaptor* adaptor_;
};
