// The main dialog on every backend, as the program runs it: its window and
// controls as its layout designs them, and the user's clicks, keys and
// closing, each read back from a terrain file beside this test program.
#include "main_form.h"

#include "application.h"
#include "backend_driver.h"
#include "cannot_write.h"
#include "dialog_layout.h"
#include "file_states.h"
#include "held_syncs.h"
#include "main_icon.h"
#include "os.h"
#include "target_file.h"
#include "target_status.h"
#include "terrain_maker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultStatus = "Currently Installed - Default Orlestan";
constexpr const char* kNewStatus = "Currently Installed - NEW Orlestan";
constexpr const char* kUnreadableStatus = "Terrain file in use or unreadable";
constexpr const char* kUnrecognisedStatus = "Terrain file not recognised";
constexpr const char* kStalledStatus = "Switching - the drive does not answer";
// With this system's separator, as the user would type the name.
std::string NoFileStatus() {
    return std::string("No terrains") + os::DirectorySeparator() +
           "qtv7eur.lcf beside this program";
}

// The program's name as it ships, as the user would see it in the folder.
std::string OneFolderTooDeepStatus() {
    return std::string("Move ") + (os::DirectorySeparator() == '\\' ? "Vantrel.exe" : "vantrel") +
           " up into the folder that holds terrains";
}

// What the dialog shows of each state: the status, and which switch it offers.
struct Shown {
    std::string status;
    bool restore;
    bool install;
};

Shown ShownFor(TargetState state) {
    switch (state) {
    case TargetState::Default:
        return {kDefaultStatus, false, true};
    case TargetState::New:
        return {kNewStatus, true, false};
    case TargetState::Mixed:
        return {"Switch interrupted - choose a data set", true, true};
    case TargetState::NoFile:
        return {NoFileStatus(), false, false};
    case TargetState::OneFolderTooDeep:
        return {OneFolderTooDeepStatus(), false, false};
    case TargetState::FolderUnknown:
        return {"Cannot tell this program's folder", false, false};
    case TargetState::LinkedOut:
        return {"Terrain file links out of this program's folder", false, false};
    case TargetState::Unreadable:
        return {kUnreadableStatus, false, false};
    case TargetState::NotAnswering:
        return {"Terrain file's drive does not answer", false, false};
    case TargetState::Unrecognised:
        break;
    }
    return {kUnrecognisedStatus, false, false};
}

// Where no switch can write: the data set, and the cause as what to do.
std::string BlockedStatus(const PatchTable& table, SwitchBlock block) {
    const std::string dataSet = &table == &NewData ? "NEW installed" : "Default installed";
    switch (block) {
    case SwitchBlock::InUse:
        return dataSet + " - close the host to switch";
    case SwitchBlock::ReadOnly:
        return dataSet + " - the file is read-only";
    case SwitchBlock::NeedsAdministrator:
        return dataSet + " - run as administrator to switch";
    case SwitchBlock::NeedsOwner:
        return dataSet + " - run as the file's owner to switch";
    case SwitchBlock::UnsupportedDrive:
        return dataSet + " - cannot switch on this drive";
    case SwitchBlock::None:
        break;
    }
    return dataSet + " - the switch was not made";
}

