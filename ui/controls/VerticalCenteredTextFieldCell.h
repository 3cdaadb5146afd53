#pragma once
// Text centred vertically in a field that is taller than its text, while shown and while edited.
//
// The cell works on the rectangle the field would give its text (the inherited rectangle): when it
// is taller than the text needs by d > 0, the text gets a rectangle d shorter, moved d / 2 down.
// Editing starts with the centred rectangle, and while editing runs the cell answers the inherited
// rectangle, so the centring is applied once.

#include <QLineEdit>
#include <QRectF>

class VerticalCenteredTextFieldCell {
public:
    // The text's rectangle inside the inherited rectangle `inherited`, for text `naturalHeight` tall.
    QRectF drawingRectForBounds(const QRectF& inherited, double naturalHeight) const;
    // Runs `edit` with the centred rectangle of `frame`; while it runs the cell is editing.
    template <typename Edit>
    void editWithFrame(const QRectF& frame, double naturalHeight, Edit&& edit) {
        const QRectF centred = drawingRectForBounds(frame, naturalHeight);
        editing_ = true;
        edit(centred);
        editing_ = false;
    }
    bool isEditing() const { return editing_; }

private:
    bool editing_ = false;
};

// A line edit whose text is centred by the cell: aligned to the top of the centred rectangle, so
// text taller than the field stays where the field puts it instead of moving up.
class VerticalCenteredTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit VerticalCenteredTextField(QWidget* parent = nullptr);

    const VerticalCenteredTextFieldCell& cell() const { return cell_; }
    // The rectangle the text's line stands in now (widget coordinates).
    QRectF textLineRect() const { return textLine_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The rectangle the plain line edit gives its text, and the height the text needs in it.
    QRectF inheritedRect() const;
    double naturalHeight() const;
    void place(const QRectF& textLine);
    void recentre();

    VerticalCenteredTextFieldCell cell_;
    QRectF textLine_;
};
