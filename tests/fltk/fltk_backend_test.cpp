// What only the FLTK backend does for any form, shown with a small test form
// in the virtual display: its own error box, dismissed in every way a user
// may, at the desktop's scale; the designed faces where they are installed;
// the icon it is given, or none; and a program without a display. What every
// backend does is the backend suites' (tests/backend/).
#include "application.h"
#include "exception.h"
#include "form.h"
#include "layout_edit.h"
#include "main_icon.h"
#include "test_display.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kLayout = R"(object Test: TTestForm
  Caption = 'Backend test'
  BorderStyle = bsDialog
  Position = poScreenCenter
  ClientWidth = 240
  ClientHeight = 60
  Font.Name = 'MS Sans Serif'
  Font.Height = -11
  object Fails: TButton
    Left = 8
    Top = 8
    Width = 100
    Height = 25
    Caption = 'Fails'
    TabOrder = 0
    OnClick = FailsClick
  end
  object Counts: TButton
    Left = 120
    Top = 8
    Width = 100
    Height = 25
    Caption = 'Counts'
    TabOrder = 1
    OnClick = CountsClick
  end
end
)";

constexpr const char* kTitle = "fltk_backend_test";
constexpr const char* kFailure = "Cannot write to @host or mail@example.org";

class TTestForm : public TForm {
public:
    TButton* Fails = nullptr;
    TButton* Counts = nullptr;
    int Clicks = 0;

    explicit TTestForm(TComponent* owner, const std::string& layout = kLayout) : TForm(owner) {
        FormBindings bindings;
        bindings.Component("Fails", Fails)
            .Component("Counts", Counts)
            .Handler("FailsClick", this, &TTestForm::FailsClick)
            .Handler("CountsClick", this, &TTestForm::CountsClick);
        LoadLayout(layout, bindings);
    }
    std::string ClassName() const override { return "TTestForm"; }

    void FailsClick(TObject* /*Sender*/) { throw Exception(kFailure); }
    void CountsClick(TObject* /*Sender*/) { ++Clicks; }
};

struct ErrorBoxSeen {
    std::string caption;
    std::string windowType;
    std::string text;
    int textSize = 0;
    bool textFits = false;
    int buttonWidth = 0;
    int buttonHeight = 0;
    bool modal = false;
    int iconSize = 0;
    unsigned long iconCentre = 0;
    unsigned long iconTop = 0;
};

// What the user sees of the error box, from its widgets and its pixels.
ErrorBoxSeen Look(const TestUser& user, Fl_Window& box) {
    Settle(); // drawn
    ErrorBoxSeen seen;
    seen.caption = box.label();
    const std::vector<long> type = user.Property(box, "_NET_WM_WINDOW_TYPE");
    seen.windowType = type.size() == 1 ? user.AtomName(type[0]) : "";
    seen.modal = Fl::modal() == &box;
    for (int i = 0; i < box.children(); ++i) {
        Fl_Widget* child = box.child(i);
        if (child == nullptr) {
            continue;
        }
        if (dynamic_cast<Fl_Button*>(child) != nullptr) {
            seen.buttonWidth = child->w();
            seen.buttonHeight = child->h();
        } else if (child->label() != nullptr) {
            seen.text = child->label();
            seen.textSize = child->labelsize();
            // Wrapped at its box's width, the text is no taller than the
            // box, which lies inside the window.
            fl_font(child->labelfont(), child->labelsize());
            int width = child->w(), height = 0;
            fl_measure(child->label(), width, height, 0);
            seen.textFits = width <= child->w() && height <= child->h() && child->x() > 0 &&
                            child->y() > 0 && child->x() + child->w() < box.w() &&
                            child->y() + child->h() < box.h();
        } else {
            // The icon, which has no text: its centre is on the cross, a
            // point near its top edge on the disc.
            seen.iconSize = child->w();
            seen.iconCentre =
                user.ColourAt(box, child->x() + child->w() / 2, child->y() + child->h() / 2);
            seen.iconTop = user.ColourAt(box, child->x() + child->w() / 2, child->y() + 4);
        }
    }
    return seen;
}

Fl_Widget* OkButton(Fl_Window& box) {
    for (int i = 0; i < box.children(); ++i) {
        if (dynamic_cast<Fl_Button*>(box.child(i)) != nullptr) {
            return box.child(i);
        }
    }
    return nullptr;
}

class FltkBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string problem = UseTestDisplay();
        ASSERT_EQ(problem, "");
        application = std::make_unique<TApplication>(CreatePlatformBackend(), kTitle);
        application->Initialize();
        user = std::make_unique<TestUser>();
    }
    void TearDown() override {
        user.reset();
        application.reset();
    }

    // Shows a test form; its window, once the screen shows it.
    Fl_Window* Show(TTestForm& form) {
        form.Show();
        Fl_Window* window = nullptr;
        EXPECT_TRUE(PumpUntil([&] {
            window = user->ShownWindowTitled("Backend test");
            return window != nullptr;
        }));
        return window;
    }

    // Clicks Fails on the form's window, and looks at the error box that
    // comes, inside its own loop, before dismissing it; false when the box
    // did not come and go.
    bool SeeErrorBox(Fl_Window& window, const std::function<void(TestUser&, Fl_Window&)>& dismiss,
                     ErrorBoxSeen& seen) {
        bool dismissed = false;
        bool gone = false;
        WhenInLoop([&] {
            Fl_Window* box = user->ShownWindowTitled(application->Title());
            if (dismissed || box == nullptr) {
                gone = dismissed && box == nullptr;
                return gone;
            }
            seen = Look(*user, *box);
            dismiss(*user, *box);
            dismissed = true;
            return false;
        });
        user->Click(*window.child(0));
        return PumpUntil([&] { return gone; }, 10.0);
    }

    std::unique_ptr<TApplication> application;
    std::unique_ptr<TestUser> user;
};

} // namespace

TEST_F(FltkBackendTest, TheErrorBoxGoesByOkEnterSpaceEscapeOrItsCloseBoxAndTheFormGoesOn) {
    struct Case {
        const char* what;
        std::function<void(TestUser&, Fl_Window&)> dismiss;
    };
    // Keys go to the window under the pointer, as there is no window manager.
    const auto press = [](const char* key) {
        return [key](TestUser& user, Fl_Window& box) {
            user.MoveOnto(*box.child(0));
            user.Press(key);
        };
    };
    const Case cases[] = {
        {"OK", [](TestUser& user, Fl_Window& box) { user.Click(*OkButton(box)); }},
        {"Enter", press("Return")},
        {"Space", press("space")},
        {"Escape", press("Escape")},
        {"close box", [](TestUser& user, Fl_Window& box) { user.RequestClose(box); }},
    };
    auto* form = new TTestForm(application.get());
    Fl_Window* window = Show(*form);
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErrorBoxSeen seen;
        ASSERT_TRUE(SeeErrorBox(*window, c.dismiss, seen));

        EXPECT_EQ(seen.caption, application->Title());
        EXPECT_EQ(seen.windowType, "_NET_WM_WINDOW_TYPE_DIALOG");
        EXPECT_EQ(seen.text, std::string(kFailure) + ".");
        EXPECT_TRUE(seen.modal);

        EXPECT_EQ(Fl::focus(), window->child(0)) << "the focus did not come back";
        const int clicks = form->Clicks;
        user->Click(*window->child(1));
        Settle();
        EXPECT_EQ(form->Clicks, clicks + 1) << "the form took no click after the box";
    }
}

