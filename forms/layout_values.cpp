/*
 * Turns a parsed property's value into the C++ type its user wants, or raises the layout error
 * with the property's line and what it takes. There are no conversions between kinds: a quoted '5'
 * is not an integer.
 */
#include "layout_values.h"

#include <algorithm>
#include <limits>

namespace {

[[noreturn]] void WrongValue(const LayoutProperty& property, const std::string& expected) {
    LayoutError(property.Line, property.Name + " takes " + expected);
}

} // namespace

int IntegerValue(const LayoutProperty& property) {
    const LayoutValue& value = property.Value;
    // The range is tested before the cast, so 2147483648 is refused instead of wrapping.
    if (value.ValueKind != LayoutValue::Kind::Integer ||
        value.Integer < std::numeric_limits<int>::min() ||
        value.Integer > std::numeric_limits<int>::max()) {
        WrongValue(property, "an integer");
    }
    return static_cast<int>(value.Integer);
}

std::string StringValue(const LayoutProperty& property) {
    if (property.Value.ValueKind != LayoutValue::Kind::String) {
        WrongValue(property, "a string");
    }
    return property.Value.Text;
}

bool BooleanValue(const LayoutProperty& property) {
    // The order matters: False is choice 0 and True is choice 1.
    return ChoiceValue(property, {"False", "True"}) == 1;
}

int ChoiceValue(const LayoutProperty& property, const std::vector<std::string>& choices) {
    if (property.Value.ValueKind == LayoutValue::Kind::Identifier) {
        // The match is exact, case included.
        const auto found = std::ranges::find(choices, property.Value.Text);
        if (found != choices.end()) {
            return static_cast<int>(found - choices.begin());
        }
    }
    // Also reached by values that are not identifiers, so a quoted 'True' is refused.
    std::string expected = "one of";
    for (const std::string& choice : choices) {
        expected += " " + choice;
    }
    WrongValue(property, expected);
}
