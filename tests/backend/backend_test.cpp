// What every backend promises the component layer (forms/backend.h), seen in
// the windows it makes as the window system and a user see them: forms and
// controls made from designs shaped as the main dialog's layout, the keyboard,
// clicks, the close box, the error box, and the program's title and icon.
#include "backend_driver.h"
#include "designs.h"
#include "dialog_layout.h"
#include "main_icon.h"
#include "non_ansi_name.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Serves as program title and error box caption, so both are checked with the characters of
// kNonAnsiName and not with ASCII alone.
const std::string kTitle = "Backend " + kNonAnsiName;
// Gives each test a fresh driver and backend and counts what the forms report. Tests keep their
// forms and controls as locals, which go before the fixture does; that matters because the form
// callbacks hold a pointer to it.
class BackendTest : public ::testing::Test {
protected:
    // Done here and not in a constructor, since FAIL needs a function it can return from, and a
    // fatal failure in SetUp keeps the test body from running without a backend. MakeBackend comes
    // before any other request to the driver, and Initialize before the first form.
    void SetUp() override {
        try {
            driver = CreateBackendDriver();
            backend = driver->MakeBackend();
            backend->Initialize({kTitle, {MainIconPicture()}});
        } catch (const std::exception& error) {
            FAIL() << "the backend cannot start: " << error.what();
        }
    }

    std::unique_ptr<FormPeer> MakeForm(const FormDesign& design) {
        FormEvents events;
        events.CloseRequested = [this] { ++closeRequests; };
        // The caption is copied into the callback, so activations stay counted under the designed
        // caption even if the form is renamed later. A caption not yet in the map starts from
        // zero.
        events.Activated = [this, caption = design.Caption] { ++activations[caption]; };
        return backend->CreateForm(design, std::move(events));
    }

    // Shows a form; its window, once the screen shows it.
    WindowHandle Show(FormPeer& form, const std::string& caption) {
        // Settle is needed between Show and the search, as a backend may put the window on the
        // screen only when its loop runs. A missing window is a non-fatal failure here, because
        // the function returns a value; callers therefore assert on the handle before they use it.
        form.Show();
        driver->Settle();
        const WindowHandle window = driver->FindShown(caption);
        EXPECT_NE(window, nullptr) << "no form on the screen captioned " << caption;
        return window;
    }

    // Declared before backend and so destroyed after it: the driver outlives the backend it made.
    std::unique_ptr<BackendDriver> driver;
    std::unique_ptr<Backend> backend;
    // Counts the requests of all the test's forms together, unlike activations.
    int closeRequests = 0;
    std::map<std::string, int> activations; // by the forms' captions
};

} // namespace

