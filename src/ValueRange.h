#pragma once
// The range of values a setting may take: the readers refuse a value outside it, set-up refuses a run
// whose settings left it (the dialogs edit them too), and the dialogs show it. Each range is written
// once, beside the field it bounds. NaN lies in no range.
#include <string>

// The shortest text of 1 to 17 significant digits that reads back as `value`; whole numbers below a
// million keep all their digits (1000000, not 1e+06).
std::string shortestNumberText(double value);

struct ValueRange {
    double minimum;
    double maximum;
    bool minimumIncluded;
    bool maximumIncluded;

    constexpr bool contains(double value) const {
        const bool aboveMinimum = minimumIncluded ? value >= minimum : value > minimum;
        const bool belowMaximum = maximumIncluded ? value <= maximum : value < maximum;
        return aboveMinimum && belowMaximum;
    }

    // "[0.001, 1000]", "(0, 100]": the bounds in the shortest text that reads back exactly.
    std::string text() const;
    // What a value outside the range is told: "must be in [0.001, 1000]".
    std::string requirement() const { return "must be in " + text(); }
};

// Both bounds included.
constexpr ValueRange closedRange(double minimum, double maximum) {
    return ValueRange{minimum, maximum, true, true};
}
// A range in degrees as a range of the angles held in radians: both bounds converted with the factor
// that turns an angle read in degrees into radians, so that a value read within the range in degrees
// lies within the converted one.
ValueRange inRadians(const ValueRange& range_deg);

// Above the minimum, up to the maximum included.
constexpr ValueRange aboveRange(double minimum, double maximum) {
    return ValueRange{minimum, maximum, false, true};
}
