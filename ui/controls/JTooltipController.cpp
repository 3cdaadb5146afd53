/*
 * Shows rich tooltips with a title, a text and an optional link in one shared bubble window.
 * Events of a control whose object name starts with "##" reach HandleAdvancedTooltipEvent, which
 * looks up the record and calls showTips; the view measures the texts, and the controller places
 * and shows the window. Hiding goes through hiddenTips, whether a timer, a focus change, a closing
 * window or the mouse asks for it, and it is refused while the mouse is over the bubble or its
 * control.
 */
#include "controls/JTooltipController.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "controls/TooltipCatalogue.h"
#include "controls/WebLinks.h"
#include "util/NSColorFromHex.h"

namespace {

QFont TipFont(bool bold) {
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setBold(bold);
    return font;
}

QSizeF Measure(const QFont& font, const QString& text, double width) {
    // The height of 1e6 is in effect unlimited, so only the width makes the text wrap.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).size();
}

QString Text(const QVariantMap& record, const char* key) {
    return record.value(QLatin1String(key)).toString();
}

}  // namespace

JTooltipView::JTooltipView() {
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The controller hides the tooltip when another window takes the focus, so the bubble must not
    // take it by appearing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    resize(200, 140);
}

void JTooltipView::buildTips() {
    builtTips_.clear();
    if (tipsContent_.isEmpty()) {
        return;
    }
    const QString title = Text(tipsContent_, "title");
    const QString content = Text(tipsContent_, "content");
    const QString link = Text(tipsContent_, "link_mac");
    const QString linkTitle = Text(tipsContent_, "link_title");
    const QUrl url(link, QUrl::StrictMode);
    // A link needs both an address and a title, and the address must have a scheme; a relative one
    // parses as valid but is dropped here.
    const bool hasLink = !link.isEmpty() && !linkTitle.isEmpty() && url.isValid() && !url.scheme().isEmpty();
    const QFont bold = TipFont(true);
    const QFont plain = TipFont(false);
    const QFontMetricsF titleMetrics(bold);
    std::optional<double> linkWidth;
    if (hasLink) {
        linkWidth = QFontMetricsF(plain).horizontalAdvance(linkTitle);
    }
    // All blocks wrap at this one width, worked out from the unwrapped title and, if present, the
    // link title.
    const double w = TooltipTextWidth(titleMetrics.horizontalAdvance(title), linkWidth);
    // The order matters: blockRects treats entry 0 as the title, and the sums below rely on the
    // content being entry 1.
    builtTips_.push_back({title, bold, Measure(bold, title, w), {}});
    builtTips_.push_back({content, plain, Measure(plain, content, w), {}});
    double total = builtTips_[0].size.height() + 7 + builtTips_[1].size.height();
    if (hasLink) {
        QFont underlined = plain;
        underlined.setUnderline(true);
        builtTips_.push_back({linkTitle, underlined, Measure(underlined, linkTitle, w), url});
        total += 7 + builtTips_[2].size.height();
    }
    // 20 is the 10 point inset on both sides. Heights of 16, 48 and 16 give 16 + 7 + 48 + 7 + 16 =
    // 94, so 114 in all; the gaps of 7 and the inset must match blockRects.
    bestStrSize_ = QSizeF(w + 20, total + 20);
}

void JTooltipView::setPointer(TooltipPointer pointer, double pos) {
    pointer_ = pointer;
    pointerPos_ = pos;
}

void JTooltipView::updateBestDisplayFrame() {
    // Reads the widget's size and pointer_, so setGeometry and setPointer have to come first.
    bestDisplayRect_ = TooltipBodyRect(QRectF(QPointF(0, 0), QSizeF(size())), pointer_);
}

std::vector<QRectF> JTooltipView::blockRects(bool forClick) const {
    std::vector<QRectF> rects;
    const QRectF body = bestDisplayRect_;
    // Works down from the body's upper edge. In a view 124 high with a body from y 10 to 124, the
    // top starts at 114; a title 16 high then gets widget y 124 - 114 = 10, and the next block y
    // 33.
    double top = body.y() + body.height() - 10;  // y up
    for (std::size_t i = 0; i < builtTips_.size(); ++i) {
        const QSizeF s = builtTips_[i].size;
        top -= s.height();
        // Only the title is centred, and only for painting. The link's rectangle is the same in
        // both modes, so clicks match what is drawn.
        const double x = (i == 0 && !forClick) ? body.x() + (body.width() - s.width()) / 2 : body.x() + 10;
        // To the view's top-left coordinates.
        rects.emplace_back(x, height() - (top + s.height()), s.width(), s.height());
        top -= 7;
    }
    return rects;
}

