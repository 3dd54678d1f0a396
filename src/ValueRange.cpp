/*
 * Turns value ranges into text for messages. shortestNumberText raises the number of significant
 * digits from 1 until the printed text reads back as the same double. ValueRange::text puts two
 * such bounds between brackets chosen by the inclusion flags.
 */
#include "ValueRange.h"

#include <iomanip>
#include <limits>
#include <sstream>

#include "PhysicalConstants.h"

std::string shortestNumberText(double value) {
    const double magnitude = value < 0.0 ? -value : value;
    int wholeDigits = 0;
    // Counts whole digits, up to seven. For 1000000 every power from 1 to 1e6 passes, so precision
    // starts at 7 and prints 1000000 rather than 1e+06.
    for (double power = 1.0; power <= magnitude && power <= 1e6; power *= 10.0) ++wholeDigits;
    for (int digits = 1; digits <= std::numeric_limits<double>::max_digits10; ++digits) {
        std::ostringstream text;
        text << std::setprecision(digits < wholeDigits ? wholeDigits : digits) << value;
        double back = 0.0;
        std::istringstream(text.str()) >> back;
        if (back == value) return text.str();
    }
    std::ostringstream text;
    text << std::setprecision(std::numeric_limits<double>::max_digits10) << value;
    return text.str();
}

std::string ValueRange::text() const {
    return std::string(minimumIncluded ? "[" : "(") + shortestNumberText(minimum) + ", " +
           shortestNumberText(maximum) + (maximumIncluded ? "]" : ")");
}

ValueRange inRadians(const ValueRange& range_deg) {
    return ValueRange{range_deg.minimum * kRadiansPerDegree, range_deg.maximum * kRadiansPerDegree,
                      range_deg.minimumIncluded, range_deg.maximumIncluded};
}
