#include "options/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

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
