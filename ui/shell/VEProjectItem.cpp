/*
 * Draws one project tile by hand and handles the presses on its two painted buttons. The buttons
 * are not widgets: paint and mouseDown both take their places from the same static rectangle
 * functions, so picture and hit area stay in step. Selection and hover each overwrite the same two
 * stored colours, and the latest change wins. Pictures and removals go through the owning window,
 * while the file manager is opened directly.
 */
#include "shell/VEProjectItem.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "bridge/RCTProject.h"
#include "controls/RevealInFileManager.h"
#include "shell/NewProjWndController.h"

namespace {

const QColor kNormalBackground(0x29, 0x29, 0x29);
const QColor kSelectedBackground(0x2e, 0x2e, 0x2e);
const QColor kHoverBackground(0x36, 0x36, 0x36);
const QColor kNormalBorder(Qt::transparent);
const QColor kSelectedBorder(0xdf, 0xdf, 0xdf);

// A blue that is 70 percent opaque; a function, since the alpha is set after the colour is built.
QColor HoverBorder() {
    QColor colour(0x01, 0x96, 0xff);
    colour.setAlphaF(0.7f);
    return colour;
}

// A small round button face with a symbol: a cross (remove) or a folder (show in the file manager).
void PaintButton(QPainter& painter, const QRectF& rect, bool cross) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x4d, 0x4d, 0x4d));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(rect);
    painter.setPen(QPen(QColor(0xeb, 0xeb, 0xeb), 1.4));
    // An 18 x 18 button leaves an 8 x 8 symbol in its middle.
    const QRectF inner = rect.adjusted(5, 5, -5, -5);
    if (cross) {
        painter.drawLine(inner.topLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomLeft());
    } else {
        // Without this the folder would be filled with the button's own brush instead of being an
        // outline.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner.adjusted(0, 1.5, 0, 0));
    }
    painter.restore();
}

}  // namespace

VEProjectItem::VEProjectItem(std::shared_ptr<RCTProject> project, NewProjWndController* owner)
    : project_(std::move(project)), owner_(owner), background_(kNormalBackground), border_(kNormalBorder) {}

QString VEProjectItem::nameText() const {
    return project_ ? project_->name() : QString();
}

// Empty without a project or with an invalid date, so paint then draws no date text.
QString VEProjectItem::dateText() const {
    if (!project_ || !project_->modifyDate().isValid()) {
        return {};
    }
    return QLocale().toString(project_->modifyDate(), QLocale::ShortFormat);
}

QString VEProjectItem::toolTip() const {
    return project_ ? project_->path() : QString();
}

void VEProjectItem::setColours(const QColor& background, const QColor& border) {
    background_ = background;
    border_ = border;
    // A tile that is in no view just stores the colours; otherwise only the tile's own rectangle
    // is repainted.
    if (MouseTrackingCollectionView* view = collectionView()) {
        view->viewport()->update(view->viewportRectForItem(indexPath()));
    }
}

// This also replaces the hover colours when the selection changes under the pointer.
void VEProjectItem::setSelected(bool selected) {
    MouseTrackingCollectionViewItem::setSelected(selected);
    setColours(selected ? kSelectedBackground : kNormalBackground, selected ? kSelectedBorder : kNormalBorder);
}

void VEProjectItem::setEntered(bool entered) {
    // Leaving shows the normal colours, selected or not, until the selection changes.
    setColours(entered ? kHoverBackground : kNormalBackground, entered ? HoverBorder() : kNormalBorder);
    // The flag decides both whether the remove button is painted and whether a press can hit it.
    removeVisible_ = entered;
    MouseTrackingCollectionViewItem::setEntered(entered);
}

void VEProjectItem::onSelectProjectFile() {
    if (!project_) {
        return;
    }
    // A project folder is shown in the folder that holds it; a loose project file in its own folder.
    const bool bundle = project_->path().endsWith(QStringLiteral(".mfw")) || project_->projectFilePath().isEmpty();
    // A path such as "/a/b.mfw" is revealed itself; for another path with a known project file,
    // that file is revealed.
    RevealInFileManager(owner_, {bundle ? project_->path() : project_->projectFilePath()});
}

void VEProjectItem::onRemoveProjectFile() {
    if (owner_ != nullptr) {
        owner_->removeItem(this);
    }
}

// For a 180 x 150 tile at the origin: x 158 to 176, y 4 to 22, in the top right corner.
QRectF VEProjectItem::RemoveButtonRect(const QRectF& frame) {
    return QRectF(frame.right() - 22, frame.top() + 4, 18, 18);
}

// In the same column as the remove button, y 126 to 144 in a 150 high tile, so the two never
// overlap there.
QRectF VEProjectItem::FinderButtonRect(const QRectF& frame) {
    return QRectF(frame.right() - 22, frame.bottom() - 24, 18, 18);
}

// A 16:9 area, 160 x 90, which leaves 10 on either side of a 180 wide tile.
QRectF VEProjectItem::PictureRect(const QRectF& frame) {
    return QRectF(frame.left() + 10, frame.top() + 8, 160, 90);
}

void VEProjectItem::paint(QPainter& painter, const QRectF& frame) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // The half-pixel inset puts the 1 wide border on whole pixels and keeps it inside the frame.
    body.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(body, background_);
    if (border_.alpha() > 0) {
        painter.strokePath(body, QPen(border_, 1.0));
    }
    const QRectF pictureArea = PictureRect(frame);
    if (owner_ != nullptr && project_) {
        const QImage picture = owner_->pictureFor(*project_);
        if (!picture.isNull()) {
            // The picture keeps its ratio and is centred: a square one becomes 90 x 90 with 35
            // free on either side.
            QSizeF size = picture.size();
            size.scale(pictureArea.size(), Qt::KeepAspectRatio);
            const QRectF target(pictureArea.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.drawImage(target, picture);
        }
    }
    painter.setPen(QColor(0xeb, 0xeb, 0xeb));
    const QRectF nameRect(frame.left() + 10, frame.top() + 102, frame.width() - 20, 18);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(nameText(), Qt::ElideMiddle, static_cast<int>(nameRect.width())));
    painter.setPen(QColor(0x99, 0x99, 0x99));
    // The width is cut by 40, so the date ends at x 150, before the folder button at 158.
    painter.drawText(QRectF(frame.left() + 10, frame.top() + 122, frame.width() - 40, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     dateText());
    PaintButton(painter, FinderButtonRect(frame), false);
    if (removeVisible_) {
        PaintButton(painter, RemoveButtonRect(frame), true);
    }
    painter.restore();
}

void VEProjectItem::mouseDown(int clickCount) {
    auto* view = qobject_cast<RecentProjectsView*>(collectionView());
    // Only a single click is tested against the buttons. A press on a button returns before the
    // base handler; every other press goes on to it.
    if (view != nullptr && clickCount == 1) {
        const QRectF frame = view->viewportRectForItem(indexPath());
        const QPointF point = view->lastPressPoint();
        if (removeVisible_ && RemoveButtonRect(frame).contains(point)) {
            // After the press: the removal reloads the grid, which drops this tile.
            QPointer<NewProjWndController> owner(owner_);
            // The lambda holds the project itself and a guarded owner pointer, not this tile,
            // which may be gone when it runs. With the view as context, the call is dropped if the
            // view is destroyed first.
            QMetaObject::invokeMethod(
                view,
                [owner, project = project_] {
                    if (owner) {
                        owner->removeProject(project);
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        if (FinderButtonRect(frame).contains(point)) {
            onSelectProjectFile();
            return;
        }
    }
    MouseTrackingCollectionViewItem::mouseDown(clickCount);
}
