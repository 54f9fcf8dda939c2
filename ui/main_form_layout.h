// The designed layout of the main dialog, built into the program from
// main_form.layout.
#pragma once

#include <string_view>

extern const std::string_view MainFormLayout;
