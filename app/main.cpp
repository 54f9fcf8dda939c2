// The program's entry: the application object, the main dialog, and the
// message loop until the dialog is closed.
#include "application.h"
#include "main_form.h"
#include "main_icon.h"
#include "os.h"

#include <cstdio>

int main() {
    TApplication application(CreatePlatformBackend(),
                             TitleFromFileName(os::ExecutableFileName(), os::DirectorySeparator()));
    try {
        Application->Icon.Xpm = MainIconPicture();
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const PlatformUnavailable& unavailable) {
        // Without a display there is no box to show anything in.
        std::fprintf(stderr, "vantrel: %s\n", unavailable.what());
        return 1;
    } catch (const std::exception& exception) {
        // The layer's Exception and anything else that escapes are shown in
        // the error box rather than ending the program without a word.
        Application->ShowException(exception);
    }
    return 0;
}
