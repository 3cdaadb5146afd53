#pragma once
// A row of the preferences window's category list: the category's icon and title. The row of the
// shown pane is drawn as a tab that flares into the pane area on its right, with a red accent bar
// along its left edge; the other rows draw no background.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class QLabel;

class PWKPreferenceTitleView : public QWidget {
    Q_OBJECT
public:
    explicit PWKPreferenceTitleView(QWidget* parent = nullptr);

    // Whether the row belongs to the shown pane. Setting it does not repaint; the window reloads the
    // list after every change of selection.
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    QLabel* iconView() const { return iconView_; }
    QLabel* titleLabel() const { return titleLabel_; }

    // The colours of the row: the selected row's tab, its accent bar, and the title colours.
    static QColor tabColor() { return QColor(0x21, 0x21, 0x21); }
    static QColor accentColor() { return QColor(0xC0, 0x37, 0x37); }
    static QColor selectedTitleColor() { return QColor(0xE6, 0xE6, 0xE6); }
    static QColor titleColor() { return QColor(0x80, 0x80, 0x80); }
    // The tab of a selected row of `bounds`: the row inset by 3 at top and bottom whose right end
    // flares out into the full row height.
    static QPainterPath tabPath(const QRectF& bounds);
    // The 1-wide accent bar along the left edge of a row of `height`.
    static QRectF accentBar(double height) { return QRectF(0, 3, 1, height - 6); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTitleColor();

    bool selected_ = false;
    QLabel* iconView_;
    QLabel* titleLabel_;
};
