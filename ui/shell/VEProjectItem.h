#pragma once
// One tile of the recent-projects grid: the project's picture, its name (the folder as tooltip) and
// the date of its last save, a button that shows the folder in the file manager and, while the
// pointer is over the tile, a remove button. Its colours follow selection and the pointer.

#include <QColor>
#include <QRectF>
#include <QString>

#include <memory>

#include "controls/MouseTrackingCollectionView.h"

class NewProjWndController;
class RCTProject;

class VEProjectItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    static constexpr double kWidth = 180;
    static constexpr double kHeight = 150;

    // `owner` is not owned and outlives the tile.
    VEProjectItem(std::shared_ptr<RCTProject> project, NewProjWndController* owner);

    const std::shared_ptr<RCTProject>& representedObject() const { return project_; }
    QString nameText() const;
    QString dateText() const;
    QString toolTip() const;
    QColor backgroundColor() const { return background_; }
    QColor borderColor() const { return border_; }
    bool removeButtonVisible() const { return removeVisible_; }

    void setSelected(bool selected) override;
    void setEntered(bool entered) override;
    // The file manager shows the project's folder.
    void onSelectProjectFile();
    // Asks the window to remove the project.
    void onRemoveProjectFile();

    // The buttons' places in a tile frame.
    static QRectF RemoveButtonRect(const QRectF& frame);
    static QRectF FinderButtonRect(const QRectF& frame);
    static QRectF PictureRect(const QRectF& frame);

    void paint(QPainter& painter, const QRectF& frame) override;
    void mouseDown(int clickCount) override;

private:
    void setColours(const QColor& background, const QColor& border);

    std::shared_ptr<RCTProject> project_;
    NewProjWndController* owner_;  // not owned
    QColor background_;
    QColor border_;
    bool removeVisible_ = false;
};