// The controls in tab order: the label takes no focus, so it comes first.
constexpr int kStatus = 0, kRestore = 1, kInstall = 2, kClose = 3;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        terrain = PathFromUtf8(ResolveTargetPath().TargetPath);
        fs::remove_all(terrain.parent_path());
        try {
            driver = CreateBackendDriver();
            StartApplication();
        } catch (const std::exception& error) {
            FAIL() << "the backend cannot start: " << error.what();
        }
    }
    void TearDown() override {
        application.reset();
        fs::remove_all(terrain.parent_path());
    }

    // A program runs its message loop once, so each run takes a new one,
    // with the program's icon, as the entry gives it.
    void StartApplication() {
        application.reset();
        application = std::make_unique<TApplication>(driver->MakeBackend(), "Vantrel");
        application->Icon.Xpm = MainIconPicture();
        application->Initialize();
    }

    Bytes InstallTerrain(const PatchTable& table) {
        return MakeTerrainFile(terrain, table, kTerrainFileSize, 33);
    }

    // The user turns to another window of the desktop, which becomes the
    // active one; none when it does not show.
    std::unique_ptr<FormPeer> TurnToAnotherWindow() {
        FormDesign design;
        design.Caption = "Another window";
        design.ClientWidth = 120;
        design.ClientHeight = 40;
        auto other = application->Platform().CreateForm(design, {});
        other->Show();
        driver->Settle();
        const WindowHandle otherWindow = driver->FindShown(design.Caption);
        if (otherWindow == nullptr) {
            return nullptr;
        }
        driver->Activate(otherWindow);
        driver->Settle();
        return other;
    }

    // Shows the dialog as the program does; its window, once the screen shows it.
    WindowHandle OpenDialog() {
        application->CreateForm(Form1);
        Form1->Show();
        driver->Settle();
        window = driver->FindShown("Vantrel");
        EXPECT_NE(window, nullptr) << "the dialog is not on the screen";
        return window;
    }

    void ExpectState(bool installed) {
        ExpectShown(ShownFor(installed ? TargetState::New : TargetState::Default));
    }

    void ExpectShown(const Shown& shown) {
        const std::vector<ControlSeen> controls = driver->Controls(window);
        ASSERT_EQ(controls.size(), 4u);
        EXPECT_EQ(controls[kRestore].Enabled, shown.restore);
        EXPECT_EQ(controls[kInstall].Enabled, shown.install);
        EXPECT_EQ(controls[kStatus].Caption, shown.status);
    }

    // The status fits in full within the label's width.
    void ExpectStatusFits(const std::string& status) {
        if (!driver->Lacks(Ability::Text).empty()) {
            return;
        }
        const CaptionExtent extent = driver->Extent(window, kStatus);
        EXPECT_GT(extent.Text, 0);
        EXPECT_LE(extent.Text, extent.Room) << "the status is cut off: " << status;
        std::printf("%s: %d of %d pixels\n", status.c_str(), extent.Text, extent.Room);
    }

    // The keys start on the first switch offered in tab order, and where
    // the dialog offers none, on Close.
    void ExpectFocusFor(const Shown& shown) {
        if (!driver->Lacks(Ability::Keyboard).empty()) {
            return;
        }
        const int focused = shown.restore ? kRestore : shown.install ? kInstall : kClose;
        EXPECT_EQ(driver->Focus(window), focused);
    }

    std::string Status() { return driver->Controls(window).at(kStatus).Caption; }

    // Lets the backend handle what comes, the switch's end posted from its
    // thread among it, until done holds; false when it does not in time.
    bool SettleUntil(const std::function<bool()>& done,
                     std::chrono::seconds bound = std::chrono::seconds(20)) {
        const auto giveUp = std::chrono::steady_clock::now() + bound;
        for (;;) {
            driver->Settle();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > giveUp) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Lets the backend handle the clicks and keys given so far, and the end
    // of the switch they may have started, which runs on a thread of its own.
    void LetTheSwitchEnd() {
        EXPECT_TRUE(SettleUntil([] { return !Form1->Switching(); })) << "the switch did not end";
    }

    // Clicks Install, and waits until its switch waits in its first sync:
    // every row written but the probe's. False when it does not get there.
    bool StartAStalledSwitch(const HeldSyncs& held) {
        driver->Click(window, kInstall);
        return SettleUntil([&held] { return held.Waiting() > 0; });
    }

    fs::path terrain;
    std::unique_ptr<BackendDriver> driver;
    std::unique_ptr<TApplication> application;
    WindowHandle window = nullptr;
};

} // namespace

