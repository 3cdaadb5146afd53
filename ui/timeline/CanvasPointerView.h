#pragma once
// The play-head over the speed-curve canvas: a red vertical line at `pointerLoc` and a thin grey line
// that follows the mouse (hidden during drags, within 2 points of the play-head and while the mouse
// is outside the canvas's scroll area). It lets every mouse event through to the canvas, which feeds
// it the mouse position.

#include <QPointF>
#include <QWidget>

class CanvasPointerView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasPointerView(QWidget* parent = nullptr);

    double pointerLoc() const { return pointerLoc_; }
    // Moves of half a point or less are dropped.
    void setPointerLoc(double x);
    bool drawMouseline() const { return drawMouseline_; }
    void setDrawMouseline(bool draw);
    QPointF mouseLoc() const { return mouseLoc_; }
    // The canvas's mouse position (widget coordinates) and whether the mouse is over the scroll area.
    void setMouseLoc(QPointF pos, bool inside);
    // Whether the grey mouse line is drawn now.
    bool showsMouseLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pointerLoc_ = 0;
    bool drawMouseline_ = true;
    bool mouseInside_ = false;
    QPointF mouseLoc_;
};