TEST_F(FltkBackendTest, TheErrorBoxHasTheDesktopsScaleAndClipsNothing) {
    struct Case {
        const char* dpi;
        int textSize, iconSize, buttonWidth, buttonHeight;
    };
    // A Windows message box's measures (a 32-pixel icon, a 75 by 23 button)
    // and its 11-pixel font, times the scale.
    const Case cases[] = {
        {"96", 11, 32, 75, 23},
        {"144", 17, 48, 113, 35},
        {"192", 22, 64, 150, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Xft.dpi ") + c.dpi);
        const DesktopDpi dpi(*user, c.dpi);
        TTestForm form(application.get());
        Fl_Window* window = Show(form);
        ASSERT_NE(window, nullptr);
        ErrorBoxSeen seen;
        ASSERT_TRUE(SeeErrorBox(
            *window, [](TestUser& user, Fl_Window& box) { user.Click(*OkButton(box)); }, seen));

        EXPECT_EQ(seen.text, std::string(kFailure) + ".");
        EXPECT_EQ(seen.textSize, c.textSize);
        EXPECT_TRUE(seen.textFits);
        EXPECT_EQ(seen.iconSize, c.iconSize);
        EXPECT_EQ(seen.iconCentre, 0xFFFFFFu) << "no white cross";
        EXPECT_GT(seen.iconTop >> 16, 0xA0u) << "no red disc";
        EXPECT_EQ(seen.buttonWidth, c.buttonWidth);
        EXPECT_EQ(seen.buttonHeight, c.buttonHeight);
    }
}

TEST_F(FltkBackendTest, ControlsUseTheDesignedFaceWhereItIsInstalledAndFltksSansElsewhere) {
    struct Case {
        const char* name;
        const char* height;
        const char* face; // nullptr: FLTK's sans
        int size;
    };
    const Case cases[] = {
        {"DejaVu Sans", "-11", "DejaVu Sans", 11},
        {"DejaVu Sans", "-15", "DejaVu Sans", 15},
        {"No Such Face", "-11", nullptr, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.height);
        std::string layout = Replace(kLayout, "'MS Sans Serif'", std::string("'") + c.name + "'");
        layout = Replace(layout, "Font.Height = -11", std::string("Font.Height = ") + c.height);
        TTestForm form(application.get(), layout);
        Fl_Window* window = Show(form);
        ASSERT_NE(window, nullptr);
        Settle();
        for (int i = 0; i < window->children(); ++i) {
            const Fl_Widget* control = window->child(i);
            // Drawn by now, so the face has been given its font.
            if (c.face != nullptr) {
                EXPECT_EQ(Fl::get_font_name(control->labelfont()), std::string(c.face));
            } else {
                EXPECT_STREQ(Fl::get_font(control->labelfont()), Fl::get_font(FL_HELVETICA));
            }
            EXPECT_EQ(control->labelsize(), c.size);
        }
    }
}

// The icon in the sizes the Windows program carries, as the window manager
// reads _NET_WM_ICON: each drawn from the picture's own pixels, its frame
// kept; at 32 pixels the picture itself, at 256 each pixel eight times.
TEST_F(FltkBackendTest, WindowsCarryTheApplicationsIconInEverySizeAndNoneWhenItHasNone) {
    const IconPicture picture = PictureOfXpm(MainIconPicture());
    IconPicture enlarged{256, 256, {}};
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            enlarged.Pixels.push_back(
                picture.Pixels[static_cast<std::size_t>(y / 8) * picture.Width + x / 8]);
        }
    }
    for (const char* const* xpm : {MainIconPicture(), static_cast<const char* const*>(nullptr)}) {
        SCOPED_TRACE(xpm != nullptr ? "the program's icon" : "none, after one that had one");
        application.reset();
        application = std::make_unique<TApplication>(CreatePlatformBackend(), kTitle);
        application->Icon.Xpm = xpm;
        application->Initialize();
        TTestForm form(application.get());
        Fl_Window* window = Show(form);
        ASSERT_NE(window, nullptr);
        const std::vector<IconPicture> icons =
            IconsOfProperty(user->Property(*window, "_NET_WM_ICON"));
        if (xpm == nullptr) {
            EXPECT_TRUE(icons.empty());
            continue;
        }
        std::vector<int> sides;
        for (const IconPicture& icon : icons) {
            SCOPED_TRACE(icon.Width);
            EXPECT_EQ(icon.Height, icon.Width);
            sides.push_back(icon.Width);
            EXPECT_EQ(NotDrawnFrom(icon, picture), "");
            if (icon.Width == 32) {
                EXPECT_EQ(PictureDifference(icon, picture), "");
            }
            if (icon.Width == 256) {
                EXPECT_EQ(PictureDifference(icon, enlarged), "");
            }
        }
        std::sort(sides.begin(), sides.end());
        EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 256}));
    }
}

// In a process of its own, as the display, once open, stays open.
TEST(FltkBackendWithoutADisplayTest, InitializeRaisesPlatformUnavailableSayingWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* display; // nullptr: not set
        const char* message;
    };
    for (const Case& c : {Case{nullptr, "no display to open: DISPLAY is not set"},
                          Case{":65000", "cannot open display :65000"}}) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(
            {
                if (c.display == nullptr) {
                    unsetenv("DISPLAY");
                } else {
                    setenv("DISPLAY", c.display, 1);
                }
                TApplication application(CreatePlatformBackend(), kTitle);
                try {
                    application.Initialize();
                } catch (const PlatformUnavailable& unavailable) {
                    std::fprintf(stderr, "[%s]\n", unavailable.what());
                    std::exit(3);
                }
                std::exit(0);
            },
            ::testing::ExitedWithCode(3), std::string("\\[") + c.message + "\\]");
    }
}