TEST_F(DialogTest, ItIsBuiltAsItsLayoutDesignsItAndShowsTheFilesStateFromTheStart) {
    const DialogLayout& layout = MainDialogLayout();
    struct Case {
        const char* what;
        const PatchTable* table; // nullptr: no terrain file
        TargetState state;
    };
    const Case cases[] = {{"default data", &DefaultData, TargetState::Default},
                          {"new data", &NewData, TargetState::New},
                          {"no terrain file", nullptr, TargetState::NoFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(terrain.parent_path());
        if (c.table != nullptr) {
            InstallTerrain(*c.table);
        }
        application->CreateForm(Form1);
        driver->Settle();
        EXPECT_EQ(driver->FindShown("Vantrel"), nullptr) << "a window was shown before OnShow ran";
        Form1->Show();
        driver->Settle();
        window = driver->FindShown("Vantrel");
        ASSERT_NE(window, nullptr);

        const FrameSeen frame = driver->Frame(window);
        EXPECT_EQ(frame.ClientWidth, layout.ClientWidth);
        EXPECT_EQ(frame.ClientHeight, layout.ClientHeight);
        EXPECT_FALSE(frame.Resizable);
        EXPECT_TRUE(frame.CloseBox);
        EXPECT_FALSE(frame.MinimiseBox);
        EXPECT_FALSE(frame.MaximiseBox);
        EXPECT_TRUE(frame.DialogWindow);

        struct Expected {
            const char* name;
            ControlKind kind;
            const char* caption;
            bool enabled;
        };
        const Shown shown = ShownFor(c.state);
        const Expected expected[] = {
            {"Label1", ControlKind::Label, shown.status.c_str(), true},
            {"Button1", ControlKind::Button, "Restore default original data for Orlestan area",
             shown.restore},
            {"Button2", ControlKind::Button, "Install new data for Orlestan area", shown.install},
            {"Button3", ControlKind::Button, "Close", true},
        };
        const std::vector<ControlSeen> controls = driver->Controls(window);
        ASSERT_EQ(controls.size(), std::size(expected));
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Expected& e = expected[i];
            const ControlSeen& seen = controls[i];
            const DesignedPlace place = layout.Place(e.name);
            SCOPED_TRACE(e.caption);
            EXPECT_EQ(seen.Caption, e.caption);
            EXPECT_EQ(seen.Kind, e.kind) << "a default button, or no plain control";
            EXPECT_EQ(seen.Left, place.Left);
            EXPECT_EQ(seen.Top, place.Top);
            EXPECT_EQ(seen.Width, place.Width);
            EXPECT_EQ(seen.Height, place.Height);
            EXPECT_EQ(seen.Enabled, e.enabled);
            EXPECT_TRUE(driver->ShowsFont(seen, {"MS Sans Serif", -11}))
                << seen.Font.Name << " at " << seen.Font.Height;
        }
        EXPECT_EQ(controls[kStatus].Alignment, TextAlignment::Center)
            << "the status is not centred across";

        delete Form1;
        driver->Settle();
        EXPECT_EQ(driver->FindShown("Vantrel"), nullptr) << "deleting the form left its window";
    }
}

TEST_F(DialogTest, ItIsCentredOnTheScreen) {
    SKIP_UNLESS_ABLE(*driver, Ability::Screen);
    InstallTerrain(DefaultData);
    ASSERT_NE(OpenDialog(), nullptr);
    const ScreenArea work = driver->WorkArea();
    const ScreenArea frame = driver->Placement(window);
    EXPECT_NEAR(2 * frame.Left + frame.Width, 2 * work.Left + work.Width, 1);
    EXPECT_NEAR(2 * frame.Top + frame.Height, 2 * work.Top + work.Height, 1);
}

TEST_F(DialogTest, ClicksSwitchTheFileAndOnlyAnEnabledButtonActs) {
    const Bytes original = InstallTerrain(DefaultData);
    ASSERT_NE(OpenDialog(), nullptr);

    driver->Click(window, kInstall);
    LetTheSwitchEnd();
    EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
    ExpectState(true);

    driver->Click(window, kInstall); // disabled now
    LetTheSwitchEnd();
    EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
    ExpectState(true);

    driver->Click(window, kRestore);
    LetTheSwitchEnd();
    EXPECT_EQ(ReadFileBytes(terrain), original);
    ExpectState(false);
}