TEST_F(BackendTest, AFormHasTheDesignedFrameAndClientAreaAndStaysHiddenUntilShown) {
    const DialogLayout& dialog = MainDialogLayout();
    const DesignedPlace close = Placed("Button3");
    struct Case {
        const char* caption;
        bool dialogFrame;
        int width, height;
    };
    // The narrow case asks for a client area no larger than one button, where a window system's
    // minimum window size could widen the frame unasked.
    const Case cases[] = {{"Dialog", true, dialog.ClientWidth, dialog.ClientHeight},
                          {"Narrow", true, close.Width, close.Height},
                          {"Sizeable", false, dialog.ClientWidth, dialog.ClientHeight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        FormDesign design = DialogDesign(c.caption, c.width, c.height);
        design.DialogFrame = c.dialogFrame;
        auto form = MakeForm(design);
        // Lets a window that was wrongly queued to appear come up before the check that nothing is
        // shown.
        driver->Settle();
        EXPECT_EQ(driver->FindShown(c.caption), nullptr) << "shown before Show";

        const WindowHandle window = Show(*form, c.caption);
        ASSERT_NE(window, nullptr);
        const FrameSeen frame = driver->Frame(window);
        EXPECT_EQ(frame.ClientWidth, c.width);
        EXPECT_EQ(frame.ClientHeight, c.height);
        EXPECT_TRUE(frame.CloseBox);
        EXPECT_EQ(frame.Resizable, !c.dialogFrame);
        EXPECT_EQ(frame.MinimiseBox, !c.dialogFrame);
        EXPECT_EQ(frame.MaximiseBox, !c.dialogFrame);
        EXPECT_EQ(frame.DialogWindow, c.dialogFrame);

        form->Hide();
        driver->Settle();
        EXPECT_EQ(driver->FindShown(c.caption), nullptr) << "still shown after Hide";
    }
}

TEST_F(BackendTest, ACentredFormIsCentredOnTheScreenWhenShown) {
    SKIP_UNLESS_ABLE(*driver, Ability::Screen);
    auto form = MakeForm(DialogDesign("Centred"));
    const WindowHandle window = Show(*form, "Centred");
    ASSERT_NE(window, nullptr);
    const ScreenArea work = driver->WorkArea();
    const ScreenArea frame = driver->Placement(window);
    // Centred to the pixel: the sums of opposite edges differ by one at most.
    EXPECT_NEAR(2 * frame.Left + frame.Width, 2 * work.Left + work.Width, 1);
    // Comparing doubled centres avoids halves. With a work area 1040 high from 0 and a window 301
    // high, the exact top would be 369.5; a top of 369 gives 1039 and 370 gives 1041, both within
    // one of 1040.
    EXPECT_NEAR(2 * frame.Top + frame.Height, 2 * work.Top + work.Height, 1);
}

TEST_F(BackendTest, ControlsSitAtTheirPlacesInTheFontAndInCreationOrder) {
    auto form = MakeForm(DialogDesign("Controls"));
    struct Expected {
        ControlDesign design;
        ControlKind kind;
    };
    // The order of this table is the order of creation, and the checks below pair entry i with the
    // driver's control i in tab order. Adding or moving a row therefore needs no other change.
    const Expected expected[] = {
        {ControlDesignAt("Centred", Placed("Label1"), true, TextAlignment::Center),
         ControlKind::Label},
        {ControlDesignAt("Left", {1, 2, 30, 13}, true, TextAlignment::Left), ControlKind::Label},
        {ControlDesignAt("Right", {40, 2, 30, 13}, true, TextAlignment::Right), ControlKind::Label},
        {ControlDesignAt("First", Placed("Button1")), ControlKind::Button},
        {ControlDesignAt("Second", Placed("Button2"), false), ControlKind::Button},
        {ControlDesignAt("Third", Placed("Button3")), ControlKind::Button},
    };
    // Holds the peers until the end of the test, since a control disappears when its peer is
    // destroyed.
    std::vector<std::unique_ptr<ControlPeer>> peers;
    for (const Expected& e : expected) {
        peers.push_back(e.kind == ControlKind::Button ? form->CreateButton(e.design, [] {})
                                                      : form->CreateLabel(e.design));
    }
    const WindowHandle window = Show(*form, "Controls");
    ASSERT_NE(window, nullptr);

    const std::vector<ControlSeen> controls = driver->Controls(window);
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlDesign& design = expected[i].design;
        const ControlSeen& seen = controls[i];
        SCOPED_TRACE(design.Caption);
        EXPECT_EQ(seen.Caption, design.Caption) << "the tab order is not the order of creation";
        EXPECT_EQ(seen.Kind, expected[i].kind) << "a default button, or no plain control";
        EXPECT_EQ(seen.Left, design.Left);
        EXPECT_EQ(seen.Top, design.Top);
        EXPECT_EQ(seen.Width, design.Width);
        EXPECT_EQ(seen.Height, design.Height);
        EXPECT_EQ(seen.Enabled, design.Enabled);
        // The driver gives an alignment for labels only; a button's would be just the default
        // value.
        if (seen.Kind == ControlKind::Label) {
            EXPECT_EQ(seen.Alignment, design.Alignment);
        }
        // Accepts the backend's fallback face where the designed one is missing, but the height
        // has to match in either case.
        EXPECT_TRUE(driver->ShowsFont(seen, design.Font))
            << seen.Font.Name << " at " << seen.Font.Height;
    }
}

