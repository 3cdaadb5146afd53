#pragma once
// Small stateless helpers every window uses: colours from components and "0x"/"#" text, rectangle and
// image helpers, time splitting, time ranges, main-thread notifications, waiting in the event loop
// and the pinned width of controls sized to their text. A missing or malformed input gives the
// neutral result named beside each function; none of them reports an error.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "util/TLWRange.h"

class QWidget;

// Components above 1 count as 0..255, 0 and 1 as 0.0 and 1.0; alpha above 1.0 counts as 0..255.
QColor NSColorFromRGBA(int red, int green, int blue, double alpha);
QColor NSColorFromRGB(int red, int green, int blue);
// "0x" (lower-case x) or "#" then hex digits; anything else, or no digit, gives no colour.
std::optional<QColor> colorFromHexString(const QString& text);

// A rectangle of width x height centred in `bounds` (no rounding).
QRectF CenteredRect(double width, double height, const QRectF& bounds);
// The largest rectangle of the aspect of `aspect` centred inside `bounds`; empty for an empty aspect.
QRectF AspectFitRect(const QSizeF& aspect, const QRectF& bounds);
// The source at half opacity, same size and pixel ratio.
QImage DimmedImage(const QImage& source);
// A width x height image filled with `fill`, showing `text` (bold 13 pt, `textColour`) rotated by
// `degrees` about the image centre.
QImage RotatedTextImage(const QString& text, int degrees, const QColor& textColour, const QColor& fill, int width,
                        int height);

struct SplitTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
};
// Hours are not reduced to a day; a negative input gives zeros.
SplitTime SplitMilliseconds(std::int64_t ms);
double HMSToSeconds(int hours, int minutes, int seconds, int milliseconds);
// base^exponent by repeated multiplication; 1.0 for an exponent of 0 or below.
double IntPower(int exponent, double base);

struct LRange {
    double location = 0;
    double length = 0;
};
LRange LMakeRange(double location, double length);
// Both ends included; never true for a NaN.
bool LLocationInRange(double t, LRange range);
bool LEqualRanges(LRange a, LRange b);
double TLWMaxRange(TLWRange range);

QString StringOrEmpty(const QString* text);
QString NonNilString(const QString* text);
// `date` in the pattern (QLocale date-format letters) in the default locale.
QString FormatDate(const QDateTime& date, const QString& pattern);

// Calls a target's member through a pointer, so the caller needs no knowledge of the target's type
// beyond the call; a null target does nothing and a result is dropped.
template <class Target, class Member, class... Args>
void PerformSelector(Target* target, Member member, Args&&... args) {
    if (target != nullptr) {
        std::invoke(member, target, std::forward<Args>(args)...);
    }
}

// Serves the current thread's events and timers for that many seconds.
void RunCurrentRunLoopFor(double seconds);

// A control's width constraint is a fixed width (minimum equal to maximum): its value, or none.
std::optional<int> FindWidthConstraint(const QWidget* view);
// Resizes to the size hint; with a width constraint, pins it to the new width (+5 for buttons).
void SizeToFitAndPinWidth(QWidget* control);
// Sets the width constraint's value; without one nothing happens.
void SetWidthConstraint(QWidget* view, double width);
