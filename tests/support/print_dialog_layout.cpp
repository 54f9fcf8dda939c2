// print_dialog_layout: the main dialog's designed places, for the tests that
// work the real program from a shell, one line each: "FORM 0 0 WIDTH HEIGHT"
// for its client area, then "NAME LEFT TOP WIDTH HEIGHT" for each control.
#include "dialog_layout.h"

#include <cstdio>

int main() {
    const DialogLayout& layout = MainDialogLayout();
    std::printf("%s 0 0 %d %d\n", layout.Name.c_str(), layout.ClientWidth, layout.ClientHeight);
    for (const DesignedControl& control : layout.Controls) {
        const DesignedPlace& place = control.Place;
        std::printf("%s %d %d %d %d\n", control.Name.c_str(), place.Left, place.Top, place.Width,
                    place.Height);
    }
    return 0;
}