void JTooltipView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    // The bubble path is in y-up coordinates like the body, so the painter is flipped for it; the
    // flip is undone before the text, which would otherwise come out mirrored.
    p.translate(0, height());
    p.scale(1, -1);
    p.setPen(QPen(NSColorFromHex(QStringLiteral("0x111111")), 1));
    p.setBrush(NSColorFromHex(QStringLiteral("0x333333")));
    p.drawPath(TooltipBubblePath(bestDisplayRect_, pointer_, pointerPos_));
    p.restore();
    p.setPen(NSColorFromHex(QStringLiteral("0xA0A0A0")));
    const std::vector<QRectF> rects = blockRects(false);
    for (std::size_t i = 0; i < builtTips_.size(); ++i) {
        p.setFont(builtTips_[i].font);
        // Uses the font and wrap flag the block was measured with, so the lines break as they did
        // in buildTips.
        p.drawText(rects[i], Qt::TextWordWrap, builtTips_[i].text);
    }
}

void JTooltipView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    mouseEntered_ = true;
}

void JTooltipView::leaveEvent(QEvent* event) {
    // Cleared before the signal, because hiddenTips refuses to hide while it is set.
    mouseEntered_ = false;
    QWidget::leaveEvent(event);
    Q_EMIT mouseExited();
}

void JTooltipView::mouseReleaseEvent(QMouseEvent* event) {
    const std::vector<QRectF> rects = blockRects(true);
    for (std::size_t i = 0; i < builtTips_.size(); ++i) {
        // Only the link block carries a URL, so clicks on the title or the content do nothing.
        if (builtTips_[i].url.isValid() && !builtTips_[i].url.isEmpty() && rects[i].contains(event->position())) {
            OpenLinkClick(builtTips_[i].url.toString(), QStringLiteral("tips"));
            return;
        }
    }
}

JTooltipController& JTooltipController::Instance() {
    // Creates a widget, so the first call must come after the QApplication exists. As it is not
    // deleted, no widget is torn down during static destruction.
    static JTooltipController* controller = new JTooltipController;  // lives for the process
    return *controller;
}

JTooltipController::JTooltipController()
    : view_(std::make_unique<JTooltipView>()), autoHiddenTimer_(std::make_unique<QTimer>()) {
    // The timer repeats: if the mouse keeps the tooltip open at one timeout, the next tries again
    // 3 seconds later, until hiddenTips hides it and stops the timer.
    autoHiddenTimer_->setInterval(3000);
    connect(autoHiddenTimer_.get(), &QTimer::timeout, this, &JTooltipController::tipsOwnerLostFocus);
    connect(view_.get(), &JTooltipView::mouseExited, this, &JTooltipController::onViewExited);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) {
                tipsOwnerLostFocus();
            }
        });
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            // A null window means that no window of the application has the focus; that case is
            // left to the state change above.
            if (window != nullptr) {
                tipsOwnerLostFocus();
            }
        });
        // On the application object the filter sees the events of all its widgets, which is how
        // eventFilter notices any window closing.
        app->installEventFilter(this);
    }
}

JTooltipController::~JTooltipController() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

TooltipPlacement JTooltipController::CalculatorTooltipWindowFrame(const QRectF& anchor, const QRectF& screen) const {
    return PlaceTooltip(anchor, screen, view_->bestStrSize());
}

