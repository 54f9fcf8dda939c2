// The main dialog on the headless backend, which keeps what each label showed
// when its form was put on the screen: the first picture of the dialog shows
// the state read from a terrain file beside this test program. What the
// dialog does on every backend is the backend suites' (backend/dialog_test.cpp).
#include "main_form.h"

#include "application.h"
#include "null_backend.h"
#include "os.h"
#include "target_file.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(MainFormTest, ItsFirstPictureShowsTheStateReadFromTheFile) {
    const fs::path terrain = PathFromUtf8(ResolveTargetPath().TargetPath);
    struct Case {
        const char* what;
        const PatchTable* table; // nullptr: no terrain file
        std::string status;
    };
    const Case cases[] = {{"default data", &DefaultData, "Currently Installed - Default Orlestan"},
                          {"new data", &NewData, "Currently Installed - NEW Orlestan"},
                          {"no terrain file", nullptr,
                           std::string("No terrains") + os::DirectorySeparator() +
                               "qtv7eur.lcf beside this program"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(terrain.parent_path());
        if (c.table != nullptr) {
            MakeTerrainFile(terrain, *c.table, kTerrainFileSize, 21);
        }
        auto backend = std::make_unique<NullBackend>();
        NullBackend& null = *backend;
        TApplication application(std::move(backend), "Vantrel");
        application.CreateForm(Form1);
        Form1->Show();
        EXPECT_EQ(null.PaintedCaptions, std::vector<std::string>{c.status});
    }
    fs::remove_all(terrain.parent_path());
}
