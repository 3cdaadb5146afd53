/*
 * Helpers for Qt widgets. The edge and size functions go through setAutoresizingBit, which
 * rewrites one bit of a mask stored as a dynamic property on the widget, where autoresizingMask
 * reads it back. The others stand alone: they fit text to a width, supply colours and identifiers,
 * and give a window its closing shortcut.
 */
#include "util/ViewConveniences.h"

#include <QAction>
#include <QFontMetricsF>
#include <QVariant>
#include <QWidget>

#include "platform/Uuid.h"
#include "util/NSColorFromHex.h"

namespace {
const char* const kMaskProperty = "autoresizingMask";
}

QString UUID() {
    return QString::fromStdString(GenerateUUIDString());
}

QColor collectionPresetNormalStateBorderColor() {
    return QColor(Qt::transparent);
}

QColor collectionPresetMouseOverStateBorderColor() {
    QColor c = NSColorFromHex(QStringLiteral("0x0196FF"));
    c.setAlphaF(0.7f);
    return c;
}

QColor collectionPresetSelectedStateBorderColor() {
    return NSColorFromHex(QStringLiteral("0xDFDFDF"));
}

int autoresizingMask(const QWidget* view) {
    return view == nullptr ? 0 : view->property(kMaskProperty).toInt();
}

// Changes one bit and keeps the rest: clearing 16 in a mask of 18 leaves 2. A widget without the
// property starts from 0, and a null widget is ignored.
void setAutoresizingBit(QWidget* view, int bit, bool value) {
    if (view == nullptr) {
        return;
    }
    const int mask = autoresizingMask(view);
    view->setProperty(kMaskProperty, value ? (mask | bit) : (mask & ~bit));
}

void fixLeftEdge(QWidget* view, bool fixed) {
    setAutoresizingBit(view, 1, !fixed);
}
void fixRightEdge(QWidget* view, bool fixed) {
    setAutoresizingBit(view, 4, !fixed);
}
void fixTopEdge(QWidget* view, bool fixed) {
    setAutoresizingBit(view, 8, !fixed);
}
void fixBottomEdge(QWidget* view, bool fixed) {
    setAutoresizingBit(view, 32, !fixed);
}
void fixWidth(QWidget* view, bool fixed) {
    setAutoresizingBit(view, 2, !fixed);
}
void fixHeight(QWidget* view, bool fixed) {
    setAutoresizingBit(view, 16, !fixed);
}

QString ElidedToRoom(const QString& text, const QFontMetricsF& metrics, double room) {
    if (metrics.horizontalAdvance(text) <= room) {
        return text;
    }
    const QString dots(QChar(0x2026));
    // Written as a negation so that a NaN room also ends here with empty text.
    if (!(metrics.horizontalAdvance(dots) <= room)) {
        return {};
    }
    // The longest beginning that fits with the dots after it (wider as it grows).
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        // Rounds up so that the search ends: with low 3 and high 4 the middle is 4, whereas 3
        // could leave low unchanged forever.
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle) + dots) <= room) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    // A cut just before a low surrogate would split its pair, so the whole character is given up.
    if (low > 0 && low < text.size() && text.at(low).isLowSurrogate()) {
        --low;
    }
    QString head = text.left(low);
    while (!head.isEmpty() && head.back().isSpace()) {
        head.chop(1);
    }
    return head + dots;
}

void CloseOnCloseKey(QWidget* window, const QList<QKeySequence>& more) {
    auto* close = new QAction(window);
    close->setObjectName(QStringLiteral("closeAction"));
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_W)};
    keys.append(more);
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    // The shortcut works only once the action is added to a widget; being the window's child just
    // settles ownership.
    window->addAction(close);
}
