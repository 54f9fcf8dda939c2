// The main dialog on the FLTK backend, in the virtual display: its window as
// the window manager sees it, its controls, and the user's clicks and keys
// arriving through the display, read back from a terrain file beside this
// test program.
#include "main_form.h"

#include "application.h"
#include "main_icon.h"
#include "target_file.h"
#include "terrain_maker.h"
#include "test_display.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <map>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultStatus = "Currently Installed - Default Orlestan";
constexpr const char* kNewStatus = "Currently Installed - NEW Orlestan";

constexpr long kOpaque = 0xFF000000L;
constexpr long kTransparent = -1; // any colour with no alpha

// _MOTIF_WM_HINTS, as Motif's MwmUtil.h lays it out.
constexpr long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr long kMwmFunctionAll = 1, kMwmFunctionResize = 2, kMwmFunctionMinimize = 8,
               kMwmFunctionMaximize = 16, kMwmFunctionClose = 32;
constexpr long kMwmDecorationAll = 1, kMwmDecorationResize = 4, kMwmDecorationMinimize = 32,
               kMwmDecorationMaximize = 64;
// XSizeHints flags.
constexpr long kMinimumSize = 1L << 4, kMaximumSize = 1L << 5;

// The controls' places in the dialog's layout, at 96 dpi, in the order the
// window holds them.
struct Place {
    int left, top, width, height;
};
constexpr Place kStatusPlace{8, 72, 289, 17};
constexpr Place kRestorePlace{8, 8, 289, 25};
constexpr Place kInstallPlace{8, 40, 289, 25};
constexpr Place kClosePlace{96, 96, 97, 25};

class FltkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string problem = UseTestDisplay();
        ASSERT_EQ(problem, "");
        terrain = PathFromUtf8(ResolveTargetPath().TargetPath);
        fs::remove_all(terrain.parent_path());
        StartApplication();
        user = std::make_unique<TestUser>();
    }
    void TearDown() override {
        user.reset();
        application.reset();
        fs::remove_all(terrain.parent_path());
    }

    // A program runs its message loop once, so each run takes a new one,
    // with the program's icon, as the entry gives it.
    void StartApplication() {
        application.reset();
        application = std::make_unique<TApplication>(CreatePlatformBackend(), "vantrel");
        application->Icon.Xpm = MainIconPicture();
        application->Initialize();
    }

    Bytes InstallTerrain(const PatchTable& table) {
        return MakeTerrainFile(terrain, table, kTerrainFileSize, 33);
    }

    void OpenDialog() {
        application->CreateForm(Form1);
        ShowDialog();
    }

    // Shows the dialog as the program does, once the screen shows it.
    void ShowDialog() {
        Form1->Show();
        ASSERT_TRUE(PumpUntil([&] { return user->ShownWindowTitled("Vantrel") != nullptr; }));
        window = user->ShownWindowTitled("Vantrel");
        ASSERT_EQ(window->children(), 4);
        // Created in tab order: the label takes no focus, so it comes first.
        label = window->child(0);
        restore = dynamic_cast<Fl_Button*>(window->child(1));
        install = dynamic_cast<Fl_Button*>(window->child(2));
        close = dynamic_cast<Fl_Button*>(window->child(3));
        ASSERT_TRUE(restore != nullptr && install != nullptr && close != nullptr);
        // Keys go to the window under the pointer, as there is no window manager.
        user->MoveOnto(*label);
        Settle();
    }

    void ExpectState(bool installed) {
        EXPECT_EQ(restore->active(), installed);
        EXPECT_EQ(install->active(), !installed);
        EXPECT_STREQ(label->label(), installed ? kNewStatus : kDefaultStatus);
    }

    // Runs the program's message loop with the user's part played from
    // inside it; fails, and ends the loop, if it does not end by itself.
    void RunWhile(const std::function<void()>& userPart) {
        WhenInLoop([userPart] {
            userPart();
            return true;
        });
        Fl::add_timeout(10.0, EndStuckLoop);
        application->Run();
        Fl::remove_timeout(EndStuckLoop);
    }

    static void EndStuckLoop(void* /*data*/) {
        ADD_FAILURE() << "the message loop did not end";
        Application->Terminate();
    }

    fs::path terrain;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TestUser> user;
    Fl_Window* window = nullptr;
    Fl_Widget* label = nullptr;
    Fl_Button* restore = nullptr;
    Fl_Button* install = nullptr;
    Fl_Button* close = nullptr;
};

