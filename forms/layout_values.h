// A designed property's value read as the type the property has: what the
// components use to apply their properties. A value of another kind, or out
// of range, raises Exception naming the property and its line.
#pragma once

#include "layout.h"

#include <string>
#include <vector>

int IntegerValue(const LayoutProperty& property);
std::string StringValue(const LayoutProperty& property);
bool BooleanValue(const LayoutProperty& property);
// One of the identifiers in choices; gives its index.
int ChoiceValue(const LayoutProperty& property, const std::vector<std::string>& choices);
