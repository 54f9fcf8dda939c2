// The program's entry: what its system needs first (system_start.h), the
// application object, the main dialog, and the message loop until the dialog
// is closed.
#include "application.h"
#include "main_form.h"
#include "main_icon.h"
#include "os.h"
#include "system_start.h"
#include "target_status.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (const std::optional<int> exitCode = SystemStart(argc, argv)) {
        return *exitCode;
    }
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
        return exit_status::NotPrinted;
    } catch (const std::exception& exception) {
        // The layer's Exception and anything else that escapes are shown in
        // the error box rather than ending the program without a word.
        Application->ShowException(exception);
    }
    return exit_status::Success;
}
