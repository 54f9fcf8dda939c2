// The main dialog on the headless backend: its designed layout, and the
// state it shows, read from a terrain file beside this test program.
#include "main_form.h"

#include "application.h"
#include "null_backend.h"
#include "os.h"
#include "target_file.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultStatus = "Currently Installed - Default Orlestan";
constexpr const char* kNewStatus = "Currently Installed - NEW Orlestan";

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest() : terrain(PathFromUtf8(ResolveTargetPath().TargetPath)) {
        fs::remove_all(terrain.parent_path());
        auto backend = std::make_unique<NullBackend>();
        null = backend.get();
        application = std::make_unique<TApplication>(std::move(backend), "Vantrel");
    }
    ~MainFormTest() override {
        application.reset();
        fs::remove_all(terrain.parent_path());
    }

    Bytes InstallTerrain(const PatchTable& table) {
        return MakeTerrainFile(terrain, table, kTerrainFileSize, 21);
    }

    // The form's controls in creation order: Label1, Button1, Button2, Button3.
    NullControl& Control(int index) { return *null->Forms.at(0)->Controls.at(index); }

    void ExpectState(bool installed) {
        EXPECT_EQ(Control(1).Design.Enabled, installed);
        EXPECT_EQ(Control(2).Design.Enabled, !installed);
        EXPECT_EQ(Control(0).Design.Caption, installed ? kNewStatus : kDefaultStatus);
    }

    fs::path terrain;
    NullBackend* null;
    std::unique_ptr<TApplication> application;
};

} // namespace

TEST_F(MainFormTest, IsBuiltAsDesigned) {
    application->CreateForm(Form1);
    const FormDesign& form = null->Forms.at(0)->Design;
    EXPECT_EQ(form.Caption, "Vantrel");
    EXPECT_EQ(form.ClientWidth, 304);
    EXPECT_EQ(form.ClientHeight, 128);
    EXPECT_TRUE(form.DialogFrame);
    EXPECT_TRUE(form.CenterOnScreen);
    EXPECT_EQ(form.Font.Name, "MS Sans Serif");
    EXPECT_EQ(form.Font.Height, -11);

    struct Expected {
        const char* caption;
        int left, top, width, height;
        bool isButton;
    };
    const Expected controls[] = {
        {"Label1", 8, 72, 289, 17, false},
        {"Restore default original data for Orlestan area", 8, 8, 289, 25, true},
        {"Install new data for Orlestan area", 8, 40, 289, 25, true},
        {"Close", 96, 96, 97, 25, true},
    };
    ASSERT_EQ(null->Forms[0]->Controls.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const ControlDesign& design = Control(i).Design;
        SCOPED_TRACE(controls[i].caption);
        EXPECT_EQ(design.Caption, controls[i].caption);
        EXPECT_EQ(design.Left, controls[i].left);
        EXPECT_EQ(design.Top, controls[i].top);
        EXPECT_EQ(design.Width, controls[i].width);
        EXPECT_EQ(design.Height, controls[i].height);
        EXPECT_EQ(Control(i).IsButton, controls[i].isButton);
    }
    // AutoSize = False: the label keeps the designed size asserted above.
    EXPECT_EQ(Control(0).Design.Alignment, TextAlignment::Center);
}

TEST_F(MainFormTest, ShowsTheStateReadFromTheFileBeforeItAppears) {
    struct Case {
        const char* what;
        const PatchTable* table; // nullptr: no terrain file
        bool installed;
    };
    const Case cases[] = {{"default data", &DefaultData, false},
                          {"new data", &NewData, true},
                          {"no terrain file", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(terrain.parent_path());
        if (c.table != nullptr) {
            InstallTerrain(*c.table);
        }
        application->CreateForm(Form1);
        Form1->Show();
        ExpectState(c.installed);
        EXPECT_EQ(null->PaintedCaptions.back(), c.installed ? kNewStatus : kDefaultStatus);
        delete Form1;
    }
}

TEST_F(MainFormTest, EachClickSwitchesTheFileAndShowsWhatWasRead) {
    const Bytes original = InstallTerrain(DefaultData);
    application->CreateForm(Form1);
    null->UserActions = {
        [&] { ExpectState(false); },
        [&] { Control(2).Clicked(); },
        [&] {
            ExpectState(true);
            EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
        },
        [&] { Control(1).Clicked(); },
        [&] {
            ExpectState(false);
            EXPECT_EQ(ReadFileBytes(terrain), original);
        },
        [&] { Control(3).Clicked(); },
        [] { FAIL() << "Close did not end the loop"; },
    };
    application->Run();
    EXPECT_FALSE(Form1->Visible());
}

TEST_F(MainFormTest, ComingBackToTheDialogShowsTheFileAsItIsNow) {
    InstallTerrain(DefaultData);
    application->CreateForm(Form1);
    Form1->Show();
    // Switched by another program while the user was in another window.
    InstallTerrain(NewData);
    null->Forms.at(0)->Activated();
    ExpectState(true);
}

TEST_F(MainFormTest, InputQueuedWhileASwitchRunsMakesNoSecondSwitch) {
    struct Case {
        const char* what;
        const PatchTable* before;
        int clicked, queued; // controls, by their place in creation order
        const PatchTable* after;
    };
    const Case cases[] = {
        {"Install, then Restore", &DefaultData, 2, 1, &NewData},
        {"Restore, then Install", &NewData, 1, 2, &DefaultData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallTerrain(*c.before);
        application->CreateForm(Form1);
        Form1->Show();
        // The window system holds the second click while the first one's switch runs.
        null->QueuedInput = {[&] { Control(c.queued).Clicked(); }};
        Control(c.clicked).Clicked();
        null->RunMessageLoop(); // handles what is still queued
        EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), *c.after));
        ExpectState(c.after == &NewData);
        delete Form1;
    }
}

TEST_F(MainFormTest, AFailedWriteKeepsTheStateAndShowsNothing) {
    // Too short to patch: the click writes nothing.
    const Bytes bytes = MakeTerrainFile(terrain, DefaultData, kShortestPatchableSize - 1, 4);

    application->CreateForm(Form1);
    Form1->Show();
    Control(2).Clicked();
    ExpectState(false);
    EXPECT_EQ(ReadFileBytes(terrain), bytes);
    EXPECT_TRUE(null->ErrorBoxes.empty());
}