TEST_F(BackendTest, CaptionsAndEnabledStatesFollowTheirPeers) {
    auto form = MakeForm(DialogDesign("Before"));
    auto label = form->CreateLabel(ControlDesignAt("Label", Placed("Label1")));
    auto button = form->CreateButton(ControlDesignAt("Button", Placed("Button1")), [] {});
    const WindowHandle window = Show(*form, "Before");
    ASSERT_NE(window, nullptr);

    form->SetCaption(kNonAnsiName);
    label->SetCaption("Status " + kNonAnsiName);
    button->SetCaption("Switch " + kNonAnsiName);
    driver->Settle();
    // The same handle under the new caption shows that the window was renamed in place and not
    // replaced by another.
    EXPECT_EQ(driver->FindShown(kNonAnsiName), window);
    std::vector<ControlSeen> controls = driver->Controls(window);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].Caption, "Status " + kNonAnsiName);
    EXPECT_EQ(controls[1].Caption, "Switch " + kNonAnsiName);

    // Off and then on again, so that a backend which can only disable a button fails as well.
    for (const bool enabled : {false, true}) {
        button->SetEnabled(enabled);
        driver->Settle();
        EXPECT_EQ(driver->Controls(window).at(1).Enabled, enabled);
    }
}

TEST_F(BackendTest, TabMovesThroughTheEnabledButtonsSpaceClicksEnterAndEscapeDoNothing) {
    SKIP_UNLESS_ABLE(*driver, Ability::Keyboard);
    auto form = MakeForm(DialogDesign("Keys"));
    std::vector<int> clicks(3, 0);
    auto label = form->CreateLabel(ControlDesignAt("Label", Placed("Label1")));
    auto first =
        form->CreateButton(ControlDesignAt("First", Placed("Button1")), [&] { ++clicks[0]; });
    auto second = form->CreateButton(ControlDesignAt("Second", Placed("Button2"), false),
                                     [&] { ++clicks[1]; });
    auto third =
        form->CreateButton(ControlDesignAt("Third", Placed("Button3")), [&] { ++clicks[2]; });
    const WindowHandle window = Show(*form, "Keys");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(driver->Focus(window), 1) << "the first enabled button starts with the focus";

    struct Step {
        const char* what;
        Key key;
        bool shift;
        int focus;
        std::vector<int> clicks;
    };
    const Step steps[] = {
        {"Tab skips the disabled button", Key::Tab, false, 3, {0, 0, 0}},
        {"Tab goes round", Key::Tab, false, 1, {0, 0, 0}},
        {"Shift+Tab goes back round", Key::Tab, true, 3, {0, 0, 0}},
        {"Space clicks the focused button", Key::Space, false, 3, {0, 0, 1}},
        {"Enter clicks nothing", Key::Enter, false, 3, {0, 0, 1}},
        {"the keypad's Enter neither clicks nor moves", Key::KeypadEnter, false, 3, {0, 0, 1}},
        {"Escape clicks nothing", Key::Escape, false, 3, {0, 0, 1}},
        {"Shift+Tab", Key::Tab, true, 1, {0, 0, 1}},
        {"Space", Key::Space, false, 1, {1, 0, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        driver->Press(window, step.key, step.shift);
        driver->Settle();
        EXPECT_EQ(driver->Focus(window), step.focus);
        EXPECT_EQ(clicks, step.clicks);
        const std::vector<ControlSeen> controls = driver->Controls(window);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_EQ(controls[i].Kind, i == 0 ? ControlKind::Label : ControlKind::Button)
                << controls[i].Caption << ": the focus made a default button, which Enter clicks";
        }
    }
    EXPECT_EQ(closeRequests, 0) << "Enter or Escape closed the form";
    EXPECT_EQ(driver->FindShown("Keys"), window);
}

TEST_F(BackendTest, DisablingTheFocusedButtonHandsTheFocusOn) {
    SKIP_UNLESS_ABLE(*driver, Ability::Keyboard);
    auto form = MakeForm(DialogDesign("Focus"));
    auto first = form->CreateButton(ControlDesignAt("First", Placed("Button1")), [] {});
    auto second = form->CreateButton(ControlDesignAt("Second", Placed("Button2")), [] {});
    auto third = form->CreateButton(ControlDesignAt("Third", Placed("Button3")), [] {});
    const WindowHandle window = Show(*form, "Focus");
    ASSERT_NE(window, nullptr);
    // Moves to the middle button, so that there is one after it to take the focus and one before
    // it to wrap round to. With no label on this form, the buttons have indexes 0 to 2.
    driver->Press(window, Key::Tab);
    driver->Settle();
    ASSERT_EQ(driver->Focus(window), 1);

    // No Settle follows: the focus has to have moved by the time SetEnabled returns, or keys could
    // go to a disabled button. The focus goes from 1 to 2, then past the end to 0, and with no
    // enabled button left to the form itself.
    second->SetEnabled(false);
    EXPECT_EQ(driver->Focus(window), 2) << "to the next one";
    third->SetEnabled(false);
    EXPECT_EQ(driver->Focus(window), 0) << "round to the first";
    first->SetEnabled(false);
    EXPECT_EQ(driver->Focus(window), kFormItself) << "none is left: the form keeps the keys";

    // Disabling a button without the focus leaves the focus where it is.
    first->SetEnabled(true);
    // Third stays disabled, so Tab can land only on 0 or 1. Which of them depends on where the
    // backend had the focus meanwhile, so either is accepted and the other button is the one
    // disabled.
    second->SetEnabled(true);
    driver->Press(window, Key::Tab);
    driver->Settle();
    const int focused = driver->Focus(window);
    ASSERT_TRUE(focused == 0 || focused == 1) << focused;
    (focused == 0 ? second : first)->SetEnabled(false);
    EXPECT_EQ(driver->Focus(window), focused);
}

// The layer puts the keys back where they start, on the first enabled
// button: at once while the form is the active window; while another is,
// that one keeps its keys, and the form has the first when it is next active.
TEST_F(BackendTest, SelectFirstPutsTheKeysOnTheFirstEnabledButton) {
    SKIP_UNLESS_ABLE(*driver, Ability::Keyboard);
    auto form = MakeForm(DialogDesign("Select"));
    auto first = form->CreateButton(ControlDesignAt("First", Placed("Button1")), [] {});
    auto second = form->CreateButton(ControlDesignAt("Second", Placed("Button2")), [] {});
    auto third = form->CreateButton(ControlDesignAt("Third", Placed("Button3")), [] {});
    const WindowHandle window = Show(*form, "Select");
    ASSERT_NE(window, nullptr);
    driver->Activate(window);
    driver->Press(window, Key::Tab);
    driver->Press(window, Key::Tab);
    driver->Settle();
    ASSERT_EQ(driver->Focus(window), 2);
    first->SetEnabled(false);
    form->SelectFirst();
    driver->Settle();
    EXPECT_EQ(driver->Focus(window), 1) << "to the first enabled one";

    auto other = MakeForm(DialogDesign("Other"));
    auto otherButton = other->CreateButton(ControlDesignAt("Other", Placed("Button1")), [] {});
    const WindowHandle otherWindow = Show(*other, "Other");
    ASSERT_NE(otherWindow, nullptr);
    driver->Activate(otherWindow);
    driver->Settle();
    ASSERT_EQ(driver->Focus(otherWindow), 0);
    first->SetEnabled(true);
    form->SelectFirst();
    driver->Settle();
    EXPECT_EQ(driver->Focus(otherWindow), 0) << "the active window lost its keys";
    driver->Activate(window);
    driver->Settle();
    EXPECT_EQ(driver->Focus(window), 0);
}

TEST_F(BackendTest, AClickedButtonTellsItsOwnCallbackOnly) {
    auto form = MakeForm(DialogDesign("Clicks"));
    std::vector<int> clicks(2, 0);
    auto first =
        form->CreateButton(ControlDesignAt("First", Placed("Button1")), [&] { ++clicks[0]; });
    auto second = form->CreateButton(ControlDesignAt("Second", Placed("Button2")), [&] {
        ++clicks[1];
        // Called from inside the click's callback, so the loop has to end from within its own
        // handling of input.
        backend->Quit();
    });
    const WindowHandle window = Show(*form, "Clicks");
    ASSERT_NE(window, nullptr);

    // Quit from the handler ends the loop, or else the bound does.
    driver->Click(window, 1);
    // The click is already queued, so the loop finds it as soon as it starts. RunBounded gives
    // false if the ten seconds ran out, so a Quit without effect fails the test instead of hanging
    // it.
    EXPECT_TRUE(driver->RunBounded([&] { backend->RunMessageLoop(); }, 10.0))
        << "Quit from a handler did not end the loop";
    EXPECT_EQ(clicks, (std::vector<int>{0, 1}));

    driver->Click(window, 0);
    // Handled after the loop has been quit once, so an earlier Quit must not stop later input from
    // being delivered. The counts add up: {0, 1} becomes {1, 1}.
    driver->Settle();
    EXPECT_EQ(clicks, (std::vector<int>{1, 1}));

    // A peer takes its control with it.
    first.reset();
    driver->Settle();
    const std::vector<ControlSeen> controls = driver->Controls(window);
    // With First gone the remaining control moves from index 1 to 0.
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].Caption, "Second");
}

