// The main dialog's design as ui/main_form.layout gives it, read by the
// layout reader: the window size and the controls' places that the tests
// expect, so that no test holds a copy of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct DesignedPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

struct DesignedControl {
    std::string Name;
    DesignedPlace Place;
};

struct DialogLayout {
    std::string Name; // the form's
    int ClientWidth = 0;
    int ClientHeight = 0;
    std::vector<DesignedControl> Controls; // in the layout's order

    // The place of the control of that name; fails the running test when
    // the layout has none.
    DesignedPlace Place(std::string_view name) const;
};

// Read once, from the layout built into the dialog.
const DialogLayout& MainDialogLayout();