TEST_F(DialogTest, TabAndSpaceSwitchTheFileAndEnterAndEscapeDoNothing) {
    SKIP_UNLESS_ABLE(*driver, Ability::Keyboard);
    const Bytes original = InstallTerrain(DefaultData);
    ASSERT_NE(OpenDialog(), nullptr);
    EXPECT_EQ(driver->Focus(window), kInstall)
        << "the keyboard does not start on the first enabled button";

    struct Step {
        const char* what;
        Key key;
        bool shift;
        int focused;
    };
    // Restore is disabled and the label takes no focus, so both are passed over.
    const Step steps[] = {
        {"Tab", Key::Tab, false, kClose},
        {"Tab", Key::Tab, false, kInstall},
        {"Shift+Tab", Key::Tab, true, kClose},
        {"Shift+Tab", Key::Tab, true, kInstall},
        {"Enter", Key::Enter, false, kInstall},
        {"Escape", Key::Escape, false, kInstall},
        {"the keypad's Enter", Key::KeypadEnter, false, kInstall},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        driver->Press(window, step.key, step.shift);
        driver->Settle();
        EXPECT_EQ(driver->Focus(window), step.focused);
    }
    EXPECT_EQ(ReadFileBytes(terrain), original) << "Enter or Escape clicked a button";
    EXPECT_TRUE(Form1->Visible()) << "Escape closed the dialog";
    EXPECT_EQ(driver->FindShown("Vantrel"), window);

    driver->Press(window, Key::Space);
    LetTheSwitchEnd();
    EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
    ExpectState(true);
    EXPECT_EQ(driver->Focus(window), kClose) << "the focus stayed on the button that was disabled";

    driver->Press(window, Key::Tab, true);
    driver->Settle();
    EXPECT_EQ(driver->Focus(window), kRestore);
    driver->Press(window, Key::Space);
    LetTheSwitchEnd();
    EXPECT_EQ(ReadFileBytes(terrain), original);
    ExpectState(false);
    EXPECT_EQ(driver->Focus(window), kClose);

    // A click gives its button the focus, which it hands on once its switch
    // has disabled it.
    driver->Click(window, kInstall);
    LetTheSwitchEnd();
    EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
    EXPECT_EQ(driver->Focus(window), kClose);
    driver->Click(window, kRestore);
    LetTheSwitchEnd();
    EXPECT_EQ(ReadFileBytes(terrain), original);
    // Install was still disabled when Restore was: Close is next.
    EXPECT_EQ(driver->Focus(window), kClose);
}

TEST_F(DialogTest, TheCloseButtonAndTheCloseBoxEndTheProgram) {
    InstallTerrain(DefaultData);
    struct Case {
        const char* what;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Close button", [this] { driver->Click(window, kClose); }},
        {"close box", [this] { driver->RequestClose(window); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartApplication();
        ASSERT_NE(OpenDialog(), nullptr);
        driver->WhenInLoop(c.close);
        EXPECT_TRUE(driver->RunBounded([&] { application->Run(); }, 10.0))
            << "the message loop did not end";
        EXPECT_FALSE(Form1->Visible());
        driver->Settle();
        EXPECT_EQ(driver->FindShown("Vantrel"), nullptr);
    }
}

TEST_F(DialogTest, InputQueuedWhileASwitchRunsMakesNoSecondSwitch) {
    struct Case {
        const char* what;
        const PatchTable* before;
        int clicked, queued;
        const PatchTable* after;
    };
    const Case cases[] = {
        {"Install, then Restore", &DefaultData, kInstall, kRestore, &NewData},
        {"Restore, then Install", &NewData, kRestore, kInstall, &DefaultData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallTerrain(*c.before);
        ASSERT_NE(OpenDialog(), nullptr);
        // The window system holds the second click while the first one's
        // switch runs: both are given before the loop handles either.
        driver->Click(window, c.clicked);
        driver->Click(window, c.queued);
        LetTheSwitchEnd();
        EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), *c.after));
        ExpectState(c.after == &NewData);
        delete Form1;
        driver->Settle();
    }
}

