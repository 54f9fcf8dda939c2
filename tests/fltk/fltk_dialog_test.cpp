// What only the FLTK backend does with the main dialog, in the virtual
// display: the light face of Windows dialogs, the gtk+ scheme's rounded
// buttons, the status drawn from the top of its box, and the whole dialog at
// the desktop's scale. What the dialog
// does on every backend is the backend suites' (tests/backend/).
#include "main_form.h"

#include "application.h"
#include "dialog_layout.h"
#include "main_icon.h"
#include "target_file.h"
#include "terrain_maker.h"
#include "test_display.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <utility>

namespace fs = std::filesystem;

namespace {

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

    fs::path terrain;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TestUser> user;
    Fl_Window* window = nullptr;
    Fl_Widget* label = nullptr;
    Fl_Button* restore = nullptr;
    Fl_Button* install = nullptr;
    Fl_Button* close = nullptr;
};

} // namespace

TEST_F(FltkDialogTest, ItsFaceIsTheWindowsDialogsItsButtonsRoundAndItsStatusFromTheTop) {
    InstallTerrain(DefaultData);
    OpenDialog();
    EXPECT_EQ(label->align() & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM | FL_ALIGN_INSIDE),
              FL_ALIGN_TOP | FL_ALIGN_INSIDE)
        << "the status is not drawn from the top of its box";
    // The light face of the Windows program's dialog (COLOR_BTNFACE), the
    // status line's box too.
    const unsigned long background = user->ColourAt(*window, 2, 2);
    EXPECT_EQ(background, 0xF0F0F0UL) << std::hex << background;
    EXPECT_EQ(user->ColourAt(*window, label->x() + 1, label->y() + 1), background);
    // The buttons' corners are rounded off, as FLTK's gtk+ scheme draws them;
    // its classic scheme draws them square.
    for (const Fl_Button* button : {restore, install, close}) {
        const int right = button->x() + button->w() - 1;
        const int bottom = button->y() + button->h() - 1;
        EXPECT_EQ(user->ColourAt(*window, button->x(), button->y()), background);
        EXPECT_EQ(user->ColourAt(*window, right, bottom), background);
        EXPECT_NE(user->ColourAt(*window, button->x() + button->w() / 2, bottom), background);
    }
}

TEST_F(FltkDialogTest, AtTheDesktopsScaleTheWholeDialogGrowsStaysCentredAndClipsNothing) {
    struct Case {
        const char* dpi;
        double scale;
        int fontSize;
    };
    const Case cases[] = {
        {"96", 1, 11},     // 100 %
        {"72", 1, 11},     // below 100 %: never smaller than designed
        {"120", 1.25, 14}, // 125 %
        {"144", 1.5, 17},  // 150 %
        {"192", 2, 22},    // 200 %
    };
    const DialogLayout& layout = MainDialogLayout();
    InstallTerrain(DefaultData);
    int designedLineHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Xft.dpi ") + c.dpi);
        const DesktopDpi dpi(*user, c.dpi);
        OpenDialog();

        // The designed size times the scale, to the nearest pixel, centred.
        const ScreenRect screen = user->Screen();
        const ScreenRect placement = user->Placement(*window);
        EXPECT_NEAR(placement.Width, layout.ClientWidth * c.scale, 0.5);
        EXPECT_NEAR(placement.Height, layout.ClientHeight * c.scale, 0.5);
        EXPECT_EQ(placement.Left, (screen.Width - placement.Width) / 2);
        EXPECT_EQ(placement.Top, (screen.Height - placement.Height) / 2);
        const SizeHints hints = user->NormalHints(*window);
        EXPECT_EQ(hints.MinWidth, placement.Width);
        EXPECT_EQ(hints.MaxHeight, placement.Height);

        const std::pair<Fl_Widget*, DesignedPlace> controls[] = {
            {label, layout.Place("Label1")},
            {restore, layout.Place("Button1")},
            {install, layout.Place("Button2")},
            {close, layout.Place("Button3")},
        };
        for (const auto& [control, place] : controls) {
            SCOPED_TRACE(control->label());
            // Every edge is the designed one times the scale, to the nearest
            // pixel, so that what lines up in the design still does.
            EXPECT_NEAR(control->x(), place.Left * c.scale, 0.5);
            EXPECT_NEAR(control->x() + control->w(), (place.Left + place.Width) * c.scale, 0.5);
            EXPECT_NEAR(control->y(), place.Top * c.scale, 0.5);
            EXPECT_NEAR(control->y() + control->h(), (place.Top + place.Height) * c.scale, 0.5);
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
        const ScreenPicture status =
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
