#pragma once
// One row of a settings list, described once: its label and tooltip, what it holds, the format of its
// cell, the range a typed value must lie in (the engine's, where the engine bounds the setting), the
// unit it is shown in, and the field of the edited object that it reads and writes. A list is a table
// of these, a row a line; the dialogs draw the table and edit through it.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "RelaxedAtomic.h"
#include "ValueRange.h"
#include "models/ModelChoice.h"

enum class RowKind : char {
    kHeader,   // a section title: no value
    kReal,     // a real number, typed
    kInteger,  // a whole number, typed
    kChoice,   // one of the row's names, picked from a drop-down
    kText,     // a text, typed
    kDerived,  // a real number that follows from the others: shown, never edited
};

// Whether a row of the kind is typed or picked into.
constexpr bool isEditableKind(RowKind kind) {
    return kind != RowKind::kHeader && kind != RowKind::kDerived;
}

// How a value is written in its cell.
enum class RowFormat : char {
    kNone,
    kFifteenDigits,  // "%.15g"
    kSevenDecimals,  // "%.7f" of the value as a float
    kElevenDigits,   // "%.15g" of the value cut to 11 significant digits: an angle that a factor of 11
                     // digits made reads 50, not 50.0000000000274
    kSigned,         // "%d"
    kUnsigned,       // "%lu"
    kName,           // the choice's name; "Unknown (<n>)" for a number that no name describes
    kNameOrBlank,    // the choice's name; nothing for a number that no name describes
    kText,
};

// The unit a value is shown in, against the unit it is stored in. The two factors are given apart
// where a stored value must come back with the bits of an older conversion; a storedPerShown of 0
// divides by shownPerStored instead.
struct RowUnit {
    double shownPerStored;
    double storedPerShown;

    double toShown(double stored) const { return stored * shownPerStored; }
    double toStored(double shown) const {
        return storedPerShown != 0.0 ? shown * storedPerShown : shown / shownPerStored;
    }
};
constexpr RowUnit kSameUnit{1.0, 1.0};

// A range of stored values as the range of the values shown in another unit.
constexpr ValueRange shownRange(const ValueRange& range, double shownPerRangeUnit) {
    return ValueRange{range.minimum * shownPerRangeUnit, range.maximum * shownPerRangeUnit,
                      range.minimumIncluded, range.maximumIncluded};
}

// What an edit of the row does besides the range test.
enum RowRule : unsigned {
    kNoRule = 0,
    // The value is stored at once but applied only with the next other edit or OK.
    kAppliedLater = 1u << 0,
    // A refused value is written back in the row's own format (otherwise with "%.15g").
    kRestoredAsShown = 1u << 1,
    // The range is the engine's and is told as the engine writes it, an open bound open: "(0, 0.001]",
    // "[0, 1e+08]" (otherwise both bounds are taken and written with "%.15g").
    kEngineRangeText = 1u << 2,
    // A number outside the range is told the range in the row's unit: "must be in [0.001, 1000] keV".
    kRangeInUnit = 1u << 3,
};

namespace settings_row_detail {
template <class Field>
double toNumber(const Field& field) {
    return static_cast<double>(field);
}
inline double toNumber(const RelaxedAtomic<std::uint32_t>& field) {
    return static_cast<double>(field.load());
}
inline double toNumber(const ModelChoice& choice) {
    return static_cast<double>(choice.getModel());
}
template <class Field>
void fromNumber(Field& field, double value) {
    field = static_cast<Field>(value);
}
inline void fromNumber(RelaxedAtomic<std::uint32_t>& field, double value) {
    field = static_cast<std::uint32_t>(value);
}
// A choice outside the family's range is not taken.
inline void fromNumber(ModelChoice& choice, double value) {
    choice.setModel(static_cast<std::int32_t>(value));
}
}  // namespace settings_row_detail

// The field a row reads and writes: a number (a whole number, a real number, a model choice) or a text.
template <class Target>
struct RowField {
    RowField() = default;

    // The field that `at` reaches: a generic lambda that returns a reference to it in a Target, const
    // or not: [](auto& m) -> auto& { return m.detector.noise_eV; }.
    template <class At, class = std::enable_if_t<std::is_invocable_v<At, Target&>>>
    RowField(At at) {  // NOLINT: implicit, so that a table row gives just the lambda
        using Field = std::decay_t<decltype(at(std::declval<Target&>()))>;
        if constexpr (std::is_same_v<Field, std::string>) {
            text = [at](const Target& target) { return std::string(at(target)); };
            setText = [at](Target& target, const std::string& value) { at(target) = value; };
        } else {
            number = [at](const Target& target) { return settings_row_detail::toNumber(at(target)); };
            setNumber = [at](Target& target, double value) {
                settings_row_detail::fromNumber(at(target), value);
            };
        }
    }

    // A value that the Target's own functions read and write: `get`(const Target&) returns a number or a
    // std::string, `set`(Target&, value) stores one.
    template <class Get, class Set>
    RowField(Get get, Set set) {
        using Value = std::decay_t<decltype(get(std::declval<const Target&>()))>;
        if constexpr (std::is_same_v<Value, std::string>) {
            text = std::move(get);
            setText = std::move(set);
        } else {
            number = [get](const Target& target) { return static_cast<double>(get(target)); };
            setNumber = std::move(set);
        }
    }

    std::function<double(const Target&)> number;
    std::function<void(Target&, double)> setNumber;
    std::function<std::string(const Target&)> text;
    std::function<void(Target&, const std::string&)> setText;
};