TEST_F(DialogTest, ComingBackToTheDialogShowsTheFileAsItIsNow) {
    InstallTerrain(DefaultData);
    ASSERT_NE(OpenDialog(), nullptr);
    // The user turns to another window, and meanwhile another program
    // switches the file.
    const std::unique_ptr<FormPeer> other = TurnToAnotherWindow();
    ASSERT_NE(other, nullptr);
    InstallTerrain(NewData);

    driver->Activate(window);
    driver->Settle();
    ExpectState(true);
}

// Each state the file can be in, from the dialog's first showing: the status
// names it, in full within the status's width, only a switch that the file
// allows is offered, and where none is, the keys start on Close. A test of
// its own for each, as a backend that starts programs slowly would take long
// over them all.
class DialogFileStateTest : public DialogTest, public ::testing::WithParamInterface<FileState> {};

TEST_P(DialogFileStateTest, TheStatusTellsWhatTheFileHoldsAndOffersOnlyWhatItAllows) {
    const FileState& row = GetParam();
    const std::shared_ptr<void> held = row.make(terrain);
    ASSERT_NE(OpenDialog(), nullptr);
    const Shown shown = ShownFor(row.state);
    ExpectShown(shown);
    ExpectFocusFor(shown);
    ExpectStatusFits(shown.status);
}

INSTANTIATE_TEST_SUITE_P(EachFileState, DialogFileStateTest, ::testing::ValuesIn(FileStates()),
                         [](const ::testing::TestParamInfo<FileState>& info) {
                             return FileStateTestName(info.param);
                         });

// A file that another program keeps from reading, as during its switch or
// while a file server's client caches it, is shown so within about a second
// (the dialog does not wait for it), and read again when the user comes
// back to the dialog.
TEST_F(DialogTest, AFileKeptFromReadingIsReadAgainWhenTheUserComesBack) {
    InstallTerrain(NewData);
    auto kept = std::make_unique<KeptFromReading>(terrain);
    ASSERT_EQ(kept->Problem(), "");
    ASSERT_NE(OpenDialog(), nullptr);
    ExpectShown(ShownFor(TargetState::Unreadable));
    ExpectFocusFor(ShownFor(TargetState::Unreadable));

    const std::unique_ptr<FormPeer> other = TurnToAnotherWindow();
    ASSERT_NE(other, nullptr);
    kept.reset();

    driver->Activate(window);
    driver->Settle();
    ExpectShown(ShownFor(TargetState::New));
}

