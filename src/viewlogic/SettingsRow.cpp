#include "viewlogic/SettingsRow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TextFormat.h"

namespace {

std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The name of `index` in a null-ended table; null for a negative index or one past the table's end.
const char* choiceName(const char* const* choices, double index) {
    if (choices == nullptr || !(index >= 0.0)) return nullptr;
    int i = 0;
    for (; choices[i] != nullptr; ++i)
        if (i == index) return choices[i];
    return nullptr;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A typed text as a warning quotes it: a text pasted by mistake can be long, and hold tabs or other
// control bytes.
std::string quoted(const char* text) {
    if (text == nullptr) text = "";
    constexpr std::size_t kShown = 40;
    std::string shown = escapeControlBytes(std::string_view(text, std::min(std::strlen(text), kShown)));
    if (std::strlen(text) > kShown) shown += "...";
    return "\"" + shown + "\"";
}

// A range's text followed by its unit, when it has one.
std::string inUnit(const std::string& rangeText, const std::string& unit) {
    return unit.empty() ? rangeText : rangeText + " " + unit;
}

}  // namespace

WholeNumberText readWholeNumberText(const char* text, double& value) {
    if (text == nullptr) return WholeNumberText::kNotANumber;
    const char* p = text;
    while (isBlank(*p)) ++p;
    const char* number = p;
    if (*p == '-' || *p == '+') ++p;
    const char* digits = p;
    while (isDigit(*p)) ++p;
    const char* end = p;
    while (isBlank(*p)) ++p;
    if (end > digits && *p == '\0') {
        value = std::strtod(number, nullptr);
        return WholeNumberText::kWhole;
    }
    // Anything else is still a number when all of it reads as one finite real.
    char* realEnd = nullptr;
    const double real = std::strtod(number, &realEnd);
    if (realEnd == number) return WholeNumberText::kNotANumber;
    while (isBlank(*realEnd)) ++realEnd;
    if (*realEnd != '\0' || !std::isfinite(real)) return WholeNumberText::kNotANumber;
    return WholeNumberText::kNumberNotWhole;
}

std::string wholeNumberRequirement(WholeNumberText kind, const char* text, const ValueRange& range,
                                   const char* unit) {
    // A count's bounds in all their digits: 1000000000, not 1e+09.
    const std::string wanted =
        inUnit(std::string(range.minimumIncluded ? "[" : "(") + printed("%.0f", range.minimum) + ", " +
                   printed("%.0f", range.maximum) + (range.maximumIncluded ? "]" : ")"),
               unit != nullptr ? unit : "");
    switch (kind) {
        case WholeNumberText::kWhole:
            return "must be in " + wanted;
        case WholeNumberText::kNumberNotWhole:
            return quoted(text) + " is not a whole number written in digits; it must be a whole number in " +
                   wanted;
        case WholeNumberText::kNotANumber:
        default:
            return quoted(text) + " is not a number; it must be a whole number in " + wanted;
    }
}

std::string realNumberRequirement(const char* text, const std::string& rangeText, const std::string& unit) {
    return quoted(text) + " is not a number; it must be a number in " + inUnit(rangeText, unit);
}

std::string labelUnit(const char* label) {
    const std::string text = label != nullptr ? label : "";
    if (text.empty() || text.back() != ')') return std::string();
    // Back to the parenthesis that the last one closes: a unit may hold parentheses of its own.
    int depth = 0;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == ')') ++depth;
        if (text[i] == '(' && --depth == 0) return text.substr(i + 1, text.size() - i - 2);
    }
    return std::string();
}

std::string formatRowValue(RowFormat format, double shown, const char* const* choices) {
    char text[64];
    switch (format) {
        case RowFormat::kFifteenDigits:
            return printed("%.15g", shown);
        case RowFormat::kSevenDecimals:
            return printed("%.7f", static_cast<float>(shown));
        case RowFormat::kElevenDigits:
            return printed("%.15g", std::strtod(printed("%.11g", shown).c_str(), nullptr));
        case RowFormat::kSigned:
            std::snprintf(text, sizeof text, "%d", static_cast<int>(shown));
            return text;
        case RowFormat::kUnsigned:
            std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(shown));
            return text;
        case RowFormat::kName:
        case RowFormat::kNameOrBlank: {
            if (const char* name = choiceName(choices, shown)) return name;
            if (format == RowFormat::kNameOrBlank) return std::string();
            // A choice that no name describes (a file can hold one) is shown by its number.
            std::snprintf(text, sizeof text, "Unknown (%d)", static_cast<int>(shown));
            return text;
        }
        case RowFormat::kNone:
        case RowFormat::kText:
        default:
            return std::string();
    }
}