TEST_F(BackendTest, ClosingAsksTheLayerAndLeavesTheWindowToIt) {
    auto form = MakeForm(DialogDesign("Closing"));
    auto button = form->CreateButton(ControlDesignAt("Button", Placed("Button1")), [] {});
    const WindowHandle window = Show(*form, "Closing");
    ASSERT_NE(window, nullptr);
    // Asked twice, so that the first request is seen to leave the close box working. The count
    // equals the number of requests, hence each must be reported exactly once.
    for (int request = 1; request <= 2; ++request) {
        driver->RequestClose(window);
        driver->Settle();
        EXPECT_EQ(closeRequests, request);
        EXPECT_EQ(driver->FindShown("Closing"), window) << "the backend closed the form itself";
    }
}

TEST_F(BackendTest, AFormIsActivatedEachTimeItBecomesTheActiveWindow) {
    auto form = MakeForm(DialogDesign("Activated"));
    auto other = MakeForm(DialogDesign("Other"));
    const WindowHandle formWindow = Show(*form, "Activated");
    const WindowHandle otherWindow = Show(*other, "Other");
    ASSERT_TRUE(formWindow != nullptr && otherWindow != nullptr);
    // Showing the forms may already have activated either of them. Turning to Other first makes
    // the loop's first step a real change of the active window.
    driver->Activate(otherWindow);
    driver->Settle();
    for (const char* caption : {"Activated", "Other", "Activated"}) {
        SCOPED_TRACE(caption);
        // Starts from the counts so far, which makes the activations caused by Show irrelevant.
        // Comparing the whole map also catches a form that reports an activation when it loses its
        // place.
        std::map<std::string, int> expected = activations;
        ++expected[caption];
        // One side is made a std::string so that the texts are compared; two plain character
        // pointers would be compared by address.
        driver->Activate(caption == std::string("Other") ? otherWindow : formWindow);
        driver->Settle();
        EXPECT_EQ(activations, expected);
    }
}

