#pragma once
// A text field that can mark its text with a state dot: a green dot of 6 x 6 (corner radius 3) to
// the left of its centred text, as the library marks newly imported entries. Plain (no frame,
// read-only) until it is made editable; the painting helper serves views that draw the same text
// themselves.

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QRectF>

class QPainter;

class StateTextField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr double kDotSize = 6;
    static constexpr double kDotGap = 4;

    explicit StateTextField(QWidget* parent = nullptr);

    void displayStateDot(bool display);
    bool isStateDotDisplayed() const { return dot_; }
    // Editable and bordered, or plain again.
    void setEditing(bool editing);
    bool isEditing() const { return !isReadOnly(); }

    // The dot's rectangle for `text` centred in `rect` in `font` (the text moves right by half
    // the dot and its gap).
    static QRectF stateDotRect(const QRectF& rect, const QString& text, const QFont& font);
    // Draws `text` centred in `rect`, elided in the middle, with the dot when `dot` is set.
    static void paintStateText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                               const QColor& colour, bool dot);
    static QColor stateDotColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool dot_ = false;
};
