/*
 * Turns typed text into whole milliseconds and fits a delay or duration into the room its partner
 * leaves.
 */
#include "subeditors/text/TextAnimationTiming.h"

#include <algorithm>
#include <climits>
#include <cmath>

long long TextAnimationTiming::IntValueOf(const QString& text) {
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+')) {
        ++end;
    }
    // Parses only the numeric prefix: "12.7ms" gives 12 and "-3.9" gives -3.
    while (end < trimmed.size() && (trimmed[end].isDigit() || trimmed[end] == u'.')) {
        ++end;
    }
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return 0;
    }
    return static_cast<long long>(std::clamp(std::trunc(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

TimingEntry TextAnimationTiming::clampEntry(long long typed, double maxTime, double other) {
    TimingEntry entry;
    const bool negative = typed < 0;
    long long value = negative ? 0 : typed;
    // With maxTime 1000.5 and other 400 the room is 600, so a typed 700 is stored and shown as
    // 600.
    const double room = std::max(0.0, std::floor(maxTime - other));
    if (static_cast<double>(value) > room) {
        value = static_cast<long long>(room);
        entry.fieldText = QString::number(value);
    } else if (negative) {
        entry.fieldText = QStringLiteral("0");
    }
    entry.value = static_cast<int>(std::min<long long>(value, INT_MAX));
    return entry;
}