// Coming back to the dialog where the file now allows another switch than
// before, the keys start over where they start as it opens: on the first
// switch offered, not left on Close. Where the switches offered are the
// same, the keys stay where the user left them.
TEST_F(DialogTest, ComingBackToAnotherStatePutsTheKeysWhereTheyStart) {
    SKIP_UNLESS_ABLE(*driver, Ability::Keyboard);
    const auto makeMixed = [this] {
        for (const FileState& row : FileStates()) {
            if (row.state == TargetState::Mixed) {
                fs::remove(terrain);
                row.make(terrain);
                return;
            }
        }
    };
    struct Case {
        const char* what;
        bool keptAsItOpens; // from reading, until the user is away
        std::function<void()> meanwhile;
        TargetState after;
        int focused;
    };
    const Case cases[] = {
        {"the holder lets go", true, [] {}, TargetState::Default, kInstall},
        {"the holder lets go of an interrupted switch", true, makeMixed, TargetState::Mixed,
         kRestore},
        {"the default data, the keys moved to Close", false,
         [this] { InstallTerrain(DefaultData); }, TargetState::Default, kClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallTerrain(DefaultData);
        auto kept = c.keptAsItOpens ? std::make_unique<KeptFromReading>(terrain) : nullptr;
        ASSERT_TRUE(kept == nullptr || kept->Problem().empty()) << kept->Problem();
        StartApplication();
        ASSERT_NE(OpenDialog(), nullptr);
        if (!c.keptAsItOpens) {
            driver->Press(window, Key::Tab);
            driver->Settle();
        }
        ASSERT_EQ(driver->Focus(window), kClose);

        const std::unique_ptr<FormPeer> other = TurnToAnotherWindow();
        ASSERT_NE(other, nullptr);
        kept.reset();
        c.meanwhile();
        driver->Activate(window);
        driver->Settle();
        ExpectShown(ShownFor(c.after));
        EXPECT_EQ(driver->Focus(window), c.focused);
        delete Form1;
        driver->Settle();
    }
}

// A click that writes nothing, the file having changed since it was read,
// shows no box: the status shows what the file holds after it.
TEST_F(DialogTest, AFailedWriteShowsNothingAndTheStatusShowsTheFileAfterIt) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<void>()> change;
        TargetState after;
    };
    const Case cases[] = {
        {"cut short",
         [this] {
             MakeTerrainFile(terrain, DefaultData, kShortestPatchableSize - 1, 4);
             return std::shared_ptr<void>();
         },
         TargetState::Unrecognised},
        {"kept from reading and writing",
         [this]() -> std::shared_ptr<void> { return std::make_shared<KeptFromReading>(terrain); },
         TargetState::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallTerrain(DefaultData);
        StartApplication();
        ASSERT_NE(OpenDialog(), nullptr);
        ExpectState(false);
        const std::shared_ptr<void> changed = c.change();
        // A file kept from reading is not read here either.
        const bool readable = c.after != TargetState::Unreadable;
        const Bytes bytes = readable ? ReadFileBytes(terrain) : Bytes();

        const ErrorBoxSeen seen = driver->SeeErrorBox([&] {
            driver->Click(window, kInstall);
            LetTheSwitchEnd();
        });
        EXPECT_FALSE(seen.Shown) << "a box came up: " << seen.Text;
        ExpectShown(ShownFor(c.after));
        ExpectFocusFor(ShownFor(c.after));
        delete Form1;
        driver->Settle();
        if (readable) {
            EXPECT_EQ(ReadFileBytes(terrain), bytes);
        }
    }
}

// What a screen reader reads of each control, through the platform's own
// accessibility interface: the caption as its name, whether it is
// unavailable, and where the focus is, as the dialog's state and the
// keyboard change them.
TEST_F(DialogTest, AssistiveTechnologyReadsEachControlsCaptionStateAndFocus) {
    SKIP_UNLESS_ABLE(*driver, Ability::AssistiveTechnology);
    SKIP_UNLESS_ABLE(*driver, Ability::Keyboard);
    InstallTerrain(DefaultData);
    ASSERT_NE(OpenDialog(), nullptr);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool installed;
        int focused;
    };
    const Step steps[] = {
        {"as shown", [] {}, false, kInstall},
        {"Tab", [this] { driver->Press(window, Key::Tab); }, false, kClose},
        {"Shift+Tab", [this] { driver->Press(window, Key::Tab, true); }, false, kInstall},
        {"Space on Install", [this] { driver->Press(window, Key::Space); }, true, kClose},
        {"Shift+Tab", [this] { driver->Press(window, Key::Tab, true); }, true, kRestore},
    };
    const char* captions[] = {nullptr, "Restore default original data for Orlestan area",
                              "Install new data for Orlestan area", "Close"};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        LetTheSwitchEnd();
        const std::vector<AccessibleSeen> seen = driver->Accessible(window);
        ASSERT_EQ(seen.size(), 4u);
        captions[kStatus] = step.installed ? kNewStatus : kDefaultStatus;
        const bool enabled[] = {true, step.installed, !step.installed, true};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(captions[i]);
            EXPECT_EQ(seen[i].Name, captions[i]);
            EXPECT_EQ(seen[i].Unavailable, !enabled[i]);
            EXPECT_EQ(seen[i].Focused, i == step.focused);
        }
    }
}