// Calls posted from other threads run on the interface thread, in the
// order they were posted, once the loop runs; none waits for a loop, and
// what still waits when its form goes is dropped.
TEST_F(BackendTest, CallsPostedFromAnotherThreadRunInTheLoopUntilTheirFormGoes) {
    auto form = MakeForm(DialogDesign("Posted"));
    ASSERT_NE(Show(*form, "Posted"), nullptr);
    std::vector<int> ran;
    std::vector<std::thread::id> ranOn;
    std::thread poster([&] {
        for (int call = 0; call < 3; ++call) {
            form->Post([&, call] {
                ran.push_back(call);
                ranOn.push_back(std::this_thread::get_id());
            });
        }
    });
    poster.join();
    EXPECT_TRUE(ran.empty()) << "a call ran on the thread that posted it";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ran.size() < 3 && std::chrono::steady_clock::now() < giveUp) {
        driver->Settle();
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    for (const std::thread::id thread : ranOn) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }

    bool ranAfterItsForm = false;
    std::thread([&] { form->Post([&] { ranAfterItsForm = true; }); }).join();
    form.reset();
    driver->Settle();
    EXPECT_FALSE(ranAfterItsForm) << "a call ran after its form had gone";
}

TEST_F(BackendTest, DroppingQueuedInputDropsClicksAndKeysAndNothingElse) {
    auto form = MakeForm(DialogDesign("Queued"));
    int clicks = 0;
    auto button =
        form->CreateButton(ControlDesignAt("Button", Placed("Button1")), [&] { ++clicks; });
    const WindowHandle window = Show(*form, "Queued");
    ASSERT_NE(window, nullptr);

    // Queued while a handler runs, none handled yet: a click, a Space where
    // there is a keyboard, the close box.
    driver->Click(window, 0);
    // Asked here instead of skipping the test, so that a backend without a keyboard is still held
    // to the click and the close box.
    if (driver->Lacks(Ability::Keyboard).empty()) {
        driver->Press(window, Key::Space);
    }
    driver->RequestClose(window);
    // Must come before Settle, which would deliver the queued click and key and leave nothing to
    // drop.
    backend->DropQueuedInput();
    driver->Settle();
    EXPECT_EQ(clicks, 0) << "a queued click or key reached the button";
    EXPECT_EQ(closeRequests, 1) << "the close box was dropped too";

    // Dropping applies to what is queued at that moment; it must not leave the backend deaf to the
    // next click.
    driver->Click(window, 0);
    driver->Settle();
    EXPECT_EQ(clicks, 1) << "what comes after is dropped too";
}

