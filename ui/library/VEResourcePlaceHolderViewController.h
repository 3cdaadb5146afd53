#pragma once
// What the media grid shows while the whole media library is empty: a short text and an add
// button. Made once per grid; the grid adds it to its collection view, centres it and removes it.

#include <QWidget>

class QLabel;
class ResourceAddButton;

class VEResourcePlaceHolderViewController : public QWidget {
    Q_OBJECT
public:
    explicit VEResourcePlaceHolderViewController(QWidget* parent = nullptr);
    ResourceAddButton* addResourceButton() const { return addResourceButton_; }

private:
    QLabel* message_;
    ResourceAddButton* addResourceButton_;
};