// The icon picture's pixels as _NET_WM_ICON holds them: 32-bit ARGB.
std::vector<long> IconPixels(const char* const* picture) {
    int width = 0, height = 0, colours = 0, perPixel = 0;
    std::istringstream(picture[0]) >> width >> height >> colours >> perPixel;
    std::map<char, long> colour;
    for (int i = 1; i <= colours; ++i) {
        const std::string line = picture[i];
        const std::string value = line.substr(line.rfind(' ') + 1);
        colour[line[0]] =
            value == "None" ? kTransparent : kOpaque | std::stol(value.substr(1), nullptr, 16);
    }
    std::vector<long> pixels{width, height};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(colour.at(picture[1 + colours + y][x]));
        }
    }
    return pixels;
}

} // namespace

TEST_F(FltkDialogTest, ItsWindowIsAFixedDialogFrameCentredOnTheScreen) {
    InstallTerrain(DefaultData);
    OpenDialog();
    EXPECT_STREQ(window->label(), "Vantrel");

    const ScreenRect screen = user->Screen();
    const ScreenRect placement = user->Placement(*window);
    EXPECT_EQ(placement.Width, 304);
    EXPECT_EQ(placement.Height, 128);
    EXPECT_EQ(placement.Left, (screen.Width - 304) / 2);
    EXPECT_EQ(placement.Top, (screen.Height - 128) / 2);

    const SizeHints hints = user->NormalHints(*window);
    EXPECT_EQ(hints.Flags & (kMinimumSize | kMaximumSize), kMinimumSize | kMaximumSize);
    EXPECT_EQ(hints.MinWidth, 304);
    EXPECT_EQ(hints.MaxWidth, 304);
    EXPECT_EQ(hints.MinHeight, 128);
    EXPECT_EQ(hints.MaxHeight, 128);

    const std::vector<long> motif = user->Property(*window, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    ASSERT_EQ(motif[0] & kMwmHintsFunctions, kMwmHintsFunctions);
    EXPECT_EQ(motif[1] & kMwmFunctionAll, 0) << "functions are listed, not excluded";
    EXPECT_EQ(motif[1] & kMwmFunctionClose, kMwmFunctionClose);
    EXPECT_EQ(motif[1] & (kMwmFunctionResize | kMwmFunctionMinimize | kMwmFunctionMaximize), 0);
    ASSERT_EQ(motif[0] & kMwmHintsDecorations, kMwmHintsDecorations);
    EXPECT_EQ(motif[2] & (kMwmDecorationAll | kMwmDecorationResize | kMwmDecorationMinimize |
                          kMwmDecorationMaximize),
              0);

    EXPECT_EQ(user->ClassName(*window), application->Title());
    const std::vector<long> expected = IconPixels(MainIconPicture());
    std::vector<long> icon = user->Property(*window, "_NET_WM_ICON");
    ASSERT_EQ(icon.size(), expected.size());
    for (std::size_t i = 0; i < icon.size(); ++i) {
        // Xlib widens the 32-bit items with their sign.
        icon[i] &= 0xFFFFFFFFL;
        if (expected[i] == kTransparent && (icon[i] & kOpaque) == 0) {
            icon[i] = kTransparent;
        }
    }
    EXPECT_EQ(icon, expected);
}

TEST_F(FltkDialogTest, ItsControlsAreAsDesignedAndShowTheFilesStateFromTheStart) {
    struct Case {
        bool installed;
        const PatchTable* table;
    };
    for (const Case c : {Case{false, &DefaultData}, Case{true, &NewData}}) {
        SCOPED_TRACE(c.installed ? "new data" : "default data");
        InstallTerrain(*c.table);
        application->CreateForm(Form1);
        EXPECT_EQ(Fl::first_window(), nullptr) << "a window was shown before OnShow ran";
        ShowDialog();

        struct Expected {
            Fl_Widget* control;
            const char* caption;
            Place place;
        };
        const Expected controls[] = {
            {label, c.installed ? kNewStatus : kDefaultStatus, kStatusPlace},
            {restore, "Restore default original data for Orlestan area", kRestorePlace},
            {install, "Install new data for Orlestan area", kInstallPlace},
            {close, "Close", kClosePlace},
        };
        for (const Expected& e : controls) {
            SCOPED_TRACE(e.caption);
            EXPECT_STREQ(e.control->label(), e.caption);
            EXPECT_EQ(e.control->x(), e.place.left);
            EXPECT_EQ(e.control->y(), e.place.top);
            EXPECT_EQ(e.control->w(), e.place.width);
            EXPECT_EQ(e.control->h(), e.place.height);
            EXPECT_EQ(e.control->labelsize(), 11);
            // Drawn by now, so the face has its font: the designed one or FLTK's sans.
            const std::string font = Fl::get_font(e.control->labelfont());
            EXPECT_TRUE(font == Fl::get_font(FL_HELVETICA) || font == " MS Sans Serif") << font;
            EXPECT_EQ(dynamic_cast<Fl_Return_Button*>(e.control), nullptr) << "a default button";
        }
        EXPECT_EQ(dynamic_cast<Fl_Button*>(label), nullptr);
        EXPECT_EQ(label->align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT), 0)
            << "the status is not centred across";
        EXPECT_EQ(label->align() & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM | FL_ALIGN_INSIDE),
                  FL_ALIGN_TOP | FL_ALIGN_INSIDE)
            << "the status is not drawn from the top of its box";
        ExpectState(c.installed);
        EXPECT_TRUE(close->active());
        // The buttons' corners are rounded off, as FLTK's gtk+ scheme draws
        // them; its classic scheme draws them square.
        const unsigned long background = user->ColourAt(*window, 2, 2);
        // The light face of the Windows program's dialog (COLOR_BTNFACE), the
        // status line's box too.
        EXPECT_EQ(background, 0xF0F0F0UL) << std::hex << background;
        EXPECT_EQ(user->ColourAt(*window, kStatusPlace.left + 1, kStatusPlace.top + 1), background);
        for (const Fl_Button* button : {restore, install, close}) {
            const int right = button->x() + button->w() - 1;
            const int bottom = button->y() + button->h() - 1;
            EXPECT_EQ(user->ColourAt(*window, button->x(), button->y()), background);
            EXPECT_EQ(user->ColourAt(*window, right, bottom), background);
            EXPECT_NE(user->ColourAt(*window, button->x() + button->w() / 2, bottom), background);
        }
        delete Form1;
        Settle();
        EXPECT_EQ(user->ShownWindowTitled("Vantrel"), nullptr)
            << "deleting the form left its window";
    }
}

