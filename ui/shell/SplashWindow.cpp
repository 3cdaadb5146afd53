/*
 * Draws the start-up splash and grows the hardware-check window out of it. Free functions work out
 * the percentage text and the frames, apart from any widget. In the splash, showOnScreen() places
 * the window and starts an endless animation whose value turns the wheel, setProgress() fills the
 * labels, and orderOut() stops the animation and hides. HardwareCheckWindow::growFrom() takes the
 * splash's frame as its start and ends at a frame about the same centre, fitted to the screen.
 */
#include "shell/SplashWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "controls/ScreenFit.h"
#include "util/Localize.h"

std::optional<QString> SplashPercentText(double progress) {
    // Written as a negated range so that NaN, which fails both comparisons, also gives no text.
    // The small margin lets rounding errors through: 1.00005 still reads "100 %".
    if (!(progress > -0.0001 && progress < 1.0001)) {
        return std::nullopt;
    }
    return QString::asprintf("%.f %%", progress * 100.0);
}

// On a 1920 x 1080 screen at (0, 0), a 480 x 300 splash has its centre at (960, 432) and its
// corner at (720, 282). The screen's own x and y are added so that this holds on a second screen
// too.
QRect SplashFrameOnScreen(const QRect& screen, const QSize& size) {
    const double centreX = screen.x() + 0.5 * screen.width();
    // 0.6 of the height from the bottom edge is 0.4 of it from the top edge.
    const double centreY = screen.y() + 0.4 * screen.height();
    return QRect(static_cast<int>(std::lround(centreX - 0.5 * size.width())),
                 static_cast<int>(std::lround(centreY - 0.5 * size.height())), size.width(), size.height());
}

// A splash at (720, 282) of 480 x 300 has its centre at (960, 432), so a view of 800 x 600 gets
// its corner at (560, 132).
QRect HardwareCheckFrame(const QRect& splash, const QSize& view) {
    const double centreX = splash.x() + 0.5 * splash.width();
    const double centreY = splash.y() + 0.5 * splash.height();
    return QRect(static_cast<int>(std::lround(centreX - 0.5 * view.width())),
                 static_cast<int>(std::lround(centreY - 0.5 * view.height())), view.width(), view.height());
}

// The turning wheel of the splash: twelve spokes, the brightest at the current angle.
class SplashWindow::Wheel : public QWidget {
public:
    explicit Wheel(QWidget* parent) : QWidget(parent) { setFixedSize(44, 44); }
    void setAngle(int step) {
        step_ = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            // Steps since the spoke was the brightest; the added 12 keeps the remainder from going
            // negative. At step 3, spoke 3 has age 0 and full alpha, spoke 2 has age 1, and spoke
            // 4 has age 11.
            const int age = (step_ - i + 12) % 12;
            QColor colour(0xeb, 0xeb, 0xeb);
            // Dividing by 13, not 12, leaves the oldest spoke faintly visible at 2/13.
            colour.setAlphaF(1.0 - age / 13.0);
            painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
            // Drawn straight up from the centre each time; the rotation that follows adds up, and
            // twelve turns of 30 degrees close the circle.
            painter.drawLine(QPointF(0, -10), QPointF(0, -19));
            painter.rotate(30);
        }
    }

private:
    int step_ = 0;
};

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      wheel_(new Wheel(this)),
      slogan_(new QLabel(QStringLiteral("Make every frame count."), this)),
      message_(new QLabel(this)),
      progress_(new QLabel(this)),
      spin_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("SplashWindow"));
    setWindowTitle(QStringLiteral("Framewick Loading"));
    // Leaves the corners outside the rounded panel of paintEvent() see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(480, 300);
    slogan_->setObjectName(QStringLiteral("sloganLabel"));
    message_->setObjectName(QStringLiteral("loadingMessageFiled"));
    progress_->setObjectName(QStringLiteral("progressFiled"));
    auto* title = new QLabel(QStringLiteral("Framewick"), this);
    QFont big = title->font();
    big.setPointSizeF(26);
    big.setBold(true);
    title->setFont(big);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0xeb, 0xeb, 0xeb));
    for (QLabel* label : {title, slogan_, message_, progress_}) {
        label->setPalette(palette);
        label->setAlignment(Qt::AlignCenter);
        // Keeps text that looks like HTML from being taken as markup.
        label->setTextFormat(Qt::PlainText);
    }
    QPalette dim = palette;
    dim.setColor(QPalette::WindowText, QColor(0x99, 0x99, 0x99));
    message_->setPalette(dim);
    message_->setMinimumWidth(420);
    QFont percent = progress_->font();
    percent.setPointSizeF(14);
    progress_->setFont(percent);
    progress_->setMinimumWidth(120);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 30, 24, 24);
    column->addWidget(title);
    column->addWidget(slogan_);
    column->addStretch(1);
    column->addWidget(wheel_, 0, Qt::AlignHCenter);
    column->addWidget(progress_);
    column->addWidget(message_);
    LocalizeTextField(slogan_);
    spin_->setStartValue(0);
    // One turn a second in twelve steps. The end value 12 is the same angle as 0, hence the
    // remainder in the slot below.
    spin_->setEndValue(12);
    spin_->setDuration(1000);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { wheel_->setAngle(value.toInt() % 12); });
}

SplashWindow::~SplashWindow() = default;

QWidget* SplashWindow::loadingImageView() const {
    return wheel_;
}

bool SplashWindow::isAnimating() const {
    return spin_->state() == QAbstractAnimation::Running;
}

void SplashWindow::showOnScreen(const QRect& screen) {
    setGeometry(SplashFrameOnScreen(screen, size()));
    show();
    raise();
    activateWindow();
    spin_->start();
}

void SplashWindow::setProgress(double progress, const QString& message) {
    // A progress out of range leaves the last percentage standing.
    if (const std::optional<QString> text = SplashPercentText(progress)) {
        progress_->setText(*text);
    }
    message_->setText(message);
}

void SplashWindow::orderOut() {
    // The animation loops without end, so hiding alone would leave it running.
    spin_->stop();
    hide();
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1e, 0x1e, 0x1e, 242));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

HardwareCheckWindow::HardwareCheckWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("hardwareCheckWnd"));
    setWindowTitle(QStringLiteral("Framewick Hardware Check"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void HardwareCheckWindow::growFrom(const QRect& splash, QWidget* view, bool animate) {
    // The larger of size and hint in each direction: 640 x 480 with a hint of 700 x 400 gives 700
    // x 480. An invalid hint is left out.
    target_ = HardwareCheckFrame(splash, view->sizeHint().isValid() ? view->size().expandedTo(view->sizeHint())
                                                                     : view->size());
    // Inside the screen the splash stands on (a high-density screen has few points to give).
    QScreen* screen = QGuiApplication::screenAt(splash.center());
    // No screen is found when the splash's centre lies outside them all.
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        target_ = ScreenFit::Place(target_, screen->availableGeometry());
    }
    // Must come before the animation, which has no start value of its own and so begins at the
    // current geometry.
    setGeometry(splash);
    show();
    raise();
    activateWindow();
    if (animate) {
        auto* grow = new QPropertyAnimation(this, "geometry", this);
        grow->setDuration(250);
        grow->setEndValue(target_);
        grow->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setGeometry(target_);
    }
    // The layout makes the view a child of this window, which then owns it.
    layout()->addWidget(view);
}
