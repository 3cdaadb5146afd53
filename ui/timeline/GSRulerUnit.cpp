#include "timeline/GSRulerUnit.h"

#include <cmath>
#include <cstdlib>

double RulerRoundHalfUp(double x) { return std::floor(x + 0.5); }

GSRulerUnit::GSRulerUnit(const QString& unitName, const QString& abbreviation, double unitToPointsConversionFactor,
                         std::vector<float> stepUpCycle, std::vector<float> stepDownCycle)
    : unitName_(unitName),
      abbreviation_(abbreviation),
      conversionFactor_(unitToPointsConversionFactor),
      defaultUnitFactor_(unitToPointsConversionFactor),
      stepUpCycle_(std::move(stepUpCycle)),
      stepDownCycle_(std::move(stepDownCycle)) {}

GSRulerUnit GSRulerUnit::unitWithName(const QString& unitName, const QString& abbreviation,
                                      double unitToPointsConversionFactor, std::vector<float> stepUpCycle,
                                      std::vector<float> stepDownCycle) {
    return GSRulerUnit(unitName, abbreviation, unitToPointsConversionFactor, std::move(stepUpCycle),
                       std::move(stepDownCycle));
}

double GSRulerUnit::factorPercentage() const {
    return (conversionFactor_ - minConversionFactor_) / (maxConversionFactor_ - minConversionFactor_);
}

void GSRulerUnit::setFactorPercentage(double percentage) {
    conversionFactor_ = (maxConversionFactor_ - minConversionFactor_) * percentage + minConversionFactor_;
}

float GSRulerUnit::stepForIndex(int index) const {
    if (index >= 1) {
        if (stepUpCycle_.empty()) {
            return 1.0F;
        }
        return stepUpCycle_[static_cast<size_t>(index - 1) % stepUpCycle_.size()];
    }
    if (stepDownCycle_.empty()) {
        return 1.0F;
    }
    return 1.0F / stepDownCycle_[static_cast<size_t>(-index) % stepDownCycle_.size()];
}

namespace {

QString FramesText(double location, long framerate, bool smart) {
    const auto rounded = static_cast<long>(RulerRoundHalfUp(location));
    if (rounded == 0) {
        return QStringLiteral("0");
    }
    if (framerate < 1) {
        return {};
    }
    const char* sign = rounded < 0 ? "-" : "";
    const long n = std::labs(rounded);
    const long s = n / framerate;
    const long f = n % framerate;
    const long hours = s / 3600;
    const long minutes = (s % 3600) / 60;
    const long seconds = s % 60;
    if (!smart) {
        return framerate > 99 ? QString::asprintf("%s%02ld:%02ld:%02ld.%03ld", sign, hours, minutes, seconds, f)
                              : QString::asprintf("%s%02ld:%02ld:%02ld.%02ld", sign, hours, minutes, seconds, f);
    }
    if (f > 0) {
        return QString::asprintf("%s%ldf", sign, f);
    }
    if (s < 3600) {
        return QString::asprintf("%s%ld\u2032:%02ld", sign, minutes, seconds);
    }
    return QString::asprintf("%s%ld:%02ld':%02ld", sign, hours, minutes, seconds);
}

QString SecondsText(double location, bool smart) {
    const auto floored = static_cast<long>(std::floor(location));
    const char* sign = floored < 0 ? "-" : "";
    const long n = std::labs(floored);
    const long hours = n / 3600;
    const long minutes = (n % 3600) / 60;
    const long seconds = n % 60;
    if (!smart) {
        return QString::asprintf("%s%02ld:%02ld:%02ld", sign, hours, minutes, seconds);
    }
    if (n >= 3600) {
        return QString::asprintf("%s%ld:%02ld\u2032:%02ld", sign, hours, minutes, seconds);
    }
    if (n == 60) {
        return QString::asprintf("%s%ld", sign, n);
    }
    if (n > 60) {
        return QString::asprintf("%s%ld\u2032:%02ld", sign, minutes, seconds);
    }
    return QString::asprintf("%s%ld", sign, seconds);
}

QString MillisecondsText(double location, bool smart) {
    const long rounded = std::lround(location);  // halves away from zero
    const char* sign = rounded < 0 ? "-" : "";
    const long n = std::labs(rounded);
    const long s = n / 1000;
    const long hundredths = (n % 1000) / 10;
    const long hours = s / 3600;
    const long minutes = (s % 3600) / 60;
    const long seconds = s % 60;
    if (!smart) {
        return QString::asprintf("%s%02ld:%02ld:%02ld.%02ld", sign, hours, minutes, seconds, hundredths);
    }
    if (n >= 3600000) {
        return QString::asprintf("%s%ld:%02ld\u2032:%02ld.%02ld", sign, hours, minutes, seconds, hundredths);
    }
    if (s == 60) {
        return QString::asprintf("%s%ld.%02ld", sign, s, hundredths);
    }
    if (s > 60) {
        return QString::asprintf("%s%ld\u2032:%02ld.%02ld", sign, minutes, seconds, hundredths);
    }
    return QString::asprintf("%s%ld.%02ld", sign, seconds, hundredths);
}

}  // namespace

QString GSRulerUnit::formatForLocation(double location, long framerate, bool smart) const {
    if (unitName_ == QLatin1String("frames")) {
        return FramesText(location, framerate, smart);
    }
    if (unitName_ == QLatin1String("seconds")) {
        return SecondsText(location, smart);
    }
    if (unitName_ == QLatin1String("milliseconds")) {
        return MillisecondsText(location, smart);
    }
    return {};
}
