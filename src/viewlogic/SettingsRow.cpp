#include "viewlogic/SettingsRow.h"

#include <cstdio>
#include <cstdlib>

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

}  // namespace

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
