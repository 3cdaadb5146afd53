#pragma once
// A pop-up button whose closed face never cuts its current item: a name wider than the face's text
// field is shortened at its end with an ellipsis ("DejaVu Sans Mo…") and its whole text becomes the
// button's tooltip (an owner's own tooltip comes back once the name fits again). Its open list is
// as wide as its widest item (FitPopupListToItems), measured when the list opens, so that items and
// fonts changed since are counted.

#include <QComboBox>
#include <QString>

class ElidingComboBox : public QComboBox {
public:
    explicit ElidingComboBox(QWidget* parent = nullptr);

    // The text the face shows now: the current item's whole text when it fits the text field, else
    // its elided form ending in an ellipsis.
    QString shownText() const;
    // The width the face gives its text (the style's text field, less its 1 px inset on each side
    // and the item's icon).
    int textRoom() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The tooltip follows the shown text: the whole name while it is shortened.
    void refreshToolTip();

    QString ownToolTip_;
    bool toolTipIsName_ = false;
};
