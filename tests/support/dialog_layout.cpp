/*
 * Turns the main form's layout text into plain numbers that tests can compare with.
 * MainDialogLayout parses it on the first call and returns the same object from then on, and Place
 * searches that object's controls by name.
 */
#include "dialog_layout.h"

#include "layout.h"
#include "layout_values.h"
#include "main_form_layout.h"

#include <gtest/gtest.h>

namespace {

DialogLayout ReadDialogLayout() {
    const LayoutObject form = ParseLayout(MainFormLayout);
    DialogLayout layout;
    layout.Name = form.Name;
    for (const LayoutProperty& property : form.Properties) {
        if (property.Name == "ClientWidth") {
            layout.ClientWidth = IntegerValue(property);
        } else if (property.Name == "ClientHeight") {
            layout.ClientHeight = IntegerValue(property);
        }
    }
    for (const LayoutObject& object : form.Children) {
        DesignedControl control{object.Name, {}};
        for (const LayoutProperty& property : object.Properties) {
            // Picks the field this property fills; other properties give null and are skipped. An
            // edge the layout doesn't state stays 0.
            int* edge = property.Name == "Left"     ? &control.Place.Left
                        : property.Name == "Top"    ? &control.Place.Top
                        : property.Name == "Width"  ? &control.Place.Width
                        : property.Name == "Height" ? &control.Place.Height
                                                    : nullptr;
            if (edge != nullptr) {
                *edge = IntegerValue(property);
            }
        }
        layout.Controls.push_back(control);
    }
    return layout;
}

} // namespace

DesignedPlace DialogLayout::Place(std::string_view name) const {
    for (const DesignedControl& control : Controls) {
        if (control.Name == name) {
            return control.Place;
        }
    }
    // Not fatal: the caller carries on with an all-zero place, and the test is already marked
    // failed.
    ADD_FAILURE() << "the dialog's layout has no " << name;
    return {};
}

const DialogLayout& MainDialogLayout() {
    static const DialogLayout layout = ReadDialogLayout();
    return layout;
}
