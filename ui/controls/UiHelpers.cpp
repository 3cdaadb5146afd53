#include "controls/UiHelpers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "util/NSColorFromHex.h"

namespace {

float Component(int value) {
    if (value > 1) {
        return static_cast<float>(value) / 255.0f;
    }
    return value == 1 ? 1.0f : 0.0f;
}

}  // namespace

QColor NSColorFromRGBA(int red, int green, int blue, double alpha) {
    const double a = alpha > 1.0 ? alpha / 255.0 : alpha;
    return QColor::fromRgbF(Component(red), Component(green), Component(blue), static_cast<float>(a));
}

QColor NSColorFromRGB(int red, int green, int blue) {
    return NSColorFromRGBA(red, green, blue, 1.0);
}

std::optional<QColor> colorFromHexString(const QString& text) {
    QString rest;
    if (text.startsWith(QLatin1String("0x"))) {
        rest = text.mid(2);
    } else if (text.startsWith(QLatin1Char('#'))) {
        rest = text.mid(1);
    }
    unsigned int value = 0;
    if (!ScanHexInt(rest, &value)) {
        return std::nullopt;
    }
    return ColorFromRgbValue(value);
}

QRectF CenteredRect(double width, double height, const QRectF& bounds) {
    return QRectF(bounds.x() + bounds.width() * 0.5 - width * 0.5, bounds.y() + bounds.height() * 0.5 - height * 0.5,
                  width, height);
}

QRectF AspectFitRect(const QSizeF& aspect, const QRectF& bounds) {
    if (aspect.width() <= 0 || aspect.height() <= 0 || bounds.isEmpty()) {
        return QRectF(bounds.center(), QSizeF(0, 0));
    }
    const double scale = std::min(bounds.width() / aspect.width(), bounds.height() / aspect.height());
    return CenteredRect(aspect.width() * scale, aspect.height() * scale, bounds);
}

QImage DimmedImage(const QImage& source) {
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(source.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setOpacity(0.5);
    p.drawImage(QPointF(0, 0), source);
    return out;
}

QImage RotatedTextImage(const QString& text, int degrees, const QColor& textColour, const QColor& fill, int width,
                        int height) {
    QImage out(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    out.fill(fill);
    QFont font;
    font.setPointSizeF(13);
    font.setBold(true);
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    QPainter p(&out);
    p.setFont(font);
    p.setPen(textColour);
    p.translate(width * 0.5, height * 0.5);
    p.rotate(degrees);
    // The text's box sits (text width - image height) / 2 from the centre, 8 points off the axis.
    p.drawText(QRectF((size.width() - height) * 0.5, -8.0, size.width(), size.height()), text);
    return out;
}

SplitTime SplitMilliseconds(std::int64_t ms) {
    if (ms < 0) {
        return {};
    }
    SplitTime t;
    t.hours = static_cast<int>(ms / 3600000);
    t.minutes = static_cast<int>((ms / 1000 % 3600) / 60);
    t.seconds = static_cast<int>(ms / 1000 % 60);
    t.milliseconds = static_cast<int>(ms % 1000);
    return t;
}

double HMSToSeconds(int hours, int minutes, int seconds, int milliseconds) {
    return hours * 3600.0 + minutes * 60.0 + seconds + milliseconds * 0.001;
}

double IntPower(int exponent, double base) {
    double result = 1.0;
    for (int i = 0; i < exponent; ++i) {
        result *= base;
    }
    return result;
}

LRange LMakeRange(double location, double length) {
    return {location, length};
}

bool LLocationInRange(double t, LRange range) {
    return range.location <= t && t <= range.location + range.length;
}

bool LEqualRanges(LRange a, LRange b) {
    return a.location == b.location && a.length == b.length;
}

double TLWMaxRange(TLWRange range) {
    return range.location + range.length;
}

QString StringOrEmpty(const QString* text) {
    return text != nullptr ? *text : QString(QLatin1String(""));
}

QString NonNilString(const QString* text) {
    return StringOrEmpty(text);
}

QString FormatDate(const QDateTime& date, const QString& pattern) {
    return QLocale().toString(date, pattern);
}

void RunCurrentRunLoopFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(std::max(0, static_cast<int>(std::lround(seconds * 1000.0))), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
}

std::optional<int> FindWidthConstraint(const QWidget* view) {
    if (view == nullptr || view->minimumWidth() != view->maximumWidth()) {
        return std::nullopt;
    }
    return view->minimumWidth();
}

void SizeToFitAndPinWidth(QWidget* control) {
    if (control == nullptr) {
        return;
    }
    const bool constrained = FindWidthConstraint(control).has_value();
    if (constrained) {
        // Let the control find its own width first.
        control->setMinimumWidth(0);
        control->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    control->adjustSize();
    if (constrained) {
        const int extra = qobject_cast<QAbstractButton*>(control) != nullptr ? 5 : 0;
        control->setFixedWidth(control->width() + extra);
    }
}

void SetWidthConstraint(QWidget* view, double width) {
    if (FindWidthConstraint(view).has_value()) {
        view->setFixedWidth(static_cast<int>(std::lround(width)));
    }
}
