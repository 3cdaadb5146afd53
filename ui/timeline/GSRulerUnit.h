#pragma once
// One measurement unit of a time ruler ("frames", "seconds" or "milliseconds"): its zoom factor
// (document points per unit) with its bounds, the cycles of steps from which the tick spacing is
// chosen, the smallest distances between marks and between labels, and the text of a location in
// the unit. A plain value: each ruler works on its own copy.

#include <QString>

#include <vector>

// floor(x + 0.5): the ruler classes' one rounding of halves upward.
double RulerRoundHalfUp(double x);

class GSRulerUnit {
public:
    GSRulerUnit() = default;
    // The factor becomes both the current and the default factor; bounds and distances start at 0.
    GSRulerUnit(const QString& unitName, const QString& abbreviation, double unitToPointsConversionFactor,
                std::vector<float> stepUpCycle, std::vector<float> stepDownCycle);
    static GSRulerUnit unitWithName(const QString& unitName, const QString& abbreviation,
                                    double unitToPointsConversionFactor, std::vector<float> stepUpCycle,
                                    std::vector<float> stepDownCycle);

    const QString& unitName() const { return unitName_; }
    void setUnitName(const QString& name) { unitName_ = name; }
    const QString& abbreviation() const { return abbreviation_; }
    void setAbbreviation(const QString& abbreviation) { abbreviation_ = abbreviation; }
    double conversionFactor() const { return conversionFactor_; }
    void setConversionFactor(double factor) { conversionFactor_ = factor; }
    double defaultUnitFactor() const { return defaultUnitFactor_; }
    void setDefaultUnitFactor(double factor) { defaultUnitFactor_ = factor; }
    const std::vector<float>& stepUpCycle() const { return stepUpCycle_; }
    void setStepUpCycle(std::vector<float> cycle) { stepUpCycle_ = std::move(cycle); }
    const std::vector<float>& stepDownCycle() const { return stepDownCycle_; }
    void setStepDownCycle(std::vector<float> cycle) { stepDownCycle_ = std::move(cycle); }
    double maxConversionFactor() const { return maxConversionFactor_; }
    void setMaxConversionFactor(double factor) { maxConversionFactor_ = factor; }
    double minConversionFactor() const { return minConversionFactor_; }
    void setMinConversionFactor(double factor) { minConversionFactor_ = factor; }
    double minLabelDistance() const { return minLabelDistance_; }
    void setMinLabelDistance(double distance) { minLabelDistance_ = distance; }
    double minMarkDistance() const { return minMarkDistance_; }
    void setMinMarkDistance(double distance) { minMarkDistance_ = distance; }

    void resetDefaultToFactor() { conversionFactor_ = defaultUnitFactor_; }
    // Where the factor lies between the bounds, 0 to 1, and back.
    double factorPercentage() const;
    void setFactorPercentage(double percentage);

    // The step of a spacing index: stepUpCycle[(i - 1) mod n] for i >= 1, 1 / stepDownCycle[-i mod n]
    // for i <= 0 (1 when the cycle is empty).
    float stepForIndex(int index) const;

    // A location in this unit as text: "12f", "1′:05", "00:00:05.12" and the like (the frame rate
    // serves the frames unit only). A null string for another unit name, and for frames at a rate
    // below 1.
    QString formatForLocation(double location, long framerate, bool smart) const;

private:
    QString unitName_;
    QString abbreviation_;
    double conversionFactor_ = 0.0;
    double defaultUnitFactor_ = 0.0;
    std::vector<float> stepUpCycle_;
    std::vector<float> stepDownCycle_;
    double maxConversionFactor_ = 0.0;
    double minConversionFactor_ = 0.0;
    double minLabelDistance_ = 0.0;
    double minMarkDistance_ = 0.0;
};
