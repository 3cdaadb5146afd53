#pragma once
// A ruler of the main preview that starts reference-line drags: it paints pixel ticks of the project
// resolution (RulerTicks) and, pressed, starts a drag in the line format (GLPreviewView's line drag
// data) that the preview takes as a new guide line. CrossDragButton is the button form of the same
// drag source: a click sends its action, a drag starts the line drag instead.

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "bridgeviews/RulerTicks.h"

class QDrag;

class DragEmitorView : public QWidget {
public:
    // Runs a prepared drag (QDrag::exec in the program; Qt disposes of the drag when it ends); tests
    // put a recorder in its place (the drag is a child of the view).
    using DragRunner = std::function<Qt::DropAction(QDrag* drag)>;
    using Action = std::function<void(DragEmitorView* sender)>;

    explicit DragEmitorView(QWidget* parent = nullptr);
    ~DragEmitorView() override;

    // The drag-start action (sent before every drag starts).
    void setTarget(Action action) { dragFire_ = std::move(action); }
    void setUnitInfo(RulerUnitInfo info);  // drops the cache
    RulerUnitInfo unitInfo() const { return unitInfo_; }
    // 1 a horizontal ruler (top, bottom), 2 a vertical one (left, right); drops the cache, repaints.
    void setDragLineType(int32_t type);
    int32_t dragLineType() const { return lineType_; }
    // What the preview reads from a drag: dragLineType() - 1 (0 horizontal, 1 vertical).
    int32_t lineType() const { return lineType_ - 1; }
    void setPixels(int32_t pixels);  // drops the cache, repaints
    int32_t pixels() const { return pixels_; }
    void setLineColor(uint32_t color) { lineColor_ = color; }
    uint32_t lineColor() const { return lineColor_; }

    const QColor& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }
    const QColor& rulerTextColor() const { return rulerTextColor_; }
    void setRulerTextColor(const QColor& color) { rulerTextColor_ = color; }
    bool enableDrag() const { return enableDrag_; }
    virtual void setEnableDrag(bool on) { enableDrag_ = on; }
    bool displayRuler() const { return displayRuler_; }
    void setDisplayRuler(bool on) { displayRuler_ = on; }
    bool displayPixelNumber() const { return displayPixelNumber_; }
    void setDisplayPixelNumber(bool on) { displayPixelNumber_ = on; }
    bool flip() const { return flip_; }
    void setFlip(bool on) { flip_ = on; }
    // Moves and sizes the ruler and drops the cache (even at the same size).
    void setFrame(const QRect& frame);
    // The tick path and labels, built on demand when painting; null when dropped.
    const std::optional<RulerTicks>& cache() const { return cache_; }
    void setCache(std::optional<RulerTicks> cache) { cache_ = std::move(cache); }

    // The tick path and labels for this ruler's size, pixels and flags at `unit`.
    RulerTicks pathForHorizontal(RulerUnitInfo unit) const;
    RulerTicks pathForVertical(RulerUnitInfo unit) const;

    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

    // Press, move with the button held and release, as the mouse events deliver them.
    virtual void handleMouseDown(QMouseEvent* event);
    virtual void handleMouseDrag(QMouseEvent* event);
    virtual void handleMouseUp(QMouseEvent* event);
    // Sends the drag-start action, then starts a line drag of this ruler's type and colour at the
    // event's point with a clear 4 x 4 image.
    void startDragOperation(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Paints the background over `rect` and, when shown, the ticks and labels.
    void drawRuler(QPainter& painter, const QRect& rect);

private:
    RulerSpec specFor(RulerUnitInfo unit) const;

    int32_t lineType_ = 1;
    uint32_t lineColor_ = 0xFFFFFFFFu;
    int32_t pixels_ = 0;
    RulerUnitInfo unitInfo_;
    Action dragFire_;
    bool enableDrag_ = true;
    bool displayRuler_ = true;
    bool displayPixelNumber_ = false;
    bool flip_ = false;
    QColor backgroundColor_;
    QColor rulerTextColor_;
    std::optional<RulerTicks> cache_;
    DragRunner dragRunner_;
};

// A button that adds a reference line: clicked, it sends its action; dragged, it starts the line
// drag (and sends no click). With dragging off it lets the mouse through.
class CrossDragButton : public DragEmitorView {
public:
    using ClickAction = std::function<void(CrossDragButton* sender)>;

    explicit CrossDragButton(QWidget* parent = nullptr);

    void setImage(const QPixmap& image);  // the image shown now; repaints
    const QPixmap& currImage() const { return currImage_; }
    const QPixmap& onImage() const { return onImage_; }
    void setOnImage(const QPixmap& image) { onImage_ = image; }
    const QPixmap& normalImage() const { return normalImage_; }
    void setNormalImage(const QPixmap& image) { normalImage_ = image; }
    const QPixmap& downImage() const { return downImage_; }
    void setDownImage(const QPixmap& image) { downImage_ = image; }
    // The click action.
    void setClickAction(ClickAction action) { clickAction_ = std::move(action); }
    bool fireDrag() const { return fireDrag_; }
    void setFireDrag(bool on) { fireDrag_ = on; }
    void setEnableDrag(bool on) override;

    void handleMouseDown(QMouseEvent* event) override;
    void handleMouseDrag(QMouseEvent* event) override;
    void handleMouseUp(QMouseEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap currImage_;
    bool fireDrag_ = false;
    QPixmap onImage_;
    QPixmap normalImage_;
    QPixmap downImage_;
    ClickAction clickAction_;
};
