#pragma once
// A borderless button that draws its image and title where its ButtonCell puts them: the image
// scaled into the cell's image rectangle, the title (in the button's text colour) into its title
// rectangle.

#include <QAbstractButton>
#include <QPixmap>
#include <memory>

#include "controls/ButtonCell.h"

class CellButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CellButton(QWidget* parent = nullptr);
    ~CellButton() override;

    // The cell (a plain ButtonCell unless one is set). Owned by the button.
    ButtonCell* cell() const { return cell_.get(); }
    void setCell(std::unique_ptr<ButtonCell> cell);

    QPixmap image() const { return image_; }
    void setImage(const QPixmap& image);

    // Where the image and the title are drawn now.
    QRectF imageRect() const;
    QRectF titleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<ButtonCell> cell_;
    QPixmap image_;
};
