#pragma once
// A table striped by row, also below its last row: even rows in alternatingColors[0] ("0x282828"
// unless set), odd rows in alternatingColors[1] ("0x2c2c2c"). The palette's Base and AlternateBase
// take the same colours, so the rows Qt paints itself agree with the bands.

#include <QColor>
#include <QList>
#include <QRectF>
#include <QTableView>

class AlternatingTableView : public QTableView {
    Q_OBJECT
public:
    explicit AlternatingTableView(QWidget* parent = nullptr);

    // Two colours (even, odd); any other count leaves the defaults in force.
    QList<QColor> alternatingColors() const { return alternatingColors_; }
    void setAlternatingColors(const QList<QColor>& colours);
    QColor evenColor() const;
    QColor oddColor() const;

    // The bands that fill `clip`: each of height pitch - spacing at the rows' pitch (row height +
    // spacing) across the visible rectangle, cut to the clip; odd by the row number.
    struct Band {
        QRectF rect;
        int row = 0;
        bool odd = false;
    };
    static QList<Band> StripeBands(const QRectF& clip, const QRectF& visible, double rowHeight,
                                   double spacing);

    // The rows' height the bands use (every row has it; 30 unless set).
    int stripeRowHeight() const { return stripeRowHeight_; }
    void setStripeRowHeight(int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyPalette();

    QList<QColor> alternatingColors_;
    int stripeRowHeight_ = 30;
};