TEST_F(FltkDialogTest, AtTheDesktopsScaleTheWholeDialogGrowsStaysCentredAndClipsNothing) {
    struct Case {
        const char* dpi;
        double scale;
        int width, height;
        int fontSize;
    };
    const Case cases[] = {
        {"96", 1, 304, 128, 11},     // 100 %
        {"72", 1, 304, 128, 11},     // below 100 %: never smaller than designed
        {"120", 1.25, 380, 160, 14}, // 125 %
        {"144", 1.5, 456, 192, 17},  // 150 %
        {"192", 2, 608, 256, 22},    // 200 %
    };
    InstallTerrain(DefaultData);
    int designedLineHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Xft.dpi ") + c.dpi);
        const DesktopDpi dpi(*user, c.dpi);
        OpenDialog();

        const ScreenRect screen = user->Screen();
        const ScreenRect placement = user->Placement(*window);
        EXPECT_EQ(placement.Width, c.width);
        EXPECT_EQ(placement.Height, c.height);
        EXPECT_EQ(placement.Left, (screen.Width - c.width) / 2);
        EXPECT_EQ(placement.Top, (screen.Height - c.height) / 2);
        const SizeHints hints = user->NormalHints(*window);
        EXPECT_EQ(hints.MinWidth, c.width);
        EXPECT_EQ(hints.MaxHeight, c.height);

        const std::pair<Fl_Widget*, Place> controls[] = {
            {label, kStatusPlace},
            {restore, kRestorePlace},
            {install, kInstallPlace},
            {close, kClosePlace},
        };
        for (const auto& [control, place] : controls) {
            SCOPED_TRACE(control->label());
            // Every edge is the designed one times the scale, to the nearest
            // pixel, so that what lines up in the design still does.
            EXPECT_NEAR(control->x(), place.left * c.scale, 0.5);
            EXPECT_NEAR(control->x() + control->w(), (place.left + place.width) * c.scale, 0.5);
            EXPECT_NEAR(control->y(), place.top * c.scale, 0.5);
            EXPECT_NEAR(control->y() + control->h(), (place.top + place.height) * c.scale, 0.5);
            EXPECT_EQ(control->labelsize(), c.fontSize);
            // In the font in use, the text fits inside the control's frame.
            fl_font(control->labelfont(), control->labelsize());
            int textWidth = 0, textHeight = 0;
            fl_measure(control->label(), textWidth, textHeight, 0);
            EXPECT_LE(textWidth, control->w() - Fl::box_dw(control->box()));
            EXPECT_LE(textHeight, control->h() - Fl::box_dh(control->box()));
        }
        fl_font(label->labelfont(), label->labelsize());
        if (designedLineHeight == 0) {
            designedLineHeight = fl_height();
        }
        EXPECT_NEAR(fl_height(), designedLineHeight * c.scale, 1.0) << "the font did not grow";

        // The status as the screen shows it: its ink has room on every side
        // (nothing is cut off), and less above than below, as the text is
        // drawn from the top of the box.
        const Picture status =
            user->Capture(*window, {label->x(), label->y(), label->w(), label->h()});
        ASSERT_EQ(status.Colours.size(), static_cast<std::size_t>(label->w() * label->h()));
        const unsigned long background = status.At(0, 0);
        int top = status.Height, bottom = -1, left = status.Width, right = -1;
        for (int y = 0; y < status.Height; ++y) {
            for (int x = 0; x < status.Width; ++x) {
                if (status.At(x, y) != background) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_LE(top, bottom) << "the status shows no text";
        EXPECT_GT(top, 0);
        EXPECT_LT(bottom, status.Height - 1);
        EXPECT_GT(left, 0);
        EXPECT_LT(right, status.Width - 1);
        EXPECT_LT(top, status.Height - 1 - bottom)
            << "the status is not drawn from the top: " << top << " above, "
            << status.Height - 1 - bottom << " below";

        delete Form1;
        Settle();
    }
}

TEST_F(FltkDialogTest, ClicksOnTheScreenSwitchTheFileAndOnlyAnEnabledButtonActs) {
    const Bytes original = InstallTerrain(DefaultData);
    OpenDialog();

    user->Click(*install);
    Settle();
    EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
    ExpectState(true);
    // The click gave Install the focus; disabled, it hands it on in tab order.
    EXPECT_EQ(Fl::focus(), close);

    user->Click(*install); // disabled now
    Settle();
    EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
    ExpectState(true);

    user->Click(*restore);
    Settle();
    EXPECT_EQ(ReadFileBytes(terrain), original);
    ExpectState(false);
    // Install was still disabled when Restore was: Close is next.
    EXPECT_EQ(Fl::focus(), close);
}

TEST_F(FltkDialogTest, TabMovesThroughTheEnabledButtonsAndSpaceClicksTheFocusedOne) {
    const Bytes original = InstallTerrain(DefaultData);
    OpenDialog();
    EXPECT_EQ(Fl::focus(), install) << "the keyboard does not start on the first enabled button";

    struct Step {
        const char* key;
        bool shift;
        Fl_Widget* focused;
    };
    // Restore is disabled and the label takes no focus, so both are passed over.
    for (const Step& step : {Step{"Tab", false, close}, Step{"Tab", false, install},
                             Step{"Tab", true, close}, Step{"Tab", true, install},
                             Step{"Return", false, install}, Step{"Escape", false, install}}) {
        SCOPED_TRACE(std::string(step.shift ? "Shift+" : "") + step.key);
        user->Press(step.key, step.shift);
        Settle();
        EXPECT_EQ(Fl::focus(), step.focused);
    }
    EXPECT_EQ(ReadFileBytes(terrain), original) << "Enter or Escape clicked a button";
    EXPECT_TRUE(Form1->Visible());

    user->Press("space");
    Settle();
    EXPECT_TRUE(HoldsTable(ReadFileBytes(terrain), NewData));
    ExpectState(true);
    EXPECT_EQ(Fl::focus(), close) << "the focus stayed on the button that was disabled";

    user->Press("Tab", true);
    Settle();
    EXPECT_EQ(Fl::focus(), restore);
    user->Press("space");
    Settle();
    EXPECT_EQ(ReadFileBytes(terrain), original);
    ExpectState(false);
    EXPECT_EQ(Fl::focus(), close);
}

TEST_F(FltkDialogTest, TheCloseButtonAndTheCloseBoxEndTheProgramButEscapeDoesNot) {
    InstallTerrain(DefaultData);
    struct Case {
        const char* what;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Close button", [this] { user->Click(*close); }},
        {"close box", [this] { user->RequestClose(*window); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartApplication();
        OpenDialog();
        bool openAfterEscape = false;
        RunWhile([&] {
            user->Press("Escape");
            Settle();
            openAfterEscape = Form1->Visible() && window->shown();
            c.close();
        });
        EXPECT_TRUE(openAfterEscape);
        EXPECT_FALSE(Form1->Visible());
        Settle();
        EXPECT_EQ(user->ShownWindowTitled("Vantrel"), nullptr);
    }
}