// Each way this system keeps a switch out, from the dialog's first showing
// with either data set: the status names the data set and the cause, in
// full within its width, neither switch is offered, the keys start on
// Close, and a click on either button writes nothing. A way that cannot be
// made here skips, saying why.
class DialogCannotWriteTest : public DialogTest,
                              public ::testing::WithParamInterface<CannotWrite> {};

TEST_P(DialogCannotWriteTest, TheStatusSaysWhyNeitherSwitchIsOffered) {
    const CannotWrite& row = GetParam();
    for (const PatchTable* table : {&DefaultData, &NewData}) {
        SCOPED_TRACE(table == &NewData ? "the new data" : "the default data");
        fs::remove_all(terrain.parent_path());
        const CannotWriteMade made = row.make(terrain, *table);
        if (!made.Cannot.empty()) {
            GTEST_SKIP() << made.Cannot;
        }
        const Bytes before = ReadWhileKeptOut(terrain);
        ASSERT_NE(OpenDialog(), nullptr);
        const Shown shown{BlockedStatus(*table, row.block), false, false};
        ExpectShown(shown);
        ExpectFocusFor(shown);
        ExpectStatusFits(shown.status);
        driver->Click(window, kRestore);
        driver->Click(window, kInstall);
        LetTheSwitchEnd();
        ExpectShown(shown);
        EXPECT_EQ(ReadWhileKeptOut(terrain), before) << "written";
        delete Form1;
        driver->Settle();
    }
}

// What stands in the way arrives after the look, as a host started while
// the dialog was open: the click writes nothing, shows no box, and the
// status then names the cause the switch met, offering neither switch.
TEST_P(DialogCannotWriteTest, AClickThatMeetsItSaysWhy) {
    const CannotWrite& row = GetParam();
    InstallTerrain(DefaultData);
    ASSERT_NE(OpenDialog(), nullptr);
    ExpectState(false);
    const CannotWriteMade made = row.make(terrain, DefaultData);
    if (!made.Cannot.empty()) {
        GTEST_SKIP() << made.Cannot;
    }
    const Bytes before = ReadWhileKeptOut(terrain);
    const ErrorBoxSeen seen = driver->SeeErrorBox([&] {
        driver->Click(window, kInstall);
        LetTheSwitchEnd();
    });
    EXPECT_FALSE(seen.Shown) << "a box came up: " << seen.Text;
    const Shown shown{BlockedStatus(DefaultData, row.block), false, false};
    ExpectShown(shown);
    ExpectFocusFor(shown);
    EXPECT_EQ(ReadWhileKeptOut(terrain), before) << "written";
}

INSTANTIATE_TEST_SUITE_P(EachWay, DialogCannotWriteTest, ::testing::ValuesIn(CannotWriteCases()),
                         [](const ::testing::TestParamInfo<CannotWrite>& info) {
                             return CannotWriteTestName(info.param);
                         });

// Every status the program can show fits the label in full, also those that
// no case of this system's can bring about (a cause of the other system's,
// a file whose switch was interrupted, a switch that met no cause it knows),
// and that of a switch that waits for its drive.
TEST_F(DialogTest, EveryStatusFitsTheLabel) {
    SKIP_UNLESS_ABLE(*driver, Ability::Text);
    InstallTerrain(DefaultData);
    ASSERT_NE(OpenDialog(), nullptr);
    const TargetState states[] = {TargetState::Default,
                                  TargetState::New,
                                  TargetState::Mixed,
                                  TargetState::NoFile,
                                  TargetState::OneFolderTooDeep,
                                  TargetState::FolderUnknown,
                                  TargetState::LinkedOut,
                                  TargetState::Unreadable,
                                  TargetState::NotAnswering,
                                  TargetState::Unrecognised};
    const SwitchBlock blocks[] = {SwitchBlock::None,       SwitchBlock::InUse,
                                  SwitchBlock::ReadOnly,   SwitchBlock::NeedsAdministrator,
                                  SwitchBlock::NeedsOwner, SwitchBlock::UnsupportedDrive};
    std::set<std::string> captions;
    for (const TargetState state : states) {
        for (const SwitchBlock block : blocks) {
            const TargetLook look{state, block};
            captions.insert(StatusOf(look).Caption);
            captions.insert(StatusAfterSwitch(look, {WriteResult::CouldNotOpen, block}).Caption);
        }
    }
    captions.insert(StatusOfStalledSwitch().Caption);
    for (const std::string& caption : captions) {
        Form1->Label1->SetCaption(caption);
        driver->Settle();
        ExpectStatusFits(caption);
    }
}

