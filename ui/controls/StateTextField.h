#pragma once
// A text field that can mark its centred text with a state dot, as the library marks newly imported
// entries: a green dot 6 x 6 (corner radius 3) just left of where the centred text starts, the text
// moved 6 to the right while the dot shows. Text wider than the field puts the dot at its left edge,
// over the text. Plain (no frame, read-only) until it is made editable; the painting helper serves
// views that draw the same text themselves.

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QRectF>

class QPainter;

// The field's cell: where the text and the dot go, without painting.
class StateTextFieldCell {
public:
    static constexpr double kDotSize = 6;

    void displayDot(bool display) { dot_ = display; }
    bool isDotDisplayed() const { return dot_; }
    // The text's rectangle in `bounds`: moved 6 to the right (6 narrower) with the dot.
    QRectF drawingRectForBounds(const QRectF& bounds) const;
    // The dot for text `textWidth` wide in `bounds`: x = (width - textWidth) / 2 - 6 when the field
    // is wider than the text, else 0; vertically centred.
    static QRectF dotRect(const QRectF& bounds, double textWidth);

private:
    bool dot_ = false;
};

class StateTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit StateTextField(QWidget* parent = nullptr);

    void displayStateDot(bool display);
    bool isStateDotDisplayed() const { return cell_.isDotDisplayed(); }
    const StateTextFieldCell& cell() const { return cell_; }
    // Editable and bordered, or plain again.
    void setEditing(bool editing);
    bool isEditing() const { return !isReadOnly(); }

    // The dot's rectangle for `text` in `rect` in `font`.
    static QRectF stateDotRect(const QRectF& rect, const QString& text, const QFont& font);
    // Draws `text` centred (elided in the middle) in the cell's text rectangle of `rect`, then the dot
    // over it when `dot` is set.
    static void paintStateText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                               const QColor& colour, bool dot);
    static QColor stateDotColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StateTextFieldCell cell_;
};
