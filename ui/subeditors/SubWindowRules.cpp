#include "subeditors/SubWindowRules.h"

#include "controls/ScreenFit.h"

namespace {

int Centred(int mainStart, int mainLength, int length) {
    return mainStart + static_cast<int>((mainLength - length) * 0.5);
}

SubWindowPlacement PlaceOnScreen(int type, const QRect& screen, const QRect& visible, const QRect& mainWindow,
                                 const QSize& viewSize) {
    SubWindowPlacement placement;
    if (type == 2 || type == 4) {
        placement.minimumSize = QSize(1400, 820);
        placement.resizable = true;
        const QSize preferred = screen.height() > 1060 ? QSize(1700, 1060) : QSize(1500, 900);
        if (preferred.width() > screen.width() || preferred.height() > screen.height()) {
            placement.frame = mainWindow.adjusted(10, 10, -10, -10);
        } else {
            placement.frame = QRect(QPoint(Centred(mainWindow.x(), mainWindow.width(), preferred.width()),
                                           Centred(mainWindow.y(), mainWindow.height(), preferred.height())),
                                    preferred);
        }
        return placement;
    }
    QSize size = viewSize;
    int x = Centred(mainWindow.x(), mainWindow.width(), size.width());
    int y = Centred(mainWindow.y(), mainWindow.height(), size.height());
    if (type == 5) {
        if (size.width() > visible.width()) {
            size.setWidth(visible.width());
            x = visible.x();
        }
        if (size.height() > visible.height()) {
            // The visible area's bottom edge, in y-down coordinates.
            size.setHeight(visible.height());
            y = visible.y() + visible.height() - size.height();
        }
    }
    placement.frame = QRect(QPoint(x, y), size);
    return placement;
}

}  // namespace

SubWindowPlacement PlaceSubWindow(int type, const QRect& screen, const QRect& visible, const QRect& mainWindow,
                                  const QSize& viewSize) {
    SubWindowPlacement placement = PlaceOnScreen(type, screen, visible, mainWindow, viewSize);
    // Whatever the editor asks for, the window stays inside the visible area: a minimum or a frame
    // larger than it is cut to it (the editor's contents scroll or shrink), and it is moved inside.
    placement.minimumSize = ScreenFit::Minimum(placement.minimumSize, visible);
    if (!placement.minimumSize.isEmpty()) {
        // A frame below the minimum (a small main window less its insets) would grow from where it
        // stands, past the area.
        placement.frame.setSize(placement.frame.size().expandedTo(placement.minimumSize));
    }
    placement.frame = ScreenFit::Place(placement.frame, visible);
    return placement;
}

QString SubWindowTitle(int type) {
    switch (type) {
        case 1: return QStringLiteral("Crop");
        case 2: return QStringLiteral("Motion Editor");
        case 3: return QStringLiteral("Color Editor");
        case 4: return QStringLiteral("Speed Editor");
        default: return {};
    }
}

bool SubWindowLoadsEditor(int type) { return type >= 1 && type <= 5; }

SubWindowClosing::Decision SubWindowClosing::request(bool haveChanges) const {
    if (closing_) {
        return Decision::Ignore;
    }
    if (quitType_ != 0 || !haveChanges) {
        return Decision::Close;
    }
    return Decision::Ask;
}

bool SubWindowClosing::answer(int code) {
    if (code == Cancel) {
        return false;
    }
    quitType_ = code == Save ? 2 : 1;
    return true;
}

bool SubWindowClosing::beginClosing() {
    closing_ = true;
    return quitType_ == 2;
}