// As the dialog does when it is closed just as a switch ends: the quit is
// asked for, then the input queued during the switch is dropped.
TEST_F(BackendTest, DroppingQueuedInputKeepsAQuitAskedForBeforeIt) {
    auto form = MakeForm(DialogDesign("Quitting"));
    auto button = form->CreateButton(ControlDesignAt("Button", Placed("Button1")), [&] {
        backend->Quit();
        backend->DropQueuedInput();
    });
    const WindowHandle window = Show(*form, "Quitting");
    ASSERT_NE(window, nullptr);

    driver->Click(window, 0);
    EXPECT_TRUE(driver->RunBounded([&] { backend->RunMessageLoop(); }, 10.0))
        << "dropping the queued input dropped the quit asked for before it";
}

TEST_F(BackendTest, TheErrorBoxShowsTheStopIconAndOneOkAndIsOwnedByTheActiveForm) {
    SKIP_UNLESS_ABLE(*driver, Ability::ErrorBoxLook);
    auto form = MakeForm(DialogDesign("Failing"));
    int clicks = 0;
    auto button =
        form->CreateButton(ControlDesignAt("Button", Placed("Button1")), [&] { ++clicks; });
    const WindowHandle window = Show(*form, "Failing");
    ASSERT_NE(window, nullptr);
    // The form's single control has the focus before the box comes up, which gives the check after
    // the box a known place to return to.
    ASSERT_EQ(driver->Focus(window), 0);

    // ShowErrorBox returns only after the box is dismissed, so the driver looks at it from inside
    // the box's own loop. What it saw is a record of that time: the box is gone when the checks
    // below run.
    const ErrorBoxSeen seen = driver->SeeErrorBox(
        [&] { backend->ShowErrorBox(kTitle, "Cannot write " + kNonAnsiName + "."); });
    // Fatal, because without a box the remaining fields hold only their defaults and would bury
    // the real failure under others.
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Caption, kTitle);
    EXPECT_EQ(seen.Text, "Cannot write " + kNonAnsiName + ".");
    EXPECT_EQ(seen.Buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(seen.StopIcon);
    EXPECT_EQ(seen.Owner, window);
    EXPECT_TRUE(seen.OwnerBlocked) << "the box is not modal to its form";

    EXPECT_EQ(driver->Focus(window), 0) << "the focus did not come back";
    // The owner was blocked while the box was up, so this click shows that it takes input again.
    driver->Click(window, 0);
    driver->Settle();
    EXPECT_EQ(clicks, 1) << "the form took no click after the box";
}

TEST_F(BackendTest, TheProgramsWindowsCarryItsTitleAndIcon) {
    auto form = MakeForm(DialogDesign("Program"));
    const WindowHandle window = Show(*form, "Program");
    ASSERT_NE(window, nullptr);
    const ProgramSeen program = driver->Program(window);
    // The title is the one given to Initialize in SetUp, not the form's own caption, "Program".
    EXPECT_EQ(program.Title, kTitle);
    // The XPM is first turned into the same kind of picture as the driver's. The comparison yields
    // text, empty when they agree, so a failure prints where they differ.
    EXPECT_EQ(PictureDifference(program.Icon, PictureOfXpm(MainIconPicture())), "");
}
