// The floor for start-up: an FLTK program that maps a window with the same
// four widgets as the dialog, in the same look (the gtk+ scheme on the face
// of Windows dialogs, which FLTK's gray ramp then spends memory on in any
// program), and does nothing else.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

int main() {
    Fl::scheme("gtk+");
    Fl::background(240, 240, 240);
    Fl_Window window(304, 128, "bare");
    Fl_Box label(8, 72, 289, 17, "Currently Installed - Default Orlestan");
    Fl_Button restore(8, 8, 289, 25, "Restore default original data for Orlestan area");
    Fl_Button install(8, 40, 289, 25, "Install new data for Orlestan area");
    Fl_Button close(96, 96, 97, 25, "Close");
    window.end();
    window.show();
    return Fl::run();
}