// A switch whose drive stops answering part way, here in its first sync:
// the dialog goes on working, offers neither switch, and after about a
// second says what it waits for. Coming back to the dialog looks at
// nothing, as a look would read the file half switched. Once the drive
// answers, the switch completes and the status is read from the file.
TEST_F(DialogTest, WhileASwitchWaitsForItsDriveTheDialogWorksAndLooksAtNothing) {
    InstallTerrain(DefaultData);
    ASSERT_NE(OpenDialog(), nullptr);
    HeldSyncs held;
    ASSERT_TRUE(StartAStalledSwitch(held))
        << "the dialog did not come back while its switch waited";
    ASSERT_TRUE(SettleUntil([this] { return Status() == kStalledStatus; }))
        << "the status does not say that the switch waits: " << Status();
    ExpectShown({kStalledStatus, false, false});
    EXPECT_TRUE(driver->Controls(window).at(kClose).Enabled);

    const std::unique_ptr<FormPeer> other = TurnToAnotherWindow();
    ASSERT_NE(other, nullptr);
    driver->Activate(window);
    driver->Settle();
    ExpectShown({kStalledStatus, false, false});
    EXPECT_GT(held.Waiting(), 0);

    held.LetGo();
    LetTheSwitchEnd();
    EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
    ExpectState(true);
}

// The form's end waits for its switch: it never leaves one half way.
TEST_F(DialogTest, AFormDeletedWhileItsSwitchWaitsGoesOnceTheSwitchHasEnded) {
    InstallTerrain(DefaultData);
    ASSERT_NE(OpenDialog(), nullptr);
    HeldSyncs held;
    ASSERT_TRUE(StartAStalledSwitch(held))
        << "the dialog did not come back while its switch waited";
    // The drive answers only once the form is being deleted.
    std::atomic<bool> deleting = false;
    std::thread answer([&] {
        while (!deleting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        held.LetGo();
    });
    deleting = true;
    delete Form1;
    const Bytes after = ReadFileBytes(terrain);
    answer.join();
    EXPECT_TRUE(HoldsTable(after, NewData)) << "the form went before its switch had ended";
    driver->Settle();
    EXPECT_EQ(driver->FindShown("Vantrel"), nullptr);
}

// Closing the dialog while its switch waits takes it off the screen at
// once and ends the loop; the program then ends once the switch has, with
// the whole data set written.
TEST_F(DialogTest, ClosingWhileASwitchWaitsHidesTheDialogAtOnce) {
    struct Case {
        const char* what;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Close button", [this] { driver->Click(window, kClose); }},
        {"close box", [this] { driver->RequestClose(window); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallTerrain(DefaultData);
        StartApplication();
        ASSERT_NE(OpenDialog(), nullptr);
        HeldSyncs held;
        ASSERT_TRUE(StartAStalledSwitch(held))
            << "the dialog did not come back while its switch waited";
        driver->WhenInLoop(c.close);
        EXPECT_TRUE(driver->RunBounded([&] { application->Run(); }, 10.0))
            << "the message loop did not end";
        EXPECT_FALSE(Form1->Visible());
        driver->Settle();
        EXPECT_EQ(driver->FindShown("Vantrel"), nullptr);
        EXPECT_GT(held.Waiting(), 0) << "the switch was not waiting any more";
        held.LetGo();
        application.reset();
        EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
    }
}