void JTooltipController::showTips(const QVariantMap& record, const QRectF& anchor, QWidget* responder) {
    if (record.isEmpty()) {
        return;
    }
    view_->setTipsContent(record);
    // The order is fixed: the placement needs the size measured here, the view then needs the
    // pointer and the geometry, and updateBestDisplayFrame derives the body from both.
    view_->buildTips();
    QScreen* screen = responder != nullptr ? responder->screen() : QGuiApplication::primaryScreen();
    const QRectF visible = screen != nullptr ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1920, 1080);
    const TooltipPlacement place = CalculatorTooltipWindowFrame(anchor, visible);
    view_->setPointer(place.pointer, place.pointerPos);
    view_->setGeometry(place.frame.toRect());
    view_->updateBestDisplayFrame();
    view_->update();
    if (responder != nullptr) {
        // Asking for the id forces the native window into being; before the first show,
        // windowHandle would otherwise be null.
        view_->winId();
        if (QWindow* own = view_->windowHandle(); own != nullptr && responder->window()->windowHandle() != nullptr) {
            own->setTransientParent(responder->window()->windowHandle());
        }
    }
    view_->show();
    view_->raise();
    // Starting a running timer restarts it, so each new tooltip gets its full 3 seconds.
    autoHiddenTimer_->start();
}

void JTooltipController::hiddenTips() {
    if (!view_->isVisible() || view_->mouseEntered() || mouseInControlView_) {
        return;
    }
    if (QWindow* own = view_->windowHandle()) {
        // showTips without a responder sets no transient parent, so the former owner would
        // otherwise carry over to the next tooltip.
        own->setTransientParent(nullptr);
    }
    view_->hide();
    autoHiddenTimer_->stop();
}

void JTooltipController::tipsOwnerLostFocus() {
    hiddenTips();
}

void JTooltipController::onViewExited() {
    // The half second lets the mouse return to the bubble, or to the control, before the check is
    // made.
    QTimer::singleShot(500, this, [this] { hiddenTips(); });
}

void JTooltipController::registeHiddenForWindowNotKey(QWidget* window) {
    if (window != nullptr) {
        window->installEventFilter(this);
        // The application-wide filter sees every window's deactivation; this property picks out
        // those that should hide the tooltip. Registering a window twice does no harm, as Qt keeps
        // one entry per filter object.
        window->setProperty("fw_tooltipHidesOnDeactivate", true);
    }
}

bool JTooltipController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && watched->property("fw_tooltipHidesOnDeactivate").toBool()) {
        // For a registered window the event arrives through both the window's and the
        // application's filter; the second call finds the tooltip hidden and returns.
        hiddenTips();
    } else if (event->type() == QEvent::Close && watched != view_.get() && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->isWindow()) {
        tipsOwnerLostFocus();
    }
    return false;
}

bool IsAdvancedTooltipIdentifier(const QString& identifier) {
    return identifier.startsWith(QLatin1String("##"));
}

bool HandleAdvancedTooltipEvent(QWidget* control, QEvent* event) {
    if (control == nullptr || !IsAdvancedTooltipIdentifier(control->objectName())) {
        return false;
    }
    JTooltipController& tips = JTooltipController::Instance();
    switch (event->type()) {
        case QEvent::Enter:
            // Clears a tooltip left by another control, whose own Leave only permits hiding and
            // does not hide.
            tips.hiddenTips();
            return false;
        case QEvent::Leave:
            tips.mouseInControlView(false);
            return false;
        case QEvent::ToolTip: {
            AppLinkDelegate* app = CurrentAppLinkDelegate();
            // Without an app delegate, advanced tooltips are allowed.
            const bool allowed = app == nullptr || app->showAdvanceToolTip();
            const std::optional<QVariantMap> record =
                allowed ? ComplexTooltipForID(control->objectName()) : std::nullopt;
            if (record) {
                // Keeps the tooltip open while the mouse rests on the control; the Leave case
                // lifts this.
                tips.mouseInControlView(true);
                const QRect anchor(control->mapToGlobal(QPoint(0, 0)), control->size());
                tips.showTips(*record, QRectF(anchor), control);
            }
            event->accept();
            return true;  // never the plain tooltip
        }
        default:
            return false;
    }
}

namespace {

class AdvancedTooltipFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The object name is tested at every event, so it may be set after the filter is
        // installed. Watched objects that are not widgets become null and are passed over.
        return HandleAdvancedTooltipEvent(qobject_cast<QWidget*>(watched), event);
    }
};

}  // namespace

void InstallAdvancedTooltip(QWidget* control) {
    if (control != nullptr) {
        // Each call adds another filter, so one call per control is enough.
        control->installEventFilter(new AdvancedTooltipFilter(control));  // owned by the control
    }
}
