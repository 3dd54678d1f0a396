#include "options/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

#include "ValueRange.h"

bool isNumberText(const char* text) {
    if (text == nullptr || text[0] == '\0') return false;
    int points = 0;
    int smallE = 0;
    int largeE = 0;
    int leadingSigns = 0;
    int exponentSigns = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (std::strchr("0123456789-+.eE", *c) == nullptr) return false;
        if (*c == '.') ++points;
        if (*c == 'e') ++smallE;
        if (*c == 'E') ++largeE;
        if (*c == '+' || *c == '-') {
            if (c == text) {
                ++leadingSigns;
            } else if (c[-1] == 'e' || c[-1] == 'E') {
                ++exponentSigns;
            } else {
                return false;
            }
        }
    }
    return points <= 1 && smallE + largeE <= 1 && leadingSigns <= 1 && exponentSigns <= 1;
}

std::string formatSignificant(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    std::string formatted = text;
    if (std::isfinite(value) && formatted.find_first_of(".e") == std::string::npos) formatted += '.';
    return formatted;
}

double readBackNumber(const std::string& text) {
    std::istringstream in(text);
    // No memory left is thrown, never taken for text that is no number.
    in.exceptions(std::ios_base::badbit);
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value)) return std::numeric_limits<double>::quiet_NaN();
    return value;
}

std::string exactDecimalText(double held, int decimals, DecimalNotation notation, double heldPerFileUnit) {
    // The inverse of the reader's product; for an angle the file's number is not the held one times
    // the degrees per radian, as the two rounded factors do not multiply to 1.
    const double fileValue = held / heldPerFileUnit;
    std::ostringstream text;
    // No memory left for the digits is thrown, never written as part of a number.
    text.exceptions(std::ios_base::badbit);
    text.imbue(std::locale::classic());
    text.setf(notation == DecimalNotation::kFixed ? std::ios_base::fixed : std::ios_base::scientific,
              std::ios_base::floatfield);
    text.precision(decimals);
    text << fileValue;
    if (!std::isfinite(fileValue) || readBackNumber(text.str()) * heldPerFileUnit == held) return text.str();
    // The product rounds: the number that gives `held` back may lie a few steps beside the quotient.
    const auto error = [&](double candidate) { return std::fabs(candidate * heldPerFileUnit - held); };
    double closest = fileValue;
    double up = fileValue;
    double down = fileValue;
    for (int step = 0; step < 4 && error(closest) != 0.0; ++step) {
        up = std::nextafter(up, std::numeric_limits<double>::infinity());
        down = std::nextafter(down, -std::numeric_limits<double>::infinity());
        if (error(up) < error(closest)) closest = up;
        if (error(down) < error(closest)) closest = down;
    }
    return shortestNumberText(closest);
}