// The text of a value in its cell: `shown` in `format`, or for a choice the name of that number in the
// null-ended `choices`.
std::string formatRowValue(RowFormat format, double shown, const char* const* choices = nullptr);

// What a text typed into a whole-number cell is.
enum class WholeNumberText : char {
    kWhole,           // decimal digits with an optional sign, blanks around them allowed: " 7", "-5"
    kNumberNotWhole,  // a number, but not written as a whole one: "2.5", "1e6"
    kNotANumber,      // "12abc", " 7x", "", "nan"
};
// `text` as a whole number; `value` is set only for kWhole (a number too large for any range reads
// as itself, outside it).
WholeNumberText readWholeNumberText(const char* text, double& value);
// What a refused whole-number cell is told after the value's name, in the row's `unit` (plural, as
// "electrons"): "must be in [1, 1000000000] electrons" for a whole number outside `range`; for any
// other text the text itself and what was wanted.
std::string wholeNumberRequirement(WholeNumberText kind, const char* text, const ValueRange& range,
                                   const char* unit);
// What a real-number cell whose text is no finite number is told after the value's name: the text
// itself and the range wanted (`rangeText`, as the row's range warning writes it) in `unit`:
// "\"abc\" is not a number; it must be a number in [0.001, 1000] keV".
std::string realNumberRequirement(const char* text, const std::string& rangeText, const std::string& unit);
// The unit a label ends with, inside its last parentheses: "keV" for "Energy (keV)", "Amp/(cm2 sr)"
// for "Beta max (Amp/(cm2 sr))"; empty when the label ends otherwise.
std::string labelUnit(const char* label);

template <class Target>
struct SettingsRow {
    const char* label = nullptr;
    const char* tooltip = nullptr;
    RowKind kind = RowKind::kHeader;
    RowFormat format = RowFormat::kNone;
    RowField<Target> field;
    // In the shown unit; whole numbers for an integer row.
    ValueRange range = closedRange(0.0, 0.0);
    RowUnit unit = kSameUnit;
    const char* const* choices = nullptr;  // null-ended
    const char* name = nullptr;            // the value's name in a warning; the label when none
    const char* countedUnit = nullptr;     // what a whole number counts, for its warning: "electrons"
    unsigned rules = kNoRule;

    static SettingsRow header(const char* label) {
        SettingsRow row;
        row.label = label;
        return row;
    }
    static SettingsRow real(const char* label, const char* tooltip, RowFormat format, const ValueRange& range,
                            RowField<Target> field) {
        return valued(label, tooltip, RowKind::kReal, format, std::move(field), range);
    }
    // `counted`: what the number counts ("electrons"), which its warning names.
    static SettingsRow integer(const char* label, const char* tooltip, RowFormat format,
                               const ValueRange& range, const char* counted, RowField<Target> field) {
        SettingsRow row = valued(label, tooltip, RowKind::kInteger, format, std::move(field), range);
        row.countedUnit = counted;
        return row;
    }
    static SettingsRow choice(const char* label, const char* tooltip, const char* const* names,
                              RowField<Target> field, RowFormat format = RowFormat::kName) {
        SettingsRow row =
            valued(label, tooltip, RowKind::kChoice, format, std::move(field), closedRange(0.0, 0.0));
        row.choices = names;
        return row;
    }
    static SettingsRow text(const char* label, const char* tooltip, RowField<Target> field) {
        return valued(label, tooltip, RowKind::kText, RowFormat::kText, std::move(field),
                      closedRange(0.0, 0.0));
    }
    static SettingsRow derived(const char* label, const char* tooltip, RowFormat format,
                               RowField<Target> field) {
        return valued(label, tooltip, RowKind::kDerived, format, std::move(field), closedRange(0.0, 0.0));
    }

    SettingsRow shownIn(RowUnit shownUnit) const {
        SettingsRow row = *this;
        row.unit = shownUnit;
        return row;
    }
    SettingsRow named(const char* valueName) const {
        SettingsRow row = *this;
        row.name = valueName;
        return row;
    }
    SettingsRow withRules(unsigned rowRules) const {
        SettingsRow row = *this;
        row.rules = rowRules;
        return row;
    }

    bool isEditable() const { return isEditableKind(kind); }
    bool has(RowRule rule) const { return (rules & rule) != 0; }
    const char* warningName() const { return name != nullptr ? name : label; }
    // The unit a warning gives the range in: what a whole number counts, or the unit the label shows.
    std::string unitName() const { return countedUnit != nullptr ? countedUnit : labelUnit(label); }

    double shownValue(const Target& target) const { return unit.toShown(field.number(target)); }
    void storeShown(Target& target, double shown) const { field.setNumber(target, unit.toStored(shown)); }
    // The text of the row's cell; empty for a header.
    std::string cellText(const Target& target) const {
        if (kind == RowKind::kHeader) return std::string();
        if (kind == RowKind::kText) return field.text(target);
        return formatRowValue(format, shownValue(target), choices);
    }

  private:
    static SettingsRow valued(const char* label, const char* tooltip, RowKind kind, RowFormat format,
                              RowField<Target> field, const ValueRange& range) {
        SettingsRow row;
        row.label = label;
        row.tooltip = tooltip;
        row.kind = kind;
        row.format = format;
        row.field = std::move(field);
        row.range = range;
        return row;
    }
};
